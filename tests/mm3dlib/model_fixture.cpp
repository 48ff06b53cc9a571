/*
 * Builds small models with known contents by taking elements from their get() pools, filling in
 * the fields and pushing them straight onto the model's lists, which leaves the edit operations
 * and their undo records out. The add helpers do the pushing; the builders call them in index
 * order, because triangles, groups, joints and keyframes refer to earlier elements by plain
 * position. Joints hold only local values until setupJoints() runs, so it follows the last joint
 * and bound vertex. The rest reads results back for comparison and collects the library's status
 * messages in one list shared by the whole test binary.
 */
#include "tests/mm3dlib/model_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "mm3dlib/modelfilter.h"
#include "mm3dlib/modelstatus.h"

namespace
{
FilterAccess access;

// The list is created on first use, so a message sent while other files' globals are still being
// constructed already finds it ready.
std::vector<model_fixture::StatusMessage>& messages()
{
    static std::vector<model_fixture::StatusMessage> list;
    return list;
}

// A vertex's index is its place in the list, so the order of calls decides the numbers that
// triangles use. A joint of -1 leaves the vertex unbound; nothing here checks that another value
// names an existing joint.
void addVertex(Model& m, double x, double y, double z, int joint)
{
    Model::Vertex* v = Model::Vertex::get();
    v->m_coord[0] = x;
    v->m_coord[1] = y;
    v->m_coord[2] = z;
    v->m_jointIndex = joint;
    access.getVertexList(&m).push_back(v);
}

void addTriangle(Model& m, unsigned a, unsigned b, unsigned c)
{
    Model::Triangle* t = Model::Triangle::get();
    t->m_vertexIndices[0] = a;
    t->m_vertexIndices[1] = b;
    t->m_vertexIndices[2] = c;
    access.getTriangleList(&m).push_back(t);
}

void addGroup(Model& m, const char* name, std::vector<int> tris, int material)
{
    Model::Group* g = Model::Group::get();
    g->m_name = name;
    g->m_triangleIndices = tris;
    g->m_materialIndex = material;
    access.getGroupList(&m).push_back(g);
}

void addMaterial(Model& m, const char* name)
{
    Model::Material* mat = Model::Material::get();
    mat->m_name = name;
    mat->m_type = 1;
    access.getMaterialList(&m).push_back(mat);
}

// Puts the joint one unit up the y axis from its parent, without rotation. In build() this places
// root, arm and hand at heights 1, 2 and 3 once setupJoints() has run.
void addJoint(Model& m, const char* name, int parent)
{
    Model::Joint* j = Model::Joint::get();
    j->m_name = name;
    j->m_parent = parent;
    j->m_localRotation[0] = j->m_localRotation[1] = j->m_localRotation[2] = 0.0;
    j->m_localTranslation[0] = 0.0;
    j->m_localTranslation[1] = 1.0;
    j->m_localTranslation[2] = 0.0;
    access.getJointList(&m).push_back(j);
}

// Needs m_secondsPerFrame set and m_keyframesByJoint already long enough for the joint. The values
// spell out joint, frame and kind, so keyframes can be told apart: joint 2's translation at frame
// 3 of a 10 fps animation holds (2, 3, 0) at time 0.3.
void addKeyframe(Model::SkelAnim* anim, int joint, unsigned frame, bool isRotation)
{
    Model::Keyframe* k = Model::Keyframe::get();
    k->m_jointIndex = joint;
    k->m_frame = frame;
    k->m_time = frame * anim->m_secondsPerFrame;
    k->m_isRotation = isRotation;
    k->m_values[0] = joint;
    k->m_values[1] = frame;
    k->m_values[2] = isRotation ? 1.0 : 0.0;
    anim->m_keyframesByJoint[joint].insert_sorted(k);
}
}  // namespace

