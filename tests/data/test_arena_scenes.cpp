// The arena scenes against what the game's code expects of them: groups and materials, normals,
// the walls the bodies bounce off, the pits, the lights and the floor's mirror.

#include "tests/data/data_fixture.h"

#include "tools/make_data/world.h"

#include "tg7/src/light.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/texture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using make_data::Theme;
using tg7::Vertex3D;
namespace world = make_data::world;

constexpr float EPS = 1e-3f;

float dot(Vertex3D const& a, Vertex3D const& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

// One wall of the scene as the bodies see it.
struct Wall {
    // Points into the scene, which owns the polygon, so a Wall is usable only while its scene
    // lives.
    tg7::Poly* poly;
    unsigned flags;
    Vertex3D normal;          // the face normal the game bounces along
    float x0, z0, x1, z1;     // the footprint segment
    float bottom, top;
    Vertex3D center;
};

// The footprint: corner 0 to the first later corner whose x or z differs from corner 0's.
Wall wall_of(tg7::Poly& p)
{
    // The segment starts and ends at corner 0, and bottom and top start crossed over, so that the
    // loops below can only improve them. A polygon with no horizontal extent keeps a footprint of
    // length zero.
    Wall w{&p, unsigned(p.get_user_data()), p.calc_normal(true), p[0].x(), p[0].z(), p[0].x(), p[0].z(), 1e9f, -1e9f,
           p.get_center()};
    // Corners straight above corner 0 are passed over: with (0,0,0), (0,1,0), (2,1,0) the second
    // has the same x and z, and the third makes the footprint run from x 0 to 2.
    for (tg7::uint i = 1; i < p.size(); ++i)
        if (p[i].x() != p[0].x() || p[i].z() != p[0].z()) {
            w.x1 = p[i].x();
            w.z1 = p[i].z();
            break;
        }
    for (tg7::uint i = 0; i < p.size(); ++i) {
        w.bottom = std::min(w.bottom, p[i].y());
        w.top = std::max(w.top, p[i].y());
    }
    return w;
}

float footprint_length(Wall const& w)
{
    return std::hypot(w.x1 - w.x0, w.z1 - w.z0);
}

bool near(float a, float b, float tolerance = EPS)
{
    return std::fabs(a - b) <= tolerance;
}

// Total length of the union of intervals, clipped to [lo, hi].
float covered(std::vector<std::pair<float, float>> spans, float lo, float hi)
{
    // Sorting by start lets one pass count overlaps once, with reach as the end of what is already
    // counted. Spans 0-2, 1-3 and 5-6 clipped to 0-4 add 2, then 1, then nothing, giving 3. Each
    // span must have its smaller end first; the callers see to that with min and max.
    std::sort(spans.begin(), spans.end());
    float total = 0, reach = lo;
    for (auto s : spans) {
        float const a = std::max(s.first, reach), b = std::min(s.second, hi);
        if (b > a) {
            total += b - a;
            reach = b;
        }
    }
    return total;
}

class ArenaScene : public DataTest, public ::testing::WithParamInterface<Theme> {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because loading a scene creates textures and needs the
        // OpenGL context.
        DataTest::SetUp();
        scene = data_files::load_scene(data_files::arena_scene(GetParam()));
        for (tg7::Poly* p : *scene)
            if (p->get_user_data() & world::WALL)
                walls.push_back(wall_of(*p));
    }

    // Returns copies in scene order; the selector is a plain function pointer, so the is_
    // functions below can be passed directly.
    std::vector<Wall> walls_where(bool (*select)(Wall const&)) const
    {
        std::vector<Wall> out;
        for (Wall const& w : walls)
            if (select(w))
                out.push_back(w);
        return out;
    }

    // Declared before walls because the walls point into it; members are destroyed in reverse
    // order, so the scene goes last.
    std::unique_ptr<tg7::Scene> scene;
    std::vector<Wall> walls;  // in scene order, which is the order the bodies test them
};

// The wall lies on one of the two long edges and keeps the same x, so its footprint runs along z.
bool is_side(Wall const& w)
{
    return near(std::fabs(w.x0), world::FIELD_HALF_WIDTH) && near(w.x0, w.x1);
}

// These walls share the goal line with the end walls, and only the PIT_ONLY flag tells the two
// kinds apart.
bool is_pit_inner(Wall const& w)
{
    return (w.flags & world::PIT_ONLY) && near(std::fabs(w.z0), world::FIELD_HALF_LENGTH);
}

