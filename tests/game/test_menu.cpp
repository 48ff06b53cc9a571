// Menu windows and their lines: the opening and closing animations update by update, stepping
// lines and values, terminators, instant windows, and where the window places each line.

#include "menu.h"

#include "korvanade.h"
#include "menuchoice.h"
#include "menutext.h"
#include "tests/common/headless_gl.h"
#include "tests/game/title_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using A = MenuTestAccess;
typedef std::vector<std::string> Names;

// A window of width 340 and height 175 centred at (320, 120): x1 150, y1 207.5, x2 490, y2 32.5.
class MenuTest : public ::testing::Test {
protected:
    // Every window in these tests holds a reference to this game, so it is a fixture member and
    // outlives the windows, which are locals of the test bodies.
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();

    std::unique_ptr<Menu> make_window(bool instant = false)
    {
        return std::unique_ptr<Menu>(new Menu(*game, tg7::Rect2D(340.0f, 175.0f, tg7::Vertex2D(320.0f, 120.0f)), instant));
    }

    // Adds a value line at the end of the window. The returned pointer is only borrowed: tests use
    // it while the window is alive and never delete it.
    static MenuChoice* add_line(Menu& m, const std::string& name, const Names& values, bool terminator = false)
    {
        MenuChoice* line = new MenuChoice(m, name, values);
        m.push_back(line);
        line->set_terminator(terminator);
        return line;
    }

    // Three value lines and a terminator, like the windows of the title screen.
    std::unique_ptr<Menu> make_filled_window(bool instant = false)
    {
        // The order of insertion is the order that next_choice walks: Shadows, Detail, the text
        // line, Ok. Shadows comes first, so it becomes current when the window opens.
        std::unique_ptr<Menu> m = make_window(instant);
        add_line(*m, "Shadows", {"On", "Off"});
        add_line(*m, "Detail", {"Low", "Medium", "High"});
        MenuText* text = new MenuText(*m, "a text line", false);
        m->push_back(text);
        add_line(*m, "Ok", {}, true);
        return m;
    }

    static void run(Menu& m, int updates)
    {
        for (int i = 0; i < updates; ++i)
            m.processing();
    }

    // Updates until the window is fully open; fails after a bound.
    static int open_fully(Menu& m)
    {
        // Returns how many updates the opening took. The bound keeps a window that never reaches
        // phase 3 from hanging the run. ADD_FAILURE doesn't stop the test, so the caller goes on
        // with -1.
        for (int n = 1; n <= 1000; ++n) {
            m.processing();
            if (A::open_phase(m) == 3)
                return n;
        }
        ADD_FAILURE() << "the window never opened";
        return -1;
    }

    // get_choice is asked only when there is a current line, so a comparison made before phase 2
    // yields "(none)" instead of reading a line that is not there.
    static std::string current_name(Menu& m) { return m.has_current() ? m.get_choice().get_name() : "(none)"; }
};

TEST_F(MenuTest, ConstructionPlacesTheBoxAndStartsOutsideTheScreen)
{
    const std::unique_ptr<Menu> m = make_window();
    EXPECT_EQ(A::open_phase(*m), 0);
    EXPECT_EQ(A::close_phase(*m), 0);
    // The crosshair begins just off the screen at (-1, -1), and the opening slopes below are
    // computed from that point.
    EXPECT_FLOAT_EQ(A::x(*m), -1.0f);
    EXPECT_FLOAT_EQ(A::y(*m), -1.0f);
    EXPECT_FLOAT_EQ(A::scale(*m), 1.0f);
    EXPECT_FALSE(m->has_current());
    EXPECT_FALSE(m->closing());
    EXPECT_EQ(m->done(), Menu::NOT_DONE);
    EXPECT_FALSE(m->is_instant_close());
    EXPECT_TRUE(make_window(true)->is_instant_close());
}

