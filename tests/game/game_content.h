#ifndef KORVANADE_TESTS_GAME_CONTENT_H
#define KORVANADE_TESTS_GAME_CONTENT_H

#include <string>

// The game content (fonts, music) that tests read.
namespace game_content {

// The file of a content path relative to the game's data folder, such as "fonts/game_font.ttf".
std::string path(const std::string& relative);

} // namespace game_content

#endif