bool is_end(Wall const& w)
{
    return !(w.flags & world::PIT_ONLY) && near(std::fabs(w.z0), world::FIELD_HALF_LENGTH) && near(w.z0, w.z1);
}

bool is_pit_back(Wall const& w)
{
    return near(std::fabs(w.z0), world::PIT_BACK) && near(w.z0, w.z1);
}

TEST_P(ArenaScene, every_polygon_is_in_a_group_whose_material_has_one_texture)
{
    // The assertions on the group and its material stop the test before a null pointer would be
    // followed.
    for (tg7::Poly* p : *scene) {
        ASSERT_NE(p->get_group_assignment(), nullptr) << "a polygon without group is drawn untextured";
        EXPECT_EQ(p->get_material(), nullptr) << "a polygon's own material breaks its group's run";
        tg7::Material const* m = p->get_group_assignment()->get_material();
        ASSERT_NE(m, nullptr);
        ASSERT_GE(m->texture_count(), 1u);
        for (tg7::uint i = 1; i < m->texture_count(); ++i)
            EXPECT_EQ(m->get_texture(i), nullptr) << "only unit-0 coordinates are drawn";
        // The first texture slot may be empty; texture coordinates are asked for only when it is
        // filled, and then at every corner.
        if (m->get_texture(0) != nullptr)
            for (tg7::uint c = 0; c < p->size(); ++c) {
                ASSERT_GE(p->get_num_texcoords(c), 1u);
                EXPECT_EQ(p->get_texcoord(c, 0).dimension(), 2);
            }
    }
}

TEST_P(ArenaScene, texture_records_ask_for_mipmaps_and_name_rgba_pngs)
{
    ASSERT_FALSE(scene->texture_list().empty());
    for (tg7::Texture const* t : scene->texture_list()) {
        EXPECT_TRUE(t->get_mipmapping()) << t->get_name() << ": the far field shimmers without mipmaps";
        make_data::PngInfo info;
        // An unreadable file ends the test here, so the fields of info are compared only after a
        // successful read.
        ASSERT_TRUE(make_data::read_png_info(data_files::path("textures/" + t->get_filename()), info))
            << t->get_filename();
        EXPECT_EQ(info.color_type, 6) << t->get_filename() << " is not RGBA";
        EXPECT_EQ(info.bit_depth, 8) << t->get_filename();
    }
    // A material may have empty texture slots, but a filled one must point to a texture owned by
    // this scene.
    for (tg7::Material const* m : scene->material_list())
        for (tg7::uint i = 0; i < m->texture_count(); ++i)
            if (m->get_texture(i) != nullptr) {
                EXPECT_EQ(m->get_texture(i)->get_owner(), scene.get());
            }
}

TEST_P(ArenaScene, vertex_normals_are_unit_and_on_the_lit_side)
{
    for (tg7::Poly* p : *scene) {
        Vertex3D const face = p->calc_normal(true);
        // Asserted first because the comparison with the corner normals below only measures an
        // angle when the face normal has unit length.
        ASSERT_TRUE(near(face.length(), 1)) << "degenerate polygon at " << p->get_center().x() << ", "
                                            << p->get_center().y() << ", " << p->get_center().z();
        for (tg7::uint c = 0; c < p->size(); ++c) {
            Vertex3D const& n = p->get_normal(c);
            EXPECT_TRUE(near(n.length(), 1)) << "a zero or unnormalised normal draws wrongly lit";
            // A cosine of 0.999 allows a deviation of about 2.5 degrees.
            EXPECT_GT(dot(n, face), 0.999f) << "flat surfaces carry their face normal";
        }
    }
}