// Phase 0 runs from (-1, -1) to the top-left corner (150, 207.5) at 8 units an update, phase 1
// along the diagonal to (490, 32.5); each phase changes one update after the crosshair arrived.
TEST_F(MenuTest, OpeningMovesTheCrosshairUpdateByUpdate)
{
    struct Row {
        int update;
        int phase;
        float x;
    };
    // x starts at -1 and grows by 8: after 18 updates it is -1 + 144 = 143, and the 19th would
    // give 151 but stops at 150. Update 20 only changes the phase, and 21 moves on to 158. In the
    // same way update 62 gives 150 + 42 * 8 = 486, and 63 would give 494 but stops at 490. Updates
    // 64 to 97 are the 34 fade steps.
    const Row rows[] = {
        {1, 0, 7.0f},    {18, 0, 143.0f}, {19, 0, 150.0f}, {20, 1, 150.0f}, {21, 1, 158.0f},
        {62, 1, 486.0f}, {63, 1, 490.0f}, {64, 2, 490.0f}, {96, 2, 490.0f}, {97, 3, 490.0f},
    };
    // The path is a straight line, so y follows from x. Phase 0 climbs 208.5 over 151 units of x,
    // and phase 1 falls 175 over 340, so at x 158 y is about 203.4.
    const float slope0 = (207.5f + 1.0f) / (150.0f + 1.0f);
    const float slope1 = (207.5f - 32.5f) / (150.0f - 490.0f);
    const std::unique_ptr<Menu> m = make_filled_window();
    int done_updates = 0;
    for (const Row& row : rows) {
        // Rows hold update counts from the start of the animation, so only the difference to the
        // previous row is run.
        run(*m, row.update - done_updates);
        done_updates = row.update;
        SCOPED_TRACE("update " + std::to_string(row.update));
        EXPECT_EQ(A::open_phase(*m), row.phase);
        EXPECT_FLOAT_EQ(A::x(*m), row.x);
        // From phase 2 on the crosshair rests at x 490, where the phase 1 formula gives 340 *
        // slope1 + 207.5 = 32.5, so the second branch serves all the later phases.
        const float y = row.phase == 0 ? (row.x + 1.0f) * slope0 - 1.0f : (row.x - 150.0f) * slope1 + 207.5f;
        EXPECT_NEAR(A::y(*m), y, 1e-3f);
        EXPECT_EQ(m->has_current(), row.phase >= 2);
    }
}

TEST_F(MenuTest, FadeTakesThirtyFourUpdatesAndMakesTheFirstLineCurrent)
{
    const std::unique_ptr<Menu> m = make_filled_window();
    // After 63 updates the crosshair has reached the far corner but the phase has not changed yet,
    // so the next update is the first one of the fade.
    run(*m, 63);
    ASSERT_EQ(A::open_phase(*m), 1);
    EXPECT_FALSE(m->has_current());
    m->processing();  // phase 2: the first fade step
    EXPECT_EQ(current_name(*m), "Shadows");
    EXPECT_FLOAT_EQ(A::scale(*m), 0.97f);
    run(*m, 32);
    // 33 steps of 0.03 leave 1 - 0.99 = 0.01. The repeated subtraction gathers rounding error,
    // hence the tolerance here and the exact comparison after the clamp.
    EXPECT_NEAR(A::scale(*m), 0.01f, 1e-4f);
    EXPECT_EQ(A::open_phase(*m), 2);
    m->processing();  // the 34th step clamps to 0
    EXPECT_EQ(A::scale(*m), 0.0f);
    EXPECT_EQ(A::open_phase(*m), 3);
    // A fully open window is stable: more updates neither change the phase or the scale nor end
    // the window by themselves.
    run(*m, 10);
    EXPECT_EQ(A::open_phase(*m), 3);
    EXPECT_EQ(A::scale(*m), 0.0f);
    EXPECT_EQ(m->done(), Menu::NOT_DONE);
}

