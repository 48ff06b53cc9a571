// The element classes' recycling pools. The pools are process-wide, so the
// tests compare counts before and after rather than absolute values.

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <string>

#include "mm3dlib/log.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{
// The counts are read by the member initialisers at the moment a PoolCounts is constructed, so the
// place where a test declares one decides what it measures. live includes the objects waiting in
// the pool, not just those handed out.
template <typename T>
struct PoolCounts
{
    size_t pooled = T::s_recycle.size();
    int live = T::s_allocated;
};

// Runs the debug line of stats() with debug output on and returns it.
template <typename T>
std::string statsLine()
{
    // Debug output is on only around the captured call. The capture has to begin before stats()
    // runs, and fetching the text ends it. Debug logging is off on return, whatever its state was
    // before the call.
    log_enable_debug(true);
    testing::internal::CaptureStderr();
    T::stats();
    std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    return out;
}
}  // namespace

TEST(ModelPools, ReleasedObjectsAreReusedLastInFirstOut)
{
    Model::Vertex* a = Model::Vertex::get();
    Model::Vertex* b = Model::Vertex::get();
    // Taken while both vertices are out of the pool. From here each release moves one object into
    // s_recycle (pooled + 1, then + 2) without changing the live count.
    PoolCounts<Model::Vertex> before;
    a->release();
    b->release();
    EXPECT_EQ(Model::Vertex::s_recycle.size(), before.pooled + 2);
    EXPECT_EQ(Model::Vertex::s_allocated, before.live);  // pooled objects stay live

    // b went in last and so comes out first. The two calls also bring the pool back to its size at
    // the snapshot.
    EXPECT_EQ(Model::Vertex::get(), b);
    EXPECT_EQ(Model::Vertex::get(), a);
    EXPECT_EQ(Model::Vertex::s_recycle.size(), before.pooled);
    a->release();
    b->release();
}

TEST(ModelPools, GetAllocatesWhenThePoolIsEmptyAndFlushDeletes)
{
    // With the pool emptied, the following get() has to allocate. A leftover pooled point would be
    // handed out instead and s_allocated would not reach live + 1.
    Model::Point::flush();
    int live = Model::Point::s_allocated;
    Model::Point* p = Model::Point::get();
    EXPECT_EQ(Model::Point::s_allocated, live + 1);
    p->release();
    // This deletes the point, so p dangles from here on and only the static counters may be looked
    // at.
    Model::Point::flush();
    EXPECT_TRUE(Model::Point::s_recycle.empty());
    EXPECT_EQ(Model::Point::s_allocated, live);
}

TEST(ModelPools, RecycledVertexAndTriangleKeepTheirGeometry)
{
    Model::Vertex* v = Model::Vertex::get();
    v->m_coord[0] = 5.0;
    v->m_jointIndex = 3;
    v->m_selected = true;
    v->m_visible = false;
    v->m_marked = true;
    v->release();
    // An ASSERT, because a different object here would mean v is still in the pool, and the reads
    // and the second release() below would act on a pooled vertex. Only the joint, selection and
    // visibility are reset. Coordinates and the mark survive, so whoever takes a vertex has to set
    // its position.
    ASSERT_EQ(Model::Vertex::get(), v);
    EXPECT_EQ(v->m_coord[0], 5.0);
    EXPECT_TRUE(v->m_marked);
    EXPECT_EQ(v->m_jointIndex, -1);
    EXPECT_FALSE(v->m_selected);
    EXPECT_TRUE(v->m_visible);
    v->release();

    Model::Triangle* t = Model::Triangle::get();
    t->m_vertexIndices[1] = 7;
    t->m_smoothNormals[2][1] = 0.5;
    t->m_s[2] = 0.25f;
    t->m_t[0] = 0.75f;
    t->m_selected = true;
    t->release();
    ASSERT_EQ(Model::Triangle::get(), t);
    EXPECT_EQ(t->m_vertexIndices[1], 7u);
    EXPECT_EQ(t->m_smoothNormals[2][1], 0.5);
    // Texture coordinates do go back to their defaults (0.25 and 0.75 both become 1), unlike the
    // vertex indices and the smoothed normals, which keep the values of the previous use.
    EXPECT_EQ(t->m_s[2], 1.0f);
    EXPECT_EQ(t->m_t[0], 1.0f);
    EXPECT_FALSE(t->m_selected);
    t->release();
}

