// The title screen's flow: construction from its files, the input table, the per-update timing of
// the intro, shatter and grid, the root items and their windows, the menu-value calls and the
// skips, and its failures.

#include "titlescreen.h"

#include "korvanade.h"
#include "menu.h"
#include "menuchoice.h"
#include "rootmenu.h"
#include "tests/common/headless_gl.h"
#include "tests/game/title_fixture.h"
#include "tests/tg7/fake_texloader.h"

#include "tg7/src/poly.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using T = TitleTestAccess;
using title_fixture::hold_keys;

typedef std::vector<std::string> Names;

using title_fixture::Line;
using title_fixture::lines_of;

class TitleScreenTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        folder.reset(new title_fixture::RunFolder());
        logic_time = 0;
        hold_keys(contr, {});
    }
    void TearDown() override
    {
        title.reset();
        folder.reset();
        hold_keys(contr, {});
        logic_time = 0;
    }

    std::unique_ptr<title_fixture::RunFolder> folder;  // made once the context exists
    title_fixture::RecordingMusic music;
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    Controller contr{1};
    std::unique_ptr<TitleScreen> title;

    TitleScreen& make(bool preserve_music = true)
    {
        title.reset(new TitleScreen(*game, preserve_music));
        return *title;
    }

    // One logic update as the game runs it: the keys held at its poll, input, then processing.
    bool update(const std::set<int>& keys = {})
    {
        hold_keys(contr, keys);
        const bool reported = title->input(contr);
        title->processing();
        ++logic_time;
        return reported;
    }

    // A press and a release.
    bool tap(int scancode)
    {
        const bool reported = update({scancode});
        update();
        return reported;
    }

    void run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            update();
    }

    bool exit_requested() const { return !ArenaTestAccess::loop_go(*game); }

    // A game with its arena and shooters, which the New Game window reads its values from.
    void use_loaded_game()
    {
        game = title_fixture::loaded_game();
        fake_texloader::install();
    }

    // At the root menu with the item grown back, as after a match.
    void at_root_menu()
    {
        make().skip_to_menu();
        run(10);
    }

    // The window of a root item, opened through the menu and shown in full.
    Menu& open_item(int item)
    {
        at_root_menu();
        T::root(*title).set_current(item);
        tap(KEY_ENTER);
        for (int i = 0; i < 200 && !(T::window(*title) && MenuTestAccess::open_phase(*T::window(*title)) == 3); ++i)
            update();
        EXPECT_NE(T::window(*title), nullptr);
        return *T::window(*title);
    }

    std::string current_line() const
    {
        Menu* m = T::window(*title);
        return m && m->has_current() ? m->get_choice().get_name() : "(none)";
    }
};

TEST_F(TitleScreenTest, ConstructionReadsTheSceneTexturesAndModel)
{
    make(false);
    const std::vector<std::string> expected_textures = {
        "data/textures/title.png", "data/textures/sky_city_night.png", "data/textures/sky_city_night_env.png"};
    EXPECT_EQ(fake_texloader::paths(), expected_textures);
    EXPECT_EQ(music.log, (Names{"load data/music/uc-ntend.xm", "start data/music/uc-ntend.xm",
                                "load data/music/pod.s3m"}));

    // The pieces' texture is sampled without filtering.
    T::scene_tex(*title).bind();
    GLint min_filter = 0, mag_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    EXPECT_EQ(min_filter, GL_NEAREST);
    EXPECT_EQ(mag_filter, GL_NEAREST);

    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    for (GLenum l : {GL_LIGHT1, GL_LIGHT2, GL_LIGHT3})
        EXPECT_FALSE(glIsEnabled(l));
    EXPECT_EQ(T::shatter_time(*title), -1);
    EXPECT_EQ(T::grid_alpha(*title), 0.0f);
    EXPECT_EQ(T::window(*title), nullptr);
    EXPECT_FALSE(title->done());
}

TEST_F(TitleScreenTest, AReturnFromAMatchKeepsTheMusic)
{
    make(true);
    EXPECT_TRUE(music.log.empty());
    tap(KEY_ENTER);
    EXPECT_TRUE(music.log.empty());  // the preload slot is empty: nothing to start
}

