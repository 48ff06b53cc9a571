// Marbles: the class-wide resources and the wall list, motion, floor, damping, wall bounces,
// collisions, life and fade-out, and when a shadow is drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/korvanade.h"
#include "tests/game/arena_fixture.h"
#include "tg7/src/poly.h"

using arena_fixture::BodiesTest;
using arena_fixture::Wall;

namespace {

// Fragments that draw() produces through an identity view, counted by an occlusion query.
template <class F>
GLuint samples_drawn(F draw)
{
    // With both matrices at identity, positions are clip coordinates: only what lies between -1
    // and 1 on each axis can be seen. The drawing tests place their bodies within that range.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, headless_gl::width, headless_gl::height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Any of these tests could discard fragments because of state left by earlier drawing, and the
    // count would then say nothing about draw() itself.
    for (GLenum test : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST})
        glDisable(test);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    // Asking for the result waits until the drawing has finished, so no polling is needed.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
}

// A vector of floats can be compared in one check, exactly and without a tolerance, and is printed
// in full when it differs.
std::vector<float> components(tg7::Vertex3D const& v)
{
    return {v.x(), v.y(), v.z()};
}

// A wall along x at z = -2 from x = -2 to 2, facing +z, 1 high.
Wall const SOUTH_WALL = {-2.0f, -2.0f, 2.0f, -2.0f, 0.0f, 1.0f, 1};

}  // namespace

// ---- class-wide resources

TEST_F(BodiesTest, MarbleBeforeInitThrows)
{
    // Undoes the setup made by the fixture, without which the other tests could not construct
    // marbles.
    Marble::shutdown();
    try {
        Marble m(tg7::Vertex3D(0, 0, 0), *game);
        // Reached only if the constructor returns. FAIL reports through the test framework rather
        // than by an exception, so the handler below does not catch it.
        FAIL() << "a marble was made without its resources";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Marble::init() must be called before using this class!!");
    }
}

TEST_F(BodiesTest, MarbleSizesSetRadiusMassAndTheNormalSphere)
{
    // normal_list tells whether a second sphere of normal size is expected beside the current one.
    // It is wanted only when the chosen size is not the normal one.
    struct Row {
        int size;
        float radius, mass;
        bool normal_list;
    };
    Row const rows[] = {
        {GameLoop::MS_SMALL, 0.15f, 0.5f, true},  {GameLoop::MS_NORMAL, 0.2f, 1.0f, false},
        {GameLoop::MS_BIG, 0.4f, 4.0f, true},     {GameLoop::MS_HUGE, 1.5f, 20.0f, true},
        {7, 0.2f, 1.0f, false},  // any other value counts as normal
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.size);
        // Sets the class up again without walls. The size chosen here applies to marbles
        // constructed afterwards, so this has to come before m.
        use_walls({}, r.size);
        Marble m(tg7::Vertex3D(0, 0, 0), *game);
        EXPECT_FLOAT_EQ(m.get_radius(), r.radius);
        // The body is made at height 0 in the world; the height compared here is a separate value
        // and equals the radius.
        EXPECT_FLOAT_EQ(ArenaTestAccess::height(m), r.radius);
        EXPECT_FLOAT_EQ(ArenaTestAccess::mass(m), r.mass);
        EXPECT_NE(ArenaTestAccess::sphere_list(), 0u);
        EXPECT_EQ(ArenaTestAccess::normal_sphere_list() != 0, r.normal_list);
        EXPECT_EQ(glIsList(ArenaTestAccess::sphere_list()), GL_TRUE);
    }
}

