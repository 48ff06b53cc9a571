#include "game_content.h"

namespace game_content {

// The data tree that the build generates in the game's run folder.
std::string path(const std::string& relative)
{
    return std::string(KORVANADE_DATA_DIR) + "/" + relative;
}

std::string run_folder()
{
    return path("..");
}

} // namespace game_content