TEST_F(MenuTest, StepsBeforePhaseTwoChangeNothing)
{
    const std::unique_ptr<Menu> m = make_filled_window();
    MenuChoice& first = *m->front();
    // 40 updates put the window in the middle of phase 1, where no line is current and there is
    // nothing to step.
    run(*m, 40);
    m->next_value();
    m->prev_value();
    m->next_choice();
    m->prev_choice();
    EXPECT_EQ(first.get_value(), 0u);
    EXPECT_FALSE(m->has_current());
    EXPECT_FALSE(m->closing());
    // 40 + 24 = 64 is the first update of phase 2. Shadows being current shows that the early
    // next_choice and prev_choice calls were dropped and not kept for later.
    run(*m, 24);
    EXPECT_EQ(current_name(*m), "Shadows");
}

TEST_F(MenuTest, ChoicesWrapAndEveryLineCanBeCurrent)
{
    const std::unique_ptr<Menu> m = make_filled_window();
    open_fully(*m);
    // Starts from Shadows, the first line. The fourth step goes from Ok, the last line, back to
    // Shadows, and the text line takes its turn although it has no values.
    const char* const forward[] = {"Detail", "a text line", "Ok", "Shadows", "Detail"};
    for (const char* name : forward) {
        m->next_choice();
        EXPECT_EQ(current_name(*m), name);
    }
    // The forward walk ended on Detail, so the second step back leaves the first line and wraps to
    // Ok.
    const char* const backward[] = {"Shadows", "Ok", "a text line"};
    for (const char* name : backward) {
        m->prev_choice();
        EXPECT_EQ(current_name(*m), name);
    }
}

TEST_F(MenuTest, ValuesWrapBothWays)
{
    const std::unique_ptr<Menu> m = make_window();
    MenuChoice* line = add_line(*m, "Detail", {"Low", "Medium", "High"});
    open_fully(*m);
    struct Step {
        bool next;
        unsigned int value;
    };
    // With three values the third step forward wraps from 2 to 0, and the first step back wraps
    // from 0 to 2. The index is unsigned, so a plain decrement at 0 would give a huge number
    // instead.
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (const Step& s : steps) {
        if (s.next)
            m->next_value();
        else
            m->prev_value();
        EXPECT_EQ(line->get_value(), s.value);
    }
    // Stepping an ordinary line, even across the wrap, must not start the closing animation.
    EXPECT_FALSE(m->closing());
}

TEST_F(MenuTest, SetValueAcceptsOnlyIndicesOfTheList)
{
    const std::unique_ptr<Menu> m = make_window();
    MenuChoice* line = add_line(*m, "Detail", {"Low", "Medium", "High"});
    MenuChoice* empty = add_line(*m, "Ok", {});
    struct Case {
        unsigned int id;
        unsigned int shown;
    };
    // Each case starts from the value the one before it left. 3 is one past the last index, so the
    // 2 stays. 4000000000 is negative when read as a 32-bit signed int, so it would slip through a
    // signed comparison with the size.
    const Case cases[] = {{2, 2}, {3, 2}, {0, 0}, {1, 1}, {4000000000u, 1}};
    for (const Case& c : cases) {
        line->set_value(c.id);
        EXPECT_EQ(line->get_value(), c.shown) << c.id;
    }
    // An empty list has no index at all, so even 0 is out of range and the value simply stays 0.
    empty->set_value(0);
    EXPECT_EQ(empty->get_value(), 0u);
    EXPECT_FALSE(m->closing());
    EXPECT_EQ(m->done(), Menu::NOT_DONE);
}