TEST_F(BodiesTest, InitAgainKeepsExistingMarblesAndReplacesTheLists)
{
    // Made at normal size, so it should keep radius 0.2 and mass 1 when the class moves on to the
    // huge size with 1.5 and 20.
    Marble& old = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0, 0, 0));
    GLuint const first = ArenaTestAccess::sphere_list();
    use_walls({}, GameLoop::MS_HUGE);
    EXPECT_FLOAT_EQ(old.get_radius(), 0.2f);
    EXPECT_FLOAT_EQ(ArenaTestAccess::mass(old), 1.0f);
    EXPECT_FLOAT_EQ(ArenaTestAccess::height(old), 0.2f);
    Marble::shutdown();
    EXPECT_EQ(ArenaTestAccess::sphere_list(), 0u);
    EXPECT_EQ(ArenaTestAccess::normal_sphere_list(), 0u);
    // The number was taken before the second init, so this shows that the first display list was
    // deleted and not merely forgotten.
    EXPECT_EQ(glIsList(first), GL_FALSE);
    EXPECT_EQ(Marble::get_current_resolution(), Marble::MEDIUM);
}

TEST_F(BodiesTest, WallListHoldsTheFlaggedPolygonsInSceneOrder)
{
    walls_scene.reset(new tg7::Scene());
    tg7::Scene& s = *walls_scene;
    auto quad = [&](float x, unsigned int flags) {
        return arena_fixture::add_poly(s,
                                       {tg7::Vertex3D(x, 0, 0), tg7::Vertex3D(x + 1, 0, 0),
                                        tg7::Vertex3D(x + 1, 1, 0), tg7::Vertex3D(x, 1, 0)},
                                       {}, flags);
    };
    // Bit 1 alone decides whether a polygon is a wall. The flags 1, 3 and 11 contain it, while 0
    // and 2 do not, so three of the five are expected.
    tg7::Poly* a = quad(0, 1);
    quad(2, 0);
    tg7::Poly* b = quad(4, 3);
    quad(6, 2);
    tg7::Poly* c = quad(8, 1 | 2 | 8);
    Marble::init(walls_scene.get(), Marble::HIGH, GameLoop::MS_NORMAL);
    // Pointers are compared, so the list has to hold the scene's own polygons, in the order they
    // were added, and not copies.
    std::list<tg7::Poly*> const expected = {a, b, c};
    EXPECT_EQ(ArenaTestAccess::walls(), expected);
    EXPECT_EQ(Marble::get_current_resolution(), Marble::HIGH);
}

// A wall standing on one spot of the floor has no footprint. It is left out with a warning;
// taken as a segment to (0, 0) it would stop bodies in the middle of the field.
TEST_F(BodiesTest, WallWithoutFootprintIsLeftOutWithAWarning)
{
    walls_scene.reset(new tg7::Scene());
    // The three corners differ only in height, so seen from above they are the one point (1, 1).
    arena_fixture::add_poly(*walls_scene, {tg7::Vertex3D(1, 0, 1), tg7::Vertex3D(1, 1, 1), tg7::Vertex3D(1, 2, 1)},
                            {}, 1);
    testing::internal::CaptureStderr();
    Marble::init(walls_scene.get(), Marble::MEDIUM, GameLoop::MS_NORMAL);
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ArenaTestAccess::walls().empty());
    EXPECT_NE(err.find("Warning"), std::string::npos) << err;

    // The line from (1, 1) to (0, 0) passes about 0.07 from this body, well inside its radius of
    // 0.2. If the polygon had been kept as that segment, the body would be touching it.
    Marble& m = free_marble(tg7::Vertex3D(0.5f, 0.2f, 0.4f), tg7::Vector3D(0, 0, 0.05f));
    m.processing();
    EXPECT_GT(m.get_delta().z(), 0.0f);
}

