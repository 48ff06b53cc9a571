// Model normals: flat and smoothed triangle normals with the groups'
// smoothing thresholds, the joint-space normals of skeletal posing, the
// per-frame vertex normals of frame animations and their invalidation.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"

namespace
{
using namespace model_fixture;

const double PI = 3.14159265358979323846;
// Normals go through single precision.
const double TOL = 1e-6;

struct Vec
{
    double x, y, z;
};

Vec unit(Vec v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

Vec sum(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void expectNear(const double* got, Vec want, const char* what)
{
    EXPECT_NEAR(got[0], want.x, TOL) << what;
    EXPECT_NEAR(got[1], want.y, TOL) << what;
    EXPECT_NEAR(got[2], want.z, TOL) << what;
}

// Two triangles hinged on the edge v0-v1 along the x axis. A = (v0, v1, v2)
// lies in the xy plane facing +z; B = (v0, v3, v1) is A's mirror turned by
// `tilt` degrees about the x axis, so its face normal is (0, -sin, cos) and the
// faces lie `tilt` degrees apart. Vertex v4 belongs to no triangle.
struct Hinge
{
    ModelProbe model;
    Vec normalA{0.0, 0.0, 1.0};
    Vec normalB;
    enum { A = 0, B = 1 };

    explicit Hinge(double tiltDegrees)
    {
        const double r = tiltDegrees * PI / 180.0;
        normalB = {0.0, -std::sin(r), std::cos(r)};
        appendVertex(model, 0.0, 0.0, 0.0);
        appendVertex(model, 1.0, 0.0, 0.0);
        appendVertex(model, 0.5, 1.0, 0.0);
        appendVertex(model, 0.5, -std::cos(r), -std::sin(r));
        appendVertex(model, 5.0, 5.0, 5.0);
        appendTriangle(model, 0, 1, 2);
        appendTriangle(model, 0, 3, 1);
    }

    // Both faces' normals averaged, the smoothed result at the shared vertices.
    Vec mean() const { return unit(sum(normalA, normalB)); }

    const double* smooth(int tri, int corner)
    {
        return model.m_triangles[tri]->m_smoothNormals[corner];
    }
};

TEST(ModelNormals, FaceNormalIsUnitAndFacesACounterClockwiseViewer)
{
    ModelProbe model;
    // Seen from +x (y to the right, z up) the corners run counter-clockwise.
    appendVertex(model, 0.0, 0.0, 2.0);
    appendVertex(model, 0.0, 3.0, 2.0);
    appendVertex(model, 0.0, 0.0, 6.0);
    appendTriangle(model, 0, 1, 2);
    model.calculateNormals();

    EXPECT_TRUE(model.m_validNormals);
    for (int corner = 0; corner < 3; ++corner)
        expectNear(model.m_triangles[0]->m_flatNormals[corner], {1.0, 0.0, 0.0}, "flat");
}

TEST(ModelNormals, FlatGridWithWideAngleSmoothsToTheCommonNormal)
{
    // A 3 x 3 grid of vertices on the tilted plane z = y / 2.
    ModelProbe model;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            appendVertex(model, x, y, y * 0.5);
    std::vector<int> tris;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const unsigned v = y * 3 + x;
            tris.push_back(appendTriangle(model, v, v + 1, v + 4));
            tris.push_back(appendTriangle(model, v, v + 4, v + 3));
        }
    appendGroup(model, tris, 180);
    model.calculateNormals();

    const Vec plane = unit({0.0, -0.5, 1.0});
    for (const Model::Triangle* tri : model.m_triangles)
        for (int corner = 0; corner < 3; ++corner)
        {
            expectNear(tri->m_flatNormals[corner], plane, "flat");
            expectNear(tri->m_smoothNormals[corner], plane, "smooth");
        }
}

// What corner v0 of face A gets from the smoothing.
enum Expect { OWN, OTHER, MEAN };

struct ThresholdCase
{
    double tilt;
    unsigned char angle;
    Expect shared;  // corner at the shared vertex v0
};

std::ostream& operator<<(std::ostream& os, const ThresholdCase& c)
{
    return os << "faces " << c.tilt << " degrees apart, group angle " << (int)c.angle;
}

class HingeThreshold : public testing::TestWithParam<ThresholdCase>
{
};

// Faces agreeing to within a dot product of 0.99999 count as about 2.56
// degrees apart, so below 3 degrees a face no longer sees its own normal,
// while a neighbour 1 degree away still counts; angles below half a degree
// act as half a degree.
TEST_P(HingeThreshold, GroupAngleDecidesWhichFacesAreAveraged)
{
    const ThresholdCase c = GetParam();
    Hinge h(c.tilt);
    appendGroup(h.model, {Hinge::A, Hinge::B}, c.angle);
    h.model.calculateNormals();

    const Vec want = c.shared == OWN ? h.normalA : c.shared == OTHER ? h.normalB : h.mean();
    expectNear(h.smooth(Hinge::A, 0), want, "A at the shared vertex");
    // B's corner on the same vertex mirrors A's.
    const Vec mirror = c.shared == OWN ? h.normalB : c.shared == OTHER ? h.normalA : h.mean();
    expectNear(h.smooth(Hinge::B, 0), mirror, "B at the shared vertex");
    // A's corner on its own vertex only ever sees A, within the angle or not.
    expectNear(h.smooth(Hinge::A, 2), h.normalA, "A at its own vertex");
}

INSTANTIATE_TEST_SUITE_P(
    ModelNormals, HingeThreshold,
    testing::Values(ThresholdCase{0.3, 0, OTHER}, ThresholdCase{1.0, 0, OWN},
                    ThresholdCase{1.0, 2, OTHER},
                    ThresholdCase{1.0, 3, MEAN}, ThresholdCase{30.0, 29, OWN},
                    ThresholdCase{30.0, 31, MEAN}, ThresholdCase{90.0, 45, OWN},
                    ThresholdCase{90.0, 89, OWN}, ThresholdCase{90.0, 90, MEAN},
                    ThresholdCase{90.0, 180, MEAN}, ThresholdCase{150.0, 255, MEAN}));

TEST(ModelNormals, UngroupedTrianglesUseFortyFiveDegreesAndSeeGroupedNeighbours)
{
    // A in a narrow group, B in none: B averages A in at 30 degrees, A does not see B.
    Hinge narrow(30.0);
    appendGroup(narrow.model, {Hinge::A}, 10);
    narrow.model.calculateNormals();
    expectNear(narrow.smooth(Hinge::A, 0), narrow.normalA, "grouped, 10 degrees");
    expectNear(narrow.smooth(Hinge::B, 0), narrow.mean(), "ungrouped, 30 degrees");

    // A in a wide group, B in none at 60 degrees: only A averages.
    Hinge wide(60.0);
    appendGroup(wide.model, {Hinge::A}, 180);
    wide.model.calculateNormals();
    expectNear(wide.smooth(Hinge::A, 0), wide.mean(), "grouped, 180 degrees");
    expectNear(wide.smooth(Hinge::B, 0), wide.normalB, "ungrouped, 60 degrees");
}

TEST(ModelNormals, TriangleInTwoGroupsTakesTheLaterGroupsAngle)
{
    Hinge narrowLast(90.0);
    appendGroup(narrowLast.model, {Hinge::A, Hinge::B}, 180);
    appendGroup(narrowLast.model, {Hinge::A}, 0);
    narrowLast.model.calculateNormals();
    expectNear(narrowLast.smooth(Hinge::A, 0), narrowLast.normalA, "narrow group last");

    Hinge wideLast(90.0);
    appendGroup(wideLast.model, {Hinge::A}, 0);
    appendGroup(wideLast.model, {Hinge::A, Hinge::B}, 180);
    wideLast.model.calculateNormals();
    expectNear(wideLast.smooth(Hinge::A, 0), wideLast.mean(), "wide group last");
}

TEST(ModelNormals, ZeroAreaTrianglesGiveZeroNormalsAndLeaveNeighboursAlone)
{
    // v3 on the x axis makes B a zero-area sliver on A's edge.
    struct Case
    {
        int groupAngle;  // -1: B in no group
        Vec sharedB;     // B's smoothed normal at v0
    };
    const Vec zero{0.0, 0.0, 0.0};
    const Vec up{0.0, 0.0, 1.0};
    for (const Case& c : {Case{-1, zero}, Case{45, zero}, Case{180, up}})
    {
        ModelProbe model;
        appendVertex(model, 0.0, 0.0, 0.0);
        appendVertex(model, 1.0, 0.0, 0.0);
        appendVertex(model, 0.5, 1.0, 0.0);
        appendVertex(model, 2.0, 0.0, 0.0);
        appendTriangle(model, 0, 1, 2);
        appendTriangle(model, 0, 3, 1);
        appendGroup(model, {0}, 180);
        if (c.groupAngle >= 0)
            appendGroup(model, {1}, (unsigned char)c.groupAngle);
        model.calculateNormals();

        const Model::Triangle* a = model.m_triangles[0];
        const Model::Triangle* b = model.m_triangles[1];
        for (int corner = 0; corner < 3; ++corner)
        {
            expectNear(b->m_flatNormals[corner], zero, "sliver flat");
            expectNear(a->m_smoothNormals[corner], up, "neighbour smooth");
        }
        // A zero normal adds nothing: a wide group gives the sliver its
        // neighbours' direction, otherwise it stays zero; never NaN.
        expectNear(b->m_smoothNormals[0], c.sharedB, "sliver at the shared vertex");
        expectNear(b->m_smoothNormals[1], zero, "sliver at its own vertex");
    }
}

TEST(ModelNormals, InvalidateClearsAnimationFlagsOnlyWhenNormalsWereValid)
{
    ModelProbe model;
    build(model);
    addFrameAnimation(model, 1);
    model.m_skelAnims[0]->m_normalsValid = true;
    model.m_frameAnims[0]->m_normalsValid = true;

    model.m_validNormals = false;
    model.invalidateNormals();
    EXPECT_TRUE(model.m_skelAnims[0]->m_normalsValid);
    EXPECT_TRUE(model.m_frameAnims[0]->m_normalsValid);

    model.calculateNormals();
    model.invalidateNormals();
    EXPECT_FALSE(model.m_validNormals);
    EXPECT_FALSE(model.m_skelAnims[0]->m_normalsValid);
    EXPECT_FALSE(model.m_frameAnims[0]->m_normalsValid);
}

// ---- skeletal normals ----------------------------------------------------------

struct BlendCase
{
    unsigned char smooth;
    bool grouped;
};

std::ostream& operator<<(std::ostream& os, const BlendCase& c)
{
    return os << (c.grouped ? "smoothness " : "ungrouped, smoothness ") << (int)c.smooth;
}

class SkelBlend : public testing::TestWithParam<BlendCase>
{
};

TEST_P(SkelBlend, GroupSmoothnessBlendsFlatTowardsSmoothed)
{
    const BlendCase c = GetParam();
    Hinge h(90.0);
    if (c.grouped)
        appendGroup(h.model, {Hinge::A, Hinge::B}, 180, c.smooth);
    h.model.calculateSkelNormals();

    EXPECT_TRUE(h.model.m_validNormals);
    ASSERT_EQ(h.model.m_keyframeTriangles.size(), 2u);
    // Ungrouped triangles keep the smoothed normal (45 degrees: A's own here).
    Vec want = h.normalA;
    if (c.grouped)
    {
        const double f = c.smooth / 255.0;
        const Vec mean = h.mean();
        want = unit({h.normalA.x + (mean.x - h.normalA.x) * f,
                     h.normalA.y + (mean.y - h.normalA.y) * f,
                     h.normalA.z + (mean.z - h.normalA.z) * f});
    }
    expectNear(h.model.m_keyframeTriangles[Hinge::A].m_normals[0], want, "A at v0");
    expectNear(h.model.m_keyframeTriangles[Hinge::A].m_normals[2], h.normalA, "A at v2");
}

INSTANTIATE_TEST_SUITE_P(ModelNormals, SkelBlend,
                         testing::Values(BlendCase{0, true}, BlendCase{128, true},
                                         BlendCase{255, true}, BlendCase{255, false}));

TEST(ModelNormals, SkelNormalsAreInTheBindFrameOfEachVertexJoint)
{
    // Joint 0 one unit up, turned 90 degrees about z: its x axis points along model y.
    ModelProbe model;
    const double rot[3] = {0.0, 0.0, PI / 2};
    const double up[3] = {0.0, 1.0, 0.0};
    appendJoint(model, -1, rot, up);
    model.setupJoints();
    appendVertex(model, 0.0, 1.0, 0.0, 0);
    appendVertex(model, 0.0, 2.0, 0.0, 0);  // one unit along the joint's x axis
    appendVertex(model, 0.0, 1.0, 1.0);     // unbound
    appendVertex(model, 7.0, 8.0, 9.0);     // in no triangle
    appendTriangle(model, 0, 1, 2);         // face normal model +x
    model.calculateSkelNormals();

    ASSERT_EQ(model.m_keyframeVertices.size(), 4u);
    expectNear(model.m_keyframeVertices[0].m_coord, {0.0, 0.0, 0.0}, "at the joint");
    expectNear(model.m_keyframeVertices[1].m_coord, {1.0, 0.0, 0.0}, "along its x axis");
    expectNear(model.m_keyframeVertices[2].m_coord, {0.0, 1.0, 1.0}, "unbound");
    expectNear(model.m_keyframeVertices[3].m_coord, {7.0, 8.0, 9.0}, "unused");
    // Model +x is the joint's -y.
    expectNear(model.m_keyframeVertices[0].m_normal, {0.0, -1.0, 0.0}, "bound normal");
    expectNear(model.m_keyframeTriangles[0].m_normals[1], {0.0, -1.0, 0.0}, "bound corner");
    expectNear(model.m_keyframeVertices[2].m_normal, {1.0, 0.0, 0.0}, "unbound normal");
    expectNear(model.m_keyframeTriangles[0].m_normals[2], {1.0, 0.0, 0.0}, "unbound corner");
    expectNear(model.m_keyframeVertices[3].m_normal, {0.0, 0.0, 0.0}, "unused normal");
}

TEST(ModelNormals, SharedVertexKeepsTheNormalOfTheLastCornerProcessed)
{
    for (bool aLast : {true, false})
    {
        Hinge h(90.0);
        if (aLast)
            appendGroup(h.model, {Hinge::B, Hinge::A}, 45);
        else
            appendGroup(h.model, {Hinge::A, Hinge::B}, 45);
        h.model.calculateSkelNormals();
        expectNear(h.model.m_keyframeVertices[0].m_normal, aLast ? h.normalA : h.normalB,
                   aLast ? "A last" : "B last");
    }
}

// ---- frame normals ---------------------------------------------------------------

TEST(ModelNormals, FrameNormalsAverageEveryFaceAroundAVertex)
{
    // The frame turns B to 90 degrees; the group's narrow angle plays no part.
    Hinge h(10.0);
    appendGroup(h.model, {Hinge::A, Hinge::B}, 0, 0);
    appendFrameAnim(h.model, "bend", 1, 10.0);
    Model::FrameAnimVertexList& frame = *h.model.m_frameAnims[0]->m_frames[0];
    frame[3]->m_coord[1] = 0.0;
    frame[3]->m_coord[2] = -1.0;
    frame[4]->m_normal[0] = 9.0;  // stale value of a vertex in no triangle
    h.model.calculateFrameNormals(0);

    const Vec b90{0.0, -1.0, 0.0};
    EXPECT_TRUE(h.model.m_frameAnims[0]->m_normalsValid);
    EXPECT_TRUE(h.model.m_validNormals);
    expectNear(frame[0]->m_normal, unit(sum(h.normalA, b90)), "shared v0");
    expectNear(frame[1]->m_normal, unit(sum(h.normalA, b90)), "shared v1");
    expectNear(frame[2]->m_normal, h.normalA, "A only");
    expectNear(frame[3]->m_normal, b90, "B only");
    expectNear(frame[4]->m_normal, {0.0, 0.0, 0.0}, "in no triangle");
}

TEST(ModelNormals, FrameWithoutFramesStaysInvalid)
{
    Hinge h(10.0);
    appendFrameAnim(h.model, "empty", 0, 10.0);
    h.model.calculateFrameNormals(0);
    EXPECT_FALSE(h.model.m_frameAnims[0]->m_normalsValid);
    EXPECT_TRUE(h.model.m_validNormals);
}

TEST(ModelNormals, ShortFrameListUsesBasePositionsAndWritesOnlyItsEntries)
{
    // Entries for v0 and v1 only; v1 moves up to (0, 0, 1) in the frame.
    ModelProbe model;
    appendVertex(model, 0.0, 0.0, 0.0);
    appendVertex(model, 1.0, 0.0, 0.0);
    appendVertex(model, 0.5, 1.0, 0.0);
    appendTriangle(model, 0, 1, 2);
    appendFrameAnim(model, "short", 0, 10.0);
    Model::FrameAnimVertexList* frame = new Model::FrameAnimVertexList(2);
    for (Model::FrameAnimVertex*& v : *frame)
        v = Model::FrameAnimVertex::get();
    (*frame)[1]->m_coord[2] = 1.0;
    model.insertFrameAnimFrame(0, 0, frame);
    model.calculateFrameNormals(0);

    // (0, 0, 1) x (0.5, 1, 0) with v2 at its base position.
    const Vec want = unit({-1.0, 0.5, 0.0});
    ASSERT_EQ(frame->size(), 2u);
    expectNear((*frame)[0]->m_normal, want, "v0");
    expectNear((*frame)[1]->m_normal, want, "v1");
    EXPECT_TRUE(model.m_frameAnims[0]->m_normalsValid);
}
}  // namespace