TEST_F(TitleScreenTest, RootItemsDependOnUnlockedSettings)
{
    struct Case {
        bool unlocked[5];
        std::size_t items;
    };
    const Case cases[] = {
        {{false, false, false, false, false}, 4}, {{true, false, false, false, false}, 5},
        {{false, true, false, false, false}, 5},  {{false, false, false, false, true}, 5},
    };
    for (const Case& c : cases) {
        game->set_sp_option_locks(c.unlocked[0], c.unlocked[1], c.unlocked[2], c.unlocked[3], c.unlocked[4]);
        make();
        const RootMenu& root = T::root(*title);
        const Names all = {"New Game", "Options", "About", "Quit", "Special Options"};
        EXPECT_EQ(Names(root.begin(), root.end()), Names(all.begin(), all.begin() + c.items));
    }
}

// Every polygon gets vertices of its own at the positions of its corners.
TEST_F(TitleScreenTest, ScenePolygonsShareNoVertex)
{
    tg7::Scene original;
    original.load("data/scenes/intro_screen.tg7");
    make();
    tg7::Scene& scene = T::scene(*title);
    ASSERT_EQ(scene.size(), original.size());
    std::set<tg7::uint> used;
    std::size_t corners = 0;
    auto before = original.begin();
    for (tg7::Poly* poly : scene) {
        ASSERT_EQ(poly->size(), (*before)->size());
        for (tg7::uint i = 0; i < poly->size(); ++i) {
            used.insert((*poly)(i));
            ++corners;
            EXPECT_EQ((*poly)[i], (**before)[i]);
        }
        ++before;
    }
    EXPECT_EQ(used.size(), corners);
}

TEST_F(TitleScreenTest, EveryPieceTurnsAtItsOwnRateBelowZero)
{
    make();
    const auto& pieces = T::pieces(*title);
    ASSERT_EQ(pieces.size(), static_cast<std::size_t>(title_fixture::RunFolder::QUADS));
    for (const auto& p : pieces)
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(p.first[axis], 0.0f);
            EXPECT_GE(p.second[axis], -1.0f);
            EXPECT_LT(p.second[axis], 0.0f);
        }
    tap(KEY_ENTER);
    run(8);
    for (const auto& p : T::pieces(*title))
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(p.first[axis], 10.0f * p.second[axis]);
}

// ---- input, as the Part's table gives it

// Where a row of the input table starts.
enum Stage { INTRO, SHATTER, ROOT, OPENING, OPEN, ON_OK, CLOSING };

struct InputRow {
    Stage stage;
    int key;
    bool reported;
    bool exits;
    int root_current;        // the root item afterwards
    const char* line;        // the window's current line afterwards ("-": no window)
    unsigned int value;      // the value of "Shadows" afterwards
    bool closing;            // the window is closing afterwards
    int shatter_time;        // afterwards: -1 intro, else 0 or more (only tested for -1 and 0)
};

class TitleInputTable : public TitleScreenTest {
protected:
    void go_to(Stage stage)
    {
        switch (stage) {
        case INTRO:
            make();
            break;
        case SHATTER:
            make();
            tap(KEY_ENTER);
            run(100);  // grid fade under way, not complete
            break;
        case ROOT:
            at_root_menu();
            break;
        case OPENING:
            at_root_menu();
            T::root(*title).set_current(1);
            tap(KEY_ENTER);
            run(9);
            ASSERT_NE(T::window(*title), nullptr);
            ASSERT_FALSE(T::window(*title)->has_current());
            break;
        case OPEN:
            open_item(1);
            break;
        case ON_OK:
            open_item(1);
            tap(KEY_UP);
            ASSERT_EQ(current_line(), "Ok");
            break;
        case CLOSING:
            open_item(1);
            T::window(*title)->close(false);
            update();
            break;
        }
    }
};

