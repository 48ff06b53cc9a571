// Raw insertion and removal: index shifting, refusals and the keyframe lists.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/log.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{
std::vector<unsigned> corners(ModelProbe& m)
{
    std::vector<unsigned> out;
    for (Model::Triangle* t : m.m_triangles)
        out.insert(out.end(), t->m_vertexIndices, t->m_vertexIndices + 3);
    return out;
}

std::vector<int> parents(ModelProbe& m)
{
    std::vector<int> out;
    for (Model::Joint* j : m.m_joints)
        out.push_back(j->m_parent);
    return out;
}

std::vector<int> vertexJoints(ModelProbe& m)
{
    std::vector<int> out;
    for (Model::Vertex* v : m.m_vertices)
        out.push_back(v->m_jointIndex);
    return out;
}

// Joint index of every keyframe, list by list.
std::vector<std::vector<int>> keyframeJoints(ModelProbe& m)
{
    std::vector<std::vector<int>> out;
    for (const Model::KeyframeList& list : m.m_skelAnims[0]->m_keyframesByJoint)
    {
        out.emplace_back();
        for (Model::Keyframe* k : list)
            out.back().push_back(k->m_jointIndex);
    }
    return out;
}
}  // namespace

TEST(ModelInsert, VerticesShiftTriangleCorners)
{
    ModelProbe m;
    model_fixture::build(m);  // corners (0,1,2), (1,3,2)

    Model::Vertex* v = Model::Vertex::get();
    ASSERT_TRUE(m.insertVertex(2, v));
    EXPECT_EQ(m.m_vertices[2], v);
    EXPECT_EQ(corners(m), std::vector<unsigned>({0, 1, 3, 1, 4, 3}));

    ASSERT_TRUE(m.removeVertex(2));  // unused again: every corner above moves back
    EXPECT_EQ(corners(m), std::vector<unsigned>({0, 1, 2, 1, 3, 2}));

    ASSERT_TRUE(m.insertVertex(4, v));  // at the count: appended, nothing shifts
    EXPECT_EQ(m.m_vertices.back(), v);
    EXPECT_EQ(corners(m), std::vector<unsigned>({0, 1, 2, 1, 3, 2}));
}

TEST(ModelInsert, TrianglesShiftGroupMembers)
{
    ModelProbe m;
    model_fixture::build(m);  // group 0 = {0, 1}
    Model::Triangle* t = Model::Triangle::get();
    ASSERT_TRUE(m.insertTriangle(1, t));
    EXPECT_EQ(m.m_groups[0]->m_triangleIndices, std::vector<int>({0, 2}));
    ASSERT_TRUE(m.removeTriangle(1));
    EXPECT_EQ(m.m_groups[0]->m_triangleIndices, std::vector<int>({0, 1}));
    t->release();
}

// A vertex still used by a triangle is refused with an error line, in every
// build: shifting would re-point the triangle at the vertex before it (for
// vertex 0, past the end of the list).
TEST(ModelInsert, RemovingAVertexInUseIsRefused)
{
    for (unsigned vertex : {0u, 1u, 3u})
    {
        SCOPED_TRACE(vertex);
        ModelProbe m;
        model_fixture::build(m);
        const std::vector<Model::Vertex*> before = m.m_vertices;
        log_enable_error(true);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m.removeVertex(vertex));
        const std::string out = testing::internal::GetCapturedStderr();
        log_enable_error(false);
        EXPECT_EQ(out, "error:   removeVertex( " + std::to_string(vertex) +
                           " ) vertex is still in use\n");
        EXPECT_EQ(m.m_vertices, before);
        EXPECT_EQ(corners(m), std::vector<unsigned>({0, 1, 2, 1, 3, 2}));
    }
}

