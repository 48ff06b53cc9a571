// The puck: its body, the star model, fade-in and held life, spin, goal line and hits; and the
// model whose materials fade.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "src/extendedmodel.h"
#include "src/korvanade.h"
#include "tests/game/arena_fixture.h"

using arena_fixture::BodiesTest;

namespace {

// Checks the puck by building one inside a real game, setting its state directly and calling its
// update by hand. Where time matters, a test writes logic_time and then calls processing(), so no
// real clock is involved. Private state such as the score, spin rate and remaining time is read
// and set through ArenaTestAccess. The last two tests need no puck and drive an ExtendedModel
// alone.
class PuckTest : public BodiesTest {
protected:
    // A puck on the floor at (x, y, z), owned by the game.
    Puck& place_puck(float x, float y, float z)
    {
        // The game's body list takes over this raw pointer, so a test must not delete the puck.
        // Tests that loop over rows leave one more puck in the list per row and work on the newest
        // through the returned reference.
        Puck* p = new Puck(tg7::Vertex3D(x, y, z), *game);
        ArenaTestAccess::bodies(*game).push_front(p);
        return *p;
    }
};

}  // namespace

TEST_F(PuckTest, PuckIsAFreeHeavyBodyCentredOnTheFloor)
{
    Puck& p = place_puck(0, 0, 0);
    EXPECT_TRUE(p.is_free());
    EXPECT_FLOAT_EQ(p.get_radius(), 0.8f);
    EXPECT_FLOAT_EQ(ArenaTestAccess::mass(p), 10.0f);
    EXPECT_FLOAT_EQ(ArenaTestAccess::height(p), 0.0f);
    EXPECT_EQ(game->get_puck(), &p);
    p.processing();
    // One update at rest must not let the puck sink: with a height of 0, its centre stays exactly
    // at floor level.
    EXPECT_FLOAT_EQ(p.y(), 0.0f);
}

TEST_F(PuckTest, MissingStarModelThrows)
{
    // The model is really deleted from the working directory, so any later puck made there would
    // throw too. A non-zero result means the file was not there to begin with, and the test would
    // prove nothing.
    ASSERT_EQ(std::remove("data/models/star_puck.mm3d"), 0);
    try {
        Puck p(tg7::Vertex3D(0, 0, 0), *game);
        FAIL() << "a puck was made without its star";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Error loading star_puck.mm3d model!");
    }
}

// During the fade-in the remaining time equals the ticks passed divided by 85, so 84 ticks give
// 84/85 and 85 ticks give 1.0, the value at which the game switches to PLAY. One tick later it
// reads 2.0, the held value.
TEST_F(PuckTest, FadeInTakesOneSecondAndThenStartsPlay)
{
    Puck& p = place_puck(0, 0, 0);
    p.fade_in();
    struct Row {
        int ticks;
        float remaining;
        bool playing;
    };
    // The repeated row at 0 ticks shows that a second update within the same tick adds nothing.
    // The jump from 1 to 84 shows that progress follows logic_time and not the number of updates.
    Row const rows[] = {{0, 0.0001f, false},       {0, 0.0001f, false}, {1, 1.0f / 85.0f, false},
                        {84, 84.0f / 85.0f, false}, {85, 1.0f, true},    {86, 2.0f, true}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.ticks);
        logic_time = 1000 + r.ticks;
        p.processing();
        EXPECT_FLOAT_EQ(ArenaTestAccess::remaining_time(p), r.remaining);
        EXPECT_EQ(ArenaTestAccess::state(*game) == GameLoop::PLAY, r.playing);
        EXPECT_FALSE(p.done());
    }
}

TEST_F(PuckTest, LifeIsHeldUntilAFadeOutIsAsked)
{
    Puck& p = place_puck(0, 0, 0);
    // 5000 ticks are nearly 59 seconds, far longer than the fade-in, yet the remaining time must
    // still read 2.0.
    logic_time = 1000 + 5000;
    p.processing();
    EXPECT_FLOAT_EQ(ArenaTestAccess::remaining_time(p), 2.0f);

    int const asked = logic_time;
    // At 85 ticks a second, 3.5 seconds are 297.5 ticks. Tick 297 therefore leaves a sliver of
    // life (3.5 - 297/85 is about 0.006) and tick 298 is the first one past the end.
    p.set_remaining_time(3.5f);
    logic_time = asked + 297;
    p.processing();
    EXPECT_FALSE(p.done());
    EXPECT_LT(ArenaTestAccess::remaining_time(p), 1.0f);
    logic_time = asked + 298;
    p.processing();
    EXPECT_TRUE(p.done());
}