namespace model_fixture
{
// The indices below are literal, so they fit only when the model starts out empty.
void build(Model& m)
{
    addVertex(m, 0, 0, 0, -1);
    addVertex(m, 1, 0, 0, 0);
    addVertex(m, 0, 1, 0, 1);
    addVertex(m, 1, 1, 0, 2);
    addTriangle(m, 0, 1, 2);
    addTriangle(m, 1, 3, 2);
    addGroup(m, "body", {0, 1}, 0);
    addGroup(m, "empty", {}, -1);
    addMaterial(m, "red");
    addMaterial(m, "blue");
    addJoint(m, "root", -1);
    addJoint(m, "arm", 0);
    addJoint(m, "hand", 1);

    Model::Point* p = Model::Point::get();
    p->m_name = "tip";
    p->m_jointIndex = 2;
    // A pooled point keeps its position and rotation: give them fixed values.
    for (int i = 0; i < 3; ++i)
        p->m_translation[i] = p->m_rotation[i] = 0.0;
    // FilterAccess opens no point list, so the point goes in through the model's own insertPoint,
    // at index 0.
    m.insertPoint(0, p);

    Model::SkelAnim* anim = Model::SkelAnim::get();
    anim->m_name = "wave";
    anim->m_framesPerSecond = 10.0;
    anim->m_secondsPerFrame = 0.1;
    anim->m_frameCount = ANIM_FRAMES;
    // One keyframe list per joint must exist before addKeyframe indexes them by joint number.
    anim->m_keyframesByJoint.resize(JOINTS);
    addKeyframe(anim, 0, 0, true);
    addKeyframe(anim, 1, 1, false);
    addKeyframe(anim, 2, 2, true);
    addKeyframe(anim, 2, 3, false);
    access.getSkelList(&m).push_back(anim);

    m.setupJoints();
}

// build() leaves four vertices and two triangles, so the additions become vertices 4 to 6 and
// triangles 2 and 3, the numbers used in the calls below.
void buildSelection(Model& m)
{
    build(m);
    addVertex(m, 2, 0, 0, -1);
    addVertex(m, 2, 1, 0, -1);
    addVertex(m, 5, 5, 0, -1);
    addTriangle(m, 1, 4, 3);
    addTriangle(m, 4, 5, 3);
    addGroup(m, "strip", {2, 3}, -1);
}

// Each frame gets as many positions as the model has vertices at the time of the call, so vertices
// belong in the model first. The coordinates are not set here; appendFrameAnim and the builders
// write them afterwards.
void addFrameAnimation(Model& m, unsigned frames)
{
    Model::FrameAnim* anim = Model::FrameAnim::get();
    anim->m_name = "morph";
    anim->m_framesPerSecond = 10.0;  // a pooled animation keeps the rate it had
    size_t count = access.getVertexList(&m).size();
    for (unsigned f = 0; f < frames; ++f)
    {
        Model::FrameAnimVertexList* list = new Model::FrameAnimVertexList();
        for (size_t v = 0; v < count; ++v)
            list->push_back(Model::FrameAnimVertex::get());
        anim->m_frames.push_back(list);
    }
    access.getFrameList(&m).push_back(anim);
}

void buildSkeleton(Model& m)
{
    build(m);
    // This is a reference to the model's own list, so the thumb added below shows up in it as
    // list[3].
    std::vector<Model::Joint*>& list = joints(m);
    list[1]->m_localRotation[2] = 0.5;
    addJoint(m, "thumb", 1);
    Model::Joint* thumb = list[3];
    const double trans[3] = {0.5, 0.25, 0.0};
    const double rot[3] = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i)
    {
        thumb->m_localTranslation[i] = trans[i];
        thumb->m_localRotation[i] = rot[i];
    }
    // Grows the lists of "wave" from three to four so that the thumb has one too; resize keeps the
    // keyframes already there.
    skelAnims(m)[0]->m_keyframesByJoint.resize(SKELETON_JOINTS);
    addVertex(m, 2, 0, 0, 1);
    addVertex(m, 0, 2, 0, 1);
    // The run inside build() came before the arm's turn, the thumb and the two new bound vertices,
    // so the joints are set up again.
    m.setupJoints();
}

