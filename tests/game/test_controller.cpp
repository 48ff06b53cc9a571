// The controller on a fake platform state: the tests write the platform library's key array and
// joystick table directly, as its keyboard and joystick drivers would, and poll.

#include "controller.h"

#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The buttons that held() and pending() ask about, one by one, to build their bit sets.
const Controller::BUTTON ALL_BUTTONS[] = {Controller::UP,      Controller::DOWN,
                                          Controller::LEFT,    Controller::RIGHT,
                                          Controller::CONFIRM, Controller::CANCEL,
                                          Controller::FIRE};

// The key array, joystick table and joystick count are globals of the platform library. They are
// cleared before and after each test, so nothing held in one test reaches the next.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { clear_platform(); }
    void TearDown() override { clear_platform(); }

    static void clear_platform()
    {
        for (int i = 0; i < KEY_MAX; ++i)
            key[i] = 0;
        // Clears each joystick's sticks and buttons, even beyond the current count, so raising
        // num_joysticks later brings back no old input.
        std::memset(static_cast<void*>(joy), 0, sizeof(JOYSTICK_INFO) * MAX_JOYSTICKS);
        num_joysticks = 0;
    }

    // Replaces the whole keyboard state: a key missing from the set is released, and an empty set
    // releases everything. A controller notices the change only at its next poll.
    static void hold_keys(const std::set<int>& held)
    {
        for (int i = 0; i < KEY_MAX; ++i)
            key[i] = held.count(i) ? 1 : 0;
    }

    // The bits of the buttons held at the latest poll.
    static int held(const Controller& c)
    {
        // Each button value is a separate bit, so FIRE and CONFIRM held together compare equal to
        // F | C.
        int bits = 0;
        for (Controller::BUTTON b : ALL_BUTTONS)
            if (c(b))
                bits |= b;
        return bits;
    }

    // The bits of the pending presses, without consuming them.
    static int pending(Controller& c)
    {
        // Passing false only looks at the press. With true, checking the pending set would use up
        // the events that the test consumes later.
        int bits = 0;
        for (Controller::BUTTON b : ALL_BUTTONS)
            if (c.down(b, false))
                bits |= b;
        return bits;
    }
};

}  // namespace

TEST_F(ControllerTest, KeyMapsOfBothPlayers)
{
    struct Case {
        int scancode;
        Controller::BUTTON player1, player2;  // 0: no button of that player
    };
    // Zero matches the empty bit set that held() and pending() return, so the same comparison
    // covers keys that do nothing for a player.
    const Controller::BUTTON none = static_cast<Controller::BUTTON>(0);
    const Case cases[] = {
        {KEY_UP, Controller::UP, none},        {KEY_DOWN, Controller::DOWN, none},
        {KEY_LEFT, Controller::LEFT, none},    {KEY_RIGHT, Controller::RIGHT, none},
        {KEY_ENTER, Controller::CONFIRM, none}, {KEY_ESC, Controller::CANCEL, none},
        {KEY_SPACE, Controller::FIRE, none},   {KEY_8_PAD, none, Controller::UP},
        {KEY_2_PAD, none, Controller::DOWN},   {KEY_4_PAD, none, Controller::LEFT},
        {KEY_6_PAD, none, Controller::RIGHT},  {KEY_5_PAD, none, Controller::CONFIRM},
        {KEY_BACKSPACE, none, Controller::CANCEL}, {KEY_0_PAD, none, Controller::FIRE},
        {KEY_A, none, none},                   {KEY_ENTER_PAD, none, none},
    };
    for (const Case& c : cases) {
        // New controllers for each key, so a press left pending by the previous row cannot appear
        // in this one.
        Controller p1(1), p2(2), p3(3);
        hold_keys({c.scancode});
        p1.poll();
        p2.poll();
        p3.poll();
        EXPECT_EQ(held(p1), c.player1) << c.scancode;
        EXPECT_EQ(pending(p1), c.player1) << c.scancode;
        EXPECT_EQ(held(p2), c.player2) << c.scancode;
        EXPECT_EQ(held(p3), c.player2) << c.scancode;  // any player but 1 is the second one
    }
}

