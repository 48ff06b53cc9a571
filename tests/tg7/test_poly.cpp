/*
 * Builds polygons over the vertices of a scene and checks their geometry, index checks, copying,
 * materials and drawing. A polygon stores slot indices into its scene, so several tests change the
 * scene and watch how the polygon reacts. Drawing is observed without looking at pixels: OpenGL's
 * current normal and texture coordinate keep the last value sent, and feedback mode reports which
 * primitives came out. Tests set a recognisable current value before drawing to find out whether
 * anything was sent.
 */
#include <GL/glew.h>

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace tg7;
using scene_builder::append_poly;

namespace {

// A scene with the unit triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) in slots 0 to 2
// and a fourth vertex on the line through the first two.
class PolyTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        scene.reset(new Scene());
        scene->add_vert(Vertex3D(0, 0, 0));
        scene->add_vert(Vertex3D(1, 0, 0));
        scene->add_vert(Vertex3D(0, 1, 0));
        scene->add_vert(Vertex3D(2, 0, 0));
    }

    std::unique_ptr<Scene> scene;
};

void expect_vec(Vertex3D const& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x(), x);
    EXPECT_FLOAT_EQ(v.y(), y);
    EXPECT_FLOAT_EQ(v.z(), z);
}

// The current normal is the last one given to OpenGL, so after draw() it is that of the last
// corner sent.
Vertex3D current_normal()
{
    GLfloat n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    return Vertex3D(n[0], n[1], n[2]);
}

}  // namespace

TEST_F(PolyTest, TriangleHasUnitNormalCentreAndBounds)
{
    Poly p(*scene, 0, 1, 2);
    expect_vec(p.calc_normal(false), 0, 0, 1);
    // This is the middle of the bounding box, not the mean of the corners, which would be (1/3,
    // 1/3, 0).
    expect_vec(p.get_center(), 0.5f, 0.5f, 0);
    expect_vec(p.get_origin(), 0.5f, 0.5f, 0);
    Box3D box = p.bounding_box();
    // Indexing the box gives full extents, not half sizes: 1 by 1 by 0, around the position
    // checked below.
    EXPECT_FLOAT_EQ(box[0], 1);
    EXPECT_FLOAT_EQ(box[1], 1);
    EXPECT_FLOAT_EQ(box[2], 0);
    expect_vec(box.get_position(), 0.5f, 0.5f, 0);
}

TEST_F(PolyTest, NormalBelowThreeCornersIsUp)
{
    uint two[] = {0, 1};
    Poly p(*scene, two, two + 2);
    // Two corners span no plane, so a fixed (0, 1, 0) is returned.
    expect_vec(p.calc_normal(true), 0, 1, 0);
}

TEST_F(PolyTest, DegenerateCornersGiveAFiniteZeroNormal)
{
    // Each coordinate fits a float, but the product 3e30 * 3e30 = 9e60 is far above the largest
    // float, about 3.4e38. Scaling the infinite result to unit length would give NaN.
    uint huge_x = scene->add_vert(Vertex3D(3e30f, 0, 0));
    uint huge_y = scene->add_vert(Vertex3D(0, 3e30f, 0));
    Poly collinear(*scene, 0, 1, 3);
    Poly repeated(*scene, 0, 1, 1);
    Poly overflowing(*scene, 0, huge_x, huge_y);  // the cross product overflows
    for (Poly* p : {&collinear, &repeated, &overflowing}) {
        Vector3D const& n = p->calc_normal(true);
        EXPECT_TRUE(std::isfinite(n.x()) && std::isfinite(n.y()) && std::isfinite(n.z()));
        expect_vec(n, 0, 0, 0);
    }
}

TEST_F(PolyTest, UnforcedNormalIsKeptUntilForced)
{
    Poly p(*scene, 0, 1, 2);
    p.calc_normal(false);
    // The edges are now (1, 0, 0) and (0, 0, -1), whose cross product is (0, 1, 0). The polygon is
    // not told of the change, so it keeps its stored normal until calc_normal(true).
    scene->get_vert(2) = Vertex3D(0, 0, -1);  // the triangle now stands in the x-z plane
    expect_vec(p.calc_normal(false), 0, 0, 1);
    expect_vec(p.calc_normal(true), 0, 1, 0);
}