// Triangles with flag 4 get upright normals at the corners on the pit edges |z| = 12.
TEST_F(BodiesTest, PitEdgeCornersGetUprightNormals)
{
    struct Row {
        float z;
        bool upright;
    };
    // An error of 0.0005 on either side of 12 is accepted and one of 0.002 is not. Both signs are
    // tried because there is a pit at each end.
    Row const rows[] = {{12.0005f, true}, {-12.0005f, true}, {11.9995f, true},
                        {12.002f, false}, {-12.002f, false}, {0.0f, false}};
    tg7::Vector3D const side(1, 0, 0);
    walls_scene.reset(new tg7::Scene());
    std::vector<tg7::Poly*> polys;
    for (Row const& r : rows)
        polys.push_back(arena_fixture::add_poly(
            *walls_scene, {tg7::Vertex3D(0, 0, 0), tg7::Vertex3D(1, 0, 0), tg7::Vertex3D(1, 0, r.z)},
            {side, side, side}, 4));
    Marble::init(walls_scene.get(), Marble::MEDIUM, GameLoop::MS_NORMAL);
    EXPECT_TRUE(ArenaTestAccess::walls().empty());
    for (std::size_t i = 0; i < polys.size(); ++i) {
        SCOPED_TRACE(rows[i].z);
        polys[i]->draw();  // the last corner sent is corner 2
        // OpenGL keeps the last normal it was sent, which makes the override visible without
        // access to the polygon's data.
        GLfloat n[4];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        std::vector<float> const expected = rows[i].upright ? std::vector<float>{0, 1, 0} : components(side);
        EXPECT_EQ(std::vector<float>(n, n + 3), expected);
    }
}

// Normal overrides need one normal per corner: a flagged polygon that is not a triangle is left as
// it is, with a warning, instead of ending the program.
TEST_F(BodiesTest, PitEdgeNormalsSkipPolygonsThatAreNotTriangles)
{
    tg7::Vector3D const side(1, 0, 0);
    walls_scene.reset(new tg7::Scene());
    // The last corner is at z = 12, where a triangle would get an upright normal. Reading the
    // sideways normal back after drawing therefore proves that nothing was replaced.
    tg7::Poly* quad = arena_fixture::add_poly(
        *walls_scene,
        {tg7::Vertex3D(0, 0, 12), tg7::Vertex3D(1, 0, 12), tg7::Vertex3D(1, 0, 13), tg7::Vertex3D(0, 0, 12)},
        {side, side, side, side}, 4 | 1);
    // Too few corners is tested beside too many. Without flag 1 this one does not count as a wall,
    // so the list should hold just the quad.
    arena_fixture::add_poly(*walls_scene, {tg7::Vertex3D(0, 0, 12), tg7::Vertex3D(1, 0, 12)}, {side, side}, 4);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Marble::init(walls_scene.get(), Marble::MEDIUM, GameLoop::MS_NORMAL));
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: polygon 0 has 4 corners"), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: polygon 1 has 2 corners"), std::string::npos) << err;
    EXPECT_EQ(ArenaTestAccess::walls().size(), 1u);  // still a wall
    quad->draw();
    GLfloat n[4];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_EQ(std::vector<float>(n, n + 3), components(side));
}

// ---- motion, floor and damping

TEST_F(BodiesTest, BodyInABarrelDoesNotMove)
{
    // Constructed directly and not through free_marble, so the body is still held. At height 5 it
    // would fall at once if it were free.
    Marble m(tg7::Vertex3D(0, 5, 0), *game);
    m.set_velocity(tg7::Vector3D(1, 0, 0));
    // The accessor returns a reference, so this sets the field. If processing() worked out the
    // life of a held body, the 4 would be replaced.
    ArenaTestAccess::remaining_time(m) = 4.0f;
    m.processing();
    EXPECT_FALSE(m.is_free());
    EXPECT_EQ(components(m), (std::vector<float>{0, 5, 0}));
    EXPECT_EQ(ArenaTestAccess::remaining_time(m), 4.0f);
}