// Stepping a terminator closes the window as confirmed; a terminator with values also steps.
TEST_F(MenuTest, TerminatorsCloseAsConfirmed)
{
    struct Case {
        const char* what;
        Names values;
        bool next;
        unsigned int value_after;
    };
    // The window opens with value 0. One step forward gives 1, and one step back wraps to 2, while
    // a line without values has nothing to step and stays at 0 but still closes the window.
    const Case cases[] = {
        {"next on a terminator with values", {"a", "b", "c"}, true, 1},
        {"prev on a terminator with values", {"a", "b", "c"}, false, 2},
        {"next on a terminator without values", {}, true, 0},
        {"prev on a terminator without values", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Menu> m = make_window();
        MenuChoice* line = add_line(*m, "Ok", c.values, true);
        open_fully(*m);
        if (c.next)
            m->next_value();
        else
            m->prev_value();
        EXPECT_EQ(line->get_value(), c.value_after);
        EXPECT_TRUE(m->closing());
        // The step only starts the closing. The result is held back until the animation has run,
        // and 200 updates are more than the 97 it needs.
        EXPECT_EQ(m->done(), Menu::NOT_DONE);
        run(*m, 200);
        EXPECT_EQ(m->done(), Menu::DONE_CONFIRMED);
    }
}

// A text line has no values to step, so next_value and prev_value have an effect on it only
// through the terminator flag.
TEST_F(MenuTest, TextLinesStepOnlyAsTerminators)
{
    const std::unique_ptr<Menu> m = make_window();
    MenuText* plain = new MenuText(*m, "plain", true);
    m->push_back(plain);
    MenuText* closing = new MenuText(*m, "closing", false);
    m->push_back(closing);
    closing->set_terminator(true);
    open_fully(*m);
    m->next_value();
    m->prev_value();
    EXPECT_FALSE(m->closing());
    // Moves from the plain line to the terminator. Stepping back closes the window just as
    // stepping forward would.
    m->next_choice();
    m->prev_value();
    EXPECT_TRUE(m->closing());
}

// The closing crosshair comes in from (641, -1) to the bottom-right corner, then runs back along
// the diagonal to the top-left corner; then it shrinks, and the window is done.
TEST_F(MenuTest, ClosingMovesBackAndEndsWithTheTentativeResult)
{
    struct Row {
        int update;
        int phase;
        float x;
    };
    // Mirrors the opening: 641 - 18 * 8 = 497, then 489 is held at 490, update 20 changes the
    // phase, and 490 - 42 * 8 = 154 is followed by a stop at 150. Phase 3 starts at update 64 and
    // needs 34 steps, so the window is done at 97.
    const Row rows[] = {
        {1, 1, 633.0f},  {18, 1, 497.0f}, {19, 1, 490.0f}, {20, 2, 490.0f}, {21, 2, 482.0f},
        {62, 2, 154.0f}, {63, 2, 150.0f}, {64, 3, 150.0f}, {96, 3, 150.0f}, {97, 3, 150.0f},
    };
    const float slope1 = (-1.0f - 32.5f) / (641.0f - 490.0f);
    const float slope2 = (32.5f - 207.5f) / (490.0f - 150.0f);
    // Both ways of closing must take the same path in the same time. Only the final result tells
    // them apart.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "confirmed");
        const std::unique_ptr<Menu> m = make_filled_window();
        open_fully(*m);
        m->close(cancel);
        EXPECT_TRUE(m->closing());
        // close() itself puts the crosshair at its new starting point, before any update has run.
        EXPECT_FLOAT_EQ(A::x(*m), 641.0f);
        EXPECT_FLOAT_EQ(A::y(*m), -1.0f);
        int done_updates = 0;
        for (const Row& row : rows) {
            run(*m, row.update - done_updates);
            done_updates = row.update;
            SCOPED_TRACE("update " + std::to_string(row.update));
            EXPECT_EQ(A::close_phase(*m), row.phase);
            EXPECT_FLOAT_EQ(A::x(*m), row.x);
            // In phase 3 the crosshair rests at x 150, where the second formula gives -340 *
            // slope2 + 32.5 = 207.5, so phases 2 and 3 share it.
            const float y = row.phase == 1 ? (row.x - 641.0f) * slope1 - 1.0f : (row.x - 490.0f) * slope2 + 32.5f;
            EXPECT_NEAR(A::y(*m), y, 1e-3f);
            const unsigned int expected = cancel ? Menu::DONE_CANCELLED : Menu::DONE_CONFIRMED;
            // The result appears at update 97 and not one earlier. Row 96 has the same phase and
            // position, so done() is what separates the two.
            EXPECT_EQ(m->done(), row.update == 97 ? expected : Menu::NOT_DONE);
        }
    }
}