TEST_F(PolyTest, NoCornersCentreAtOriginAndNegativeBounds)
{
    Poly p(*scene, std::vector<uint>());
    expect_vec(p.get_center(), 0, 0, 0);
    Box3D box = p.bounding_box();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(box[axis], -2e12f);
}

TEST_F(PolyTest, CornerOnEmptySlotIsRefusedAtConstruction)
{
    // The scene fills slots 0 to 3 only, so slot 7 holds no vertex.
    EXPECT_THROW({ Poly p(*scene, 0, 1, 7); }, Scene::exInvalidRetrieval);
}

TEST_F(PolyTest, CornerIndexOutOfRange)
{
    Poly p(*scene, 0, 1, 2);
    Poly const& cp = p;
    // Square brackets return the vertex and throw the standard exception; parentheses return the
    // slot index and throw the class's own, as do the named accessors.
    EXPECT_THROW(p[3], std::out_of_range);
    EXPECT_THROW(p(3), Poly::exInvalidIndex);
    EXPECT_THROW(cp(3), Poly::exInvalidIndex);
    EXPECT_THROW(p.get_vertex_assignment(3), Poly::exInvalidIndex);
    EXPECT_THROW(p.set_vertex_assignment(3, 0), Poly::exInvalidIndex);
    EXPECT_THROW(p.get_normal(3), Poly::exInvalidIndex);
    EXPECT_THROW(p.get_texcoords(3), Poly::exInvalidIndex);
    EXPECT_THROW(p.get_texcoord(3, 0), Poly::exInvalidIndex);
    // Units count from 0, so the number of units is the first invalid unit.
    EXPECT_THROW(p.get_texcoord(0, Texture::get_max_texture_units()), Poly::exInvalidIndex);
    EXPECT_THROW(p.get_num_texcoords(3), Poly::exInvalidIndex);
    expect_vec(p[2], 0, 1, 0);
    EXPECT_EQ(p(2), 2u);
}

TEST_F(PolyTest, NewPolygonHasTwoComponentZeroCoordinatesPerUnit)
{
    Poly p(*scene, 0, 1, 2);
    uint units = static_cast<uint>(Texture::get_max_texture_units());
    for (uint corner = 0; corner < 3; ++corner) {
        // Each corner starts with one coordinate for every texture unit, whether or not a texture
        // is set.
        ASSERT_EQ(p.get_num_texcoords(corner), units);
        for (uint unit = 0; unit < units; ++unit) {
            Vertex const& t = p.get_texcoord(corner, unit);
            ASSERT_EQ(t.dimension(), 2);
            EXPECT_EQ(t[0], 0);
            EXPECT_EQ(t[1], 0);
        }
    }
}

TEST_F(PolyTest, WrongOverrideCountThrowsAndLeavesSceneNormals)
{
    scene->get_normal(0) = Vertex3D(0, 0, 1);
    uint one[] = {0};
    // With a single corner, the current normal after draw() is exactly that corner's.
    Poly p(*scene, one, one + 1);
    std::vector<Vector3D> none;
    // One corner needs one override, so an empty list is refused. The draw that follows still uses
    // the scene's normal, which shows that the failed call changed nothing there.
    EXPECT_THROW(p.set_normal_overrides(none), exGeneric);
    p.draw();
    expect_vec(current_normal(), 0, 0, 1);
    p.set_normal_overrides({Vector3D(1, 0, 0)});
    p.draw();
    expect_vec(current_normal(), 1, 0, 0);
}

