#include "menuchoice.h"

#include "gameloop.h"
#include "menu.h"

namespace {

const float CHOICE_HEIGHT = 27.0f;  // overlay units between value lines
// A value name's glyphs end VALUE_MARGIN left of the box's right edge less the line's 5-unit
// indent, so 15 units inside the box; its shadow copies reach 7 units further.
const float VALUE_MARGIN = 20.0f;
const float VALUE_SCALE = 0.64f;    // the window's text scale, by which value names shrink
const int CHOICE_SHADOW = 8;

}  // namespace

MenuChoice::MenuChoice(Menu& owner, const std::string& name, const std::vector<std::string>& values)
    : owner(owner),
      name(name),
      no_scale(false),
      terminator(false),
      char_height(CHOICE_HEIGHT),
      values(values),
      pos(0)
{
}

MenuChoice::~MenuChoice() = default;

GameLoop& MenuChoice::game() const
{
    return owner.parent;
}

void MenuChoice::close_if_terminator()
{
    if (terminator)
        owner.close(false);
}

void MenuChoice::draw()
{
    if (!values.empty()) {
        const std::string& value = values[pos];
        // Right-aligned by the width the glyphs take as drawn, bearings and advances included;
        // print places x in overlay units, outside the line's scale.
        const int width = game().text_drawn_width(value, GameLoop::FT_MAIN);
        const float x = (owner.x2 - owner.x1 - VALUE_MARGIN) - VALUE_SCALE * width;
        game().draw_text(value, x, 0.0f, 0.0f, CHOICE_SHADOW, GameLoop::FT_MAIN);
    }
    game().draw_text(name, 0.0f, 0.0f, 0.0f, CHOICE_SHADOW, GameLoop::FT_MAIN);
}

void MenuChoice::next_value()
{
    if (!values.empty())
        pos = (pos + 1 == static_cast<int>(values.size())) ? 0 : pos + 1;
    close_if_terminator();
}

void MenuChoice::prev_value()
{
    if (!values.empty())
        pos = (pos == 0) ? static_cast<int>(values.size()) - 1 : pos - 1;
    close_if_terminator();
}

void MenuChoice::set_value(unsigned int id)
{
    if (id < values.size())
        pos = static_cast<int>(id);
}