// An update first turns the star by the current rate and then multiplies the rate by 0.99. A rate
// of 0.0101 still turns the star by 0.0101, but decays to 0.009999, which is under 0.01 and
// becomes exactly 0. The negative row shows that the sign survives the decay.
TEST_F(PuckTest, SpinDecaysAndStopsBelowAHundredthOfADegree)
{
    struct Row {
        float rate, angle_after, rate_after;
    };
    Row const rows[] = {{0.0101f, 0.0101f, 0.0f}, {1.0f, 1.0f, 0.99f}, {-0.5f, -0.5f, -0.495f}, {0.0f, 0.0f, 0.0f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.rate);
        Puck& p = place_puck(0, 0, 0);
        ArenaTestAccess::dry(p) = r.rate;
        p.processing();
        EXPECT_FLOAT_EQ(ArenaTestAccess::ry(p), r.angle_after);
        EXPECT_FLOAT_EQ(ArenaTestAccess::dry(p), r.rate_after);
    }
}

// The line lies at 12.5 either way and must be passed, not just reached: 12.5 scores nothing,
// 12.51 does. Positive z gives player 2 the point and past_goal 1, negative z gives it to player 1
// with -1.
TEST_F(PuckTest, CrossingAGoalLineScoresOnceForTheOtherSide)
{
    struct Row {
        float z;
        int past_goal;
        unsigned int p1, p2;
    };
    Row const rows[] = {{12.5f, 0, 0, 0}, {12.51f, 1, 0, 1}, {-12.5f, 0, 0, 0}, {-12.51f, -1, 1, 0}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.z);
        // The score carries over from row to row because the game is shared, so only the
        // difference is compared.
        unsigned int const p1 = ArenaTestAccess::p1_score(*game);
        unsigned int const p2 = ArenaTestAccess::p2_score(*game);
        Puck& p = place_puck(0, -0.9f, r.z);
        p.processing();
        // The second update finds the puck still past the line, and must not count the goal again.
        p.processing();
        EXPECT_EQ(ArenaTestAccess::past_goal(p), r.past_goal);
        EXPECT_EQ(ArenaTestAccess::p1_score(*game) - p1, r.p1);
        EXPECT_EQ(ArenaTestAccess::p2_score(*game) - p2, r.p2);
    }
}

TEST_F(PuckTest, PuckStaysBehindTheLineItCrossed)
{
    Puck& p = place_puck(0, -0.9f, 12.6f);
    p.processing();
    // Unchecked, 20 updates at -0.5 would carry the puck 10 units back, from 12.6 to 2.6. Since
    // past_goal is already 1, its z is held at 12.5 or more.
    p.set_velocity(tg7::Vector3D(0, 0, -0.5f));
    for (int i = 0; i < 20; ++i) {
        p.processing();
        ASSERT_GE(p.z(), 12.5f) << "update " << i;
    }
    p.z() = -13.0f;  // on the other side now: no second goal
    p.processing();
    EXPECT_EQ(ArenaTestAccess::past_goal(p), 1);
    EXPECT_GE(p.z(), 12.5f);
    EXPECT_EQ(ArenaTestAccess::p2_score(*game), 1u);
    EXPECT_EQ(ArenaTestAccess::p1_score(*game), 0u);
}

// The reaction is called directly, so no update moves the bodies or applies other forces first.
// The puck must keep its own -0.1 although the marble arrives with -0.05, and the marble's
// vertical velocity must be exactly 0.
TEST_F(PuckTest, HitKeepsThePucksVerticalVelocityAndClearsTheMarbles)
{
    Puck& p = place_puck(0, 0.5f, 0);
    p.set_velocity(tg7::Vector3D(0, -0.1f, 0));
    Marble& m = free_marble(tg7::Vertex3D(0.9f, 0.5f, 0), tg7::Vector3D(-0.1f, -0.05f, 0));
    p.collision_reaction(m);
    EXPECT_FLOAT_EQ(p.get_delta().y(), -0.1f);
    EXPECT_EQ(m.get_delta().y(), 0.0f);
}