TEST(ModelPools, NewElementsStartWithTheirDefaults)
{
    // The flush forces a freshly constructed vertex. A recycled one could still carry m_marked
    // from an earlier use, since recycling does not clear it.
    Model::Vertex::flush();
    Model::Vertex* v = Model::Vertex::get();
    EXPECT_FALSE(v->m_marked);
    EXPECT_EQ(v->m_jointIndex, -1);
    v->release();

    Model::Triangle::flush();
    Model::Triangle* t = Model::Triangle::get();
    EXPECT_EQ(t->m_s[0], 0.0f);
    EXPECT_EQ(t->m_s[2], 1.0f);
    EXPECT_EQ(t->m_t[0], 1.0f);
    EXPECT_EQ(t->m_t[2], 0.0f);
    EXPECT_FALSE(t->m_marked);
    t->release();
}

TEST(ModelPools, RecycledGroupIsFullyReset)
{
    // Every field is given a value other than its default, so a field missed by the reset would
    // show up. Unlike a vertex or joint, a group keeps nothing from its previous use, not even the
    // triangle list.
    Model::Group* g = Model::Group::get();
    g->m_name = "arm";
    g->m_materialIndex = 2;
    g->m_triangleIndices = {1, 2};
    g->m_smooth = 3;
    g->m_angle = 40;
    g->m_selected = true;
    g->m_visible = false;
    g->release();
    ASSERT_EQ(Model::Group::get(), g);
    EXPECT_EQ(g->m_name, "No Name");
    EXPECT_EQ(g->m_materialIndex, -1);
    EXPECT_TRUE(g->m_triangleIndices.empty());
    EXPECT_EQ(g->m_smooth, 255);
    EXPECT_EQ(g->m_angle, 180);
    EXPECT_FALSE(g->m_selected);
    EXPECT_TRUE(g->m_visible);
    g->release();
}

// A reused material must not carry its previous kind, clamping or colour
// table into the next one.
TEST(ModelPools, RecycledMaterialIsFullyReset)
{
    Model::Material* m = Model::Material::get();
    m->m_name = "old";
    m->m_type = 2;
    m->m_sClamp = m->m_tClamp = true;
    m->m_color[1][2] = 77;
    m->m_diffuse[3] = 0.1f;
    m->m_shininess = 9.0f;
    m->m_glTexture = 12;
    m->m_filename = "a.png";
    m->m_alphaFilename = "b.png";
    // Any non-null address will do, as the pointer is only compared. It refers to the material
    // itself, so recycling must set it to null without deleting what it points to.
    m->m_textureData = reinterpret_cast<Texture*>(m);
    m->release();
    ASSERT_EQ(Model::Material::get(), m);
    EXPECT_EQ(m->m_name, "");
    EXPECT_EQ(m->m_type, 0);
    EXPECT_FALSE(m->m_sClamp);
    EXPECT_FALSE(m->m_tClamp);
    EXPECT_EQ(m->m_color[1][2], 0);
    EXPECT_EQ(m->m_diffuse[3], 1.0f);
    EXPECT_EQ(m->m_shininess, 0.0f);
    EXPECT_EQ(m->m_glTexture, 0u);
    EXPECT_EQ(m->m_filename, "");
    EXPECT_EQ(m->m_alphaFilename, "");
    EXPECT_EQ(m->m_textureData, nullptr);
    m->release();
}