TEST_F(BodiesTest, FloorIsLowerInTheGoalPits)
{
    struct Row {
        float z;
        float floor;
    };
    // The pit begins at exactly 12 in both directions: 11.99 still has the upper floor and 12 has
    // the lower.
    Row const rows[] = {{0.0f, 0.0f}, {11.99f, 0.0f}, {12.0f, -0.9f}, {-12.0f, -0.9f}, {13.5f, -0.9f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.z);
        // Starts far below both floors, so a single update has to lift it to the floor plus its
        // radius: 0.2 on the field and -0.7 in a pit.
        Marble& m = free_marble(tg7::Vertex3D(0, -5, r.z), tg7::Vector3D(0, 0, 0));
        m.processing();
        EXPECT_FLOAT_EQ(m.y(), r.floor + 0.2f);
    }
}

TEST_F(BodiesTest, DampingStopsSlowBodies)
{
    struct Row {
        float speed;  // horizontal, at the damping step: gravity has taken the vertical 0.002 away
        float after;
    };
    // The limit itself counts as slow: 0.005 stops dead, while 0.0051 only loses its half per
    // cent.
    Row const rows[] = {{0.005f, 0.0f}, {0.0051f, 0.0051f * 0.995f}, {0.1f, 0.1f * 0.995f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.speed);
        // The upward speed equals what one update of gravity takes away, so the body has no
        // vertical speed when damping is applied, and the horizontal speed alone decides.
        Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(r.speed, GameLoop::GRAVITY, 0));
        m.processing();
        EXPECT_FLOAT_EQ(m.get_delta().x(), r.after);
        EXPECT_EQ(m.get_delta().y(), 0.0f);
        EXPECT_EQ(m.get_delta().z(), 0.0f);
    }
}

TEST_F(BodiesTest, RestingBodyKeepsFallingOntoTheFloorWhileItsSpeedDecays)
{
    // After some 600 updates the horizontal speed is below 0.005, yet it goes on shrinking by the
    // factor and does not stop. The fall counts towards the speed compared with the limit, and by
    // then it is far larger.
    Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0.1f, 0, 0));
    float previous = m.get_delta().x();
    for (int i = 0; i < 1500; ++i) {
        m.processing();
        // An exact comparison: the floor has to put the body back at the same height in each
        // update. ASSERT ends the loop at the first miss instead of reporting up to 1500.
        ASSERT_EQ(m.y(), 0.2f) << "update " << i;
        ASSERT_NEAR(m.get_delta().x(), previous * 0.995f, 1e-9f) << "update " << i;
        previous = m.get_delta().x();
    }
    // The vertical speed settles where gravity and damping balance: (-0.398 - 0.002) * 0.995 is
    // -0.398 again. After 1500 updates the remaining difference is about 0.0002.
    EXPECT_NEAR(m.get_delta().y(), -0.398f, 0.001f);
    EXPECT_LT(m.get_delta().y(), -0.39f);
}

// ---- walls

TEST_F(BodiesTest, BodyMovingStraightIntoAWallBouncesBack)
{
    use_walls({SOUTH_WALL});
    // One update carries the body from -1.85 to -1.95, which is 0.05 from the wall and so within
    // its radius of 0.2.
    Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, -1.85f), tg7::Vector3D(0, 0, -0.1f));
    m.processing();
    float const speed = 0.1f * 0.995f;
    EXPECT_NEAR(m.get_delta().z(), speed, 1e-6f);
    EXPECT_FLOAT_EQ(m.get_delta().x(), 0.0f);
    EXPECT_FLOAT_EQ(m.get_delta().y(), 0.0f);  // the reflection keeps only the horizontal speed
    // The push away from the wall depends on the damped speed: -1.95 + 0.2 * 0.0995 gives about
    // -1.9301.
    EXPECT_NEAR(m.z(), -1.95f + 0.2f * speed, 1e-6f);
}