TEST_F(MenuTest, InstantWindowsEndAtOnceWhenConfirmedAndAnimateWhenCancelled)
{
    const std::unique_ptr<Menu> confirmed = make_filled_window(true);
    open_fully(*confirmed);
    confirmed->close(false);
    EXPECT_EQ(confirmed->done(), Menu::DONE_CONFIRMED);
    EXPECT_FALSE(confirmed->closing());  // it stays fully drawn
    EXPECT_EQ(A::open_phase(*confirmed), 3);

    // Cancelling switches the instant flag off, and the window then needs the full 97 updates: 96
    // leave it unfinished and the next one ends it.
    const std::unique_ptr<Menu> cancelled = make_filled_window(true);
    open_fully(*cancelled);
    cancelled->close(true);
    EXPECT_FALSE(cancelled->is_instant_close());
    EXPECT_TRUE(cancelled->closing());
    run(*cancelled, 96);
    EXPECT_EQ(cancelled->done(), Menu::NOT_DONE);
    cancelled->processing();
    EXPECT_EQ(cancelled->done(), Menu::DONE_CANCELLED);
}

// A close while the window is still coming in waits: the opening rules go on from the exit
// point, which is past both targets, so phases 0 and 1 end one update each.
TEST_F(MenuTest, CloseDuringTheOpeningWaitsForPhaseTwo)
{
    const std::unique_ptr<Menu> m = make_filled_window();
    // After 5 updates x is -1 + 40 = 39, well inside phase 0. The close then moves the crosshair
    // to (641, -1), and the checks below follow the opening from there.
    run(*m, 5);
    m->close(true);
    m->processing();
    EXPECT_EQ(A::open_phase(*m), 1);
    EXPECT_EQ(A::close_phase(*m), 1);
    EXPECT_FLOAT_EQ(A::x(*m), 641.0f);
    // x 641 is also past the 490 that phase 1 aims for, so this update ends phase 1 without moving
    // the crosshair and makes the first line current.
    m->processing();
    EXPECT_EQ(A::open_phase(*m), 2);
    EXPECT_FLOAT_EQ(A::x(*m), 641.0f);
    EXPECT_EQ(current_name(*m), "Shadows");
    m->processing();  // the closing move starts
    EXPECT_FLOAT_EQ(A::x(*m), 633.0f);
    // Counts from the close: three updates have been run since then, and the loop adds the rest up
    // to its bound.
    int updates = 3;
    while (m->done() == Menu::NOT_DONE && updates < 1000) {
        m->processing();
        ++updates;
    }
    EXPECT_EQ(m->done(), Menu::DONE_CANCELLED);
    // 2 updates of opening, 19 + 1 and 43 + 1 of closing move; the opening's fade has shrunk the
    // crosshair meanwhile, so the window is done on arrival.
    EXPECT_EQ(updates, 2 + 20 + 44);
}

// ---- drawing: where the window places its lines