TEST(ModelPools, RecycledJointPointAndKeyframe)
{
    // A recycled joint keeps its name and parent and loses only its selection and hidden state, so
    // code that takes one from the pool has to fill in both.
    Model::Joint* j = Model::Joint::get();
    j->m_name = "knee";
    j->m_parent = 4;
    j->m_selected = true;
    j->m_visible = false;
    j->release();
    ASSERT_EQ(Model::Joint::get(), j);
    EXPECT_EQ(j->m_name, "knee");
    EXPECT_EQ(j->m_parent, 4);
    EXPECT_FALSE(j->m_selected);
    EXPECT_TRUE(j->m_visible);
    j->release();

    Model::Point* p = Model::Point::get();
    p->m_jointIndex = 2;
    p->m_selected = true;
    p->release();
    ASSERT_EQ(Model::Point::get(), p);
    EXPECT_EQ(p->m_jointIndex, -1);
    EXPECT_FALSE(p->m_selected);
    p->release();

    // None of the four keyframe fields set here is reset, so a reused keyframe shows its old
    // joint, frame, values and kind until they are overwritten.
    Model::Keyframe* k = Model::Keyframe::get();
    k->m_jointIndex = 3;
    k->m_frame = 8;
    k->m_values[1] = 2.5;
    k->m_isRotation = true;
    k->release();
    ASSERT_EQ(Model::Keyframe::get(), k);
    EXPECT_EQ(k->m_jointIndex, 3);
    EXPECT_EQ(k->m_frame, 8u);
    EXPECT_EQ(k->m_values[1], 2.5);
    EXPECT_TRUE(k->m_isRotation);
    k->release();
}

TEST(ModelPools, ReleasingASkeletalAnimationReleasesItsKeyframes)
{
    ModelProbe m;
    model_fixture::build(m);
    Model::SkelAnim* anim = m.m_skelAnims[0];
    // The model lets go of the animation, which leaves its release to the test alone. The pointer
    // was copied out first because clearing the list loses it.
    m.m_skelAnims.clear();
    // Read before the release, which empties m_keyframesByJoint. The snapshots come after build(),
    // so the fixture's own allocations do not count.
    Model::Keyframe* last = anim->m_keyframesByJoint[2].back();
    PoolCounts<Model::Keyframe> keys;
    PoolCounts<Model::SkelAnim> anims;

    anim->release();
    EXPECT_EQ(Model::Keyframe::s_recycle.size(), keys.pooled + model_fixture::KEYFRAMES);
    EXPECT_EQ(Model::Keyframe::s_recycle.front(), last);  // joints in order, front to back
    EXPECT_EQ(Model::SkelAnim::s_recycle.size(), anims.pooled + 1);
    EXPECT_EQ(anim->m_name, "Skel");
    EXPECT_TRUE(anim->m_keyframesByJoint.empty());
    EXPECT_EQ(anim->m_frameCount, model_fixture::ANIM_FRAMES);  // kept until reuse
    EXPECT_EQ(anim->m_framesPerSecond, 10.0);

    EXPECT_EQ(Model::SkelAnim::get(), anim);  // handed out as it was released
    EXPECT_EQ(anim->m_frameCount, model_fixture::ANIM_FRAMES);
    anim->release();
}

TEST(ModelPools, ReleasingAFrameAnimationReleasesItsVertices)
{
    ModelProbe m;
    model_fixture::build(m);
    model_fixture::addFrameAnimation(m, 3);
    Model::FrameAnim* anim = m.m_frameAnims[0];
    m.m_frameAnims.clear();
    PoolCounts<Model::FrameAnimVertex> verts;

    anim->release();  // the frame lists themselves are deleted (the leak checker sees it)
    // Three frames with one entry per vertex give 3 * VERTICES pooled entries. The live count
    // stays the same because the entries are pooled, not deleted.
    EXPECT_EQ(Model::FrameAnimVertex::s_recycle.size(),
              verts.pooled + 3 * model_fixture::VERTICES);
    EXPECT_EQ(Model::FrameAnimVertex::s_allocated, verts.live);
    EXPECT_TRUE(anim->m_frames.empty());
    EXPECT_EQ(anim->m_name, "Frame");

    Model::FrameAnimVertex* fv = Model::FrameAnimVertex::s_recycle.front();
    // The entry is changed while it sits in the pool, after its release. Reading 0 again after
    // get() therefore shows that the coordinates are cleared when the entry is handed out.
    fv->m_coord[0] = 4.0;
    EXPECT_EQ(Model::FrameAnimVertex::get(), fv);
    EXPECT_EQ(fv->m_coord[0], 0.0);
    fv->release();
    EXPECT_EQ(Model::FrameAnim::get(), anim);
    anim->release();
}