int appendVertex(Model& m, double x, double y, double z, int joint)
{
    addVertex(m, x, y, z, joint);
    return (int)access.getVertexList(&m).size() - 1;
}

int appendTriangle(Model& m, unsigned a, unsigned b, unsigned c)
{
    addTriangle(m, a, b, c);
    return (int)access.getTriangleList(&m).size() - 1;
}

int appendGroup(Model& m, const std::vector<int>& tris, unsigned char angle,
                unsigned char smooth)
{
    addGroup(m, "group", tris, -1);
    Model::Group* g = access.getGroupList(&m).back();
    g->m_angle = angle;
    g->m_smooth = smooth;
    return (int)access.getGroupList(&m).size() - 1;
}

// Reads three numbers from each array and overwrites the default offset that addJoint gave. It
// does not run setupJoints(), which is left to the caller once the joints are complete.
int appendJoint(Model& m, int parent, const double* rotation, const double* translation)
{
    addJoint(m, "joint", parent);
    Model::Joint* j = access.getJointList(&m).back();
    for (int i = 0; i < 3; ++i)
    {
        j->m_localRotation[i] = rotation[i];
        j->m_localTranslation[i] = translation[i];
    }
    return (int)access.getJointList(&m).size() - 1;
}

// The keyframe lists are counted from the joints present now, so joints come first. The rate must
// not be zero, since the frame time is its inverse: 20 fps gives 0.05 seconds.
int appendSkelAnim(Model& m, const char* name, unsigned frames, double fps)
{
    Model::SkelAnim* anim = Model::SkelAnim::get();
    anim->m_name = name;
    anim->m_framesPerSecond = fps;
    anim->m_secondsPerFrame = 1.0 / fps;
    anim->m_frameCount = frames;
    anim->m_keyframesByJoint.resize(access.getJointList(&m).size());
    access.getSkelList(&m).push_back(anim);
    return (int)access.getSkelList(&m).size() - 1;
}

// The animation must exist, since its frame time is read before the insert: frame 6 at 20 fps
// lands at 0.3 seconds. When the model accepts the keyframe it keeps the pointer; when it refuses,
// the keyframe is released here and the result is false.
bool appendKeyframe(Model& m, unsigned anim, int joint, unsigned frame, bool isRotation, double x,
                 double y, double z)
{
    Model::Keyframe* k = Model::Keyframe::get();
    k->m_jointIndex = joint;
    k->m_frame = frame;
    k->m_time = frame * access.getSkelList(&m)[anim]->m_secondsPerFrame;
    k->m_isRotation = isRotation;
    k->m_values[0] = x;
    k->m_values[1] = y;
    k->m_values[2] = z;
    if (m.insertSkelAnimKeyframe(anim, k))
        return true;
    k->release();
    return false;
}

int appendFrameAnim(Model& m, const char* name, unsigned frames, double fps)
{
    addFrameAnimation(m, frames);
    Model::FrameAnim* anim = access.getFrameList(&m).back();
    anim->m_name = name;
    anim->m_framesPerSecond = fps;
    // addFrameAnimation sized every frame from this same vertex list, so the index v is valid in
    // both.
    const std::vector<Model::Vertex*>& verts = access.getVertexList(&m);
    for (Model::FrameAnimVertexList* list : anim->m_frames)
        for (size_t v = 0; v < verts.size(); ++v)
            for (int i = 0; i < 3; ++i)
                (*list)[v]->m_coord[i] = verts[v]->m_coord[i];
    return (int)access.getFrameList(&m).size() - 1;
}

