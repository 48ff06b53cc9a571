#include "titlescreen.h"

TitleScreen::TitleScreen(GameLoop& parent, bool) : parent(parent)
{
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::skip_to_options()
{
}
