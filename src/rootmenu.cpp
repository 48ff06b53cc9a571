/*
 * Shows one item of a list and animates changes through a single number, choice_scale. A roll sets
 * it to 0 and processing brings it back to 1, while draw gives the outgoing item the remainder.
 * Confirming runs it down to 0, which done() reports. The list must not be empty, as draw indexes
 * it.
 */
#include "rootmenu.h"

#include "gameloop.h"

#include <GL/glew.h>

namespace {

const double SCALE_STEP = 0.1;  // vertical size an item gains or loses per logic update
const float ITEM_X = 320.0f;    // the items' centre on the overlay
const float ITEM_Y = 48.0f;
const float ITEM_SCALE = 0.8f;
const int ITEM_SHADOW = 8;

}  // namespace

RootMenu::RootMenu(GameLoop& parent, std::string* start, std::string* end)
    : std::vector<std::string>(start, end),
      parent(parent),
      choice(0),
      old_choice(0),
      choice_scale(1.0f),
      confirmed(false)
{
}

// A second roll in mid-animation drops the earlier outgoing item, and the half-grown one restarts
// as outgoing at full size.
void RootMenu::next()
{
    old_choice = choice;
    choice = (choice + 1 >= static_cast<int>(size())) ? 0 : choice + 1;
    choice_scale = 0.0f;
}

void RootMenu::prev()
{
    old_choice = choice;
    choice = (choice == 0) ? static_cast<int>(size()) - 1 : choice - 1;
    choice_scale = 0.0f;
}

void RootMenu::confirm(bool conf)
{
    confirmed = conf;
    if (!conf)
        old_choice = -1;
}

// Switches without a roll: the scale and outgoing item stay as they are.
void RootMenu::set_current(int c)
{
    if (c >= 0 && c < static_cast<int>(size()))
        choice = c;
}

// The sums are formed in double precision and stored in the float field.
void RootMenu::processing()
{
    if (!confirmed) {
        if (choice_scale < 1.0f) {
            const double grown = choice_scale + SCALE_STEP;
            choice_scale = grown > 1.0 ? 1.0f : static_cast<float>(grown);
        }
    } else if (choice_scale > 0.0f) {
        const double shrunk = choice_scale - SCALE_STEP;
        // Ending on exactly 0 matters, because done() compares for equality.
        choice_scale = shrunk <= 0.0 ? 0.0f : static_cast<float>(shrunk);
    }
}

void RootMenu::draw()
{
    // At choice_scale 0.3 the outgoing item is drawn at 0.7.
    if (1.0f - choice_scale != 0.0f && !confirmed && old_choice >= 0)
        draw_item(old_choice, 1.0f - choice_scale);
    if (choice_scale != 0.0f)
        draw_item(choice, choice_scale);
}

void RootMenu::draw_item(int index, float vertical_scale)
{
    glPushMatrix();
    // Translating before scaling makes the item flatten about its own centre, not the overlay's
    // origin.
    glTranslatef(ITEM_X, ITEM_Y, 0.0f);
    glScalef(ITEM_SCALE, vertical_scale * ITEM_SCALE, 1.0f);
    parent.draw_text_center((*this)[index], 0.0f, 0.0f, ITEM_SHADOW, GameLoop::FT_MAIN);
    glPopMatrix();
}