TEST_F(PuckTest, HitsSpinTheStarByTheChangeOfBearing)
{
    struct Row {
        char const* name;
        tg7::Vertex3D marble;
        tg7::Vector3D velocity;
        bool spins;
    };
    // Head-on, the marble stays on the x axis through the puck, so its bearing does not change.
    // From above, or at the same centre, there is no horizontal offset to take a bearing from, and
    // the spin must be 0 and not NaN.
    Row const rows[] = {
        {"head-on along x", tg7::Vertex3D(-0.9f, 0, 0), tg7::Vector3D(0.1f, 0, 0), false},
        {"glancing", tg7::Vertex3D(-0.5f, 0, 0.8f), tg7::Vector3D(0.2f, 0, 0), true},
        {"from straight above", tg7::Vertex3D(0, 0.9f, 0), tg7::Vector3D(0, -0.1f, 0), false},
        {"on the puck's centre", tg7::Vertex3D(0, 0, 0), tg7::Vector3D(0, 0, 0), false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        Puck& p = place_puck(0, 0, 0);
        Marble& m = free_marble(r.marble, r.velocity);
        p.collision_reaction(m);
        float const spin = ArenaTestAccess::dry(p);
        ASSERT_TRUE(std::isfinite(spin));
        EXPECT_EQ(spin != 0.0f, r.spins) << spin;
        // The spin is the change of the marble's bearing from the puck, in degrees.
        tg7::Vector3D const& md = m.get_delta();
        tg7::Vector3D const& pd = p.get_delta();
        // The z difference is taken without its sign, so bearings run from 0 to 180 degrees. For
        // the glancing row, atan2(0.8, -0.5) is about 122 degrees.
        double const before = std::atan2(std::fabs(m.z() - p.z()), m.x() - p.x());
        // The second bearing is where the pair would stand after one more update with the
        // velocities that the hit gave them.
        double const after =
            std::atan2(std::fabs((m.z() + md.z()) - (p.z() + pd.z())), (m.x() + md.x()) - (p.x() + pd.x()));
        if (r.spins) {
            EXPECT_NEAR(spin, (before - after) * 180.0 / M_PI, 1e-3);
        }
    }
}

TEST_F(PuckTest, FadingPuckIsDrawnWithItsMaterialsFaded)
{
    Puck& p = place_puck(0, 0, 0);
    // A remaining time below 1 is a partly faded puck. Drawing it must leave blending off and
    // depth writes on, or whatever is drawn next would be affected.
    ArenaTestAccess::remaining_time(p) = 0.25f;
    p.draw(false);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_RESCALE_NORMAL), GL_TRUE);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- the fading model

TEST_F(PuckTest, ExtendedModelSetsTheAlphaOfEveryMaterial)
{
    ExtendedModel model;
    for (char const* name : {"one", "two", "three"})
        model.addColorMaterial(name);
    model.set_alpha(0.3f);
    float diffuse[4];
    for (unsigned int i = 0; i < 3; ++i) {
        ASSERT_TRUE(model.getTextureDiffuse(i, diffuse));
        EXPECT_FLOAT_EQ(diffuse[3], 0.3f);
    }
    model.set_material_alpha(1, 0.9f);
    // Valid indices here are 0 to 2, so 3 is the first one past the end and -1 the last one before
    // the start.
    model.set_material_alpha(3, 0.1f);  // no such material: nothing
    model.set_material_alpha(-1, 0.1f);
    model.getTextureDiffuse(1, diffuse);
    EXPECT_FLOAT_EQ(diffuse[3], 0.9f);
    // Material 2 still has 0.3, so changing material 1 did not spill over to its neighbour.
    model.getTextureDiffuse(2, diffuse);
    EXPECT_FLOAT_EQ(diffuse[3], 0.3f);

    ExtendedModel empty;
    empty.set_alpha(0.5f);  // no materials: nothing
}

TEST_F(PuckTest, ExtendedModelSendsOneMaterialToTheFrontFaces)
{
    ExtendedModel model;
    // A first material is added so that the one under test is not the only one, and its index has
    // to be honoured.
    model.addColorMaterial("plain");
    int const m = model.addColorMaterial("paint");
    float const diffuse[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float const emissive[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    model.setTextureDiffuse(m, diffuse);
    model.setTextureEmissive(m, emissive);
    model.setTextureShininess(m, 42.0f);
    float const back_before[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    // The back faces get a colour of their own beforehand; if the material were sent to both
    // sides, the last check would find it overwritten.
    glMaterialfv(GL_BACK, GL_DIFFUSE, back_before);

    model.apply_material(m);
    // It runs after the valid call, so if index 5 sent anything, the front values read below would
    // differ.
    model.apply_material(5);  // no such material: nothing
    float got[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, got);
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(diffuse, diffuse + 4));
    glGetMaterialfv(GL_FRONT, GL_EMISSION, got);
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(emissive, emissive + 4));
    // OpenGL returns a single float for the shininess, so only got[0] is meaningful here.
    glGetMaterialfv(GL_FRONT, GL_SHININESS, got);
    EXPECT_FLOAT_EQ(got[0], 42.0f);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, got);
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(back_before, back_before + 4));
}