TEST(ModelPools, FlushDeletesPooledAnimations)
{
    // Without this first flush, animations pooled by earlier tests would be deleted by the second
    // one as well, and the live count would drop by more than one.
    Model::SkelAnim::flush();
    Model::SkelAnim* anim = Model::SkelAnim::get();
    int liveAnims = Model::SkelAnim::s_allocated;
    anim->release();
    Model::SkelAnim::flush();
    EXPECT_EQ(Model::SkelAnim::s_allocated, liveAnims - 1);
    EXPECT_TRUE(Model::SkelAnim::s_recycle.empty());
}

TEST(ModelPools, StatsWritesPooledAndLiveCounts)
{
    // The flush makes the pooled number exactly 0 and, after the release, exactly 1. The live
    // number is the same in both lines because releasing does not change it.
    Model::Group::flush();
    Model::Group* g = Model::Group::get();
    const std::string live = std::to_string(Model::Group::s_allocated);
    EXPECT_EQ(statsLine<Model::Group>(), "debug:   Group: 0/" + live + "\n");
    g->release();
    EXPECT_EQ(statsLine<Model::Group>(), "debug:   Group: 1/" + live + "\n");
    // rfind with position 0 matches only at the start of the string. The counts after the prefix
    // depend on which tests ran before, so they are left unchecked.
    EXPECT_EQ(statsLine<Model::FrameAnimVertex>().rfind("debug:   FrameAnimVertex: ", 0), 0u);
    EXPECT_EQ(statsLine<Model::SkelAnim>().rfind("debug:   SkelAnim: ", 0), 0u);
}

TEST(ModelPools, KeyframesOrderByFrameThenTranslationFirst)
{
    Model::Keyframe* rot = Model::Keyframe::get();
    Model::Keyframe* trans = Model::Keyframe::get();
    Model::Keyframe* later = Model::Keyframe::get();
    rot->m_frame = trans->m_frame = 2;
    later->m_frame = 3;
    rot->m_isRotation = true;
    trans->m_isRotation = false;
    later->m_isRotation = false;
    // The rotation gets the lower joint index, so an ordering that looked at joints would put it
    // first and fail the checks below.
    rot->m_jointIndex = 0;
    trans->m_jointIndex = 1;

    EXPECT_FALSE(*rot == *trans);
    EXPECT_TRUE(*trans < *rot);
    EXPECT_FALSE(*rot < *trans);
    // The frame outranks the kind: a rotation in frame 2 comes before a translation in frame 3.
    EXPECT_TRUE(*rot < *later);

    Model::Keyframe* sameKind = Model::Keyframe::get();
    sameKind->m_frame = 2;
    sameKind->m_isRotation = true;
    sameKind->m_jointIndex = 5;  // the joint is not compared
    EXPECT_TRUE(*sameKind == *rot);
    EXPECT_FALSE(*sameKind < *rot);

    for (Model::Keyframe* k : {rot, trans, later, sameKind})
        k->release();
}

TEST(ModelPools, NonPooledRecordsStartEmpty)
{
    // These records are constructed directly instead of coming from a get(), so the defaults
    // checked here are those of their constructors.
    Model::FormatData fd;
    EXPECT_EQ(fd.m_offsetType, 0);
    EXPECT_EQ(fd.m_formatName, "");
    EXPECT_EQ(fd.m_index, 0u);
    EXPECT_EQ(fd.m_length, 0u);
    EXPECT_EQ(fd.m_data, nullptr);
    fd.m_data = new unsigned char[4];  // freed by the destructor
    fd.m_length = 4;

    Model::BackgroundImage bg;
    EXPECT_EQ(bg.m_filename, "");
    EXPECT_EQ(bg.m_scale, 30.0f);
    EXPECT_EQ(bg.m_center[2], 0.0f);

    Model::TextureContext tc;
    EXPECT_TRUE(tc.m_textures.empty());
}