// A body that overlaps a wall while moving out of it is pushed out and keeps its velocity; the
// reflection would turn it back into the wall.
TEST_F(BodiesTest, BodyMovingOutOfAWallKeepsItsVelocity)
{
    use_walls({SOUTH_WALL});
    // Moves from -1.95 to -1.90 and is still only 0.1 from the wall, so the overlap is found
    // although the body is already leaving.
    Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, -1.95f), tg7::Vector3D(0.03f, 0, 0.05f));
    m.processing();
    // Gravity is taken off before damping. The vertical part survives here, unlike in a bounce,
    // because the velocity is not reflected.
    tg7::Vector3D const damped = tg7::Vector3D(0.03f, -GameLoop::GRAVITY, 0.05f) * 0.995f;
    EXPECT_NEAR(m.get_delta().x(), damped.x(), 1e-7f);
    EXPECT_NEAR(m.get_delta().y(), damped.y(), 1e-7f);
    EXPECT_NEAR(m.get_delta().z(), damped.z(), 1e-7f);
    float const horizontal = std::hypot(damped.x(), damped.z());
    // The push uses the horizontal speed along both axes, not just the part towards the wall:
    // about 0.058, which moves z from -1.90 to about -1.888.
    EXPECT_NEAR(m.z(), -1.90f + 0.2f * horizontal, 1e-6f);
}

TEST_F(BodiesTest, OnlyWallsNearTheBodyAreTested)
{
    struct Row {
        Wall wall;
        bool bounces;
    };
    // What counts is the distance to the wall's centre, not to its nearest point. The second wall
    // runs right up to the body and is still passed over, so a long wall has to be split into
    // shorter polygons to work along its whole length.
    Row const rows[] = {
        {{-6.0f, -2.0f, 2.0f, -2.0f, 0.0f, 1.0f, 1}, true},    // centre about 2 away
        {{-20.0f, -2.0f, 0.0f, -2.0f, 0.0f, 1.0f, 1}, false},  // centre 10 away, footprint under the body
        {{-2.0f, -2.0f, 2.0f, -2.0f, 0.0f, 1.0f, 0}, false},   // not a wall
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.wall.ax);
        use_walls({r.wall});
        Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, -1.85f), tg7::Vector3D(0, 0, -0.1f));
        m.processing();
        // The body starts at -0.1 along z, so a positive speed can only come from a reflection.
        EXPECT_EQ(m.get_delta().z() > 0.0f, r.bounces);
    }
}

TEST_F(BodiesTest, PitWallsStopOnlyBodiesDownInThePit)
{
    // Across the pit mouth at z = 12, facing into the pit.
    use_walls({{-2.0f, 12.0f, 2.0f, 12.0f, -0.9f, 0.0f, 1 | 2}});
    struct Row {
        float y;
        bool bounces;
    };
    // The heights -0.41 and -0.4 lie on either side of the limit. All four bodies overlap the wall
    // seen from above, so height alone makes the difference.
    Row const rows[] = {{-0.7f, true}, {-0.41f, true}, {-0.4f, false}, {0.5f, false}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.y);
        Marble& m = free_marble(tg7::Vertex3D(0, r.y, 12.1f), tg7::Vector3D(0, 0, -0.05f));
        m.processing();
        EXPECT_EQ(m.get_delta().z() > 0.0f, r.bounces);
    }
}

// ---- collisions

TEST_F(BodiesTest, BodiesCollideWhenNearerThanTheirRadii)
{
    Puck puck(tg7::Vertex3D(0, 0, 0), *game);
    struct Row {
        float distance;
        bool marbles, with_puck;
    };
    // Two marbles of radius 0.2 touch at 0.4, and a marble and the puck at 1.0. The exact touching
    // distance is not yet a collision, hence the values just below each limit.
    Row const rows[] = {{0.3999f, true, true}, {0.4f, false, true}, {0.9999f, false, true}, {1.0f, false, false}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.distance);
        Marble a(tg7::Vertex3D(0, 0, 0), *game);
        Marble b(tg7::Vertex3D(0, 0, r.distance), *game);
        // Asked in both directions, since the answer must not depend on which body makes the call.
        EXPECT_EQ(a.colliding(b), r.marbles);
        EXPECT_EQ(b.colliding(a), r.marbles);
        EXPECT_EQ(b.colliding(puck), r.with_puck);
        EXPECT_EQ(puck.colliding(b), r.with_puck);
    }
}

