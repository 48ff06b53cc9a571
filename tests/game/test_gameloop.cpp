// The game object: the main loop's catch-up, the settings and their defaults, and the body list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/korvanade.h"
#include "tests/game/arena_fixture.h"

using arena_fixture::BodiesTest;

namespace {

// ---- the main loop's catch-up

// A tick counter that answers each read with the next scripted value, then keeps the last one.
class ScriptedTicks {
public:
    // The list must not be empty, since the last entry answers the reads past the end. Inside the
    // initialiser, reads means the parameter.
    explicit ScriptedTicks(std::vector<int> reads) : reads(std::move(reads)) {}
    int operator()()
    {
        // With {1, 2, 2} the answers are 1, 2, 2 and then 2 for as long as the loop asks.
        int const v = reads[next < reads.size() ? next : reads.size() - 1];
        ++next;
        return v;
    }

private:
    std::vector<int> reads;
    std::size_t next = 0;
};

struct CatchUpRow {
    char const* name;
    // An inner list must hold at least one value. The processed count carries over from one pass
    // to the next, so a pass owes only the ticks beyond it.
    std::vector<std::vector<int>> passes;  // the tick reads of each pass
    int resync_at;                         // update (from 1) that moves the count to the ticks, 0 none
    std::string log;                       // u: one update, d: one frame
    int processed;
};

class CatchUp : public testing::TestWithParam<CatchUpRow> {};

TEST_P(CatchUp, UpdatesCatchUpWithTheTicksThenOneFrameIsDrawn)
{
    CatchUpRow const& row = GetParam();
    int processed = 0;
    int updates = 0;
    std::string log;
    for (std::vector<int> const& reads : row.passes) {
        ScriptedTicks ticks(reads);
        // Remembers what the loop last read, so that the update can move the count to that same
        // tick.
        int last_tick = 0;
        catch_up_and_draw(
            processed,
            [&] {
                last_tick = ticks();
                return last_tick;
            },
            [&] {
                log += 'u';
                // With reads {5} then {7}, the first update sets the count to 5 and the loop's own
                // step makes it 6. The second pass therefore owes one update, not two, and ends at
                // 7.
                if (++updates == row.resync_at)
                    processed = last_tick;
            },
            [&] { log += 'd'; });
    }
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(processed, row.processed);
}

// The tick is read again before each update: for {1, 2, 2} the count 0 is below 1, then 1 is below
// 2, then 2 is not below 2, so two updates come before the frame.
INSTANTIATE_TEST_SUITE_P(
    Passes, CatchUp,
    testing::Values(
        CatchUpRow{"no_tick_yet", {{0}}, 0, "d", 0},
        CatchUpRow{"three_ticks_owed", {{3}}, 0, "uuud", 3},
        CatchUpRow{"frames_between_ticks", {{2}, {2}, {2}, {5}}, 0, "uuddduuud", 5},
        CatchUpRow{"tick_during_the_pass", {{1, 2, 2}}, 0, "uud", 2},
        CatchUpRow{"ticks_keep_coming", {{1, 2, 3, 4, 4}}, 0, "uuuud", 4},
        CatchUpRow{"resync_drops_what_is_owed", {{5}, {7}}, 1, "udud", 7}),
    [](testing::TestParamInfo<CatchUpRow> const& info) { return std::string(info.param.name); });

// ---- the game object without an arena

class GameLoopTest : public BodiesTest {};

// The frame buffer an object binds for its life: colour and depth, no stencil.
class NoStencilFramebuffer {
public:
    // The new frame buffer stays bound after construction, so stencil queries made while the
    // object lives refer to it and find no stencil bits.
    NoStencilFramebuffer()
    {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 16, 16);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    }
    ~NoStencilFramebuffer()
    {
        // Binds frame buffer 0, not whichever was bound before, and does so before deleting the
        // names.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(2, rb);
    }

private:
    GLuint fbo = 0;
    GLuint rb[2] = {0, 0};
};