TEST_F(ControllerTest, PressHoldReleaseSequences)
{
    // Each step holds some keys, polls, checks what is held and pending, then consumes a press.
    struct Step {
        std::set<int> keys;
        int held, pending;
        // Consuming comes after the checks, so the pending bits of a step still include the press
        // that the step then takes.
        int consume;  // button to call down(b, true) on after the checks, 0 none
        bool consumed;
    };
    // A named run of steps on one controller. What a step leaves held or unconsumed carries over
    // to the next one.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const int F = Controller::FIRE, C = Controller::CONFIRM, L = Controller::LEFT;
    // In the first case the press is consumed at step 0, so at step 1 FIRE is still held but
    // pending is 0 and down() returns false. Only the release at step 3 lets step 4 produce
    // another press.
    const std::vector<Case> cases = {
        {"one event per hold",
         {{{KEY_SPACE}, F, F, F, true},
          {{KEY_SPACE}, F, 0, F, false},
          {{KEY_SPACE}, F, 0, 0, false},
          {{}, 0, 0, F, false},
          {{KEY_SPACE}, F, F, F, true}}},
        {"a pending press lasts while held",
         {{{KEY_SPACE}, F, F, 0, false},
          {{KEY_SPACE}, F, F, 0, false},
          {{KEY_SPACE}, F, F, F, true},
          {{KEY_SPACE}, F, 0, 0, false}}},
        {"a release drops the press nobody consumed",
         {{{KEY_SPACE}, F, F, 0, false},
          {{}, 0, 0, 0, false},
          {{KEY_SPACE}, F, F, F, true},
          {{KEY_SPACE}, F, 0, F, false}}},
        {"nothing held between polls is seen", {{{}, 0, 0, F, false}, {{}, 0, 0, 0, false}}},
        {"buttons are independent",
         {{{KEY_SPACE, KEY_ENTER}, F | C, F | C, F, true},
          {{KEY_ENTER, KEY_LEFT}, C | L, C | L, C, true},
          {{KEY_LEFT}, L, L, L, true},
          {{KEY_LEFT, KEY_SPACE}, L | F, F, 0, false}}},
    };
    for (const Case& c : cases) {
        // One controller serves all steps of a case, since presses depend on what the previous
        // poll saw.
        Controller p1(1);
        int n = 0;
        for (const Step& s : c.steps) {
            hold_keys(s.keys);
            p1.poll();
            EXPECT_EQ(held(p1), s.held) << c.name << ", step " << n;
            EXPECT_EQ(pending(p1), s.pending) << c.name << ", step " << n;
            // Zero skips the call, which leaves any pending press in place for the next step.
            if (s.consume) {
                EXPECT_EQ(p1.down(static_cast<Controller::BUTTON>(s.consume), true), s.consumed)
                    << c.name << ", step " << n;
            }
            ++n;
        }
    }
}

TEST_F(ControllerTest, ReleasesAndClearState)
{
    Controller p1(1);
    hold_keys({KEY_ESC});
    p1.poll();
    EXPECT_FALSE(p1.up(Controller::CANCEL, false));
    EXPECT_TRUE(p1.up(Controller::FIRE, false));  // not held: released
    hold_keys({});
    p1.poll();
    // The poll after the release makes up() true once. Passing true consumes that release, so the
    // second call returns false although the key is still up.
    EXPECT_TRUE(p1.up(Controller::CANCEL, true));
    EXPECT_FALSE(p1.up(Controller::CANCEL, true));  // consumed

    hold_keys({KEY_ESC, KEY_SPACE});
    p1.poll();
    // Drops pending presses and releases but not the held state: up() turns false even for UP,
    // which no key holds, while CANCEL and FIRE stay held.
    p1.clear_state();
    EXPECT_EQ(pending(p1), 0);
    EXPECT_FALSE(p1.up(Controller::UP, false));
    EXPECT_EQ(held(p1), Controller::CANCEL | Controller::FIRE);  // still held
}

TEST_F(ControllerTest, JoystickOfEachPlayer)
{
    num_joysticks = 1;
    // Only the first joystick has a button down. Player 1 reads entry 0 of the table and player 2
    // entry 1.
    joy[0].button[2].b = 1;
    Controller p1(1), p2(2);
    p1.poll();
    p2.poll();
    // Player 1's CONFIRM and FIRE share button 2; player 2 reads joystick 1, which is not there.
    EXPECT_EQ(held(p1), Controller::CONFIRM | Controller::FIRE);
    EXPECT_EQ(pending(p1), Controller::CONFIRM | Controller::FIRE);
    EXPECT_EQ(held(p2), 0);

    // With a second joystick counted, player 2's entry is read, and its buttons 0 and 1 together
    // give CONFIRM and CANCEL.
    num_joysticks = 2;
    joy[1].button[1].b = 1;
    joy[1].button[0].b = 1;
    p2.poll();
    EXPECT_EQ(held(p2), Controller::CONFIRM | Controller::CANCEL);

    // With no joystick at all the table is not read.
    num_joysticks = 0;
    // The buttons set above are still down in the table, so the empty results come from the count
    // alone.
    p1.poll();
    p2.poll();
    EXPECT_EQ(held(p1), 0);
    EXPECT_EQ(held(p2), 0);
}