TEST_P(ArenaScene, the_floor_group_holds_the_whole_field_floor_and_nothing_else)
{
    tg7::PolyGroup* floor = scene->lookup_group(make_data::FLOOR_GROUP);
    ASSERT_NE(floor, nullptr);
    float area = 0;
    for (auto position : floor->poly_list()) {
        tg7::Poly& p = **position;
        for (tg7::uint c = 0; c < p.size(); ++c) {
            // Compared exactly, without a tolerance: the floor has to lie at height 0 itself.
            EXPECT_EQ(p[c].y(), 0.0f);
            EXPECT_LE(std::fabs(p[c].x()), world::FIELD_HALF_WIDTH + EPS);
            EXPECT_LE(std::fabs(p[c].z()), world::FIELD_HALF_LENGTH + EPS);
        }
        EXPECT_GT(p.calc_normal(true).y(), 0.999f);
        tg7::Box3D const box = p.bounding_box();
        // Width times depth of the bounding box is the polygon's area only for rectangles along
        // the axes. A gap in the floor lowers the sum and an overlap raises it, so both show up
        // against the full field of 2 * half width by 2 * half length.
        area += box[0] * box[2];
    }
    EXPECT_NEAR(area, 4 * world::FIELD_HALF_WIDTH * world::FIELD_HALF_LENGTH, 0.01f);
    // The floor's opacity over the mirror image is its diffuse alpha squared.
    tg7::Material const* m = floor->get_material();
    ASSERT_NE(m->get_texture(0), nullptr) << "without a texture the alpha combine does not act";
    // The bounds on the square put the alpha itself between about 0.775 and 0.866.
    EXPECT_GE(m->get_diffuse()[3] * m->get_diffuse()[3], 0.6f);
    EXPECT_LE(m->get_diffuse()[3] * m->get_diffuse()[3], 0.75f);
}

TEST_P(ArenaScene, every_material_but_the_floor_is_opaque)
{
    tg7::Material const* floor = scene->lookup_group(make_data::FLOOR_GROUP)->get_material();
    for (tg7::Material const* m : scene->material_list()) {
        EXPECT_EQ(m->get_ambience()[3], 1.0f) << m->get_name();
        EXPECT_EQ(m->get_specular()[3], 1.0f) << m->get_name();
        EXPECT_EQ(m->get_emissive()[3], 1.0f) << m->get_name();
        // The floor is exempt only for its diffuse alpha, which lets the mirror image through; its
        // other three alphas must be 1 like everyone else's.
        if (m != floor) {
            EXPECT_EQ(m->get_diffuse()[3], 1.0f) << m->get_name() << " would be see-through with reflections on";
        }
    }
}

TEST_P(ArenaScene, pit_floors_lie_at_the_pit_depth_across_the_whole_width)
{
    float area = 0;
    for (tg7::Poly* p : *scene) {
        tg7::Box3D const box = p->bounding_box();
        // Level and facing up: the box has no height and the normal points along +y.
        bool const flat = box[1] == 0 && p->calc_normal(true).y() > 0.999f;
        if (flat && near(p->get_center().y(), world::PIT_FLOOR) && std::fabs(p->get_center().z()) > 12 &&
            std::fabs(p->get_center().x()) < world::FIELD_HALF_WIDTH)
            area += box[0] * box[2];
        // Catches a level surface inside a pit at some other depth, which the area sum alone would
        // simply leave out.
        if (flat && p->get_center().y() < 0 && std::fabs(p->get_center().z()) > world::FIELD_HALF_LENGTH &&
            std::fabs(p->get_center().z()) < world::PIT_BACK && std::fabs(p->get_center().x()) < world::FIELD_HALF_WIDTH) {
            EXPECT_NEAR(p->get_center().y(), world::PIT_FLOOR, EPS) << "the bodies' floor there is the pit floor";
        }
    }
    // Two pits, each as wide as the field and as deep as the gap between the goal line and the
    // pit's back.
    EXPECT_NEAR(area, 2 * 2 * world::FIELD_HALF_WIDTH * (world::PIT_BACK - world::FIELD_HALF_LENGTH), 0.01f);
}

TEST_P(ArenaScene, walls_are_upright_short_and_face_the_bodies_they_stop)
{
    ASSERT_FALSE(walls.empty());
    for (Wall const& w : walls) {
        if (w.flags & world::NORMAL_OVERRIDE) {
            EXPECT_EQ(w.poly->size(), 3u) << "normal overrides are built for three corners";
        }
        EXPECT_NEAR(w.normal.y(), 0, EPS) << "walls are upright";
        // A footprint of some length is also what makes the direction computed below meaningful,
        // as it divides by that length.
        EXPECT_GT(footprint_length(w), 0.5f);
        EXPECT_LE(footprint_length(w), world::MAX_WALL_PIECE + EPS)
            << "only walls whose centre is within 7 of a body are tested";
        // The normal lies across the footprint and points to where the bodies are: into the pit
        // for a pit-only wall, towards the field for every other.
        float const along_x = (w.x1 - w.x0) / footprint_length(w), along_z = (w.z1 - w.z0) / footprint_length(w);
        // The dot product with the footprint's direction is zero when the normal stands square to
        // the wall.
        EXPECT_NEAR(w.normal.x() * along_x + w.normal.z() * along_z, 0, EPS);
        // Points from the wall's centre to the middle of the field. For a pit-only wall centred at
        // z = 10 with normal (0,0,1), inward is (0,0,-10) and the product is -10, so it faces away
        // from the field as required.
        Vertex3D const inward(-w.center.x(), 0, -w.center.z());
        if (w.flags & world::PIT_ONLY) {
            EXPECT_LT(dot(w.normal, inward), 0);
        }
        else
            EXPECT_GT(dot(w.normal, inward), 0);
    }
}

