// The options file: reading a table of files, writing the live settings back whole, the unlock
// words, and how the write treats the file as the player has it (its mode, a read-only file, a
// locked folder, symbolic links).

#include "gameoptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gameloop.h"
#include "mm3dlib/model.h"
#include "temp_dir.h"
#include "tests/common/headless_gl.h"
#include "tests/common/unprivileged.h"
#include "tests/game/arena_fixture.h"

namespace {

// A relative path, so it means the file in the current folder. The tests below therefore change
// into a folder of their own before they read or write it.
const char* const FILE_NAME = "korvanade.cfg";
// Compared with the whole of stderr, double spaces and newline included, so a second copy of the
// warning fails the test as surely as a missing one.
const std::string WARNING = "Warning:  error reading config!!  GameOptions::GameOptions()\n";

using Values = std::array<int, 18>;

// The fields in file order.
Values values_of(const GameOptions& o)
{
    // The positions here are the indexes used throughout: 0 is the resolution, 8 the points, 12
    // the window flag and 13 to 17 the five unlock words. Flags turn into 0 or 1. Changing the
    // order means changing the index pairs given to with() as well.
    return {o.screen_res, o.stenciling, o.reflections, o.shadows,        o.lightning,
            o.env_mapping, o.vsync,     o.opp_human,   o.game_points,    o.ai_level,
            o.arena,      o.puck_pos,   o.windowed,    o.motion_control, o.dynamite,
            o.marble_size, o.beach_balls, o.element};
}

// The header gets a line of its own and each value another, so 18 values make 19 lines, the last
// of which also ends in a newline.
std::string file_of(const std::string& header, const Values& v)
{
    std::ostringstream s;
    s << header << '\n';
    for (int x : v)
        s << x << '\n';
    return s.str();
}

// The defaults with the start video configuration 800 by 600, windowed.
const Values DEFAULTS = {2, 0, 0, 1, 1, 1, 0, 0, 5, 1, 0, 0, 1, 0, 0, 0, 0, 0};
// Each of the first 13 values differs from its default, so a field that is skipped or read from
// the wrong place shows up. The last five stay 0 because other numbers there have to be valid
// unlock words.
const Values STORED = {3, 1, 1, 0, 0, 0, 1, 1, 15, 3, 1, 2, 0, 0, 0, 0, 0, 0};

// Works on its own copy of v, so the shared tables stay unchanged. Each pair is an index and its
// new value: {8, 7} puts 7 in the points field. The index is not checked and has to lie between 0
// and 17.
Values with(Values v, std::initializer_list<std::pair<int, int>> changes)
{
    for (const auto& c : changes)
        v[static_cast<std::size_t>(c.first)] = c.second;
    return v;
}

// The options and the game made with them. The options go first and write the live settings while
// the game still exists, as at a normal exit.
struct OptionsAndGame {
    // Members are built in the order they are declared, so options must stay above game: the game
    // is given the pointer that options already holds.
    explicit OptionsAndGame(std::unique_ptr<GameOptions> o) : options(std::move(o)), game(options.get()) {}
    // Members are destroyed in reverse order, which would end the game first. Resetting here, in
    // the destructor's body, runs the options' destructor while the game is still whole.
    ~OptionsAndGame() { options.reset(); }
    std::unique_ptr<GameOptions> options;
    GameLoop game;
};

// The live game loads its arena: it needs a current context and the game's data in the working folder.
class GameOptionsTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Relies on the cwd member, which is constructed before SetUp runs and has already made
        // the temporary folder current.
        arena_fixture::populate_data(cwd.path(), true);
        arena_fixture::install_texture_loader();
        // DEFAULTS holds resolution 2 and window flag 1 because of this call; another start
        // configuration here would need other defaults.
        set_video_config(SR_800_600, 1);
    }
    void TearDown() override
    {
        // The video configuration outlives the fixture, and some tests leave it at another
        // resolution or in full screen, so it is put back for whatever runs next.
        set_video_config(SR_800_600, 1);
        model_free_primitives();
    }

    // Reads the options with stderr captured into err.
    std::unique_ptr<GameOptions> read_options()
    {
        // Only the constructor runs under the capture, so err holds what reading the file printed
        // and nothing from the later destruction. Each call replaces the former text.
        testing::internal::CaptureStderr();
        auto o = std::make_unique<GameOptions>();
        err = testing::internal::GetCapturedStderr();
        return o;
    }

    // The words the writer stores for unlocked settings, in file order.
    std::array<int, 5> unlock_words()
    {
        {
            // The inner block ends before the file is opened below, and its end is what writes the
            // file.
            OptionsAndGame live(std::make_unique<GameOptions>());
            // True stands for an unlocked setting, despite the method's name: it is written as a
            // word other than 0, while false is written as 0.
            live.game.set_sp_option_locks(true, true, true, true, true);
        }
        std::istringstream in(read_file(FILE_NAME));
        std::string line;
        std::getline(in, line);
        std::array<int, 5> words{};
        int skip = 0;
        // Passes over fields 0 to 12, which leaves the stream just before field 13, the first of
        // the five words.
        for (int i = 0; i < 13; ++i)
            in >> skip;
        for (int& w : words)
            in >> w;
        return words;
    }

    // Keeps the files of one test away from those of the next.
    ScopedTempCwd cwd;
    std::string err;
};

}  // namespace