// Every back-end refuses an index beyond the list and keeps the element
// with the caller; the vertex and triangle ones still mark normals stale.
TEST(ModelInsert, OutOfRangeIndicesChangeNothing)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Vertex* v = Model::Vertex::get();
    Model::Triangle* t = Model::Triangle::get();
    Model::Group* g = Model::Group::get();
    Model::Joint* j = Model::Joint::get();
    Model::Point* p = Model::Point::get();
    Model::Material* mat = Model::Material::get();

    m.m_validNormals = true;
    EXPECT_FALSE(m.insertVertex(5, v));
    EXPECT_FALSE(m.m_validNormals);
    m.m_validNormals = true;
    EXPECT_FALSE(m.removeTriangle(2));
    EXPECT_FALSE(m.m_validNormals);

    EXPECT_FALSE(m.removeVertex(4));
    EXPECT_FALSE(m.insertTriangle(3, t));
    EXPECT_FALSE(m.insertGroup(3, g));
    EXPECT_FALSE(m.removeGroup(2));
    EXPECT_FALSE(m.insertBoneJoint(4, j));
    EXPECT_FALSE(m.removeBoneJoint(3));
    EXPECT_FALSE(m.insertPoint(2, p));
    EXPECT_FALSE(m.removePoint(1));
    EXPECT_FALSE(m.insertTexture(3, mat));
    EXPECT_FALSE(m.removeTexture(2));
    EXPECT_EQ(m.m_vertices.size(), 4u);
    EXPECT_EQ(m.m_triangles.size(), 2u);
    EXPECT_EQ(m.m_groups.size(), 2u);
    EXPECT_EQ(m.m_joints.size(), 3u);
    EXPECT_EQ(m.m_points.size(), 1u);
    EXPECT_EQ(m.m_materials.size(), 2u);

    for (auto release : std::vector<std::function<void()>>{
             [&] { v->release(); }, [&] { t->release(); }, [&] { g->release(); },
             [&] { j->release(); }, [&] { p->release(); }, [&] { mat->release(); }})
        release();
}

TEST(ModelInsert, BackEndsActOnlyWithoutAnimationMode)
{
    for (Model::AnimationMode mode : {Model::ANIMMODE_SKELETAL, Model::ANIMMODE_FRAME})
    {
        ModelProbe m;
        model_fixture::build(m);
        m.m_animationMode = mode;
        Model::Vertex* v = Model::Vertex::get();
        Model::Joint* j = Model::Joint::get();
        Model::Material* mat = Model::Material::get();
        EXPECT_FALSE(m.insertVertex(0, v));
        EXPECT_FALSE(m.removeTriangle(0));
        EXPECT_FALSE(m.removeGroup(0));
        EXPECT_FALSE(m.insertBoneJoint(0, j));
        EXPECT_FALSE(m.removeBoneJoint(2));
        EXPECT_FALSE(m.removePoint(0));
        EXPECT_FALSE(m.insertTexture(0, mat));
        EXPECT_EQ(m.m_vertices.size(), 4u);
        EXPECT_EQ(m.m_triangles.size(), 2u);
        EXPECT_EQ(m.m_groups.size(), 2u);
        EXPECT_EQ(m.m_joints.size(), 3u);
        EXPECT_EQ(m.m_points.size(), 1u);
        EXPECT_EQ(keyframeJoints(m).size(), 3u);
        v->release();
        j->release();
        mat->release();
        m.m_animationMode = Model::ANIMMODE_NONE;
    }
}

TEST(ModelInsert, InsertingAJointShiftsEveryJointLink)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Joint* j = Model::Joint::get();
    j->m_parent = -1;
    m.m_validJoints = true;
    ASSERT_TRUE(m.insertBoneJoint(0, j));

    EXPECT_EQ(m.m_joints[0], j);
    EXPECT_EQ(parents(m), std::vector<int>({-1, -1, 1, 2}));
    EXPECT_EQ(vertexJoints(m), std::vector<int>({-1, 1, 2, 3}));
    EXPECT_EQ(m.m_points[0]->m_jointIndex, 3);
    EXPECT_EQ(keyframeJoints(m), std::vector<std::vector<int>>({{}, {1}, {2}, {3, 3}}));
    EXPECT_FALSE(m.m_validJoints);
}