TEST_P(ArenaScene, side_walls_come_first_and_run_from_pit_back_to_pit_back)
{
    std::size_t i = 0;
    // Counts the unbroken run of side walls at the start of the list; one found after it is out of
    // order.
    while (i < walls.size() && is_side(walls[i]))
        ++i;
    for (std::size_t j = i; j < walls.size(); ++j)
        EXPECT_FALSE(is_side(walls[j])) << "only the first overlapping wall answers";
    for (float side : {-1.0f, 1.0f}) {
        std::vector<std::pair<float, float>> spans;
        // Multiplying x0 by the side's sign keeps only the walls of that side.
        for (Wall const& w : walls_where(is_side))
            if (w.x0 * side > 0) {
                // The winding decides which way the footprint runs, so its ends are put in order
                // for covered().
                spans.emplace_back(std::min(w.z0, w.z1), std::max(w.z0, w.z1));
                EXPECT_LE(w.top, 0.8f) << "side walls stay below the score digits";
                // Along the field a side wall starts at the floor, and past the goal line it has
                // to reach down to the pit floor.
                EXPECT_NEAR(w.bottom, std::fabs(w.center.z()) > world::FIELD_HALF_LENGTH ? world::PIT_FLOOR : 0, EPS);
            }
        // Equality with the whole length means no gap, since overlapping pieces count once.
        EXPECT_NEAR(covered(spans, -world::PIT_BACK, world::PIT_BACK), 2 * world::PIT_BACK, 0.01f);
    }
}

TEST_P(ArenaScene, pit_inner_walls_span_the_width_below_the_floor_before_the_end_walls)
{
    // These start values let the order test pass when a kind of wall is absent; missing inner
    // walls are then caught by the coverage test below.
    std::size_t last_inner = 0, first_end = walls.size();
    for (std::size_t i = 0; i < walls.size(); ++i) {
        if (is_pit_inner(walls[i]))
            last_inner = i;
        if (is_end(walls[i]))
            first_end = std::min(first_end, i);
    }
    EXPECT_LT(last_inner, first_end) << "a body down in a pit would roll back out through the goal mouth";
    for (float end : {-1.0f, 1.0f}) {
        std::vector<std::pair<float, float>> spans;
        for (Wall const& w : walls_where(is_pit_inner))
            if (w.z0 * end > 0) {
                // Masks out the other flags, so a wall may carry more than these two but must
                // carry both.
                EXPECT_EQ(w.flags & (world::WALL | world::PIT_ONLY), unsigned(world::WALL | world::PIT_ONLY));
                EXPECT_NEAR(w.bottom, world::PIT_FLOOR, EPS);
                EXPECT_NEAR(w.top, 0, EPS);
                spans.emplace_back(std::min(w.x0, w.x1), std::max(w.x0, w.x1));
            }
        EXPECT_NEAR(covered(spans, -world::FIELD_HALF_WIDTH, world::FIELD_HALF_WIDTH), 2 * world::FIELD_HALF_WIDTH, 0.01f);
    }
}

