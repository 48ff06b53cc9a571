#include "tests/game/game_content.h"

#include <map>

namespace game_content {

// The content as its Debian packages install it.
std::string path(const std::string& relative)
{
    static const std::map<std::string, std::string> installed = {
        {"fonts/game_font.ttf", "/usr/share/fonts/truetype/paratype/PTN57F.ttf"},
        {"fonts/free_sans.ttf", "/usr/share/fonts/truetype/freefont/FreeSans.ttf"},
        {"music/uc-ntend.xm", "/usr/share/games/ballz/finalman-quickie.xm"},
        {"music/pod.s3m", "/usr/share/games/monsterz/sound/music.s3m"},
    };
    const auto found = installed.find(relative);
    return found == installed.end() ? relative : found->second;
}

} // namespace game_content
