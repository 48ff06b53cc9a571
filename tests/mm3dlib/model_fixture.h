#ifndef MM3D_TESTS_MODEL_FIXTURE_H
#define MM3D_TESTS_MODEL_FIXTURE_H

// A small model built straight into the element lists, the way a file reader
// fills a model (no edit operations, no undo records):
//
//   vertices   0 (0,0,0) unbound, 1 (1,0,0) joint 0, 2 (0,1,0) joint 1,
//              3 (1,1,0) joint 2
//   triangles  0 (0,1,2), 1 (1,3,2)
//   groups     0 "body" = {0, 1} with material 0, 1 "empty" = {} without
//   materials  0 "red" (colour), 1 "blue" (colour)
//   joints     0 "root" (root), 1 "arm" (parent 0), 2 "hand" (parent 1),
//              each one unit above its parent
//   points     0 "tip" on joint 2
//   skeletal   0 "wave", 5 frames at 10 fps: joint 0 rotation at frame 0,
//              joint 1 translation at frame 1, joint 2 rotation at frame 2
//              and translation at frame 3

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "mm3dlib/glmath.h"
#include "mm3dlib/model.h"
#include "mm3dlib/modelfilter.h"

// A model whose protected state tests may read.
class ModelProbe : public Model
{
public:
    using Model::m_vertices;
    using Model::m_triangles;
    using Model::m_groups;
    using Model::m_materials;
    using Model::m_joints;
    using Model::m_points;
    using Model::m_skelAnims;
    using Model::m_frameAnims;
    using Model::m_textureContexts;
    using Model::m_keyframeVertices;
    using Model::m_keyframeTriangles;
    using Model::m_formatData;
    using Model::m_filename;
    using Model::m_initialized;
    using Model::m_numFrames;
    using Model::m_validNormals;
    using Model::m_validJoints;
    using Model::m_saved;
    using Model::m_undoEnabled;
    using Model::m_animationMode;
    using Model::m_currentAnim;
    using Model::m_currentFrame;
    using Model::m_currentTime;
    using Model::m_drawJoints;
    using Model::m_animationLoop;
    using Model::m_selectionMode;
    using Model::m_localMatrix;
    using Model::m_background;
    using Model::sendUndo;
    using Model::getTextureContext;
    using Model::m_undoMgr;
    using Model::parentJointSelected;
    using Model::directParentJointSelected;
    using Model::selectVerticesInVolume;
    using Model::selectTrianglesInVolume;
    using Model::selectGroupsInVolume;
    using Model::selectBoneJointsInVolume;
    using Model::selectVerticesFromTriangles;
    using Model::selectTrianglesFromGroups;
    using Model::selectTrianglesFromVertices;
    using Model::selectGroupsFromTriangles;
    using Model::beginSelectionDifference;
    using Model::endSelectionDifference;
    using Model::hideTrianglesFromVertices;
    using Model::unhideTrianglesFromVertices;
    using Model::hideVerticesFromTriangles;
    using Model::unhideVerticesFromTriangles;
    using Model::beginHideDifference;
    using Model::endHideDifference;
};

// A file filter that reads and writes nothing: it opens the filters' access doors to tests.
class FilterAccess : public ModelFilter
{
public:
    Model::ModelError readFile(Model*, const char*) override { return Model::ERROR_UNKNOWN; }
    Model::ModelError writeFile(Model*, const char*) override { return Model::ERROR_UNKNOWN; }
    bool canRead(const char*) override { return false; }
    bool canWrite(const char*) override { return false; }
    bool isSupported(const char*) override { return false; }
    std::list<std::string> getReadTypes() override { return {}; }
    std::list<std::string> getWriteTypes() override { return {}; }

    using ModelFilter::getFrameList;
    using ModelFilter::getGroupList;
    using ModelFilter::getJointList;
    using ModelFilter::getMaterialList;
    using ModelFilter::getSkelList;
    using ModelFilter::getTriangleList;
    using ModelFilter::getVertexList;
    using ModelFilter::setModelInitialized;
    using ModelFilter::setModelNumFrames;
};

