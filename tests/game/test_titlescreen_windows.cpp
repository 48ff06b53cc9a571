// The title screen's windows for given settings: their boxes, lines, display and value names and
// starting values, which lines they hold when special settings are locked, and the About text
// fitting its window in the small font.

#include "titlescreen.h"

#include "korvanade.h"
#include "menu.h"
#include "menuchoice.h"
#include "tests/common/headless_gl.h"
#include "tests/game/game_content.h"
#include "tests/game/title_fixture.h"
#include "tests/tg7/fake_texloader.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using T = TitleTestAccess;

using title_fixture::Line;
using title_fixture::lines_of;
typedef std::vector<Line> Lines;

class TitleWindowsTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        folder.reset(new title_fixture::RunFolder());
        get_video_config(saved_resolution, saved_windowed);
    }
    void TearDown() override
    {
        title.reset();
        folder.reset();
        set_video_config(saved_resolution, saved_windowed ? 1 : 0);
    }

    TitleScreen& make()
    {
        title.reset(new TitleScreen(*game, true));
        return *title;
    }

    Menu& window() { return *T::window(*title); }

    // A game with its arena and shooters, which the New Game window reads its values from.
    void use_loaded_game()
    {
        game = title_fixture::loaded_game();
        fake_texloader::install();
    }

    std::unique_ptr<title_fixture::RunFolder> folder;
    title_fixture::RecordingMusic music;
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    std::unique_ptr<TitleScreen> title;
    ScreenResolution saved_resolution = SR_NO_CHANGE;
    bool saved_windowed = false;
};

