// One frame of the title screen and the arena, and the text on the 640 by 480 overlay.

#include "gameloop.h"

void GameLoop::draw()
{
}

void GameLoop::draw_reflection()
{
}

void GameLoop::draw_score(int, int, float)
{
}

void GameLoop::draw_winner_text()
{
}

// Shadow copies, darker and more opaque nearer the text, one unit right and down each. The text's
// colour is read and set again rather than pushed: printing pushes the current colour itself, and
// Mesa's software drivers restore a colour pushed around that nested push wrongly.
void GameLoop::draw_text(std::string const& text, float x, float y, float z, int shadow, FontType ft)
{
    const freetype::font_data& font = ft == FT_MAIN ? main_font : normal_font;
    if (shadow != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < shadow; ++i) {
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f - static_cast<float>(i) / (shadow + 1));
            freetype::print(font, x + i, y - i, z, "%s", text.c_str());
        }
        glColor4fv(colour);
    }
    freetype::print(font, x, y, z, "%s", text.c_str());
    glDisable(GL_BLEND);
}

void GameLoop::draw_text_center(std::string const& text, float x, float y, int shadow, FontType ft)
{
    draw_text(text, x - 0.5f * text_length(text, ft), y, 0.0f, shadow, ft);
}

int GameLoop::text_length(std::string const& text, FontType ft)
{
    return freetype::string_length(ft == FT_MAIN ? main_font : normal_font, text.c_str());
}

void GameLoop::tex_rect(float, float, float, float)
{
}

void GameLoop::screen_shot(std::string const&)
{
}