TEST_F(PolyTest, ReverseKeepsEachCornersCoordinatesAndFlipsNormal)
{
    Poly p(*scene, 0, 1, 2);
    p.get_texcoord(0, 0)[0] = 7;
    p.set_normal_overrides({Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)});
    // Corners 0, 1, 2 become 2, 1, 0. Texture coordinates and overrides have to move with their
    // corner, so the 7 set on corner 0 is now found on corner 2.
    p.reverse_vertex_order();
    EXPECT_EQ(p(2), 0u);
    EXPECT_EQ(p.get_texcoord(2, 0)[0], 7);
    expect_vec(p.calc_normal(true), 0, 0, -1);
    p.draw();  // the last corner sent is the former corner 0 with its override
    expect_vec(current_normal(), 1, 0, 0);
}

TEST_F(PolyTest, AssignmentFromAnotherSceneIsRefused)
{
    Scene other;
    other.add_vert(Vertex3D(0, 0, 0));
    uint one[] = {0};
    Poly mine(*scene, 0, 1, 2);
    Poly theirs(other, one, one + 1);
    // Slot indices mean nothing in another scene. The size check shows that the refusal comes
    // before anything is copied: mine keeps three corners instead of one.
    EXPECT_THROW(mine = theirs, Poly::exAssnBetweenScenes);
    EXPECT_EQ(mine.size(), 3u);
}

// The group lists its members by list position, so neither copying nor
// assigning a polygon may move group membership.
TEST_F(PolyTest, CopyAndAssignmentLeaveGroupMembershipAlone)
{
    PolyGroup* group = scene_builder::give(*scene, scene_builder::make_group("g"), &Scene::add_group);
    // append_poly() returns a handle to a place in the scene's list, so it takes two dereferences
    // to reach the polygon itself.
    auto member = append_poly(*scene, {0, 1, 2});
    auto outsider = append_poly(*scene, {2, 1, 0});
    group->add(member);

    Poly copy(**member);
    EXPECT_EQ(copy.get_group_assignment(), nullptr);
    EXPECT_EQ(copy(0), 0u);

    **member = **outsider;
    // The corners now come from the outsider, but the polygon stays in its group and is listed
    // there once.
    EXPECT_EQ((*member)->get_group_assignment(), group);
    EXPECT_EQ((*member)->get_vertex_assignment(0), 2u);
    ASSERT_EQ(group->poly_list().size(), 1u);

    **outsider = **member;
    EXPECT_EQ((*outsider)->get_group_assignment(), nullptr);
}

TEST_F(PolyTest, MaterialByUnknownNameDropsTheOldOne)
{
    Material* m = scene_builder::give(*scene, scene_builder::make_material("m", {}), &Scene::add_material);
    Poly p(*scene, 0, 1, 2);
    EXPECT_TRUE(p.set_material("m"));
    EXPECT_EQ(p.get_material(), m);
    // An unknown name returns false and also clears the material; the old one is not kept.
    EXPECT_FALSE(p.set_material("none"));
    EXPECT_EQ(p.get_material(), nullptr);
}