TEST_F(TitleInputTable, EachPressInEachStage)
{
    const InputRow rows[] = {
        // intro: cancel quits, held confirm starts the shatter, the rest does nothing
        {INTRO, KEY_ESC, false, true, 0, "-", 0, false, -1},
        {INTRO, KEY_ENTER, false, false, 0, "-", 0, false, 0},
        {INTRO, KEY_LEFT, false, false, 0, "-", 0, false, -1},
        {INTRO, KEY_RIGHT, false, false, 0, "-", 0, false, -1},
        {INTRO, KEY_UP, false, false, 0, "-", 0, false, -1},
        {INTRO, KEY_DOWN, false, false, 0, "-", 0, false, -1},
        // shatter and grid fade: only cancel does something
        {SHATTER, KEY_ESC, false, true, 0, "-", 0, false, 0},
        {SHATTER, KEY_LEFT, false, false, 0, "-", 0, false, 0},
        {SHATTER, KEY_RIGHT, false, false, 0, "-", 0, false, 0},
        {SHATTER, KEY_DOWN, false, false, 0, "-", 0, false, 0},
        {SHATTER, KEY_ENTER, false, false, 0, "-", 0, false, 0},
        // root menu: left and right roll, up and down do nothing, cancel quits
        {ROOT, KEY_LEFT, false, false, 3, "-", 0, false, 0},
        {ROOT, KEY_RIGHT, false, false, 1, "-", 0, false, 0},
        {ROOT, KEY_UP, false, false, 0, "-", 0, false, 0},
        {ROOT, KEY_DOWN, false, false, 0, "-", 0, false, 0},
        {ROOT, KEY_ESC, false, true, 0, "-", 0, false, 0},
        // a window still opening: only cancel, which closes it
        {OPENING, KEY_LEFT, false, false, 1, "(none)", 0, false, 0},
        {OPENING, KEY_RIGHT, false, false, 1, "(none)", 0, false, 0},
        {OPENING, KEY_DOWN, false, false, 1, "(none)", 0, false, 0},
        {OPENING, KEY_ENTER, false, false, 1, "(none)", 0, false, 0},
        {OPENING, KEY_ESC, false, false, 1, "(none)", 0, true, 0},
        // an open window on "Shadows": values step and are reported, lines move
        {OPEN, KEY_LEFT, true, false, 1, "Shadows", 1, false, 0},
        {OPEN, KEY_RIGHT, true, false, 1, "Shadows", 1, false, 0},
        {OPEN, KEY_DOWN, false, false, 1, "Stenciling", 0, false, 0},
        {OPEN, KEY_UP, false, false, 1, "Ok", 0, false, 0},
        {OPEN, KEY_ENTER, true, false, 1, "Shadows", 1, false, 0},
        {OPEN, KEY_ESC, false, false, 1, "Shadows", 0, true, 0},
        // confirm on the terminator closes the window as confirmed
        {ON_OK, KEY_ENTER, false, false, 1, "Ok", 0, true, 0},
        // a closing window: left and right roll the root menu again, cancel quits
        {CLOSING, KEY_RIGHT, false, false, 2, "Shadows", 0, true, 0},
        {CLOSING, KEY_LEFT, false, false, 0, "Shadows", 0, true, 0},
        {CLOSING, KEY_DOWN, false, false, 1, "Shadows", 0, true, 0},
        {CLOSING, KEY_ESC, false, true, 1, "Shadows", 0, true, 0},
    };
    for (const InputRow& row : rows) {
        SCOPED_TRACE("stage " + std::to_string(row.stage) + ", scancode " + std::to_string(row.key));
        game = ArenaTestAccess::unloaded_game();
        go_to(row.stage);
        hold_keys(contr, {row.key});
        EXPECT_EQ(title->input(contr), row.reported);
        EXPECT_EQ(exit_requested(), row.exits);
        EXPECT_EQ(T::root(*title).get_current(), row.root_current);
        Menu* window = T::window(*title);
        if (std::string(row.line) == "-") {
            EXPECT_EQ(window, nullptr);
        } else {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(current_line(), row.line);
            EXPECT_EQ(window->front()->get_value(), row.value);
            EXPECT_EQ(window->closing(), row.closing);
        }
        if (row.shatter_time < 0)
            EXPECT_EQ(T::shatter_time(*title), -1);
        else
            EXPECT_GE(T::shatter_time(*title), 0);
        hold_keys(contr, {});
        title.reset();
    }
}