namespace model_fixture
{
const int VERTICES = 4;
const int TRIANGLES = 2;
const int GROUPS = 2;
const int MATERIALS = 2;
const int JOINTS = 3;
const int POINTS = 1;
const unsigned ANIM_FRAMES = 5;
const unsigned KEYFRAMES = 4;

// Fills an empty model with the elements above; undo stays as it was.
void build(Model& model);

// The shared model and a second strip of two triangles beside it, for selection and hiding:
//
//   vertices   4 (2,0,0), 5 (2,1,0), 6 (5,5,0) used by no triangle
//   triangles  2 (1,4,3), 3 (4,5,3)
//   groups     2 "strip" = {2, 3}
//
// so that triangles 0 and 1 share vertices 1 and 2, triangles 1 and 2 share 1 and 3, and
// triangles 2 and 3 share 4 and 3.
const int SELECTION_VERTICES = 7;
const int SELECTION_TRIANGLES = 4;
void buildSelection(Model& model);

// Appends a frame animation with the given number of frames, each holding
// one position per vertex.
void addFrameAnimation(Model& model, unsigned frames);

// The model of build() with a branching, turned skeleton (straight into the lists, then
// setupJoints):
//   joint 1 "arm" also turned by (0, 0, 0.5); joint 3 "thumb" (parent 1) at local
//   (0.5, 0.25, 0) turned by (0.1, 0.2, 0.3); vertices 4 (2,0,0) and 5 (0,2,0) bound to
//   joint 1, so joint 1 holds vertices 2, 4 and 5, children 2 and 3 and a keyframe.
const int SKELETON_JOINTS = 4;
const int SKELETON_VERTICES = 6;
void buildSkeleton(Model& model);

// Appenders for tests that build their own small models straight into the
// element lists; each returns the new element's index.
int appendVertex(Model& model, double x, double y, double z, int joint = -1);
int appendTriangle(Model& model, unsigned a, unsigned b, unsigned c);
int appendGroup(Model& model, const std::vector<int>& triangles, unsigned char angle = 180,
                unsigned char smooth = 255);
// A joint under `parent` with local Euler angles (radians) and translation.
int appendJoint(Model& model, int parent, const double* rotation, const double* translation);
// A skeletal animation of `frames` frames at `fps` with one empty keyframe
// list per joint the model has.
int appendSkelAnim(Model& model, const char* name, unsigned frames, double fps);
// Inserts a keyframe through the raw back-end, timed at frame / fps.
bool appendKeyframe(Model& model, unsigned anim, int joint, unsigned frame, bool isRotation,
                 double x, double y, double z);
// A frame animation at `fps` whose `frames` frames each hold a copy of the
// base vertex positions.
int appendFrameAnim(Model& model, const char* name, unsigned frames, double fps);

// The shared model above with more animations, for the animation edits:
//   skeletal   0 "wave" (as above), 1 "walk", 8 frames at 20 fps: joint 1
//              rotation at frames 2 and 6; 2 "run", 4 frames at 30 fps, no
//              keyframes
//   frame      0 "morph", 3 frames at 10 fps, 1 "pulse", 2 frames at 5 fps;
//              vertex v of frame f at (10 f + v, f, -v)
void buildAnimations(Model& model);

// A two-joint chain for the animation edits, with looping off (straight into the lists):
//   joints     0 "root" at the origin, 1 "arm" under it one unit along x
//   vertices   0 (2,0,0) on joint 1, 1 (0,1,0) on joint 0, 2 (0,0,1) on no joint
//   triangle   0 (0,1,2)
//   skeletal   0 "swing", 4 frames at 10 fps: joint 0 rotation about z by 0 at frame 0 and
//              by a quarter turn at frame 2; joint 1 translation (0,0,0) at frame 1 and
//              (0,2,0) at frame 3
//              1 "lift", 2 frames at 10 fps: joint 0 translation (0,0,0) at frame 0 and
//              (0,0,3) at frame 1
//              2 "nod", 4 frames at 24 fps: joint 0 rotation about z by minus a quarter turn
//              and joint 1 rotation about z by a quarter turn, both at frame 2
//   frame      0 "bend", 3 frames at 5 fps, 1 "stretch", 2 frames at 8 fps: vertex v of
//              frame f of animation a at (100 a + 10 f + v, f, -v)
void buildChain(Model& model);
// The chain above without its frame animations.
void buildChainSkeleton(Model& model);
// Where the chain puts vertex v in frame f of frame animation a.
std::array<double, 3> chainFrame(unsigned a, unsigned f, unsigned v);

// What a model shows: its animation mode, current animation and frame.
struct Shown
{
    Model::AnimationMode mode;
    unsigned anim;
    unsigned frame;
    bool operator==(const Shown& o) const
    {
        return mode == o.mode && anim == o.anim && frame == o.frame;
    }
};
std::ostream& operator<<(std::ostream& out, const Shown& s);
Shown shown(const Model& model);

// Shows an animation and one of its frames with undo off for the while, so that no record
// is sent (a record would drop the redo history).
void showQuietly(Model& model, Model::AnimationMode kind, unsigned index, unsigned frame = 0);

// A model of one triangle (0, 1, 2) on the vertices (0,0,0), (2,0,0) and (0,2,0), so that the
// midpoints of its edges lie on whole numbers; undo stays as it was.
void buildLoneTriangle(Model& model);

// Transforms for the geometric edits.
Matrix translation(double x, double y, double z);
Matrix scaling(double factor);        // the same factor on every axis
Matrix rotationZ(double radians);

// A vertex's current position and a joint's bind-pose (or posed) origin; zeros when the
// model cannot give them.
std::array<double, 3> vertexAt(const Model& model, unsigned vertex);
std::array<double, 3> jointAt(const Model& model, unsigned joint);
// A vertex's position in a frame of a frame animation (its base position where the frame holds
// none); zeros when the model cannot give it.
std::array<double, 3> frameVertexAt(const Model& model, unsigned anim, unsigned frame,
                                    unsigned vertex);

// Whether the model recorded anything since the last call: closes the open operation under a
// name of its own and looks whether it became the one to undo. Undo must be on.
bool recorded(Model& model);

// One message that reached the model library's status sink.
struct StatusMessage
{
    int kind;
    int ms;
    std::string text;
};

// The messages sent to the status sink since the last clearStatusMessages(). The test binary
// supplies the sink in place of the library's empty one, so that tests can see the messages.
const std::vector<StatusMessage>& statusMessages();
void clearStatusMessages();

// The model's element lists, through the file filters' access doors.
std::vector<Model::Vertex*>& vertices(Model& model);
std::vector<Model::Triangle*>& triangles(Model& model);
std::vector<Model::Group*>& groups(Model& model);
std::vector<Model::Material*>& materials(Model& model);
std::vector<Model::Joint*>& joints(Model& model);
std::vector<Model::SkelAnim*>& skelAnims(Model& model);
std::vector<Model::FrameAnim*>& frameAnims(Model& model);
}  // namespace model_fixture

#endif // MM3D_TESTS_MODEL_FIXTURE_H