GLint stencil_bits()
{
    // Starts at -1 so that a query that writes nothing can't pass for a real count of zero.
    GLint bits = -1;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits;
}

}  // namespace

TEST_F(GameLoopTest, SettingsStartAtTheirDefaults)
{
    EXPECT_FALSE(game->stenciling_enabled());
    EXPECT_FALSE(game->reflections_enabled());
    EXPECT_TRUE(game->shadows_enabled());
    EXPECT_TRUE(game->lightning_enabled());
    EXPECT_TRUE(game->env_mapping_enabled());
    EXPECT_TRUE(game->cref_env_mapping_on);
    EXPECT_FALSE(game->vsync_enabled());
    EXPECT_FALSE(game->dynamite_enabled());
    EXPECT_FALSE(game->beach_balls_enabled());
    EXPECT_EQ(game->get_arena_theme(), GameLoop::ARENA_STORM);
    EXPECT_EQ(game->get_motion_type(), GameLoop::MT_NORMAL);
    EXPECT_EQ(game->get_marble_size(), GameLoop::MS_NORMAL);
    GameLoop::ElementType p1, p2;
    game->get_element_type(p1, p2);
    EXPECT_EQ(p1, GameLoop::EL_NEUTRAL);
    EXPECT_EQ(p2, GameLoop::EL_NEUTRAL);
    EXPECT_FALSE(game->unlocked_sp_options());
    EXPECT_EQ(ArenaTestAccess::state(*game), GameLoop::INTRO_1);
    EXPECT_EQ(ArenaTestAccess::prev_update_time(*game), 0);
    EXPECT_EQ(game->get_puck(), nullptr);
}

// The link runs one way each time: turning reflections on brings stenciling with it, and turning
// stenciling off takes reflections away. Turning reflections off leaves stenciling on, and turning
// stenciling on doesn't bring reflections back.
TEST_F(GameLoopTest, ReflectionsNeedStenciling)
{
    // Without stencil bits the first enable would be refused, so the rest of the test depends on
    // this.
    ASSERT_GT(stencil_bits(), 0);
    game->enable_reflections(true);
    EXPECT_TRUE(game->reflections_enabled());
    EXPECT_TRUE(game->stenciling_enabled());
    game->enable_reflections(false);
    EXPECT_FALSE(game->reflections_enabled());
    EXPECT_TRUE(game->stenciling_enabled());
    game->enable_reflections(true);
    game->enable_stenciling(false);
    EXPECT_FALSE(game->reflections_enabled());
    EXPECT_FALSE(game->stenciling_enabled());

    // A value other than 0 is set first, so the 0 read below must come from enable_stenciling.
    glClearStencil(5);
    game->enable_stenciling(true);
    GLint clear = -1;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clear);
    EXPECT_EQ(clear, 0);
    EXPECT_FALSE(game->reflections_enabled());
}

TEST_F(GameLoopTest, WithoutStencilBitsStencilingAndReflectionsStayOff)
{
    // Lives until the end of the test, so all the calls below see a frame buffer without stencil.
    NoStencilFramebuffer fb;
    ASSERT_EQ(stencil_bits(), 0);
    game->enable_reflections(true);
    EXPECT_FALSE(game->reflections_enabled());
    EXPECT_FALSE(game->stenciling_enabled());
    game->enable_stenciling(true);
    EXPECT_FALSE(game->stenciling_enabled());
}

// Quitting is final: neither set_state nor ready may move the game out of it. Before that, the
// state changes freely, and of the two states tried WINNER counts as waiting and PLAY does not.
TEST_F(GameLoopTest, StateIsKeptOnceQuitting)
{
    game->set_state(GameLoop::PLAY);
    EXPECT_EQ(ArenaTestAccess::state(*game), GameLoop::PLAY);
    EXPECT_FALSE(game->is_waiting());
    game->set_state(GameLoop::WINNER);
    EXPECT_TRUE(game->is_waiting());
    game->set_state(GameLoop::QUITTING);
    game->set_state(GameLoop::INTRO_1);
    game->ready();
    EXPECT_EQ(ArenaTestAccess::state(*game), GameLoop::QUITTING);
}