// Only one press is handled per update: the first in the order left, right, up, down, confirm.
TEST_F(TitleScreenTest, OnePressPerUpdateInTheOrderOfTheTable)
{
    open_item(1);
    hold_keys(contr, {KEY_RIGHT, KEY_DOWN, KEY_ENTER});
    EXPECT_TRUE(title->input(contr));
    EXPECT_EQ(current_line(), "Shadows");
    EXPECT_EQ(T::window(*title)->front()->get_value(), 1u);
    EXPECT_FALSE(title->input(contr));  // the down press is next
    EXPECT_EQ(current_line(), "Stenciling");
    EXPECT_TRUE(title->input(contr));   // then confirm steps the value line, from "Off" to "On"
    EXPECT_EQ(T::window(*title)->get_choice().get_value(), 0u);
    EXPECT_FALSE(title->input(contr));  // nothing pending any more
}

// The intro skips on the held button, not on a new press: holding it over several updates starts
// the shatter once, and the count goes on whatever the button does.
TEST_F(TitleScreenTest, HoldingConfirmStartsTheShatterOnce)
{
    make(false);
    music.log.clear();
    for (int i = 0; i < 5; ++i)
        update({KEY_ENTER});
    EXPECT_EQ(T::shatter_time(*title), 5);
    EXPECT_EQ(music.log, (Names{"stop data/music/uc-ntend.xm", "start data/music/pod.s3m"}));
    update();
    update({KEY_ENTER});
    EXPECT_EQ(T::shatter_time(*title), 7);
}

// ---- timing

TEST_F(TitleScreenTest, PressStartBlinksTwentyUpdatesOnAndTwentyOff)
{
    make();
    struct Row {
        int tick;
        bool shown;
    };
    const Row rows[] = {{0, true}, {19, true}, {20, false}, {39, false}, {40, true}, {60, false}, {85, true}};
    for (const Row& r : rows) {
        logic_time = r.tick;
        title->processing();
        EXPECT_EQ(T::blink(*title), r.shown) << r.tick;
    }
}

// The grid fades in from the 120th update after start, 0.005 an update, and is complete 20 updates
// later; only then do the menus take input.
TEST_F(TitleScreenTest, GridFadesInAfterTheShatter)
{
    make();
    update({KEY_ENTER});  // start; shatter_time counts from this update's processing
    struct Row {
        int shatter_time;
        float alpha;
    };
    const Row rows[] = {{1, 0.0f}, {119, 0.0f}, {120, 0.005f}, {121, 0.010f}, {138, 0.095f}, {139, 0.1f}, {200, 0.1f}};
    for (const Row& r : rows) {
        while (T::shatter_time(*title) < r.shatter_time)
            update();
        EXPECT_NEAR(T::grid_alpha(*title), r.alpha, 1e-6f) << r.shatter_time;
    }
    run(1);
    EXPECT_EQ(T::grid_alpha(*title), 0.1f);
    tap(KEY_RIGHT);
    EXPECT_EQ(T::root(*title).get_current(), 1);
}

TEST_F(TitleScreenTest, TheGridIsCompleteExactlyTwentyUpdatesAfterItStarts)
{
    make();
    update({KEY_ENTER});
    while (T::shatter_time(*title) < 119)
        update();
    int updates = 0;
    while (T::grid_alpha(*title) != 0.1f && updates < 100) {
        update();
        ++updates;
    }
    EXPECT_EQ(updates, 20);
}

TEST_F(TitleScreenTest, QuitEndsTheProgramOnceTheItemHasShrunkAndOnEveryLaterUpdate)
{
    at_root_menu();
    T::root(*title).set_current(3);
    update({KEY_ENTER});
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(exit_requested()) << i;
        update({KEY_ENTER});
    }
    EXPECT_TRUE(exit_requested());
    EXPECT_EQ(T::window(*title), nullptr);
}