// A line that records the frame and colour the window draws it in.
class RecordingLine : public MenuChoice {
public:
    // A small line switches off the window's scaling and sets its own height, the two properties
    // the placement test compares with the defaults. Two values are given so that it is an
    // ordinary value line.
    RecordingLine(Menu& owner, const std::string& name, bool small) : MenuChoice(owner, name, {"x", "y"})
    {
        if (small) {
            no_scale = true;
            char_height = 15.0f;
        }
    }
    // Draws nothing and instead reads back the GL state the window has set up by the time it calls
    // the line.
    void draw() override
    {
        ++draws;
        // OpenGL stores matrices by column, so elements 12 and 13 are the translation in x and y,
        // and 0 and 5 are the scale along the two axes as long as there is no rotation.
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        x = m[12];
        y = m[13];
        sx = m[0];
        sy = m[5];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, box);
    }
    int draws = 0;
    float x = 0, y = 0, sx = 0, sy = 0;
    GLfloat colour[4] = {};
    GLboolean scissor = GL_FALSE;
    GLint box[4] = {};
};

// Gives the drawing tests a GL context through GlTest and a window whose lines are recording
// lines, so the tests can check the state behind each draw call.
class MenuDrawTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        title_fixture::set_overlay();
        // The colour pulse depends on this global tick count, so it is reset before and after each
        // test to keep a value set by one test out of the next.
        logic_time = 0;
    }
    void TearDown() override { logic_time = 0; }

    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();

    // A 512 by 384 window centred at (320, 240): x1 64, y1 432.
    std::unique_ptr<Menu> make_window(std::vector<RecordingLine*>& lines, int count, bool small)
    {
        std::unique_ptr<Menu> m(new Menu(*game, tg7::Rect2D(512.0f, 384.0f, tg7::Vertex2D(320.0f, 240.0f)), false));
        for (int i = 0; i < count; ++i) {
            // The vector only borrows the lines so that the tests can read their records. It must
            // not be used after the window is gone.
            lines.push_back(new RecordingLine(*m, "line " + std::to_string(i), small));
            m->push_back(lines.back());
        }
        return m;
    }
};

TEST_F(MenuDrawTest, LinesArePlacedByTheirOwnHeightAndScale)
{
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small-font lines" : "value lines");
        std::vector<RecordingLine*> lines;
        const std::unique_ptr<Menu> m = make_window(lines, 4, small);
        // Stops as soon as the window is fully open, with a bound against an endless loop.
        for (int i = 0; i < 200 && MenuTestAccess::open_phase(*m) < 3; ++i)
            m->processing();
        m->draw();
        // Line i sits i heights below the first. Value lines are at y 407, 380, 353 and 326, and
        // small ones at 407, 392, 377 and 362. The height is in overlay units and is not
        // multiplied by the scale.
        const float h = small ? 15.0f : 27.0f;
        const float scale = small ? 1.0f : 0.64f;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(lines[i]->draws, 1);
            EXPECT_FLOAT_EQ(lines[i]->x, 64.0f + 5.0f);
            EXPECT_FLOAT_EQ(lines[i]->y, 432.0f - 25.0f - i * h);
            EXPECT_FLOAT_EQ(lines[i]->sx, scale);
            EXPECT_FLOAT_EQ(lines[i]->sy, scale);
            EXPECT_FALSE(lines[i]->scissor);
        }
        GLfloat m_after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m_after);
        EXPECT_EQ(m_after[12], 0.0f);  // every line's frame was popped
    }
}

TEST_F(MenuDrawTest, NoLinesBeforePhaseTwo)
{
    std::vector<RecordingLine*> lines;
    const std::unique_ptr<Menu> m = make_window(lines, 2, false);
    // Draws before each update, so every state of phases 0 and 1 is drawn once. The update that
    // reaches phase 2 ends the loop before its state is drawn, so the count is still 0.
    for (int update = 0; MenuTestAccess::open_phase(*m) < 2; ++update) {
        m->draw();
        m->processing();
    }
    EXPECT_EQ(lines[0]->draws, 0);
    m->draw();
    EXPECT_EQ(lines[0]->draws, 1);
}