TEST_F(GameLoopTest, AnyUnlockedSpecialSettingOffersTheSpecialOptions)
{
    for (int flag = 0; flag < 5; ++flag) {
        SCOPED_TRACE(flag);
        // One lock is set at a time, so swapped arguments show up: for flag 2 only got[2] may come
        // back true.
        game->set_sp_option_locks(flag == 0, flag == 1, flag == 2, flag == 3, flag == 4);
        EXPECT_TRUE(game->unlocked_sp_options());
        bool got[5];
        game->get_sp_option_locks(got[0], got[1], got[2], got[3], got[4]);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], i == flag);
    }
    game->set_sp_option_locks(false, false, false, false, false);
    EXPECT_FALSE(game->unlocked_sp_options());
}

// Each value differs from its default, so a setter that did nothing would fail. The two players
// get different elements to expose a swap.
TEST_F(GameLoopTest, FlagSettingsAreStored)
{
    game->enable_shadows(false);
    game->enable_lightning(false);
    game->enable_env_mapping(false);
    game->enable_vsync(true);
    game->enable_dynamite(true);
    game->enable_beach_balls(true);
    game->set_element_type(GameLoop::EL_ICE, GameLoop::EL_FIRE);
    EXPECT_FALSE(game->shadows_enabled());
    EXPECT_FALSE(game->lightning_enabled());
    EXPECT_FALSE(game->env_mapping_enabled());
    // This public member has to follow the setter as well as the getter does.
    EXPECT_FALSE(game->cref_env_mapping_on);
    EXPECT_TRUE(game->vsync_enabled());
    EXPECT_TRUE(game->dynamite_enabled());
    EXPECT_TRUE(game->beach_balls_enabled());
    GameLoop::ElementType p1, p2;
    game->get_element_type(p1, p2);
    EXPECT_EQ(p1, GameLoop::EL_ICE);
    EXPECT_EQ(p2, GameLoop::EL_FIRE);
}

TEST_F(GameLoopTest, MarbleSizeKeepsTheChosenDetail)
{
    use_walls({});
    // The detail is set to HIGH here so that the check below can tell whether changing the size
    // kept it.
    Marble::init(walls_scene.get(), Marble::HIGH, GameLoop::MS_NORMAL);
    // release gives up the fixture's pointer, so the scene isn't deleted twice.
    ArenaTestAccess::scene(*game) = walls_scene.release();  // the game owns its scene
    game->set_marble_size(GameLoop::MS_BIG);
    EXPECT_EQ(game->get_marble_size(), GameLoop::MS_BIG);
    EXPECT_EQ(Marble::get_current_resolution(), Marble::HIGH);
    // Made after the size change, so it takes the big radius.
    Marble m(tg7::Vertex3D(0, 0, 0), *game);
    EXPECT_FLOAT_EQ(m.get_radius(), 0.4f);
}

TEST_F(GameLoopTest, AddedMarblesAreCopiesAtTheBack)
{
    // The puck goes in first, at the front, so the test can also see that adding a marble leaves
    // it findable.
    Puck* puck = new Puck(tg7::Vertex3D(0, 0, 0), *game);
    ArenaTestAccess::bodies(*game).push_front(puck);
    Marble original(tg7::Vertex3D(1, 2, 3), *game);
    Marble* copy = game->add_marble(original);
    EXPECT_NE(copy, &original);
    // A distance of 0 shows that the copy took the position, while the pointer check above shows
    // that it is a separate object.
    EXPECT_EQ(copy->distance(original), 0.0f);
    EXPECT_EQ(ArenaTestAccess::bodies(*game).back(), copy);
    EXPECT_EQ(game->get_puck(), puck);
}

TEST_F(GameLoopTest, ResyncDropsTheUpdatesOwed)
{
    // Any value other than the starting 0 would do; resync must take over the current tick, which
    // leaves no difference to catch up.
    logic_time = 4321;
    game->resync();
    EXPECT_EQ(ArenaTestAccess::prev_update_time(*game), 4321);
}