TEST_F(TitleScreenTest, RootItemsOpenTheirWindowsOnceShrunk)
{
    use_loaded_game();
    game->set_sp_option_locks(false, true, false, false, false);
    struct Case {
        int item;
        std::size_t lines;
        const char* first;
    };
    const Case cases[] = {{0, 6, "Play to"}, {1, 10, "Shadows"}, {2, 24, "Korvanade Project 1.0 win32 on Allegro 4.2.0"},
                          {4, 2, "Dynamite"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        at_root_menu();
        T::root(*title).set_current(c.item);
        update({KEY_ENTER});
        run(8);
        EXPECT_EQ(T::window(*title), nullptr);
        update();  // the tenth update: the item has shrunk
        ASSERT_NE(T::window(*title), nullptr);
        EXPECT_EQ(T::window(*title)->size(), c.lines);
        EXPECT_EQ(T::window(*title)->front()->get_name(), c.first);
    }
}

TEST_F(TitleScreenTest, StartingANewGameEndsTheTitleAtOnce)
{
    use_loaded_game();
    Menu& window = open_item(0);
    for (int i = 0; i < 5; ++i)
        tap(KEY_DOWN);
    ASSERT_EQ(current_line(), "Start");
    EXPECT_FALSE(title->done());
    EXPECT_FALSE(update({KEY_ENTER}));
    EXPECT_TRUE(title->done());
    run(300);  // the window stays open while the match fades in
    EXPECT_EQ(T::window(*title), &window);
    EXPECT_TRUE(title->done());
}

TEST_F(TitleScreenTest, CancellingAWindowAnimatesAndGrowsTheRootItemBack)
{
    use_loaded_game();
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        open_item(item);
        update({KEY_ESC});
        EXPECT_FALSE(exit_requested());
        int updates = 0;
        while (T::window(*title) && updates < 200) {
            update();
            ++updates;
        }
        EXPECT_EQ(updates, 96);
        EXPECT_FALSE(title->done());
        EXPECT_FALSE(T::root(*title).done());
        EXPECT_FALSE(exit_requested());
    }
}

TEST_F(TitleScreenTest, OkClosesTheOptionsWindowAsConfirmed)
{
    open_item(1);
    tap(KEY_UP);
    EXPECT_FALSE(update({KEY_ENTER}));
    Menu* window = T::window(*title);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->closing());
    while (T::window(*title) && window->done() == Menu::NOT_DONE)
        update();
    EXPECT_EQ(T::window(*title), nullptr);
    EXPECT_FALSE(title->done());
    run(10);
    tap(KEY_RIGHT);
    EXPECT_EQ(T::root(*title).get_current(), 2);
}

TEST_F(TitleScreenTest, AboutLinesCloseTheWindowOnAnyStep)
{
    for (int key : {KEY_LEFT, KEY_RIGHT, KEY_ENTER}) {
        open_item(2);
        tap(KEY_DOWN);
        tap(key);
        EXPECT_TRUE(T::window(*title)->closing()) << key;
        EXPECT_FALSE(exit_requested());
    }
}

// ---- the menu-value calls

TEST_F(TitleScreenTest, MenuValueCallsChangeOnlyWhatTheLinesShow)
{
    open_item(1);
    tap(KEY_DOWN);
    ASSERT_TRUE(tap(KEY_RIGHT));
    std::string name;
    int value = -1;
    title->get_current_menu_value(name, value);
    EXPECT_EQ(name, "Stenciling");
    EXPECT_EQ(value, 0);  // stenciling was off: index 1, one step on wraps to "On"

    title->set_current_menu_value(1);
    title->get_current_menu_value(name, value);
    EXPECT_EQ(value, 1);
    for (int refused : {7, 2, -1}) {
        title->set_current_menu_value(refused);
        title->get_current_menu_value(name, value);
        EXPECT_EQ(value, 1) << refused;
    }

    title->set_menu_value(2, 1);
    EXPECT_EQ(lines_of(*T::window(*title))[2], (Line{"Reflections", 1}));
    title->set_menu_value(2, 0);
    EXPECT_EQ(lines_of(*T::window(*title))[2], (Line{"Reflections", 0}));
    title->set_menu_value(2, 5);
    title->set_menu_value(9, 0);   // "Ok" has no values
    title->set_menu_value(10, 0);  // no such line
    title->set_menu_value(-1, 0);
    EXPECT_EQ(lines_of(*T::window(*title))[2], (Line{"Reflections", 0}));
    EXPECT_FALSE(T::window(*title)->closing());
    EXPECT_EQ(game->shadows_enabled(), true);  // nothing is applied
}