TEST(ModelInsert, AppendingAJointAddsAnEmptyKeyframeList)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Joint* j = Model::Joint::get();
    j->m_parent = 2;
    ASSERT_TRUE(m.insertBoneJoint(3, j));
    EXPECT_EQ(parents(m), std::vector<int>({-1, 0, 1, 2}));
    EXPECT_EQ(keyframeJoints(m), std::vector<std::vector<int>>({{0}, {1}, {2, 2}, {}}));
}

// An animation whose list vector is shorter than the joints gets padded, so
// the new joint's list is at the joint's index.
TEST(ModelInsert, InsertingAJointPadsShortKeyframeLists)
{
    for (unsigned index : {1u, 3u})
    {
        ModelProbe m;
        model_fixture::build(m);
        Model::SkelAnim* shortAnim = Model::SkelAnim::get();
        shortAnim->m_frameCount = 1;
        m.m_skelAnims.push_back(shortAnim);  // no lists at all
        Model::Joint* j = Model::Joint::get();
        j->m_parent = -1;
        ASSERT_TRUE(m.insertBoneJoint(index, j));
        EXPECT_EQ(shortAnim->m_keyframesByJoint.size(), index + 1) << index;
        EXPECT_EQ(m.m_skelAnims[0]->m_keyframesByJoint.size(), 4u);
        EXPECT_TRUE(m.m_skelAnims[0]->m_keyframesByJoint[index].empty());
    }
}

TEST(ModelInsert, RemovingAJointReparentsChildrenAndDropsItsKeyframes)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Joint* arm = m.m_joints[1];
    int keyframesLive = Model::Keyframe::s_allocated;
    size_t keyframesPooled = Model::Keyframe::s_recycle.size();
    m.m_vertices[2]->m_jointIndex = 0;  // the caller rebinds the joint's vertices first

    ASSERT_TRUE(m.removeBoneJoint(1));
    EXPECT_EQ(m.m_joints.size(), 2u);
    EXPECT_EQ(parents(m), std::vector<int>({-1, 0}));  // "hand" now hangs on "root"
    EXPECT_EQ(arm->m_parent, 0);                       // the removed joint keeps its own
    EXPECT_EQ(vertexJoints(m), std::vector<int>({-1, 0, 0, 1}));
    EXPECT_EQ(m.m_points[0]->m_jointIndex, 1);
    EXPECT_EQ(keyframeJoints(m), std::vector<std::vector<int>>({{0}, {1, 1}}));
    EXPECT_EQ(Model::Keyframe::s_allocated, keyframesLive);  // released, not leaked
    EXPECT_EQ(Model::Keyframe::s_recycle.size(), keyframesPooled + 1);
    EXPECT_FALSE(m.m_validJoints);

    // Putting it back restores the links as they were.
    ASSERT_TRUE(m.insertBoneJoint(1, arm));
    m.m_joints[2]->m_parent = 1;
    EXPECT_EQ(parents(m), std::vector<int>({-1, 0, 1}));
}

// The removed joint's keyframes go one by one, the last of its list first,
// before its list is dropped.
TEST(ModelInsert, RemovingAJointDeletesItsKeyframesLastFirst)
{
    ModelProbe m;
    model_fixture::build(m);
    m.m_vertices[3]->m_jointIndex = 1;
    Model::Joint* hand = m.m_joints[2];

    log_enable_debug(true);
    testing::internal::CaptureStderr();
    const bool removed = m.removeBoneJoint(2);
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);

    ASSERT_TRUE(removed);
    const size_t first = out.find("deleting keyframe 1 for joint 2\n");
    const size_t second = out.find("deleting keyframe 0 for joint 2\n");
    const size_t dropped = out.find("removed keyframe list for joint 2\n");
    EXPECT_EQ(out.find("debug:   removeBoneJoint( 2 )\n"), 0u) << out;
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(dropped, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, dropped);
    EXPECT_EQ(keyframeJoints(m), std::vector<std::vector<int>>({{0}, {1}}));
    hand->release();
}

