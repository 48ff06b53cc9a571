// The marble shooter: swivelling, the barrel path and the release, the computer level's
// position list, the bearing to the puck, and the gun model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/game/arena_fixture.h"

using arena_fixture::BodiesTest;

namespace {

// Sets up two marble shooters facing each other and exercises their swivel, barrel, puck tracking
// and model. Aiming changes a rate that is added to the angle; firing puts a marble into both the
// shooter's barrel and the game's bodies, and each processing() moves it one step along a fixed
// path until it is set free. Tests call these methods directly and read the inner state through
// ArenaTestAccess. The shooters are built on the fixture's game, so they are made after it and
// released before it.
class ShooterTest : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        p1.reset(new MarbleShooter(*game, tg7::Vertex3D(0, 1.75f, 14), 0));
        p2.reset(new MarbleShooter(*game, tg7::Vertex3D(0, 1.75f, -14), 180));
    }
    void TearDown() override
    {
        // The shooters were built on the game, so they go before the base class tears it down.
        p1.reset();
        p2.reset();
        BodiesTest::TearDown();
    }

    // The marble fired last: the back of the game's bodies.
    Marble& last_fired() { return *ArenaTestAccess::bodies(*game).back(); }

    std::unique_ptr<MarbleShooter> p1;  // player 1's end, shooting towards negative z
    std::unique_ptr<MarbleShooter> p2;
};

float angle(MarbleShooter const& s)
{
    return ArenaTestAccess::angle(s);
}

float rate(MarbleShooter const& s)
{
    return ArenaTestAccess::d_ang(s);
}

}  // namespace

// ---- swivelling

TEST_F(ShooterTest, HoldingLeftBuildsUpTheRateAndStopsAtTheLimit)
{
    float expected_angle = 0.0f;
    for (int update = 1; update <= 40; ++update) {
        SCOPED_TRACE(update);
        p1->aim_left();
        // The rate grows by 0.1 a call and is capped at 1.5 from the 15th on. The first 15 calls
        // add up to 12 degrees and each later one adds 1.5, which gives 39 after 33 calls; the
        // 34th would reach 40.5 and is cut to 40.
        float const expected_rate = std::min(0.1f * update, 1.5f);
        expected_angle += expected_rate;
        if (update < 34) {
            EXPECT_NEAR(rate(*p1), expected_rate, 1e-5f);
            EXPECT_NEAR(angle(*p1), expected_angle, 1e-4f);
        } else {
            EXPECT_EQ(angle(*p1), 40.0f);  // clamped on the 34th update, and held there
            // Reaching the limit clears the rate, so holding the key on does not store up speed.
            EXPECT_EQ(rate(*p1), 0.0f);
        }
    }
    EXPECT_EQ(rate(*p1), 0.0f);
}

TEST_F(ShooterTest, HoldingRightMirrorsLeft)
{
    for (int update = 1; update <= 40; ++update) {
        p2->aim_right();
        if (update == 15) {
            EXPECT_NEAR(rate(*p2), -1.5f, 1e-5f);
        }
        // At this point the mirrored sum is -39, one call short of the limit.
        if (update == 33) {
            EXPECT_GT(angle(*p2), -40.0f);
        }
    }
    EXPECT_EQ(angle(*p2), -40.0f);
    EXPECT_EQ(rate(*p2), 0.0f);
}

TEST_F(ShooterTest, RateIsKeptBetweenPressesAndRestartsOnAChangeOfDirection)
{
    struct Step {
        char key;  // l left, r right, s set_angle(5)
        float rate_after;
    };
    // Setting the angle leaves the rate alone, so the left press after it goes on from 0.3 to 0.4.
    // A press the other way does not brake from 0.4 but starts afresh at -0.1.
    std::vector<Step> const steps = {{'l', 0.1f}, {'l', 0.2f}, {'l', 0.3f}, {'s', 0.3f}, {'l', 0.4f},
                                     {'r', -0.1f}, {'r', -0.2f}, {'l', 0.1f}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        float const before = angle(*p1);
        switch (steps[i].key) {
        case 'l':
            p1->aim_left();
            break;
        case 'r':
            p1->aim_right();
            break;
        default:
            p1->set_angle(5.0f);
            EXPECT_EQ(angle(*p1), 5.0f);
            break;
        }
        EXPECT_NEAR(rate(*p1), steps[i].rate_after, 1e-6f);
        // A press moves the angle by the rate after its change, not before. The direct jump to 5
        // is left out, as it does not come from the rate.
        if (steps[i].key != 's') {
            EXPECT_NEAR(angle(*p1) - before, steps[i].rate_after, 1e-5f);
        }
    }
}

// ---- the barrel