TEST_F(BodiesTest, CollisionSeparatesTheBodiesAndExchangesMomentum)
{
    // The centres are 0.3 apart and the radii add up to 0.4, so the overlap is 0.1. With equal
    // masses the horizontal speeds simply change places, and at 0.15 they stay below the limit of
    // one radius.
    Marble& a = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0.15f, 0.05f, 0));
    Marble& b = free_marble(tg7::Vertex3D(0.3f, 0.2f, 0), tg7::Vector3D(-0.15f, -0.05f, 0));
    a.collision_reaction(b);
    EXPECT_NEAR(a.x(), -0.1f, 1e-6f);  // each body moves by the whole overlap
    EXPECT_NEAR(b.x(), 0.4f, 1e-6f);
    EXPECT_NEAR(a.get_delta().x(), -0.15f, 1e-6f);
    EXPECT_NEAR(b.get_delta().x(), 0.15f, 1e-6f);
    // The vertical speeds of 0.05 and -0.05 are dropped, not exchanged.
    EXPECT_EQ(a.get_delta().y(), 0.0f);
    EXPECT_EQ(b.get_delta().y(), 0.0f);
}

TEST_F(BodiesTest, CollisionLimitsEachSpeedToItsRadius)
{
    // The size is switched between the two constructions because a marble takes its radius and
    // mass from the setting in force when it is made.
    use_walls({}, GameLoop::MS_BIG);
    Marble& big = free_marble(tg7::Vertex3D(0, 0.4f, 0), tg7::Vector3D(0.9f, 0.1f, 0.3f));
    use_walls({}, GameLoop::MS_SMALL);
    Marble& small = free_marble(tg7::Vertex3D(0.5f, 0.15f, 0), tg7::Vector3D(-0.9f, 0.2f, 0));
    big.collision_reaction(small);
    // Both speeds are cut to the body's own radius, 0.4 and 0.15. A speed is the distance covered
    // in one update, so neither body then moves further than its radius at a time.
    EXPECT_NEAR(big.get_delta().length(), 0.4f, 1e-6f);
    EXPECT_NEAR(small.get_delta().length(), 0.15f, 1e-6f);
    EXPECT_EQ(big.get_delta().y(), 0.0f);
    EXPECT_EQ(small.get_delta().y(), 0.0f);
}

// Bodies on the same spot have no direction between them: they are pushed apart along x.
TEST_F(BodiesTest, CoincidentBodiesArePushedApartAlongX)
{
    Marble& a = free_marble(tg7::Vertex3D(1, 0.2f, 1), tg7::Vector3D(0.1f, 0, 0));
    Marble& b = free_marble(tg7::Vertex3D(1, 0.2f, 1), tg7::Vector3D(0, 0, 0.1f));
    a.collision_reaction(b);
    // Scaling a direction of length zero to length one would divide by zero and fill the positions
    // with NaN. ASSERT stops before the comparisons below, which would say less about the cause.
    for (Marble const* m : {&a, &b})
        for (float c : components(*m))
            ASSERT_TRUE(std::isfinite(c));
    // The overlap is the full 0.4, and each body moves by all of it: 1 + 0.4 and 1 - 0.4. They end
    // 0.8 apart, twice the touching distance.
    EXPECT_FLOAT_EQ(a.x(), 1.4f);
    EXPECT_FLOAT_EQ(b.x(), 0.6f);
    EXPECT_TRUE(std::isfinite(a.get_delta().x()));
    EXPECT_TRUE(std::isfinite(b.get_delta().z()));
    EXPECT_FALSE(a.colliding(b));
}

// ---- life and fade-out

