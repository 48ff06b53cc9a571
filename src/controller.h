#ifndef KORVANADE_CONTROLLER_H
#define KORVANADE_CONTROLLER_H

// One player's seven buttons, read from keyboard keys and one joystick of the platform library.
// Polled once per logic update, it tells whether each button is held and whether a press is pending
// that nobody has consumed yet.

#include <map>

class Controller {
public:
    enum BUTTON {
        UP = 1,
        DOWN = 2,
        LEFT = 4,
        RIGHT = 8,
        CONFIRM = 16,
        CANCEL = 32,
        FIRE = 64,
        LAST_BUTTON = FIRE
    };
    enum FLAGTYPE { FT_DOWN, FT_JUSTDOWN, FT_JUSTREL, FT_TMP };
    // Scoped, as its names are those of the buttons.
    enum class DIRECTION { UP, UP_LEFT, UP_RIGHT, DOWN, DOWN_LEFT, DOWN_RIGHT, LEFT, RIGHT };

    // Player 1: arrow keys, Enter, Escape, Space and joystick 0; any other player: the keypad,
    // Backspace and joystick 1.
    explicit Controller(int player);

    void poll();  // samples keys and joystick and updates the flags

    bool operator()(BUTTON button) const;  // held at the latest poll
    // A press of the button is pending; clear_flag consumes it.
    bool down(BUTTON button, bool clear_flag);
    // A release of the button is pending; clear_flag consumes it.
    bool up(BUTTON button, bool clear_flag);
    void clear_state();  // drops every pending press and release

    // Auto-repeat: counter value before the first repeat (0 switches it off) and between repeats.
    void set_repeat_rate(int repeat_rate_start, int repeat_rate_continue);
    void disable_repeat_rate();

    // Digital directions of stick 0 of this controller's joystick; false without any joystick.
    bool is_joy_axis_up() const;
    bool is_joy_axis_down() const;
    bool is_joy_axis_left() const;
    bool is_joy_axis_right() const;
    bool is_joy_button(int b) const;  // false without any joystick

private:
    bool joy_direction(int axis_element, bool second) const;
    void sample(BUTTON button, bool pressed);

    long cflags[4];
    int repeat_rate_start;
    int repeat_rate_continue;
    int repeat_counter;
    bool first_repeat;
    std::map<BUTTON, int> keymap;  // keyboard scancode of each button
    std::map<BUTTON, int> joymap;  // joystick button of CONFIRM, CANCEL and FIRE
    int joystick_num;
    int joystick_axis[2];  // axis of stick 0 for left/right (element 0) and up/down (element 1)
};

// The direction named by str in any letter case; UP for any other text.
Controller::DIRECTION string_to_direction(const char* str);

#endif