// The current line pulses blue-white with the tick count; the others are white.
TEST_F(MenuDrawTest, TheCurrentLinePulsesWithTheTickCount)
{
    std::vector<RecordingLine*> lines;
    const std::unique_ptr<Menu> m = make_window(lines, 2, false);
    for (int i = 0; i < 200; ++i)
        m->processing();
    // Makes the second line current, so the test also shows that the first line, which was current
    // on opening, goes back to white.
    m->next_choice();
    // The ticks pick the middle and both ends of the pulse: sin(0) = 0 gives 0.6, 0.6, 0.8,
    // sin(1.6) is almost 1 and gives about 0.8, 0.8, 1.0, and sin(4.7) is almost -1 and gives
    // about 0.4, 0.4, 0.6.
    for (int t : {0, 16, 47}) {
        logic_time = t;
        m->draw();
        const float s = 0.2f * std::sin(t / 10.0f);
        SCOPED_TRACE("logic_time " + std::to_string(t));
        EXPECT_NEAR(lines[1]->colour[0], 0.6f + s, 1e-5f);
        EXPECT_NEAR(lines[1]->colour[1], 0.6f + s, 1e-5f);
        EXPECT_NEAR(lines[1]->colour[2], std::min(1.0f, 0.8f + s), 1e-5f);
        EXPECT_FLOAT_EQ(lines[0]->colour[0], 1.0f);
        EXPECT_FLOAT_EQ(lines[0]->colour[2], 1.0f);
    }
}