TEST_F(BodiesTest, LifeRunsOutTenSecondsAfterConstruction)
{
    struct Row {
        int ticks;
        float remaining;
    };
    // There are 85 ticks to a second, so ten seconds take 850. At 849 about 0.012 seconds are left
    // and the marble is not done; far beyond the end the value stays at 0 and does not go
    // negative.
    Row const rows[] = {{0, 10.0f}, {85, 9.0f}, {849, 10.0f - 849.0f / 85.0f}, {850, 0.0f}, {2000, 0.0f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.ticks);
        // Set back in each row, because the marble takes its start time from this clock and the
        // previous row left it further on.
        logic_time = 1000;
        Marble& m = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0, 0, 0));
        logic_time = 1000 + r.ticks;
        // The remaining time is worked out from the clock here, so moving the clock alone would
        // not change it.
        m.processing();
        EXPECT_FLOAT_EQ(ArenaTestAccess::remaining_time(m), r.remaining);
        EXPECT_EQ(m.done(), r.remaining == 0.0f);
    }
}

TEST_F(BodiesTest, SetRemainingTimeMovesTheStartUnlessFading)
{
    Marble& fresh = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0, 0, 0));
    fresh.set_remaining_time(3.5f);
    // Leaving 3.5 of 10 seconds means that 6.5 have passed, which is 552.5 ticks. The fraction is
    // dropped, so the start moves back by 552 to 448.
    EXPECT_EQ(ArenaTestAccess::start_time(fresh), 1000 - 552);
    fresh.processing();
    // The dropped half tick is why the time left is about 3.506 and not exactly 3.5.
    EXPECT_NEAR(ArenaTestAccess::remaining_time(fresh), 10.0f - 552.0f / 85.0f, 1e-5f);

    Marble& fading = free_marble(tg7::Vertex3D(0, 0.2f, 0), tg7::Vector3D(0, 0, 0));
    ArenaTestAccess::remaining_time(fading) = 0.8f;
    // With 0.8 seconds left the marble already counts as fading, so the request is ignored and the
    // start stays at 1000. Otherwise a vanishing marble could become solid again.
    fading.set_remaining_time(3.5f);
    EXPECT_EQ(ArenaTestAccess::start_time(fading), 1000);
    EXPECT_FALSE(fading.done());
}

// ---- drawing

TEST_F(BodiesTest, ShadowIsDrawnOnlyForFreeBodiesAboveTheFloor)
{
    // Has the same position as the marble "high" and differs only in not being free, so the
    // missing shadow must come from that.
    Marble in_barrel(tg7::Vertex3D(0, 0.5f, 0), *game);
    Marble& low = free_marble(tg7::Vertex3D(0, -0.1f, 0), tg7::Vector3D(0, 0, 0));
    Marble& high = free_marble(tg7::Vertex3D(0, 0.5f, 0), tg7::Vector3D(0, 0, 0));
    EXPECT_EQ(samples_drawn([&] { in_barrel.draw(true); }), 0u);
    EXPECT_EQ(samples_drawn([&] { low.draw(true); }), 0u);
    EXPECT_GT(samples_drawn([&] { high.draw(true); }), 0u);
    // The bodies that cast no shadow do produce fragments when drawn themselves, so the zeros
    // above are not due to lying outside the view.
    EXPECT_GT(samples_drawn([&] { in_barrel.draw(false); }), 0u);
    EXPECT_GT(samples_drawn([&] { low.draw(false); }), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BodiesTest, FadingBodyIsDrawnBlendedAndRestoresTheState)
{
    Marble& m = free_marble(tg7::Vertex3D(0, 0.5f, 0), tg7::Vector3D(0, 0, 0));
    // Set by hand in place of running the clock; processing() is not called afterwards and so
    // cannot replace it.
    ArenaTestAccess::remaining_time(m) = 0.5f;
    EXPECT_GT(samples_drawn([&] { m.draw(false); }), 0u);
    // Fading needs blending, and leaving it on or leaving depth writes off would spoil whatever is
    // drawn next.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);

    m.draw(true);
    GLfloat colour[4];
    // The current colour outlasts the drawing, so its fourth component is the opacity the shadow
    // was last given: 0.2 with half a second left.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.2f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
