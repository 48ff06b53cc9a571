#ifndef KORVANADE_TESTS_GAME_CONTENT_H
#define KORVANADE_TESTS_GAME_CONTENT_H

#include <string>

// The game content (fonts, music) that tests read from the build's data folder.
namespace game_content {

// The file of a content path relative to the game's data folder, such as "fonts/game_font.ttf".
std::string path(const std::string& relative);

// The folder the game runs in, which holds the data folder.
std::string run_folder();

} // namespace game_content

#endif