TEST(ModelInsert, RemovingARootMakesItsChildrenRoots)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Joint* root = m.m_joints[0];
    m.m_vertices[1]->m_jointIndex = -1;
    ASSERT_TRUE(m.removeBoneJoint(0));
    EXPECT_EQ(parents(m), std::vector<int>({-1, 0}));
    EXPECT_EQ(vertexJoints(m), std::vector<int>({-1, -1, 0, 1}));
    root->release();
}

// A parent index above the removed joint moves down also when a child takes it over.
TEST(ModelInsert, RemovingAJointWithAHigherParentShiftsTheInheritedParent)
{
    ModelProbe m;
    model_fixture::build(m);
    // root(0) <- arm(1) <- hand(2); make arm hang on hand's sibling at index 3.
    Model::Joint* extra = Model::Joint::get();
    extra->m_parent = -1;
    ASSERT_TRUE(m.insertBoneJoint(3, extra));
    m.m_joints[1]->m_parent = 3;
    m.m_joints[2]->m_parent = 1;
    m.m_vertices[2]->m_jointIndex = -1;
    Model::Joint* arm = m.m_joints[1];
    ASSERT_TRUE(m.removeBoneJoint(1));
    EXPECT_EQ(parents(m), std::vector<int>({-1, 2, -1}));  // hand -> extra, now at 2
    arm->release();
}

// A child listed before the removed joint takes over a parent above it: that
// parent index moves down too, so it still names the same joint (and is not
// left one past the end of the list).
TEST(ModelInsert, AChildBeforeTheRemovedJointGetsTheShiftedParent)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::Joint* extra = Model::Joint::get();
    extra->m_parent = -1;
    ASSERT_TRUE(m.insertBoneJoint(3, extra));
    m.m_joints[1]->m_parent = 2;  // arm hangs on hand
    m.m_joints[2]->m_parent = 3;  // hand hangs on extra
    m.m_vertices[3]->m_jointIndex = -1;
    Model::Joint* hand = m.m_joints[2];

    ASSERT_TRUE(m.removeBoneJoint(2));
    EXPECT_EQ(parents(m), std::vector<int>({-1, 2, -1}));  // arm -> extra, now at 2
    EXPECT_EQ(m.m_joints[2], extra);
    EXPECT_EQ(keyframeJoints(m), std::vector<std::vector<int>>({{0}, {1}, {}}));
    hand->release();
}

TEST(ModelInsert, GroupsPointsAndMaterialsMoveWithoutShifting)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::TextureContext* ctx = m.getTextureContext(1);
    ctx->m_valid = true;

    Model::Material* mat = Model::Material::get();
    ASSERT_TRUE(m.insertTexture(0, mat));
    EXPECT_EQ(m.m_materials[0], mat);
    EXPECT_FALSE(ctx->m_valid);
    EXPECT_EQ(m.m_groups[0]->m_materialIndex, 0);  // group links are not shifted here
    ctx->m_valid = true;
    ASSERT_TRUE(m.removeTexture(0));
    EXPECT_FALSE(ctx->m_valid);  // names per material index are out of date
    mat->release();

    Model::Group* g = Model::Group::get();
    ASSERT_TRUE(m.insertGroup(1, g));
    EXPECT_EQ(m.m_groups[1], g);
    ASSERT_TRUE(m.removeGroup(1));
    g->release();

    Model::Point* p = Model::Point::get();
    ASSERT_TRUE(m.insertPoint(0, p));
    EXPECT_EQ(m.m_points[0], p);
    ASSERT_TRUE(m.removePoint(0));
    p->release();
}