TEST_F(ShooterTest, MarbleLeavesTheBarrelOnItsEighteenthStep)
{
    struct Row {
        MarbleShooter* shooter;
        float along_z;  // the gun's direction in z at angle 0
    };
    // The pointers only borrow the shooters, which the fixture owns.
    Row const rows[] = {{p1.get(), -1.0f}, {p2.get(), 1.0f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.along_z);
        r.shooter->fire();
        Marble& m = last_fired();
        EXPECT_FALSE(m.is_free());
        for (int step = 1; step <= 17; ++step) {
            r.shooter->processing();
            ASSERT_FALSE(m.is_free()) << "step " << step;
        }
        r.shooter->processing();
        ASSERT_TRUE(m.is_free());
        float const pivot_z = r.along_z < 0 ? 14.0f : -14.0f;
        // Multiplying by the direction makes the distance positive for both guns. Even steps of
        // 0.2 would give only 3.4 after 17 moves, so the steps lengthen along the barrel.
        EXPECT_NEAR((m.z() - pivot_z) * r.along_z, 4.473f, 0.001f);  // along the gun
        // The height follows from the distance by the curve checked in the next test: 3 *
        // 5^(-4.473 / 2) - 1 is about -0.918.
        EXPECT_NEAR(m.y() - 1.75f, -0.918f, 0.001f);                 // below the pivot
        EXPECT_NEAR(m.x(), 0.0f, 1e-5f);
        EXPECT_NEAR(m.get_delta().length(), 0.326f, 0.001f);
        EXPECT_GT(m.get_delta().z() * r.along_z, 0.0f);
        EXPECT_EQ(ArenaTestAccess::barrel_count(*r.shooter), 0u);
    }
}

