#include "gameoptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <sstream>

#include "gameloop.h"

namespace {

const char* const HEADER = "// Korvanade config file";
const char* const READ_WARNING = "Warning:  error reading config!!  GameOptions::GameOptions()";
const char* const WRITE_WARNING = "Warning:  error writing config!!  GameOptions::~GameOptions()";

// The integrity constants of the five unlock words: a word unlocks its setting only when it holds
// exactly its own constant.
const int MOTION_CONTROL_KEY = 0x3A5C9E17;
const int DYNAMITE_KEY = 0x61D2B84F;
const int MARBLE_SIZE_KEY = 0x2C7F0A93;
const int BEACH_BALLS_KEY = 0x4E19D36B;
const int ELEMENT_KEY = 0x17B4E5C2;

// Longest value token looked at; anything longer is no number of the file.
const std::size_t MAX_TOKEN = 32;

bool any_int(int) { return true; }
bool is_bool(int v) { return v == 0 || v == 1; }
bool is_resolution(int v) { return v >= SR_320_240 && v <= SR_NO_CHANGE; }
bool is_points(int v) { return v == 5 || v == 10 || v == 15; }
bool is_ai_level(int v) { return v >= 0 && v <= 3; }
bool is_arena(int v) { return v == GameLoop::ARENA_STORM || v == GameLoop::ARENA_ISLAND; }
bool is_puck_pos(int v) { return v >= GameLoop::PP_CENTER && v <= GameLoop::PP_MOVING; }

// The file's 18 values in order, each with the values it may take.
constexpr std::size_t FIELD_COUNT = 18;
using Values = std::array<int, FIELD_COUNT>;
bool (*const VALID[FIELD_COUNT])(int) = {
    is_resolution, is_bool,     is_bool,   is_bool,  is_bool,   is_bool, is_bool,
    is_bool,       is_points,   is_ai_level, is_arena, is_puck_pos, is_bool,
    any_int,       any_int,     any_int,   any_int,  any_int,
};

Values to_values(const GameOptions& o)
{
    return {o.screen_res,    o.stenciling,     o.reflections, o.shadows,     o.lightning,
            o.env_mapping,   o.vsync,          o.opp_human,   o.game_points, o.ai_level,
            o.arena,         o.puck_pos,       o.windowed,    o.motion_control, o.dynamite,
            o.marble_size,   o.beach_balls,    o.element};
}

void from_values(GameOptions& o, const Values& v)
{
    o.screen_res = static_cast<ScreenResolution>(v[0]);
    o.stenciling = v[1] != 0;
    o.reflections = v[2] != 0;
    o.shadows = v[3] != 0;
    o.lightning = v[4] != 0;
    o.env_mapping = v[5] != 0;
    o.vsync = v[6] != 0;
    o.opp_human = v[7] != 0;
    o.game_points = v[8];
    o.ai_level = v[9];
    o.arena = v[10];
    o.puck_pos = v[11];
    o.windowed = v[12] != 0;
    o.motion_control = v[13];
    o.dynamite = v[14];
    o.marble_size = v[15];
    o.beach_balls = v[16];
    o.element = v[17];
}

int unlock_word(bool unlocked, int key) { return unlocked ? key : 0; }
int checked_word(int word, int key) { return word == key ? key : 0; }

// The next white-space separated token, at most MAX_TOKEN characters kept; false at the end.
// too_long tells that the token went on past the characters kept.
bool next_token(std::istream& in, std::string& token, bool& too_long)
{
    token.clear();
    too_long = false;
    in >> std::ws;
    std::istream::int_type c;
    while ((c = in.peek()) != std::istream::traits_type::eof() && !std::isspace(c)) {
        in.get();
        if (token.size() < MAX_TOKEN)
            token.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    return !token.empty();
}

// A decimal 32-bit integer with an optional sign and nothing else.
bool parse_int(const std::string& token, int& value)
{
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Reads up to FIELD_COUNT values over the defaults in values; a value that is no number or not
// valid for its field leaves the default. Returns false when any value was refused.
bool read_values(std::istream& in, Values& values)
{
    bool all_good = true;
    std::string token;
    bool too_long = false;
    for (std::size_t i = 0; i < FIELD_COUNT && next_token(in, token, too_long); ++i) {
        int v = 0;
        if (!too_long && parse_int(token, v) && VALID[i](v))
            values[i] = v;
        else
            all_good = false;
    }
    return all_good;
}

// Links followed before giving up, as the system's own limit for a path.
const int MAX_LINK_HOPS = 40;

// The file that path names once symbolic links are followed, each relative link read from its
// link's folder; a link to nothing gives the file it points at. False for a chain that does not end.
bool follow_links(std::string path, std::string& target)
{
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0) {
            target = path;  // no link (or nothing there): the path itself
            return true;
        }
        if (n == 0 || static_cast<std::size_t>(n) == sizeof buffer)
            return false;  // empty, or too long for the buffer
        const std::string link(buffer, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        path = link[0] == '/' ? link : folder + link;
    }
    return false;
}

bool write_all(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Replaced { DONE, FOLDER_LOCKED, FAILED };

// Writes text into a temporary file beside target and renames it over target, so that target is
// either the old file or the new one whole; a file replaced so keeps its mode. FOLDER_LOCKED when
// the temporary file may not be made in target's folder.
Replaced replace_file(const std::string& target, const std::string& text)
{
    struct stat old;
    const bool had_file = ::stat(target.c_str(), &old) == 0;
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? Replaced::FOLDER_LOCKED : Replaced::FAILED;
    bool ok = (!had_file || ::fchmod(fd, old.st_mode & 07777) == 0) && write_all(fd, text);
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0)
        return Replaced::DONE;
    ::unlink(temporary.c_str());
    return Replaced::FAILED;
}

// Empties target and writes text into it, where no temporary file can be made beside it.
bool write_in_place(const std::string& target, const std::string& text)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = write_all(fd, text);
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool write_options_file(const std::string& filename, const std::string& text)
{
    std::string target;
    if (!follow_links(filename, target))
        return false;
    // A file the player may not write stays as the player left it.
    if (::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return true;
    switch (replace_file(target, text)) {
    case Replaced::DONE:
        return true;
    case Replaced::FOLDER_LOCKED:
        return write_in_place(target, text);
    case Replaced::FAILED:
        break;
    }
    return false;
}

GameOptions::GameOptions()
    : screen_res(SR_800_600), stenciling(false), reflections(false), shadows(true),
      lightning(true), env_mapping(true), vsync(false), opp_human(false), windowed(false),
      load_ok(false), game_points(5), ai_level(1), arena(GameLoop::ARENA_STORM),
      puck_pos(GameLoop::PP_CENTER), motion_control(0), dynamite(0), marble_size(0),
      beach_balls(0), element(0), game(nullptr), filename("korvanade.cfg")
{
    // A file that is not read, or lacks these values, changes nothing of the video configuration.
    get_video_config(screen_res, windowed);
    read();
    motion_control = checked_word(motion_control, MOTION_CONTROL_KEY);
    dynamite = checked_word(dynamite, DYNAMITE_KEY);
    marble_size = checked_word(marble_size, MARBLE_SIZE_KEY);
    beach_balls = checked_word(beach_balls, BEACH_BALLS_KEY);
    element = checked_word(element, ELEMENT_KEY);
}

void GameOptions::read()
{
    std::ifstream in(filename);
    if (!in)
        return;  // no file: the defaults stand, silently
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    Values values = to_values(*this);
    const bool all_good = read_values(in, values);
    if (in.bad()) {
        std::cerr << READ_WARNING << std::endl;
        return;
    }
    if (!all_good)
        std::cerr << READ_WARNING << std::endl;
    from_values(*this, values);
    load_ok = true;
}

GameOptions::~GameOptions()
{
    if (!game)
        return;
    GameLoop::ArenaTheme live_arena;
    GameLoop::PuckPos live_puck_pos;
    game->get_game_options(game_points, ai_level, opp_human, live_arena, live_puck_pos);
    arena = live_arena;
    puck_pos = live_puck_pos;
    stenciling = game->stenciling_enabled();
    reflections = game->reflections_enabled();
    lightning = game->lightning_enabled();
    shadows = game->shadows_enabled();
    env_mapping = game->env_mapping_enabled();
    vsync = game->vsync_enabled();
    get_video_config(screen_res, windowed);
    bool motion, dyn, msize, bball, elem;
    game->get_sp_option_locks(motion, dyn, msize, bball, elem);
    motion_control = unlock_word(motion, MOTION_CONTROL_KEY);
    dynamite = unlock_word(dyn, DYNAMITE_KEY);
    marble_size = unlock_word(msize, MARBLE_SIZE_KEY);
    beach_balls = unlock_word(bball, BEACH_BALLS_KEY);
    element = unlock_word(elem, ELEMENT_KEY);
    write();
}

void GameOptions::write() const
{
    std::ostringstream text;
    text << HEADER << '\n';
    for (int v : to_values(*this))
        text << v << '\n';
    if (!write_options_file(filename, text.str()))
        std::cerr << WRITE_WARNING << std::endl;
}

void GameOptions::apply_video_settings()
{
    if (load_ok)
        set_video_config(screen_res, windowed ? 1 : 0);
}

void GameOptions::apply_to_game(GameLoop* g)
{
    game = g;
    if (!load_ok)
        return;
    game->enable_env_mapping(env_mapping);
    game->enable_stenciling(stenciling);
    game->enable_reflections(reflections);
    game->enable_shadows(shadows);
    game->enable_lightning(lightning);
    game->enable_vsync(vsync);
    game->set_game_options(game_points, ai_level, opp_human,
                           static_cast<GameLoop::ArenaTheme>(arena),
                           static_cast<GameLoop::PuckPos>(puck_pos));
    game->set_sp_option_locks(motion_control != 0, dynamite != 0, marble_size != 0,
                              beach_balls != 0, element != 0);
}
