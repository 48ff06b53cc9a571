#ifndef KORVANADE_CONTROLLER_H
#define KORVANADE_CONTROLLER_H

#include <map>

// One player's seven buttons, read from the platform library's key state once per logic update:
// whether each button is held and whether a press is pending that nobody has consumed yet.
class Controller {
public:
    enum BUTTON { UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8, CONFIRM = 16, CANCEL = 32, FIRE = 64, LAST_BUTTON = FIRE };
    enum FLAGTYPE { FT_DOWN, FT_JUSTDOWN, FT_JUSTREL, FT_TMP };

    // Player 1: arrow keys, Enter, Escape and Space; any other player: the keypad and Backspace.
    explicit Controller(int player);

    void poll();                                // samples the keys and updates the flags
    bool operator()(BUTTON button) const;       // held at the latest poll
    bool down(BUTTON button, bool clear_flag);  // a press is pending; clear_flag consumes it

private:
    long cflags[4];
    std::map<BUTTON, int> keymap;  // keyboard scancode of each button
};

#endif