TEST_F(GameOptionsTest, ReadsATableOfFiles)
{
    const std::string long_line(5000, '/');
    // A content of nullopt means there is no file, which is not the same as an empty one. load_ok
    // tells whether a file was read at all and stays true when values in it are bad; warning tells
    // whether a value was refused.
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool load_ok;
        bool warning;
        Values expected;
    };
    // A bad value falls back to its own default and reading goes on with the next. With "bad
    // bool", field 1 holds 2 and becomes 0, while the other 17 keep their stored values. With
    // "truncated", five values are read and 13 stay at their defaults, without a warning. The
    // overlong number equals 1 but is refused for its 41 digits, so field 1 becomes 0.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, false, false, DEFAULTS},
        {"empty", "", true, false, DEFAULTS},
        {"header only", "// Korvanade config file\n", true, false, DEFAULTS},
        {"every value", file_of("// Korvanade config file", STORED), true, false, STORED},
        {"last value without newline",
         file_of("x", STORED).substr(0, file_of("x", STORED).size() - 1), true, false, STORED},
        {"any white space and CRLF", "h\r\n3 1\t1 0\r\n0 0 1 1 15 3 1 2 0 0 0 0 0 0", true, false,
         STORED},
        {"long first line", file_of(long_line, STORED), true, false, STORED},
        {"first line without newline", long_line, true, false, DEFAULTS},
        {"truncated", "h\n3 1 1 0 0\n", true, false, with(DEFAULTS, {{0, 3}, {1, 1}, {2, 1}, {3, 0}, {4, 0}})},
        {"values beyond the 18th are ignored", file_of("h", STORED) + "7 7 7\n", true, false,
         STORED},
        {"bad bool", file_of("h", with(STORED, {{1, 2}})), true, true, with(STORED, {{1, 0}})},
        {"negative bool", file_of("h", with(STORED, {{12, -1}})), true, true,
         with(STORED, {{12, 1}})},
        {"not a number", "h\n3 1 1 0 0 0 1 1 abc 3 1 2 0 0 0 0 0 0\n", true, true,
         with(STORED, {{8, 5}})},
        {"number with trailing text", "h\n3 1 1 0 0 0 1 1 15x 3 1 2 0 0 0 0 0 0\n", true, true,
         with(STORED, {{8, 5}})},
        {"overlong number", "h\n3 " + std::string(40, '0') + "1 1 0 0 0 1 1 15 3 1 2 0 0 0 0 0 0\n",
         true, true, with(STORED, {{1, 0}})},
        {"resolution 5 keeps the start resolution", file_of("h", with(STORED, {{0, 5}})), true,
         false, with(STORED, {{0, 5}})},
        {"resolution above 5", file_of("h", with(STORED, {{0, 6}})), true, true,
         with(STORED, {{0, 2}})},
        {"negative resolution", file_of("h", with(STORED, {{0, -1}})), true, true,
         with(STORED, {{0, 2}})},
        {"points other than 5, 10, 15", file_of("h", with(STORED, {{8, 7}})), true, true,
         with(STORED, {{8, 5}})},
        {"points 10", file_of("h", with(STORED, {{8, 10}})), true, false, with(STORED, {{8, 10}})},
        {"ai level 4", file_of("h", with(STORED, {{9, 4}})), true, true, with(STORED, {{9, 1}})},
        {"ai level 0", file_of("h", with(STORED, {{9, 0}})), true, false, with(STORED, {{9, 0}})},
        {"arena 2", file_of("h", with(STORED, {{10, 2}})), true, true, with(STORED, {{10, 0}})},
        {"puck position 3", file_of("h", with(STORED, {{11, 3}})), true, true,
         with(STORED, {{11, 0}})},
        {"every value bad", "h\n9 9 9 9 9 9 9 9 9 9 9 9 9 x x x x x\n", true, true, DEFAULTS},
        {"unlock word beyond 32 bits", "h\n3 1 1 0 0 0 1 1 15 3 1 2 0 99999999999 0 0 0 0\n", true,
         true, STORED},
    };
    for (const Case& c : cases) {
        // Clears what the previous row left, so that a row without content really finds no file.
        // Removing a file that is not there is no error.
        std::filesystem::remove(FILE_NAME);
        if (c.content)
            write_file(FILE_NAME, *c.content);
        // These options have no game, so their destruction at the end of the pass does not write
        // over the file.
        const auto o = read_options();
        EXPECT_EQ(o->load_ok, c.load_ok) << c.name;
        // One warning covers the whole file: "every value bad" has 18 bad values and still expects
        // the text once.
        EXPECT_EQ(err, c.warning ? WARNING : "") << c.name;
        EXPECT_EQ(values_of(*o), c.expected) << c.name;
    }
}

