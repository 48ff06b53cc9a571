#include "menutext.h"

#include "gameloop.h"

#include <GL/glew.h>

namespace {

const float SMALL_TEXT_HEIGHT = 15.0f;  // overlay units between small-font lines
const int TEXT_SHADOW = 5;

}  // namespace

MenuText::MenuText(Menu& owner, const std::string& text, bool main_font)
    : MenuChoice(owner, text, std::vector<std::string>()), use_main_font(main_font)
{
    if (!main_font) {
        no_scale = true;
        char_height = SMALL_TEXT_HEIGHT;
    }
}

// Always white, current or not. The colour is read and set again rather than pushed, as text
// drawing pushes the current colour itself (see GameLoop::draw_text).
void MenuText::draw()
{
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor3f(1.0f, 1.0f, 1.0f);
    game().draw_text(name, 0.0f, 0.0f, 0.0f, TEXT_SHADOW,
                     use_main_font ? GameLoop::FT_MAIN : GameLoop::FT_NORMAL);
    glColor4fv(colour);
}

void MenuText::next_value()
{
    close_if_terminator();
}

void MenuText::prev_value()
{
    close_if_terminator();
}