TEST_P(ArenaScene, end_walls_flank_the_goal_mouth_and_pit_backs_close_the_pits)
{
    for (float end : {-1.0f, 1.0f}) {
        std::vector<std::pair<float, float>> ends, backs;
        for (Wall const& w : walls_where(is_end))
            if (w.z0 * end > 0) {
                // Both ends must lie outside the mouth. A wall reaching right across it would
                // satisfy this too, and is caught by the coverage tests below.
                EXPECT_GE(std::min(std::fabs(w.x0), std::fabs(w.x1)), world::GOAL_MOUTH - EPS);
                EXPECT_LE(w.top, 0.8f);
                ends.emplace_back(std::min(w.x0, w.x1), std::max(w.x0, w.x1));
            }
        for (Wall const& w : walls_where(is_pit_back))
            if (w.z0 * end > 0) {
                EXPECT_NEAR(w.bottom, world::PIT_FLOOR, EPS);
                EXPECT_GE(w.top, 1.2f) << "a fast puck crosses the pit before it falls below -0.4";
                EXPECT_LE(w.top, 1.3f + EPS);
                backs.emplace_back(std::min(w.x0, w.x1), std::max(w.x0, w.x1));
            }
        // Leaves exactly the two flanks: any missing piece makes the sum smaller and any wall in
        // the mouth makes it larger.
        EXPECT_NEAR(covered(ends, -world::FIELD_HALF_WIDTH, world::FIELD_HALF_WIDTH),
                    2 * (world::FIELD_HALF_WIDTH - world::GOAL_MOUTH), 0.01f);
        // The range is drawn in by EPS on both sides, so a wall that ends right at the mouth's
        // edge is not counted as blocking it.
        EXPECT_NEAR(covered(ends, -world::GOAL_MOUTH + EPS, world::GOAL_MOUTH - EPS), 0, 0.01f) << "the goal mouth is open";
        EXPECT_NEAR(covered(backs, -world::FIELD_HALF_WIDTH, world::FIELD_HALF_WIDTH), 2 * world::FIELD_HALF_WIDTH, 0.01f);
    }
}

TEST_P(ArenaScene, the_play_camera_sees_the_floor_over_the_near_pit_and_nothing_rises_into_the_intro_flight)
{
    for (tg7::Poly* p : *scene)
        for (tg7::uint c = 0; c < p->size(); ++c) {
            Vertex3D const& v = (*p)[c];
            EXPECT_LT(v.y(), 12.0f) << "the intro camera circles at heights 12 to 20";
            // Behind the near pit everything stays below the sight line from the play camera to
            // the floor's edge at z = 12.
            if (v.z() >= world::PIT_BACK - EPS && std::fabs(v.x()) <= world::FIELD_HALF_WIDTH) {
                // Height of the line from the floor's edge at z = 12 up to the eye. With an eye 10
                // high at z = 22, a corner at z = 17 would have to stay below 10 * 5 / 10 = 5.
                EXPECT_LT(v.y(), world::PLAY_EYE[1] * (v.z() - 12) / (world::PLAY_EYE[2] - 12));
            }
            // Taking the absolute z applies the platform limit at both ends, while the sight line
            // above concerns only the camera's end.
            if (std::fabs(v.z()) >= world::PIT_BACK - EPS && std::fabs(v.x()) <= world::FIELD_HALF_WIDTH) {
                EXPECT_LE(v.y(), world::PLATFORM_TOP + EPS) << "the shooter platform stays low";
            }
        }
}

TEST_P(ArenaScene, lights_cast_shadows_onto_the_floor_and_leave_room_for_the_lightning)
{
    std::size_t const count = scene->light_list().size();
    // OpenGL numbers its lights from 0, so three scene lights fill 0 to 2 and the next is 3.
    if (GetParam() == Theme::STORM) {
        EXPECT_EQ(count, 3u) << "the game switches the lightning on OpenGL light 3";
    }
    else
        EXPECT_TRUE(count >= 1 && count <= 3);
    for (tg7::Light const* l : scene->light_list()) {
        EXPECT_NE(l->get_name(), "lightning") << "the game removes its lightning light by that name";
        float position[4];
        l->get_position(position);
        // In OpenGL a fourth component of 0 makes a directional light, whose x, y and z point
        // towards the light, so a positive y shines downwards. Otherwise the position is divided
        // by it: (0, 10, 0, 2) stands at height 5.
        if (position[3] == 0) {
            EXPECT_GT(position[1], 0) << l->get_name() << ": shines from above";
        }
        else
            EXPECT_GE(position[1] / position[3], 5) << l->get_name() << ": stands high over the bodies";
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ArenaScene, ::testing::Values(Theme::STORM, Theme::ISLAND),
                         [](::testing::TestParamInfo<Theme> const& info) {
                             // The returned name ends the test's full name, so a failure shows its
                             // theme instead of an index; GoogleTest needs these names to be
                             // unique.
                             return info.param == Theme::STORM ? std::string("storm") : std::string("island");
                         });

}  // namespace
