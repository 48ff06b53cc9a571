#include "titlescreen.h"

TitleScreen::TitleScreen(GameLoop&, bool)
{
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::skip_to_options()
{
}