TEST_F(GameOptionsTest, AnUnreadableFileIsWarnedAboutAndNotApplied)
{
    // A folder under the file's name exists but cannot be read as a file, not even by root, whom
    // permission bits would not stop.
    std::filesystem::create_directory(FILE_NAME);
    const auto o = read_options();
    EXPECT_FALSE(o->load_ok);
    EXPECT_EQ(err, WARNING);
    EXPECT_EQ(values_of(*o), DEFAULTS);
}

TEST_F(GameOptionsTest, DefaultsFollowTheStartVideoConfiguration)
{
    set_video_config(SR_640_480, 0);  // as after "-fullscreen"
    // The one value replaces the start resolution with 3, which is 1024 by 768. Everything after
    // it keeps its default, and the default window flag is the 0 set above.
    write_file(FILE_NAME, "h\n3\n");
    const auto o = read_options();
    EXPECT_EQ(o->screen_res, SR_1024_768);
    EXPECT_FALSE(o->windowed);  // the file ends before its window flag
}

TEST_F(GameOptionsTest, AReadFileSetsTheVideoConfigurationOverTheCommandLine)
{
    struct Case {
        const char* name;
        std::optional<Values> file;
        ScreenResolution sr;
        bool windowed;
    };
    // The rows start from 640 by 480 in full screen. Resolution 5 is the mixed case: the size
    // stays at 640 by 480 while the file's window flag still takes effect.
    const Case cases[] = {
        {"no file", std::nullopt, SR_640_480, false},
        {"windowed file", with(STORED, {{0, 4}, {12, 1}}), SR_1280_1024, true},
        {"full-screen file", with(STORED, {{0, 1}, {12, 0}}), SR_640_480, false},
        {"resolution 5", with(STORED, {{0, 5}, {12, 1}}), SR_640_480, true},
    };
    for (const Case& c : cases) {
        // The previous row's settings were applied to this same configuration, so it has to be set
        // again before each row.
        set_video_config(SR_640_480, 0);  // as after "-fullscreen"
        std::filesystem::remove(FILE_NAME);
        if (c.file)
            write_file(FILE_NAME, file_of("h", *c.file));
        GameOptions o;
        // The configuration is checked after this call, which carries the values read by the
        // constructor over to it.
        o.apply_video_settings();
        ScreenResolution sr;
        bool windowed = false;
        get_video_config(sr, windowed);
        EXPECT_EQ(sr, c.sr) << c.name;
        EXPECT_EQ(windowed, c.windowed) << c.name;
    }
}