// While the box shrinks to its top-left corner the lines are scissored to it, in window pixels
// of the current viewport; once the box leaves no room, no line is drawn.
TEST_F(MenuDrawTest, ClosingLinesAreScissoredToTheShrinkingBox)
{
    std::vector<RecordingLine*> lines;
    const std::unique_ptr<Menu> m = make_window(lines, 2, false);
    for (int i = 0; i < 200; ++i)
        m->processing();
    m->close(false);
    while (MenuTestAccess::close_phase(*m) < 2)
        m->processing();
    // The crosshair starts the diagonal at x 576 and moves 8 units an update, so after ten it is
    // at 496, and y has risen from 48 to 108.
    for (int i = 0; i < 10; ++i)
        m->processing();
    glViewport(0, 0, 800, 600);  // 1.25 window pixels per overlay unit
    m->draw();
    const float cx = MenuTestAccess::x(*m), cy = MenuTestAccess::y(*m);
    ASSERT_EQ(lines[0]->draws, 1);
    EXPECT_TRUE(lines[0]->scissor);
    // With the crosshair at (496, 108) the box starts at pixel 80, 135. Its size is 432 * 1.25 - 3
    // = 537 by 324 * 1.25 - 3 = 402. Adding 0.5 before the cast rounds to the nearest pixel.
    EXPECT_EQ(lines[0]->box[0], static_cast<int>(64.0f * 1.25f + 0.5f));
    EXPECT_EQ(lines[0]->box[1], static_cast<int>(cy * 1.25f + 0.5f));
    EXPECT_EQ(lines[0]->box[2], static_cast<int>((cx - 64.0f) * 1.25f + 0.5f) - 3);
    EXPECT_EQ(lines[0]->box[3], static_cast<int>((432.0f - cy) * 1.25f + 0.5f) - 3);
    // The scissor test is switched off again after the lines, so it doesn't cut what is drawn
    // next.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    while (MenuTestAccess::close_phase(*m) < 3)
        m->processing();
    m->draw();  // the box is gone: a negative scissor size
    // The crosshair has reached the top-left corner, so the width would be 0 - 3 = -3. glScissor
    // answers a negative size with GL_INVALID_VALUE, so the error check below would show a call
    // made with it.
    EXPECT_EQ(lines[0]->draws, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The box grows with the crosshair along the diagonal while opening.
TEST_F(MenuDrawTest, TheBoxFollowsTheCrosshairWhileOpening)
{
    std::vector<RecordingLine*> lines;
    const std::unique_ptr<Menu> m = make_window(lines, 1, false);
    // 9 updates reach the corner at x 64, one changes the phase and 20 move along the diagonal,
    // which puts the crosshair at 64 + 160 = 224 with y 432 - 120 = 312.
    for (int i = 0; i < 30; ++i)
        m->processing();
    ASSERT_EQ(MenuTestAccess::open_phase(*m), 1);
    const float cx = MenuTestAccess::x(*m), cy = MenuTestAccess::y(*m);
    const std::vector<title_fixture::Primitive> drawn = title_fixture::capture([&] { m->draw(); });
    std::vector<const title_fixture::Primitive*> polygons;
    for (const title_fixture::Primitive& p : drawn)
        if (p.kind == title_fixture::Primitive::POLYGON)
            polygons.push_back(&p);
    ASSERT_FALSE(polygons.empty());
    // The extremes are gathered over all vertices, so the check depends neither on which corner
    // the polygon starts with nor on its direction.
    float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    for (const auto& v : polygons.front()->vertices) {
        lo_x = std::min(lo_x, v.x);
        hi_x = std::max(hi_x, v.x);
        lo_y = std::min(lo_y, v.y);
        hi_y = std::max(hi_y, v.y);
    }
    EXPECT_NEAR(lo_x, 64.0f, 1e-3f);
    EXPECT_NEAR(hi_x, cx, 1e-3f);
    EXPECT_NEAR(lo_y, cy, 1e-3f);
    EXPECT_NEAR(hi_y, 432.0f, 1e-3f);
    EXPECT_NEAR(polygons.front()->vertices[0].a, 0.5f, 1e-3f);
}

// Text is drawn over its drop shadow in the line's colour: white for text lines, whatever the
// window asks, and the colour the window set for value lines. The colour is left as it was.
TEST_F(MenuDrawTest, LinesDrawTheirTextOverItsShadowInTheirColour)
{
    // These lines print real text, unlike the recording ones, so the fonts must be loaded before
    // anything is drawn.
    title_fixture::load_fonts(*game);
    std::unique_ptr<Menu> m(new Menu(*game, tg7::Rect2D(512.0f, 384.0f, tg7::Vertex2D(320.0f, 240.0f)), false));
    MenuText* text = new MenuText(*m, "Ok", true);
    m->push_back(text);
    MenuChoice* value = new MenuChoice(*m, "Shadows", {"On"});
    m->push_back(value);
    struct Case {
        MenuChoice* line;
        int shadow;
        float r, g, b;
    };
    const Case cases[] = {{text, 5, 1.0f, 1.0f, 1.0f}, {value, 8, 0.2f, 0.4f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line->get_name());
        // Stands in for the colour the window would set, since the lines are drawn directly here.
        // The text line must ignore it, the value line must use it, and both must leave it in
        // place.
        glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
        const std::vector<title_fixture::Primitive> drawn = title_fixture::capture([&] { c.line->draw(); });
        GLfloat after[4];
        glGetFloatv(GL_CURRENT_COLOR, after);
        EXPECT_FLOAT_EQ(after[0], 0.2f);
        EXPECT_FLOAT_EQ(after[2], 0.6f);
        ASSERT_FALSE(drawn.empty());
        // Each text is printed shadow + 1 times, the copy in the line's colour last.
        const title_fixture::Primitive& last = drawn.back();
        EXPECT_NEAR(last.vertices[0].r, c.r, 1e-3f);
        EXPECT_NEAR(last.vertices[0].g, c.g, 1e-3f);
        EXPECT_NEAR(last.vertices[0].b, c.b, 1e-3f);
        const title_fixture::Primitive& first = drawn.front();
        // Colour components are not negative, so a sum of 0 means that all three are 0: the first
        // copy is the black shadow.
        EXPECT_NEAR(first.vertices[0].r + first.vertices[0].g + first.vertices[0].b, 0.0f, 1e-3f);
        EXPECT_NEAR(first.vertices[0].a, 1.0f, 1e-3f);
    }
}

}  // namespace