TEST_F(ShooterTest, BarrelPathStartsTwoAboveThePivotAlongTheSwivelledGun)
{
    p1->set_angle(30.0f);
    p1->fire();
    Marble& m = last_fired();
    // The first step only places the marble at the start of the path, at distance 0, where the
    // height is 1.75 + 3 - 1 = 3.75 and the swivel angle has no effect yet.
    p1->processing();
    EXPECT_NEAR(m.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(m.y(), 3.75f, 1e-5f);
    EXPECT_NEAR(m.z(), 14.0f, 1e-5f);
    p1->processing();
    // Turned by 90 + 30 degrees: along (-sin 30, 0, -cos 30) in x and z.
    float const along = 20.0f * 0.01f;
    EXPECT_NEAR(m.x(), -along * 0.5f, 1e-5f);
    EXPECT_NEAR(m.z(), 14.0f - along * std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(m.y(), 1.75f + 3.0f * std::pow(5.0f, -20.0f * 0.01f / 2.0f) - 1.0f, 1e-5f);
}

TEST_F(ShooterTest, MarblesFiredOnConsecutiveUpdatesTravelOneStepApart)
{
    p1->fire();
    Marble& first = last_fired();
    std::vector<tg7::Vertex3D> first_at;  // the first marble after update u, at index u - 1
    p1->processing();
    // This stores a copy of the position only, so later moves of the marble do not change the
    // entry.
    first_at.push_back(first);
    // The second marble enters the barrel after the first has made one step, and both are then
    // moved by the same processing() calls.
    p1->fire();
    Marble& second = last_fired();
    int first_released = 0, second_released = 0;
    for (int update = 2; update <= 19; ++update) {
        SCOPED_TRACE(update);
        p1->processing();
        first_at.push_back(first);
        // After update u the second marble must stand exactly where the first stood after update u
        // - 1, which is index u - 2. Marbles in one barrel therefore do not affect each other's
        // path.
        EXPECT_EQ(second.distance(first_at[update - 2]), 0.0f);
        if (!first_released && first.is_free())
            first_released = update;
        if (!second_released && second.is_free())
            second_released = update;
    }
    EXPECT_EQ(first_released, 18);
    EXPECT_EQ(second_released, 19);
}

TEST_F(ShooterTest, ClearMarblesForgetsTheBarrelButNotTheMarbles)
{
    p1->fire();
    p1->fire();
    EXPECT_EQ(ArenaTestAccess::barrel_count(*p1), 2u);
    p1->clear_marbles();
    EXPECT_EQ(ArenaTestAccess::barrel_count(*p1), 0u);
    // Both marbles remain in the game's list, which keeps them, so clearing the barrel must not
    // delete them.
    EXPECT_EQ(ArenaTestAccess::bodies(*game).size(), 2u);
}

TEST_F(ShooterTest, FireBeforeTheMarblesAreInitialisedThrows)
{
    Marble::shutdown();
    EXPECT_THROW(p1->fire(), std::runtime_error);
    // The failed shot must leave no entry in the barrel for processing() to move later.
    EXPECT_EQ(ArenaTestAccess::barrel_count(*p1), 0u);
}

// ---- the computer level and the target puck

TEST_F(ShooterTest, LevelSetsHowManyPuckPositionsAreKept)
{
    Puck* puck = new Puck(tg7::Vertex3D(3, 0, -2), *game);
    ArenaTestAccess::bodies(*game).push_front(puck);
    p2->set_target_puck(puck);
    ASSERT_EQ(ArenaTestAccess::puck_positions(*p2).size(), 10u);  // the count from construction
    // Moving the puck after the fill tells old entries (x 3) from refilled ones (x 5).
    puck->x() = 5;  // the list holds the centre of when it was filled

    struct Row {
        MarbleShooter::AI_TYPE level;
        int count;
        std::size_t listed;
        float x;
    };
    // Every level sets the count, but only AI_MASTER and AI_INSANE refill the list in these rows.
    // The first two rows thus keep ten old entries with a count of 3, and so does the last one
    // after AI_INSANE has filled ten.
    Row const rows[] = {{MarbleShooter::AI_KEEN, 3, 10, 3.0f},
                        {MarbleShooter::AI_IDIOT, 3, 10, 3.0f},
                        {MarbleShooter::AI_MASTER, 3, 3, 5.0f},
                        {MarbleShooter::AI_INSANE, 10, 10, 5.0f},
                        {MarbleShooter::AI_KEEN, 3, 10, 5.0f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.level);
        p2->set_ai(r.level);
        EXPECT_EQ(p2->get_ai(), r.level);
        EXPECT_EQ(ArenaTestAccess::num_puck_positions(*p2), r.count);
        std::list<tg7::Vertex3D> const& listed = ArenaTestAccess::puck_positions(*p2);
        EXPECT_EQ(listed.size(), r.listed);
        for (tg7::Vertex3D const& v : listed)
            EXPECT_EQ(v.x(), r.x);
    }
    puck->x() = 7;
    p2->set_target_puck(puck);  // refills at every level
    // The count is still 3 from the last row, so the refill cuts the list from ten entries to
    // three.
    EXPECT_EQ(ArenaTestAccess::puck_positions(*p2).size(), 3u);
    EXPECT_EQ(ArenaTestAccess::puck_positions(*p2).front().x(), 7.0f);
}

TEST_F(ShooterTest, HumanFlagIsKept)
{
    EXPECT_TRUE(p2->is_human());
    p2->set_human(false);
    EXPECT_FALSE(p2->is_human());
    // Handing the shooter to the computer does not touch its level; AI_KEEN is what it has from
    // construction.
    EXPECT_EQ(p2->get_ai(), MarbleShooter::AI_KEEN);
}

TEST_F(ShooterTest, BearingToThePuckIsTheAngleThatPointsTheSecondGunAtIt)
{
    struct Row {
        tg7::Vertex3D puck;
        float bearing;
    };
    // The second gun stands at x 0, z -14, so a puck at x 14, z 0 is equally far in both
    // directions and gives 45 degrees. Height plays no part. In the last row the z distance is 0,
    // which must give 90 and not a division by zero; the result is also not cut to the swivel
    // limit of 40.
    Row const rows[] = {{tg7::Vertex3D(0, 0, 0), 0.0f},
                        {tg7::Vertex3D(14, 0, 0), 45.0f},
                        {tg7::Vertex3D(-14, 0, 0), -45.0f},
                        {tg7::Vertex3D(5, 0, -14), 90.0f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.bearing);
        EXPECT_NEAR(p2->angle_to_puck(&r.puck), r.bearing, 1e-4f);
    }
}

TEST_F(ShooterTest, MissingGunModelThrows)
{
    // The fixture's two shooters have already loaded the model, so the throw shows that each new
    // shooter reads the file itself.
    ASSERT_EQ(std::remove("data/models/ball_gun.mm3d"), 0);
    try {
        MarbleShooter s(*game, tg7::Vertex3D(0, 0, 0), 0);
        FAIL() << "a shooter was made without its gun";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Error loading ball_gun.mm3d model!");
    }
}

TEST_F(ShooterTest, DrawingLeavesNoErrorAndLightingOn)
{
    // Lighting is switched off first, so finding it on afterwards can only be the work of draw().
    glDisable(GL_LIGHTING);
    p1->draw();
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    GLfloat colour[4];
    // This reads the active texture unit, which the check above has shown to be unit 0.
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    // The parentheses around the vector are needed, because the macro would otherwise split its
    // arguments at the commas between the braces.
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1.0f, 0.2f, 0.2f, 1.0f}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