// "wave" from build() is skeletal animation 0, which makes "walk" number 1, the index its
// keyframes are given.
void buildAnimations(Model& m)
{
    build(m);
    appendSkelAnim(m, "walk", 8, 20.0);
    appendKeyframe(m, 1, 1, 2, true, 0.5, 0.0, 0.0);
    appendKeyframe(m, 1, 1, 6, true, -0.5, 0.0, 0.0);
    appendSkelAnim(m, "run", 4, 30.0);
    appendFrameAnim(m, "morph", 3, 10.0);
    appendFrameAnim(m, "pulse", 2, 5.0);
    // Replaces the copied base positions with ones that name their source: vertex 3 in frame 2
    // becomes (23, 2, -3). With four vertices, x alone tells frame and vertex apart.
    for (Model::FrameAnim* anim : access.getFrameList(&m))
        for (size_t f = 0; f < anim->m_frames.size(); ++f)
            for (size_t v = 0; v < anim->m_frames[f]->size(); ++v)
            {
                double* c = (*anim->m_frames[f])[v]->m_coord;
                c[0] = 10.0 * f + v;
                c[1] = (double)f;
                c[2] = -(double)v;
            }
}

// Needs an empty model, because joints, vertices and animations are addressed by literal index;
// "swing", "lift" and "nod" must stay in this order to remain 0, 1 and 2.
void buildChainSkeleton(Model& m)
{
    const double none[3] = {0, 0, 0};
    const double along[3] = {1, 0, 0};
    appendJoint(m, -1, none, none);
    appendJoint(m, 0, none, along);
    joints(m)[0]->m_name = "root";
    joints(m)[1]->m_name = "arm";
    appendVertex(m, 2, 0, 0, 1);
    appendVertex(m, 0, 1, 0, 0);
    appendVertex(m, 0, 0, 1, -1);
    appendTriangle(m, 0, 1, 2);
    m.setupJoints();
    m.setAnimationLooping(false);

    const double quarter = M_PI / 2;
    appendSkelAnim(m, "swing", 4, 10.0);
    appendKeyframe(m, 0, 0, 0, true, 0, 0, 0);
    appendKeyframe(m, 0, 0, 2, true, 0, 0, quarter);
    appendKeyframe(m, 0, 1, 1, false, 0, 0, 0);
    appendKeyframe(m, 0, 1, 3, false, 0, 2, 0);
    appendSkelAnim(m, "lift", 2, 10.0);
    appendKeyframe(m, 1, 0, 0, false, 0, 0, 0);
    appendKeyframe(m, 1, 0, 1, false, 0, 0, 3);
    appendSkelAnim(m, "nod", 4, 24.0);
    // The two opposite quarter turns about z cancel along the chain from root to arm.
    appendKeyframe(m, 2, 0, 2, true, 0, 0, -quarter);
    appendKeyframe(m, 2, 1, 2, true, 0, 0, quarter);
}

// Starts from a chain without frame animations, so a runs from 0 and matches the argument of
// chainFrame, which tests can call for the expected position.
void buildChain(Model& m)
{
    buildChainSkeleton(m);
    appendFrameAnim(m, "bend", 3, 5.0);
    appendFrameAnim(m, "stretch", 2, 8.0);
    for (unsigned a = 0; a < frameAnims(m).size(); ++a)
    {
        Model::FrameAnim* anim = frameAnims(m)[a];
        for (unsigned f = 0; f < anim->m_frames.size(); ++f)
            for (unsigned v = 0; v < anim->m_frames[f]->size(); ++v)
            {
                const std::array<double, 3> p = chainFrame(a, f, v);
                std::copy(p.begin(), p.end(), (*anim->m_frames[f])[v]->m_coord);
            }
    }
}

std::array<double, 3> chainFrame(unsigned a, unsigned f, unsigned v)
{
    // Animation 1, frame 1, vertex 2 gives (112, 1, -2); x stays unique while f and v are below
    // 10. v is converted before it is negated, because negating an unsigned number would wrap to a
    // huge positive one.
    return {100.0 * a + 10.0 * f + v, (double)f, -(double)v};
}

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "mode " << s.mode << ", animation " << s.anim << ", frame " << s.frame;
}

Shown shown(const Model& m)
{
    return {m.getAnimationMode(), m.getCurrentAnimation(), m.getCurrentAnimationFrame()};
}