TEST_F(PolyTest, HiddenPolygonDrawsNothing)
{
    Poly p(*scene, 0, 1, 2);
    p.set_hidden(true);
    // A normal sent by draw() would replace this value, so finding it unchanged means that none
    // was sent.
    glNormal3f(0.25f, 0.5f, 0.75f);
    p.draw();
    expect_vec(current_normal(), 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Corner 0's unit-0 coordinate is sent by its own dimension; an empty list
// sends none, so the current coordinate stays.
TEST_F(PolyTest, DrawSendsTextureCoordinateByDimension)
{
    struct Case {
        int dimension;
        float expected[4];
    };
    // Dimension 0 stands for an empty coordinate list. Components that are not sent take OpenGL's
    // defaults of 0, 0 and 1 for the second to fourth, so dimension 2 gives (1, 2, 0, 1).
    // Dimension 5 is cut to its first four.
    Case const cases[] = {
        {0, {9, 0, 0, 1}}, {1, {1, 0, 0, 1}}, {2, {1, 2, 0, 1}}, {3, {1, 2, 3, 1}}, {4, {1, 2, 3, 4}}, {5, {1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        uint one[] = {0};
        Poly p(*scene, one, one + 1);
        std::vector<Vertex>& coords = p.get_texcoords(0);
        coords.clear();
        if (c.dimension > 0) {
            Vertex t(c.dimension);
            for (int k = 0; k < c.dimension; ++k)
                t[k] = static_cast<real>(k + 1);
            coords.push_back(t);
        }
        // Sets the current coordinate to (9, 0, 0, 1), which the dimension 0 case must find
        // untouched.
        glTexCoord1f(9);
        p.draw();
        GLfloat got[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, got);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(got[k], c.expected[k]) << "dimension " << c.dimension << " component " << k;
        EXPECT_EQ(p.get_num_texcoords(0), c.dimension > 0 ? 1u : 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PolyTest, DrawSkipsCornerOnEmptySlot)
{
    uint one[] = {3};
    Poly p(*scene, one, one + 1);
    // Differs from the normal set before drawing, so sending this corner would show.
    scene->get_normal(3) = Vertex3D(0, 1, 0);
    scene->remove_vert(3, false);  // allowed: p is not in the scene's list
    glNormal3f(0.25f, 0.5f, 0.75f);
    p.draw();
    expect_vec(current_normal(), 0.25f, 0.5f, 0.75f);
}

namespace {

// The feedback tokens of one draw: the primitive kinds and their vertex counts.
std::vector<std::pair<GLfloat, int>> feedback_of(Poly& p)
{
    std::vector<GLfloat> buffer(4096);
    // The buffer has to be given before feedback mode is entered. GL_2D stores two floats per
    // vertex.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    p.draw();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer was too small; the loop then yields no tokens.
    GLint n = glRenderMode(GL_RENDER);
    std::vector<std::pair<GLfloat, int>> tokens;
    for (GLint i = 0; i < n;) {
        GLfloat token = buffer[i++];
        // Only a polygon token is followed by a vertex count. A triangle thus takes 8 values: the
        // token, the 3 and three x, y pairs. A point has one vertex and the line tokens have two.
        int count = token == GL_POINT_TOKEN ? 1 : token == GL_POLYGON_TOKEN ? static_cast<int>(buffer[i++]) : 2;
        // The first segment of a line reports a reset token, which is counted as an ordinary line.
        tokens.emplace_back(token == GL_LINE_RESET_TOKEN ? GL_LINE_TOKEN : token, count);
        i += 2 * count;
    }
    return tokens;
}

}  // namespace

TEST_F(PolyTest, PrimitiveFollowsCornerCount)
{
    Scene small;
    // The coordinates stay within -0.25 to 0.5, so with identity matrices nothing is clipped;
    // clipping would change the primitives reported.
    Vertex3D const corners[] = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}, {-0.25f, 0.25f, 0}};
    small.add_verts(corners, 5);
    using Tokens = std::vector<std::pair<GLfloat, int>>;
    GLfloat const point = GL_POINT_TOKEN, line = GL_LINE_TOKEN, tri = GL_POLYGON_TOKEN;
    // Quads and polygons reach feedback as triangles; a pentagon drawn as
    // anything but GL_POLYGON would lose its fifth corner.
    Tokens const expected[] = {
        {{point, 1}}, {{line, 2}}, {{tri, 3}}, {{tri, 3}, {tri, 3}}, {{tri, 3}, {tri, 3}, {tri, 3}},
    };
    uint indices[] = {0, 1, 2, 3, 4};
    for (uint count = 1; count <= 5; ++count) {
        // Takes the first count indices, so the same five vertices give a point, a line, a
        // triangle, a quad and a pentagon.
        Poly p(small, indices, indices + count);
        EXPECT_EQ(feedback_of(p), expected[count - 1]) << count << " corners";
    }
    // The constructors that take the corners one by one must lead to the same primitives as the
    // index range.
    Poly triangle(small, 0, 1, 2);
    EXPECT_EQ(feedback_of(triangle), expected[2]);
    Poly quad(small, 0, 1, 2, 3);
    EXPECT_EQ(feedback_of(quad), expected[3]);
}
