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

void GameLoop::draw_text(std::string const&, float, float, float, int, FontType)
{
}

void GameLoop::draw_text_center(std::string const&, float, float, int, FontType)
{
}

int GameLoop::text_length(std::string const&, FontType)
{
    return 0;
}

void GameLoop::tex_rect(float, float, float, float)
{
}

void GameLoop::screen_shot(std::string const&)
{
}