TEST_F(TitleWindowsTest, BoxesAndInstantClose)
{
    use_loaded_game();
    struct Case {
        const char* name;
        void (*open)(TitleScreen&);
        float width, height, cx, cy;
        bool instant;
    };
    const Case cases[] = {
        {"New Game", T::open_new_game, 340, 175, 320, 120, true},
        {"Options", T::open_options, 340, 300, 320, 190, false},
        {"Special Options", T::open_bonus_options, 340, 300, 320, 190, false},
        {"About", T::open_about, 512, 384, 320, 240, false},
        {"unlock notice", [](TitleScreen& t) { t.skip_to_unlock_screen(); }, 512, 100, 320, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(make());
        const tg7::Rect2D box = MenuTestAccess::box(window());
        EXPECT_FLOAT_EQ(box[0], c.width);
        EXPECT_FLOAT_EQ(box[1], c.height);
        EXPECT_FLOAT_EQ(box.get_position().x(), c.cx);
        EXPECT_FLOAT_EQ(box.get_position().y(), c.cy);
        EXPECT_EQ(window().is_instant_close(), c.instant);
    }
}

// "Play to" shows points / 5 - 1; an index outside its list leaves the line at "5".
TEST_F(TitleWindowsTest, NewGameShowsTheGameOptions)
{
    use_loaded_game();
    struct Case {
        int points, ai;
        bool human;
        GameLoop::ArenaTheme theme;
        GameLoop::PuckPos puck;
        unsigned int play_to;
    };
    const Case cases[] = {
        {5, 0, false, GameLoop::ARENA_STORM, GameLoop::PP_CENTER, 0},
        {10, 1, false, GameLoop::ARENA_STORM, GameLoop::PP_RANDOM, 1},
        {15, 3, true, GameLoop::ARENA_ISLAND, GameLoop::PP_MOVING, 2},
        {7, 2, true, GameLoop::ARENA_ISLAND, GameLoop::PP_CENTER, 0},
        {20, 2, false, GameLoop::ARENA_STORM, GameLoop::PP_CENTER, 0},
        {0, 2, false, GameLoop::ARENA_STORM, GameLoop::PP_CENTER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("points " + std::to_string(c.points));
        game->set_game_options(c.points, c.ai, c.human, c.theme, c.puck);
        T::open_new_game(make());
        const Lines expected = {{"Play to", c.play_to},
                                {"Opponent", c.human ? 1u : 0u},
                                {"Opponent Level", static_cast<unsigned int>(c.ai)},
                                {"Arena theme", static_cast<unsigned int>(c.theme)},
                                {"Puck position", static_cast<unsigned int>(c.puck)},
                                {"Start", 0}};
        EXPECT_EQ(lines_of(window()), expected);
    }
}

// The number of values of each line, as seen by stepping it round to where it started.
TEST_F(TitleWindowsTest, NewGameValueCounts)
{
    use_loaded_game();
    T::open_new_game(make());
    const std::vector<std::size_t> counts = {3, 2, 4, 2, 3, 1};
    ASSERT_EQ(window().size(), counts.size());
    std::size_t i = 0;
    for (MenuChoice* line : window()) {
        const unsigned int start = line->get_value();
        std::size_t steps = 0;
        do {
            line->next_value();
            ++steps;
        } while (line->get_value() != start && steps < 10);
        EXPECT_EQ(steps, counts[i]) << line->get_name();
        ++i;
    }
}

// On/Off lines start at 0 when the setting is on; detail and video come from their own places.
TEST_F(TitleWindowsTest, OptionsShowTheGraphicSettings)
{
    struct Case {
        const char* what;
        std::function<void(GameLoop&)> set;
        ScreenResolution resolution;
        bool windowed;
        std::vector<unsigned int> values;
    };
    const Case cases[] = {
        {"defaults", [](GameLoop&) {}, SR_800_600, true, {0, 1, 1, 0, 0, 1, 1, 2, 0, 0}},
        {"shadows off, stenciling on",
         [](GameLoop& g) {
             g.enable_shadows(false);
             g.enable_stenciling(true);
         },
         SR_800_600, true, {1, 0, 1, 0, 0, 1, 1, 2, 0, 0}},
        {"reflections, no lightning or environment mapping, vsync",
         [](GameLoop& g) {
             g.enable_reflections(true);
             g.enable_lightning(false);
             g.enable_env_mapping(false);
             g.enable_vsync(true);
         },
         SR_320_240, false, {0, 0, 0, 1, 1, 0, 1, 0, 1, 0}},
        {"largest mode in full screen", [](GameLoop&) {}, SR_1280_1024, false, {0, 1, 1, 0, 0, 1, 1, 4, 1, 0}},
    };
    const std::vector<std::string> names = {"Shadows", "Stenciling", "Reflections", "Flash Lightning",
                                            "Environment Mapping", "Vertical retrace sync", "Marble detail",
                                            "Video resolution", "Video mode", "Ok"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game = ArenaTestAccess::unloaded_game();
        c.set(*game);
        set_video_config(c.resolution, c.windowed ? 1 : 0);
        T::open_options(make());
        Lines expected;
        for (std::size_t i = 0; i < names.size(); ++i)
            expected.push_back({names[i], c.values[i]});
        EXPECT_EQ(lines_of(window()), expected);
        EXPECT_TRUE(window().back()->is_terminator());
        title.reset();
    }
}

TEST_F(TitleWindowsTest, SpecialOptionsListOnlyTheUnlockedSettings)
{
    struct Case {
        bool motion, dyn, msize, bball, element;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, false, false, false, true, {"Player1 element", "Player2 element", "Ok"}},
        {true, false, false, false, false, {"Motion speed", "Ok"}},
        {false, false, true, false, false, {"Marble size", "Ok"}},
        {false, true, false, true, false, {"Dynamite", "Beach balls", "Ok"}},
        {true, true, true, true, true,
         {"Motion speed", "Dynamite", "Marble size", "Beach balls", "Player1 element", "Player2 element", "Ok"}},
        {false, false, false, false, false, {"Ok"}},
    };
    for (const Case& c : cases) {
        game->set_sp_option_locks(c.motion, c.dyn, c.msize, c.bball, c.element);
        T::open_bonus_options(make());
        std::vector<std::string> names;
        for (const MenuChoice* line : window())
            names.push_back(line->get_name());
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(window().back()->is_terminator());
    }
}

TEST_F(TitleWindowsTest, SpecialOptionsShowTheSpecialSettings)
{
    game->set_sp_option_locks(true, true, true, true, true);
    const Lines defaults = {{"Motion speed", 1}, {"Dynamite", 1},        {"Marble size", 1}, {"Beach balls", 1},
                            {"Player1 element", 1}, {"Player2 element", 1}, {"Ok", 0}};
    T::open_bonus_options(make());
    EXPECT_EQ(lines_of(window()), defaults);

    game->enable_dynamite(true);
    game->enable_beach_balls(true);
    game->set_element_type(GameLoop::EL_FIRE, GameLoop::EL_ICE);
    T::open_bonus_options(make());
    const Lines changed = {{"Motion speed", 1}, {"Dynamite", 0},        {"Marble size", 1}, {"Beach balls", 0},
                           {"Player1 element", 2}, {"Player2 element", 0}, {"Ok", 0}};
    EXPECT_EQ(lines_of(window()), changed);
}

// The right ends of what a line draws in the frame its window gives it, in overlay units: of the
// copies in the text's colour (white here) and of the black shadow copies.
struct InkEnds {
    float text = -1e9f;
    float shadow = -1e9f;
};
InkEnds ink_ends(MenuChoice& line, float x1)
{
    glColor3f(1.0f, 1.0f, 1.0f);
    const std::vector<title_fixture::Primitive> drawn = title_fixture::capture([&] {
        glPushMatrix();
        glTranslatef(x1 + 5.0f, 200.0f, 0.0f);
        glScalef(0.64f, 0.64f, 1.0f);
        line.draw();
        glPopMatrix();
    });
    InkEnds ends;
    for (const title_fixture::Primitive& p : drawn) {
        for (const title_fixture::Primitive::Vertex& v : p.vertices) {
            float& end = v.r > 0.5f ? ends.text : ends.shadow;
            end = std::max(end, v.x);
        }
    }
    return ends;
}

// Every value of the three value windows ends its glyphs 15 units and its last shadow copy 8 units
// inside the box's right edge, whatever its letters. The display names stand at the left, so the
// rightmost ink of a line is its value's.
TEST_F(TitleWindowsTest, ValuesEndAtOnePlaceInsideTheBox)
{
    use_loaded_game();
    game->set_sp_option_locks(true, true, true, true, true);
    title_fixture::set_overlay();
    const struct {
        const char* name;
        void (*open)(TitleScreen&);
    } windows[] = {{"New Game", T::open_new_game}, {"Options", T::open_options}, {"Special Options", T::open_bonus_options}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.open(make());
        const tg7::Rect2D box = MenuTestAccess::box(window());
        const float x1 = box.get_position().x() - 0.5f * box[0];
        const float x2 = box.get_position().x() + 0.5f * box[0];
        for (MenuChoice* line : window()) {
            if (line->is_terminator())
                continue;  // "Start" and "Ok" have no values
            for (unsigned int value = 0;; ++value) {
                line->set_value(value);
                if (line->get_value() != value)
                    break;
                SCOPED_TRACE(line->get_name() + " value " + std::to_string(value));
                const InkEnds ends = ink_ends(*line, x1);
                EXPECT_NEAR(ends.text, x2 - 15.0f, 0.01f);
                EXPECT_NEAR(ends.shadow, x2 - 8.0f, 0.01f);
            }
        }
    }
}

// ---- the About window and the unlock notice

const char* const ABOUT_FIXED[][2] = {
    {"0", "Korvanade Project 1.0 win32 on Allegro 4.2.0"},
    {"8", "Other dependancy programs & libraries used:"},
    {"21", "This game in no way shape or form assumes to be an exact replica "},
    {"23", "on it."},
};

TEST_F(TitleWindowsTest, AboutIsTextInTheSmallFontThatClosesOnAnyLine)
{
    T::open_about(make());
    ASSERT_EQ(window().size(), 24u);
    std::vector<std::string> text;
    for (const MenuChoice* line : window()) {
        text.push_back(line->get_name());
        EXPECT_TRUE(line->is_terminator()) << line->get_name();
    }
    for (const auto& fixed : ABOUT_FIXED)
        EXPECT_EQ(text[std::stoul(fixed[0])], fixed[1]);
    EXPECT_EQ(text[1], std::string(85, '-'));
    for (int blank : {4, 7, 17, 20})
        EXPECT_EQ(text[blank], "") << blank;
    for (int credit : {9, 11, 12, 14, 16})
        EXPECT_EQ(text[credit].substr(0, 3), "  *") << credit;
    for (int continued : {10, 13, 15})
        EXPECT_EQ(text[continued].substr(0, 3), "   ") << continued;
    // The modules shipped in data/music are credited with their authors and licences.
    EXPECT_NE(text[18].find("Per Larsson"), std::string::npos);
    EXPECT_NE(text[18].find("BSD"), std::string::npos);
    EXPECT_NE(text[19].find("MenTaLguY"), std::string::npos);
    EXPECT_NE(text[19].find("public domain"), std::string::npos);
    for (const char* library : {"FreeType", "GLEW", "libpng", "PT Sans", "FreeSans"})
        EXPECT_NE(text[16].find(library), std::string::npos) << library;
}

// The width of a line as the game's small font draws it: each glyph moves the pen by its left
// bearing and its advance (the font's 9 points at 96 dots per inch).
class SmallFontWidth {
public:
    SmallFontWidth()
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, game_content::path("fonts/free_sans.ttf").c_str(), 0, &face), 0);
        FT_Set_Char_Size(face, 9 * 64, 9 * 64, 96, 96);
    }
    ~SmallFontWidth()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    int operator()(const std::string& text) const
    {
        int width = 0;
        for (unsigned char c : text) {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
                ADD_FAILURE() << "no glyph for " << int(c);
                continue;
            }
            width += face->glyph->bitmap_left + static_cast<int>(face->glyph->advance.x >> 6);
        }
        return width;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// 24 lines 15 units apart from 25 below the top fill the 384 units; every line stays within the
// 512-unit box from its 5-unit indent.
TEST_F(TitleWindowsTest, AboutTextFitsItsWindow)
{
    T::open_about(make());
    const tg7::Rect2D box = MenuTestAccess::box(window());
    EXPECT_GE(box[1] - 25.0f - 15.0f * (window().size() - 1), 0.0f);
    const SmallFontWidth width;
    for (const MenuChoice* line : window())
        EXPECT_LE(width(line->get_name()), 507) << line->get_name();
}

TEST_F(TitleWindowsTest, TheUnlockNoticeIsTwoMainFontLines)
{
    make().skip_to_unlock_screen();
    ASSERT_EQ(window().size(), 2u);
    for (const MenuChoice* line : window())
        EXPECT_TRUE(line->is_terminator());
    GameLoop& g = *game;
    title_fixture::load_fonts(g);
    // In the main font, scaled by 0.64 from the 5-unit indent, both lines fit the 512-unit box.
    for (const MenuChoice* line : window())
        EXPECT_LE(5 + 0.64f * g.text_length(line->get_name(), GameLoop::FT_MAIN), 512.0f) << line->get_name();
}

}  // namespace
