/*
 * Turns the state of keys and a joystick into flag words with one bit per button. The constructor
 * picks the key and button maps for the player, and poll passes each button's state to sample,
 * which compares it with FT_TMP, the buttons already known as held, to find new presses. down
 * reads such a press and can consume it, while operator() reports the held state. Sampling happens
 * in poll alone, so it has to run before the queries of each update. Auto-repeat works by clearing
 * FT_TMP, so that held buttons look newly pressed.
 */
#include "controller.h"

#include <allegro.h>

#include <strings.h>

namespace {

// The order must match the directions array in poll, which is read with the same index.
const Controller::BUTTON DIRECTION_BUTTONS[] = {Controller::UP, Controller::DOWN, Controller::LEFT,
                                                Controller::RIGHT};
const Controller::BUTTON ACTION_BUTTONS[] = {Controller::CONFIRM, Controller::CANCEL,
                                             Controller::FIRE};

}  // namespace

Controller::Controller(int player)
    : cflags{0, 0, 0, 0}, repeat_rate_start(0), repeat_rate_continue(0), repeat_counter(0),
      first_repeat(false), joystick_num(player == 1 ? 0 : 1), joystick_axis{0, 1}
{
    if (player == 1) {
        keymap = {{UP, KEY_UP},       {DOWN, KEY_DOWN},     {LEFT, KEY_LEFT}, {RIGHT, KEY_RIGHT},
                  {CONFIRM, KEY_ENTER}, {CANCEL, KEY_ESC}, {FIRE, KEY_SPACE}};
        joymap = {{CONFIRM, 2}, {CANCEL, 0}, {FIRE, 2}};
    } else {
        keymap = {{UP, KEY_8_PAD},      {DOWN, KEY_2_PAD},        {LEFT, KEY_4_PAD},
                  {RIGHT, KEY_6_PAD},   {CONFIRM, KEY_5_PAD},     {CANCEL, KEY_BACKSPACE},
                  {FIRE, KEY_0_PAD}};
        joymap = {{CONFIRM, 1}, {CANCEL, 0}, {FIRE, 2}};
    }
}

void Controller::poll()
{
    // Rebuilt from nothing by each poll, unlike the pending flags, which last between polls.
    cflags[FT_DOWN] = 0;
    poll_joystick();

    if (repeat_rate_start != 0) {
        const int limit = first_repeat ? repeat_rate_continue : repeat_rate_start;
        // The test runs before sampling, so with one button held and a start of 20 the press comes
        // in poll 1, the counter reaches 21 in poll 21, and the repeat comes in poll 22. With a
        // continue value of 5, further repeats follow every 6 polls.
        if (repeat_counter > limit) {
            first_repeat = true;
            cflags[FT_TMP] = 0;  // every held button gives a new press in this poll
            repeat_counter = 0;
        }
    }

    const bool directions[] = {is_joy_axis_up(), is_joy_axis_down(), is_joy_axis_left(),
                               is_joy_axis_right()};
    for (int i = 0; i < 4; ++i) {
        const BUTTON b = DIRECTION_BUTTONS[i];
        sample(b, directions[i] || key[keymap[b]]);
    }
    for (BUTTON b : ACTION_BUTTONS)
        sample(b, is_joy_button(joymap[b]) || key[keymap[b]]);

    // No button is held, so the next press waits the full start delay again.
    if (cflags[FT_TMP] == 0) {
        first_repeat = false;
        repeat_counter = 0;
    }
}

void Controller::sample(BUTTON button, bool pressed)
{
    if (pressed) {
        cflags[FT_DOWN] |= button;
        // Counts once per held button, so two buttons held together advance the counter by 2 per
        // poll.
        ++repeat_counter;
        if (!(cflags[FT_TMP] & button)) {
            cflags[FT_TMP] |= button;
            cflags[FT_JUSTDOWN] |= button;
            cflags[FT_JUSTREL] &= ~button;
        }
    } else {
        // A press not consumed before its release is dropped.
        cflags[FT_TMP] &= ~button;
        cflags[FT_JUSTDOWN] &= ~button;
        cflags[FT_JUSTREL] |= button;
    }
}

bool Controller::operator()(BUTTON button) const
{
    return (cflags[FT_DOWN] & button) != 0;
}

bool Controller::down(BUTTON button, bool clear_flag)
{
    const bool pending = (cflags[FT_JUSTDOWN] & button) != 0;
    if (pending && clear_flag)
        cflags[FT_JUSTDOWN] &= ~button;
    return pending;
}

bool Controller::up(BUTTON button, bool clear_flag)
{
    const bool pending = (cflags[FT_JUSTREL] & button) != 0;
    if (pending && clear_flag)
        cflags[FT_JUSTREL] &= ~button;
    return pending;
}

void Controller::clear_state()
{
    // FT_TMP is kept, so a button still held does not count as a new press at the next poll,
    // unless a repeat is due.
    cflags[FT_JUSTDOWN] = 0;
    cflags[FT_JUSTREL] = 0;
}

void Controller::set_repeat_rate(int start, int next)
{
    repeat_rate_start = start;
    repeat_rate_continue = next;
}

void Controller::disable_repeat_rate()
{
    set_repeat_rate(0, 0);
}

bool Controller::joy_direction(int axis_element, bool second) const
{
    if (num_joysticks == 0)
        return false;
    const JOYSTICK_AXIS_INFO& axis = joy[joystick_num].stick[0].axis[joystick_axis[axis_element]];
    return (second ? axis.d2 : axis.d1) != 0;
}

bool Controller::is_joy_axis_up() const { return joy_direction(1, false); }
bool Controller::is_joy_axis_down() const { return joy_direction(1, true); }
bool Controller::is_joy_axis_left() const { return joy_direction(0, false); }
bool Controller::is_joy_axis_right() const { return joy_direction(0, true); }

bool Controller::is_joy_button(int b) const
{
    if (num_joysticks == 0)
        return false;
    return joy[joystick_num].button[b].b != 0;
}

Controller::DIRECTION string_to_direction(const char* str)
{
    // The order must follow the DIRECTION enumerators, as the index found is cast to one.
    static const char* const names[] = {"UP",   "UP_LEFT",   "UP_RIGHT", "DOWN",
                                        "DOWN_LEFT", "DOWN_RIGHT", "LEFT",   "RIGHT"};
    if (!str)
        return Controller::DIRECTION::UP;
    for (int i = 0; i < 8; ++i)
        if (strcasecmp(str, names[i]) == 0)
            return static_cast<Controller::DIRECTION>(i);
    return Controller::DIRECTION::UP;
}