void showQuietly(Model& m, Model::AnimationMode kind, unsigned index, unsigned frame)
{
    // The earlier setting is kept and put back at the end, so a model that already had undo off
    // stays that way. The animation is chosen before the frame, which counts within it.
    const bool undo = m.setUndoEnabled(false);
    m.setCurrentAnimation(kind, index);
    m.setCurrentAnimationFrame(frame);
    m.setUndoEnabled(undo);
}

// These return the model's own lists by reference, so a push or erase through them changes the
// model directly.
std::vector<Model::Vertex*>& vertices(Model& m) { return access.getVertexList(&m); }
std::vector<Model::Triangle*>& triangles(Model& m) { return access.getTriangleList(&m); }
std::vector<Model::Group*>& groups(Model& m) { return access.getGroupList(&m); }
std::vector<Model::Material*>& materials(Model& m) { return access.getMaterialList(&m); }
std::vector<Model::Joint*>& joints(Model& m) { return access.getJointList(&m); }
std::vector<Model::SkelAnim*>& skelAnims(Model& m) { return access.getSkelList(&m); }
std::vector<Model::FrameAnim*>& frameAnims(Model& m) { return access.getFrameList(&m); }
}  // namespace model_fixture

namespace model_fixture
{
// The edge midpoints are (1,0,0), (1,1,0) and (0,1,0).
void buildLoneTriangle(Model& m)
{
    addVertex(m, 0, 0, 0, -1);
    addVertex(m, 2, 0, 0, -1);
    addVertex(m, 0, 2, 0, -1);
    addTriangle(m, 0, 1, 2);
}

Matrix translation(double x, double y, double z)
{
    Matrix m;
    m.setTranslation(x, y, z);
    return m;
}

Matrix scaling(double factor)
{
    Matrix m;
    // Only the three axis entries are written; the others, (3, 3) among them, stay as the Matrix
    // constructor left them.
    for (int i = 0; i < 3; ++i)
        m.set(i, i, factor);
    return m;
}

Matrix rotationZ(double radians)
{
    Matrix m;
    const double r[3] = {0, 0, radians};
    m.setRotation(r);
    return m;
}

std::array<double, 3> vertexAt(const Model& m, unsigned vertex)
{
    // The call's result is not looked at: if it writes nothing, these zeros are returned. A result
    // of zeros can therefore also mean a failed lookup.
    std::array<double, 3> p = {0, 0, 0};
    m.getVertexCoords(vertex, p.data());
    return p;
}

std::array<double, 3> jointAt(const Model& m, unsigned joint)
{
    std::array<double, 3> p = {0, 0, 0};
    m.getBoneJointCoords(joint, p.data());
    return p;
}

std::array<double, 3> frameVertexAt(const Model& m, unsigned anim, unsigned frame,
                                    unsigned vertex)
{
    std::array<double, 3> p = {0, 0, 0};
    m.getFrameAnimVertexCoords(anim, frame, vertex, p[0], p[1], p[2]);
    return p;
}

bool recorded(Model& m)
{
    // The counter runs across all calls and models, so a name such as "probe 7" is never reused
    // and an older operation cannot be mistaken for this one. If nothing was recorded, the name
    // does not become the one to undo.
    static int serial = 0;
    const std::string name = "probe " + std::to_string(++serial);
    m.operationComplete(name.c_str());
    return name == m.getUndoOpName();
}

// The reference is to the live list: later messages appear in it and clearStatusMessages() empties
// it.
const std::vector<StatusMessage>& statusMessages() { return messages(); }
void clearStatusMessages() { messages().clear(); }
}  // namespace model_fixture

// Linked in place of the library's empty sink: keeps every message for the tests.
void model_status(Model*, int type, int ms, const char* format, ...)
{
    // Holds 511 characters and the closing NUL; vsnprintf cuts off anything longer.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text is copied into the entry's string, since the buffer ends with this call. The model
    // is not noted, so messages from different models stand together in order of arrival.
    messages().push_back({type, ms, text});
}