TEST_F(ControllerTest, JoystickDirectionsOfStickZero)
{
    struct Case {
        int axis;
        // Chooses the d2 flag of the axis instead of d1: right rather than left on axis 0, down
        // rather than up on axis 1.
        bool second;
        Controller::BUTTON button;
    };
    const Case cases[] = {{0, false, Controller::LEFT},
                          {0, true, Controller::RIGHT},
                          {1, false, Controller::UP},
                          {1, true, Controller::DOWN}};
    for (const Case& c : cases) {
        // The previous row's direction and key would otherwise still be held and add their bits to
        // this one.
        clear_platform();
        num_joysticks = 1;
        JOYSTICK_AXIS_INFO& axis = joy[0].stick[0].axis[c.axis];
        (c.second ? axis.d2 : axis.d1) = 1;
        joy[0].stick[1].axis[c.axis].d1 = 1;  // other sticks are not read
        joy[0].stick[1].axis[c.axis].d2 = 1;
        Controller p1(1);
        p1.poll();
        EXPECT_EQ(held(p1), c.button) << c.axis << " " << c.second;
        // A key and the joystick together are one held button with one press.
        EXPECT_TRUE(p1.down(c.button, true));
        // Ordered so that axis * 2 plus 1 for the second direction finds the key for the same
        // button: axis 1 with d2 gives index 3, KEY_DOWN.
        const int keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
        hold_keys({keys[c.axis * 2 + (c.second ? 1 : 0)]});
        // The stick is still pushed while the key joins it. The button was already held and its
        // press consumed, so no new press may appear.
        p1.poll();
        EXPECT_EQ(held(p1), c.button);
        EXPECT_EQ(pending(p1), 0);
    }
}

TEST_F(ControllerTest, AutoRepeatGivesNewPressesWhileHeld)
{
    Controller p1(1);
    p1.set_repeat_rate(3, 1);
    hold_keys({KEY_SPACE});
    std::string events;
    for (int poll = 1; poll <= 10; ++poll) {
        p1.poll();
        // Consumes at every poll, so each '1' stands for a press that arose at that poll and not
        // for an older one still pending.
        events += p1.down(Controller::FIRE, true) ? '1' : '.';
    }
    // The first repeat once the counter passes 3, then every time it passes 1.
    EXPECT_EQ(events, "1...1.1.1.");

    // A release starts over; switched off, a hold gives one press.
    hold_keys({});
    // The empty keyboard has to be polled, or the controller would see one unbroken hold and go on
    // with the short interval.
    p1.poll();
    hold_keys({KEY_SPACE});
    events.clear();
    for (int poll = 1; poll <= 6; ++poll) {
        p1.poll();
        events += p1.down(Controller::FIRE, true) ? '1' : '.';
    }
    // The second press is at poll 5 again, so the release brought back the longer first delay.
    EXPECT_EQ(events, "1...1.");
    // Space stays down from the loop above and its press is already consumed, so without repeats
    // six more polls give nothing.
    p1.disable_repeat_rate();
    events.clear();
    for (int poll = 1; poll <= 6; ++poll) {
        p1.poll();
        events += p1.down(Controller::FIRE, true) ? '1' : '.';
    }
    EXPECT_EQ(events, "......");
}

TEST_F(ControllerTest, AutoRepeatCountsEveryHeldButton)
{
    Controller p1(1);
    // Both limits are 3. One held button would repeat at poll 5, but with two the counter rises
    // twice as fast and FIRE repeats at poll 3.
    p1.set_repeat_rate(3, 3);
    hold_keys({KEY_SPACE, KEY_ENTER});
    std::string events;
    for (int poll = 1; poll <= 4; ++poll) {
        p1.poll();
        events += p1.down(Controller::FIRE, true) ? '1' : '.';
    }
    // Two held buttons pass the counter of 3 after two polls.
    EXPECT_EQ(events, "1.1.");
}

TEST(StringToDirection, NamesInAnyCase)
{
    using D = Controller::DIRECTION;
    struct Case {
        const char* text;
        D direction;
    };
    // Only a whole name matches, whatever its letter case. Longer words, a space in place of the
    // underscore, empty text and null all fall back to UP.
    const Case cases[] = {
        {"UP", D::UP},           {"up_left", D::UP_LEFT},     {"Up_Right", D::UP_RIGHT},
        {"down", D::DOWN},       {"DOWN_LEFT", D::DOWN_LEFT}, {"down_RIGHT", D::DOWN_RIGHT},
        {"LeFt", D::LEFT},       {"right", D::RIGHT},         {"", D::UP},
        {"RIGHTS", D::UP},       {"up left", D::UP},          {nullptr, D::UP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_to_direction(c.text), c.direction) << (c.text ? c.text : "(null)");
}