TEST_F(GameOptionsTest, WritesTheLiveSettingsAndReadsThemBack)
{
    {
        OptionsAndGame live(std::make_unique<GameOptions>());
        GameLoop& g = live.game;
        // The values set from here on differ from the defaults, so finding them in the file shows
        // that they came from the live game. Reflections are left alone and should be written as
        // their default, 0.
        g.enable_shadows(false);
        g.enable_lightning(false);
        g.enable_env_mapping(false);
        g.enable_vsync(true);
        g.enable_stenciling(true);
        g.set_game_options(10, 2, true, GameLoop::ARENA_ISLAND, GameLoop::PP_RANDOM);
        g.set_sp_option_locks(false, true, false, true, false);
        // Changed last, long after the options were constructed: the file has to show the
        // configuration as it is at the write, with resolution 0 and window flag 0.
        set_video_config(SR_320_240, 0);
    }  // the options are written while the game still exists
    const std::string text = read_file(FILE_NAME);
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "// Korvanade config file");
    // Checked on the raw text, because getline gives the same lines whether or not the last one
    // ends in a newline.
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> head(lines.begin() + 1, lines.begin() + 15);
    EXPECT_EQ(head, (std::vector<std::string>{"0", "1", "0", "0", "0", "0", "1", "1", "10", "2",
                                              "1", "1", "0", "0"}));
    EXPECT_NE(lines[15], "0");
    EXPECT_EQ(lines[16], "0");
    EXPECT_NE(lines[17], "0");
    EXPECT_EQ(lines[18], "0");
    EXPECT_FALSE(std::filesystem::exists("korvanade.cfg.tmp"));

    // Moves away from the saved configuration, so that 320 by 240 in full screen can come back
    // only through the file.
    set_video_config(SR_800_600, 1);
    auto o = read_options();
    EXPECT_EQ(err, "");
    ASSERT_TRUE(o->load_ok);
    o->apply_video_settings();
    OptionsAndGame live(std::move(o));
    GameLoop& g = live.game;
    ScreenResolution sr;
    // Starts as the opposite of the expected value, so a call that leaves it unset fails the
    // check.
    bool windowed = true;
    get_video_config(sr, windowed);
    EXPECT_EQ(sr, SR_320_240);
    EXPECT_FALSE(windowed);
    EXPECT_TRUE(g.stenciling_enabled());
    EXPECT_FALSE(g.reflections_enabled());
    EXPECT_FALSE(g.shadows_enabled());
    EXPECT_FALSE(g.lightning_enabled());
    EXPECT_FALSE(g.env_mapping_enabled());
    EXPECT_TRUE(g.vsync_enabled());
    int points = 0, ai = 0;
    bool human = false;
    GameLoop::ArenaTheme arena;
    GameLoop::PuckPos puck;
    g.get_game_options(points, ai, human, arena, puck);
    EXPECT_EQ(points, 10);
    EXPECT_EQ(ai, 2);
    EXPECT_TRUE(human);
    EXPECT_EQ(arena, GameLoop::ARENA_ISLAND);
    EXPECT_EQ(puck, GameLoop::PP_RANDOM);
    bool locks[5];
    g.get_sp_option_locks(locks[0], locks[1], locks[2], locks[3], locks[4]);
    EXPECT_EQ(std::vector<bool>(locks, locks + 5),
              (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(GameOptionsTest, NothingIsWrittenWithoutAGame)
{
    // The text is neither a full header nor a set of values, so any write at all would change it.
    write_file(FILE_NAME, "old");
    { GameOptions o; }
    EXPECT_EQ(read_file(FILE_NAME), "old");
}

TEST_F(GameOptionsTest, UnlockWordsAreDistinctConstantsAndNothingElseUnlocks)
{
    // The words are taken from a file the program wrote, so no copy of them has to be kept in step
    // here.
    const std::array<int, 5> words = unlock_words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_NE(words[i], 0) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(words[i], words[j]) << i << " " << j;
    }

    // Each word changed by hand, or another setting's word in its place, locks only its setting.
    for (std::size_t tampered = 0; tampered < words.size(); ++tampered) {
        // Five wrong values for each of five settings. The modulo gives the last setting the first
        // one's word, and 1 and -1 show that a plain true value does not unlock.
        for (int bad : {words[tampered] + 1, words[tampered] ^ (1 << 30), words[(tampered + 1) % 5],
                        1, -1}) {
            Values v = STORED;
            for (std::size_t i = 0; i < words.size(); ++i)
                v[13 + i] = words[i];
            v[13 + tampered] = bad;
            // A bad value elsewhere does not lock the rest.
            v[1] = 7;
            write_file(FILE_NAME, file_of("h", v));
            {
                auto o = read_options();
                // The four good words are expected in the fields just as they were read; only
                // field 1 and the word that was changed fall back to 0.
                Values expected = v;
                expected[1] = 0;
                expected[13 + tampered] = 0;
                EXPECT_EQ(values_of(*o), expected) << tampered << " " << bad;
                // Takes over the options, so the end of this block writes the file that is read
                // again below.
                OptionsAndGame live(std::move(o));
                GameLoop& g = live.game;
                bool locks[5];
                g.get_sp_option_locks(locks[0], locks[1], locks[2], locks[3], locks[4]);
                for (std::size_t i = 0; i < 5; ++i)
                    EXPECT_EQ(locks[i], i != tampered) << tampered << " " << i;
            }
            // Written back as 0.
            const auto again = read_options();
            EXPECT_EQ(again->motion_control == 0, tampered == 0);
            EXPECT_EQ(values_of(*again)[13 + tampered], 0) << tampered;
        }
    }
}

TEST_F(GameOptionsTest, AFailedWriteKeepsTheOldFileAndWarns)
{
    // The blocker names a folder inside a folder. That leaves the outer one not empty, so it
    // cannot simply be replaced by a file.
    struct Case {
        const char* name;
        const char* blocker;  // a folder in the way of the file or its temporary
    };
    const Case cases[] = {
        {"temporary cannot be made", "korvanade.cfg.tmp/x"},
        {"file cannot be replaced", "korvanade.cfg/x"},
    };
    for (const Case& c : cases) {
        // remove_all is needed because the previous row leaves a folder with contents, which a
        // plain remove refuses.
        std::filesystem::remove_all("korvanade.cfg");
        std::filesystem::remove_all("korvanade.cfg.tmp");
        // True if the path starts with the file's name and a slash. The slash matters: without it
        // "korvanade.cfg.tmp/x" would match too.
        const bool file_blocked = std::string(c.blocker).rfind("korvanade.cfg/", 0) == 0;
        if (!file_blocked)
            write_file(FILE_NAME, "old");
        std::filesystem::create_directories(c.blocker);
        testing::internal::CaptureStderr();
        {
            OptionsAndGame live(std::make_unique<GameOptions>());
        }
        const std::string out = testing::internal::GetCapturedStderr();
        // A search rather than a comparison, since the capture also covers the reading, which
        // prints its own warning when a folder stands in the file's place.
        EXPECT_NE(out.find("Warning:  error writing config!!"), std::string::npos) << c.name;
        if (file_blocked) {
            EXPECT_TRUE(std::filesystem::is_directory(FILE_NAME)) << c.name;
            // By this point the temporary had been free to be made, so a failed replacement has to
            // clean it up.
            EXPECT_FALSE(std::filesystem::exists("korvanade.cfg.tmp")) << c.name;
        } else {
            EXPECT_EQ(read_file(FILE_NAME), "old") << c.name;
        }
    }
}

namespace {

namespace fs = std::filesystem;

const std::string NEW_TEXT = "// Korvanade config file\n1\n";

// The mode is set after writing, because a mode of 0444 would stop an ordinary user's write. chmod
// also ignores the umask, so the file gets exactly the mode given.
void make_file(const std::string& path, mode_t mode)
{
    write_file(path, "old");
    chmod(path.c_str(), mode);
}

// What a write left, as one line: its result, the mode and text of the file it wrote to (or that
// there is none), whether korvanade.cfg is still a link and whether a temporary file stayed.
std::string outcome(bool written, const std::string& file)
{
    std::ostringstream s;
    s << (written ? "written" : "failed");
    struct stat st;
    // stat follows links, so this is the mode of the file at the end of the chain. The mask drops
    // the file type bits, and octal output gives "600" as in the tables.
    if (stat(file.c_str(), &st) == 0)
        s << ", mode " << std::oct << (st.st_mode & 07777) << ", \"" << read_file(file) << "\"";
    else
        s << ", no file";
    // Looks at the link itself, so it also notices a write that put a plain file in the link's
    // place.
    if (fs::is_symlink(FILE_NAME))
        s << ", link";
    // Searches the folders below as well, since a temporary may have been made beside the file a
    // link points to.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator("."))
        if (e.path().extension() == ".tmp")
            s << ", left " << e.path().filename().string();
    return s.str();
}

// Makes every folder under the working folder, and itself, writable again.
void unlock_folders()
{
    std::error_code ec;
    // A folder is made writable before the increment that enters it. Links are passed over because
    // chmod would change what they point to. An error ends the walk quietly.
    for (fs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_symlink(ec) && it->is_directory(ec))
            chmod(it->path().c_str(), 0755);
    chmod(".", 0755);
}

// Runs the write in a fresh folder as the user the permissions apply to, after setup; the folder
// is removed afterwards. The child never returns into the test runner, not even by an exception.
std::string write_as_user(const std::function<void()>& setup, const std::string& file)
{
    std::string text;
    const int status = asUnprivileged(
        [&](std::string& out) {
            try {
                // An array and not a pointer to a literal, because mkdtemp writes the chosen name
                // over the X characters.
                char pattern[] = "/tmp/korvanade_cfg_XXXXXX";
                if (!mkdtemp(pattern) || chdir(pattern) != 0)
                    return 1;
                // Fixes the mode of newly made files whatever the caller's umask is: 0666 without
                // 022 gives the 644 in the table.
                umask(022);
                setup();
                // The write is an argument, so it has finished before outcome() looks at the
                // folder.
                out = outcome(write_options_file(FILE_NAME, NEW_TEXT), file);
                // Has to follow outcome(), since it changes modes, and precede the removal, since
                // entries cannot be deleted from a folder that is not writable.
                unlock_folders();
                if (chdir("/tmp") != 0)
                    return 1;
                fs::remove_all(pattern);
                return 0;
            } catch (const std::exception& e) {
                out = e.what();
                return 2;
            }
        },
        text);
    // A status of 1 means that the folder could not be made or entered or left, 2 that something
    // threw, in which case the text is the exception's message.
    EXPECT_EQ(status, 0) << text;
    return text;
}

}  // namespace

TEST(GameOptionsWrite, TheFileAsThePlayerHasIt)
{
    const std::string written = "\"" + NEW_TEXT + "\"";
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string file;  // where the text should be, or was left alone
        std::string outcome;
    };
    // A read-only file counts as "written" although its old text stays. In a locked folder no
    // temporary can be made, so only a file that already exists can take the text. The link
    // "second" names "real.cfg" relative to its own folder, so the text belongs in other/real.cfg.
    // A link to itself leads nowhere, hence "no file" beside "link".
    const Case cases[] = {
        {"a new file", [] {}, FILE_NAME, "written, mode 644, " + written},
        {"a replaced file keeps its mode", [] { make_file(FILE_NAME, 0600); }, FILE_NAME,
         "written, mode 600, " + written},
        {"a file the user may not write stays as it is", [] { make_file(FILE_NAME, 0444); }, FILE_NAME,
         "written, mode 444, \"old\""},
        {"a locked folder: the file is written in place",
         [] {
             make_file(FILE_NAME, 0640);
             chmod(".", 0555);
         },
         FILE_NAME, "written, mode 640, " + written},
        {"a locked folder and no file", [] { chmod(".", 0555); }, FILE_NAME, "failed, no file"},
        {"a link to a file in another folder",
         [] {
             fs::create_directory("other");
             make_file("other/real.cfg", 0600);
             fs::create_symlink("other/real.cfg", FILE_NAME);
         },
         "other/real.cfg", "written, mode 600, " + written + ", link"},
        {"an absolute link to a link relative to its own folder",
         [] {
             fs::create_directory("other");
             make_file("other/real.cfg", 0640);
             fs::create_symlink("real.cfg", "other/second");
             fs::create_symlink(fs::absolute("other/second"), FILE_NAME);
         },
         "other/real.cfg", "written, mode 640, " + written + ", link"},
        {"a link to nothing makes the file it names",
         [] {
             fs::create_directory("other");
             fs::create_symlink("other/new.cfg", FILE_NAME);
         },
         "other/new.cfg", "written, mode 644, " + written + ", link"},
        {"a link to itself", [] { fs::create_symlink(FILE_NAME, FILE_NAME); }, FILE_NAME, "failed, no file, link"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write_as_user(c.setup, c.file), c.outcome) << c.name;
}

// May the user write is the system's answer, not the mode bits: root may write a mode-444 file.
TEST(GameOptionsWrite, ARootUserReplacesAReadOnlyFile)
{
    // For another user mode 0444 does forbid the write, and the table above covers that case.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    ScopedTempCwd cwd;
    make_file(FILE_NAME, 0444);
    // The text is replaced, yet the file keeps mode 444. The write runs in this process, without
    // giving up root's rights.
    EXPECT_EQ(outcome(write_options_file(FILE_NAME, NEW_TEXT), FILE_NAME),
              "written, mode 444, \"" + NEW_TEXT + "\"");
}
