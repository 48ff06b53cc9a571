#include "titlescreen.h"

TitleScreen::TitleScreen(GameLoop&, bool) : done_flag(false)
{
}

TitleScreen::~TitleScreen() = default;

bool TitleScreen::input(Controller&)
{
    return false;
}

void TitleScreen::processing()
{
}

void TitleScreen::draw()
{
}

void TitleScreen::draw2d()
{
}

void TitleScreen::get_current_menu_value(std::string& name, int& val) const
{
    name.clear();
    val = 0;
}

void TitleScreen::set_current_menu_value(int)
{
}

void TitleScreen::set_menu_value(int, int)
{
}

void TitleScreen::skip_to_menu()
{
}

void TitleScreen::skip_to_options()
{
}

void TitleScreen::skip_to_unlock_screen()
{
}
