#include "controller.h"

#include <allegro.h>

Controller::Controller(int player) : cflags{0, 0, 0, 0}
{
    if (player == 1)
        keymap = {{UP, KEY_UP},       {DOWN, KEY_DOWN},     {LEFT, KEY_LEFT}, {RIGHT, KEY_RIGHT},
                  {CONFIRM, KEY_ENTER}, {CANCEL, KEY_ESC}, {FIRE, KEY_SPACE}};
    else
        keymap = {{UP, KEY_8_PAD},      {DOWN, KEY_2_PAD},         {LEFT, KEY_4_PAD}, {RIGHT, KEY_6_PAD},
                  {CONFIRM, KEY_5_PAD}, {CANCEL, KEY_BACKSPACE}, {FIRE, KEY_0_PAD}};
}

void Controller::poll()
{
    cflags[FT_DOWN] = 0;
    for (const auto& entry : keymap) {
        const long bit = entry.first;
        if (key[entry.second]) {
            cflags[FT_DOWN] |= bit;
            if (!(cflags[FT_TMP] & bit)) {
                cflags[FT_TMP] |= bit;
                cflags[FT_JUSTDOWN] |= bit;
                cflags[FT_JUSTREL] &= ~bit;
            }
        } else {
            cflags[FT_TMP] &= ~bit;
            cflags[FT_JUSTDOWN] &= ~bit;
            cflags[FT_JUSTREL] |= bit;
        }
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
        cflags[FT_JUSTDOWN] &= ~static_cast<long>(button);
    return pending;
}