// ---- skips

TEST_F(TitleScreenTest, SkipToMenuShowsTheRootMenuWithoutTheIntro)
{
    make().skip_to_menu();
    EXPECT_EQ(T::shatter_time(*title), 320);
    EXPECT_EQ(T::grid_alpha(*title), 0.1f);
    EXPECT_EQ(T::window(*title), nullptr);
    tap(KEY_RIGHT);
    EXPECT_EQ(T::root(*title).get_current(), 1);
}

TEST_F(TitleScreenTest, SkipToOptionsOpensTheOptionsWindow)
{
    make().skip_to_options();
    ASSERT_NE(T::window(*title), nullptr);
    EXPECT_EQ(T::window(*title)->front()->get_name(), "Shadows");
    EXPECT_EQ(T::root(*title).get_current(), 1);
    EXPECT_EQ(T::shatter_time(*title), 320);
    // Closing it brings the root menu back at "Options".
    run(100);
    update({KEY_ESC});
    run(100);
    EXPECT_EQ(T::window(*title), nullptr);
    EXPECT_EQ(T::root(*title).get_current(), 1);
    EXPECT_FALSE(exit_requested());
}

TEST_F(TitleScreenTest, SkipToUnlockScreenOpensTheNotice)
{
    struct Case {
        bool unlocked;
        int root_item;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 4}}) {
        game->set_sp_option_locks(false, false, c.unlocked, false, false);
        make().skip_to_unlock_screen();
        ASSERT_NE(T::window(*title), nullptr);
        EXPECT_EQ(lines_of(*T::window(*title)),
                  (std::vector<Line>{{"You just unlocked a special bonus feature!", 0},
                                     {"Check the \"Special Options\" menu", 0}}));
        EXPECT_EQ(T::root(*title).get_current(), c.root_item);
        run(120);
        update({KEY_ENTER});
        run(120);
        EXPECT_EQ(T::window(*title), nullptr);
        EXPECT_FALSE(title->done());
    }
}

// ---- failures

class TitleScreenDeathTest : public TitleScreenTest {};

TEST_F(TitleScreenDeathTest, AMissingTitleTextureIsAnInitError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    title_fixture::RunFolder::Options options;
    options.title_texture = false;
    EXPECT_EXIT(
        {
            title_fixture::RunFolder no_texture(options);
            TitleScreen t(*game, true);
        },
        ::testing::ExitedWithCode(1), "Error during title init:  .*title");
}

TEST_F(TitleScreenDeathTest, AMissingSceneFileIsAnInitError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    title_fixture::RunFolder::Options options;
    options.scene_file = false;
    EXPECT_EXIT(
        {
            title_fixture::RunFolder no_scene(options);
            TitleScreen t(*game, true);
        },
        ::testing::ExitedWithCode(1),
        "Error during title init:  data/scenes/intro_screen.tg7: No such file or directory\n");
}

TEST_F(TitleScreenDeathTest, AMissingSkyTextureIsAnInitError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fake_texloader::fail_on("data/textures/sky_city_night_env.png");
            TitleScreen t(*game, true);
        },
        // The texture's error names its own file, not the scene's.
        ::testing::ExitedWithCode(1),
        "Error during title init:  Error loading texture file [^\n]*sky_city_night_env.png\n");
}

TEST_F(TitleScreenTest, AMissingTitleModelThrows)
{
    title_fixture::RunFolder::Options options;
    options.model_file = false;
    title_fixture::RunFolder no_model(options);
    try {
        TitleScreen t(*game, true);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error loading korvanade_text.mm3d model!");
    }
}

}  // namespace
