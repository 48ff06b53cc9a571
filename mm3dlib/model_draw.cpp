// Drawing of Model with OpenGL immediate-mode calls, and the model's normals.
//
// The normals: flat and smoothed triangle normals, the joint-space normals of
// skeletal posing and the per-frame vertex normals of frame animations.
// Drawing shows the model in its current animation state: the base pose, the
// skeletal pose or the current frame. It leaves the matrix stacks, lighting,
// blending, depth and attribute stacks alone, so that it can be compiled into
// a display list; texture images loaded during a draw are uploaded by that
// same draw and so become part of a list compiled around it.

#include <GL/glew.h>

#include "model.h"

#include <algorithm>
#include <cmath>

#include "log.h"
#include "misc.h"
#include "texture.h"

// ---- normals ----------------------------------------------------------------

namespace
{
// Smoothing threshold of a triangle that no group lists, in degrees.
const float UNGROUPED_ANGLE = 45.0f;
// Smallest threshold a group gets, in degrees, so that an angle of 0 acts as half a degree.
const float MIN_GROUP_ANGLE = 0.5f;
// Dot products at or above this are lowered by SAME_DIRECTION_SHIFT before the angle is
// taken, so that two faces pointing the same way count as about 2.56 degrees apart.
const float SAME_DIRECTION_DOT = 0.99999f;
const float SAME_DIRECTION_SHIFT = 0.001f;
const float RADIANS_PER_DEGREE = 0.017453292f;
// Below this length a sum of neighbouring face normals gives no direction.
const float MIN_SMOOTH_LENGTH = 0.0001f;

struct FaceNormal
{
    float v[3];
};

// The face normals of every triangle corner that uses a vertex, indexed by vertex.
typedef std::vector<std::vector<FaceNormal>> NormalsAroundVertices;

// Running sum of the face normals around one vertex of a frame.
struct NormAccum_t
{
    float sum[3];
};

// Unit normal of the triangle p0 p1 p2 in single precision, pointing at a viewer who sees
// the corners counter-clockwise. A triangle without area gets the zero vector.
FaceNormal faceNormal(const double* p0, const double* p1, const double* p2)
{
    const float x0 = (float)p0[0], y0 = (float)p0[1], z0 = (float)p0[2];
    const float x1 = (float)p1[0], y1 = (float)p1[1], z1 = (float)p1[2];
    const float x2 = (float)p2[0], y2 = (float)p2[1], z2 = (float)p2[2];
    FaceNormal n;
    n.v[0] = (z0 - z1) * y2 + (z2 - z0) * y1 + (z1 - z2) * y0;
    n.v[1] = (x0 - x1) * z2 + (x2 - x0) * z1 + (x1 - x2) * z0;
    n.v[2] = (y0 - y1) * x2 + (y2 - y0) * x1 + (y1 - y2) * x0;
    normalize3(n.v);
    return n;
}

// Angle in degrees between two unit normals as the smoothing sees it.
float smoothingAngle(const FaceNormal& a, const float* b)
{
    float d = a.v[0] * b[0] + a.v[1] * b[1] + a.v[2] * b[2];
    if (d >= SAME_DIRECTION_DOT)
        d -= SAME_DIRECTION_SHIFT;
    // Rounding may take opposite directions just past -1, where acos has no value.
    d = std::max(d, -1.0f);
    return std::fabs(std::acos(d)) / RADIANS_PER_DEGREE;
}

// Smoothed normals of a triangle's corners: the normalised sum of the face normals around
// each corner's vertex that lie within `threshold` degrees of the corner's face normal,
// or the face normal itself when that sum has no length.
void smoothCorners(Model::Triangle* tri, const NormalsAroundVertices& around, float threshold)
{
    tri->m_marked = true;
    for (int i = 0; i < 3; ++i)
    {
        float flat[3];
        for (int k = 0; k < 3; ++k)
            flat[k] = (float)tri->m_flatNormals[i][k];

        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (const FaceNormal& n : around[tri->m_vertexIndices[i]])
            if (smoothingAngle(n, flat) <= threshold)
                for (int k = 0; k < 3; ++k)
                    sum[k] += n.v[k];

        const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        for (int k = 0; k < 3; ++k)
            tri->m_smoothNormals[i][k] = len >= MIN_SMOOTH_LENGTH ? sum[k] / len : flat[k];
    }
}

// The joint a vertex is bound to, or null for an unbound vertex.
const Model::Joint* boundJoint(const std::vector<Model::Joint*>& joints,
                               const Model::Vertex* vertex)
{
    const int j = vertex->m_jointIndex;
    return j >= 0 && j < (int)joints.size() ? joints[j] : nullptr;
}
}  // namespace

void Model::calculateNormals()
{
    NormalsAroundVertices around(m_vertices.size());
    for (Triangle* tri : m_triangles)
    {
        const unsigned* v = tri->m_vertexIndices;
        const FaceNormal n =
            faceNormal(m_vertices[v[0]]->m_coord, m_vertices[v[1]]->m_coord,
                       m_vertices[v[2]]->m_coord);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                tri->m_flatNormals[i][k] = n.v[k];
        for (int i = 0; i < 3; ++i)
            around[v[i]].push_back(n);
    }

    for (Triangle* tri : m_triangles)
        tri->m_marked = false;

    for (const Group* group : m_groups)
    {
        const float threshold = std::max((float)group->m_angle, MIN_GROUP_ANGLE);
        log_debug("group angle is %f\n", threshold);
        for (int t : group->m_triangleIndices)
            if (t >= 0 && t < (int)m_triangles.size())
                smoothCorners(m_triangles[t], around, threshold);
    }

    for (Triangle* tri : m_triangles)
        if (!tri->m_marked)
            smoothCorners(tri, around, UNGROUPED_ANGLE);

    m_validNormals = true;
}

void Model::calculateSkelNormals()
{
    log_debug("calculateSkelNormals()\n");
    if (!m_validNormals)
        calculateNormals();

    // Positions in the bind frame of each vertex's joint; normals start at zero, so a
    // vertex that no triangle uses keeps a zero normal.
    m_keyframeVertices.assign(m_vertices.size(), KeyframeVertex());
    for (size_t v = 0; v < m_vertices.size(); ++v)
    {
        double* c = m_keyframeVertices[v].m_coord;
        for (int k = 0; k < 3; ++k)
            c[k] = m_vertices[v]->m_coord[k];
        if (const Joint* joint = boundJoint(m_joints, m_vertices[v]))
        {
            joint->m_absolute.inverseTranslateVector(c);
            joint->m_absolute.inverseRotateVector(c);
        }
    }

    m_keyframeTriangles.assign(m_triangles.size(), KeyframeTriangle());
    for (Triangle* tri : m_triangles)
        tri->m_marked = false;

    // Stores corner i's normal n of triangle t in its vertex's joint frame.
    auto store = [this](size_t t, int i, double* n) {
        const unsigned v = m_triangles[t]->m_vertexIndices[i];
        if (const Joint* joint = boundJoint(m_joints, m_vertices[v]))
            joint->m_absolute.inverseRotateVector(n);
        for (int k = 0; k < 3; ++k)
        {
            m_keyframeVertices[v].m_normal[k] = n[k];
            m_keyframeTriangles[t].m_normals[i][k] = n[k];
        }
    };

    for (const Group* group : m_groups)
    {
        const double f = group->m_smooth / 255.0;
        for (int t : group->m_triangleIndices)
        {
            if (t < 0 || t >= (int)m_triangles.size())
                continue;
            Triangle* tri = m_triangles[t];
            tri->m_marked = true;
            for (int i = 0; i < 3; ++i)
            {
                double n[3];
                for (int k = 0; k < 3; ++k)
                    n[k] = tri->m_flatNormals[i][k] +
                           (tri->m_smoothNormals[i][k] - tri->m_flatNormals[i][k]) * f;
                normalize3(n);
                store(t, i, n);
            }
        }
    }

    for (size_t t = 0; t < m_triangles.size(); ++t)
    {
        Triangle* tri = m_triangles[t];
        if (tri->m_marked)
            continue;
        tri->m_marked = true;
        for (int i = 0; i < 3; ++i)
        {
            double n[3] = {tri->m_smoothNormals[i][0], tri->m_smoothNormals[i][1],
                           tri->m_smoothNormals[i][2]};
            store(t, i, n);
        }
    }
}

void Model::calculateFrameNormals(const unsigned int& animIndex)
{
    if (!m_validNormals)
        calculateNormals();
    if (animIndex >= m_frameAnims.size())
        return;
    FrameAnim* anim = m_frameAnims[animIndex];

    for (FrameAnimVertexList* frame : anim->m_frames)
    {
        // A frame list may be shorter than the vertex count: a vertex without an entry
        // stands at its base position and gets no normal written.
        auto position = [this, frame](unsigned v) -> const double* {
            return v < frame->size() ? (*frame)[v]->m_coord : m_vertices[v]->m_coord;
        };

        std::vector<NormAccum_t> sums(m_vertices.size(), NormAccum_t{{0.0f, 0.0f, 0.0f}});
        for (const Triangle* tri : m_triangles)
        {
            const unsigned* v = tri->m_vertexIndices;
            const FaceNormal n = faceNormal(position(v[0]), position(v[1]), position(v[2]));
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    sums[v[i]].sum[k] += n.v[k];
        }

        const size_t count = std::min(sums.size(), frame->size());
        for (size_t v = 0; v < count; ++v)
        {
            normalize3(sums[v].sum);
            for (int k = 0; k < 3; ++k)
                (*frame)[v]->m_normal[k] = sums[v].sum[k];
        }
    }

    if (!anim->m_frames.empty())
        anim->m_normalsValid = true;
}

// Marks every normal stale: the model's and each animation's.
void Model::invalidateNormals()
{
    if (!m_validNormals)
        return;
    for (size_t a = 0; a < m_skelAnims.size(); ++a)
        m_skelAnims[a]->m_normalsValid = false;
    for (size_t a = 0; a < m_frameAnims.size(); ++a)
        m_frameAnims[a]->m_normalsValid = false;
    m_validNormals = false;
}

// ---- drawing ----------------------------------------------------------------

namespace
{
// Base corners of the pyramid drawn around a bone, per unit of bone length, in the frame
// where the bone runs along +y from its parent joint.
const double BONE_OFFSETS[4][3] = {
    {0.07, 0.1, 0.07}, {-0.07, 0.1, 0.07}, {-0.07, 0.1, -0.07}, {0.07, 0.1, -0.07}};

const GLfloat UNSELECTED_POINT_SIZE = 3.0f;
const GLfloat SELECTED_POINT_SIZE = 4.0f;
const GLfloat JOINT_POINT_SIZE = 3.0f;

// The front material of a group that has none, or of drawing without materials.
void _defaultMaterial()
{
    static const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
}

void white() { glColor3f(1.0f, 1.0f, 1.0f); }
void grey() { glColor3f(0.9f, 0.9f, 0.9f); }
void red() { glColor3f(1.0f, 0.0f, 0.0f); }
void blue() { glColor3f(0.0f, 0.0f, 1.0f); }
void magenta() { glColor3f(1.0f, 0.0f, 1.0f); }
void green() { glColor3f(0.0f, 1.0f, 0.0f); }

void vertex3f(const double* p) { glVertex3f((float)p[0], (float)p[1], (float)p[2]); }
void normal3f(const double* n) { glNormal3f((float)n[0], (float)n[1], (float)n[2]); }

// Colours a run of triangles by selection: `selected` after an unselected one turns red,
// an unselected one after a selected one turns back to `unselected`. The flag follows the
// triangles even when `paint` is false and no colour is set.
void followSelection(bool selected, bool& lastSelected, bool paint, void (*unselected)())
{
    if (selected == lastSelected)
        return;
    lastSelected = selected;
    if (paint)
        (selected ? red : unselected)();
}

// Which pose a drawing shows.
enum Pass
{
    PASS_NOTHING,   // no pose to show, nothing is logged
    PASS_NO_FRAME,  // frame mode without a frame to show: triangles and lines log it
    PASS_BASE,
    PASS_SKELETAL,
    PASS_FRAME
};

// The pass that shows the model's animation state, and the frame that a frame pass shows.
Pass choosePass(Model::AnimationMode mode, unsigned anim, unsigned frame, size_t skelAnimCount,
                const std::vector<Model::FrameAnim*>& frameAnims,
                const Model::FrameAnimVertexList*& shown)
{
    shown = nullptr;
    switch (mode)
    {
    case Model::ANIMMODE_NONE:
        return PASS_BASE;
    case Model::ANIMMODE_SKELETAL:
        return anim < skelAnimCount ? PASS_SKELETAL : PASS_NOTHING;
    case Model::ANIMMODE_FRAME:
    {
        if (anim >= frameAnims.size())
            return PASS_NOTHING;
        const std::vector<Model::FrameAnimVertexList*>& frames = frameAnims[anim]->m_frames;
        if (frame >= frames.size() || frames[frame]->empty())
            return PASS_NO_FRAME;
        shown = frames[frame];
        return PASS_FRAME;
    }
    default:
        return PASS_NOTHING;
    }
}

// What a drawing reads of the model's pose.
struct Pose
{
    // The pose of a model's animation state: its mode, current animation and frame.
    Pose(Model::AnimationMode mode, unsigned anim, unsigned frameIndex, size_t skelAnimCount,
         const std::vector<Model::FrameAnim*>& frameAnims,
         const std::vector<Model::Vertex*>& vertexList,
         const std::vector<Model::Joint*>& jointList,
         const std::vector<Model::KeyframeVertex>& skinVertices,
         const std::vector<Model::KeyframeTriangle>& skinTriangles)
        : frame(nullptr),
          pass(choosePass(mode, anim, frameIndex, skelAnimCount, frameAnims, frame)),
          vertices(vertexList),
          joints(jointList),
          keyframeVertices(skinVertices),
          keyframeTriangles(skinTriangles)
    {
    }

    const Model::FrameAnimVertexList* frame;  // the frame shown by PASS_FRAME
    const Pass pass;
    const std::vector<Model::Vertex*>& vertices;
    const std::vector<Model::Joint*>& joints;
    const std::vector<Model::KeyframeVertex>& keyframeVertices;
    const std::vector<Model::KeyframeTriangle>& keyframeTriangles;

    // The joint that moves vertex v in the skeletal pose, or null. A vertex whose joint-space
    // position is missing stays in its base position.
    const Model::Joint* skinJoint(unsigned v) const
    {
        if (pass != PASS_SKELETAL || v >= keyframeVertices.size())
            return nullptr;
        return boundJoint(joints, vertices[v]);
    }

    // Vertex v's entry of the shown frame, or null when the frame's list is shorter.
    const Model::FrameAnimVertex* frameVertex(unsigned v) const
    {
        return pass == PASS_FRAME && v < frame->size() ? (*frame)[v] : nullptr;
    }

    // The position of vertex v in this pose; a vertex that the shown frame does not list
    // stands at its base position.
    Vector position(unsigned v) const
    {
        if (const Model::Joint* joint = skinJoint(v))
        {
            Vector p(keyframeVertices[v].m_coord);
            p.transform(joint->m_final);
            return p;
        }
        if (const Model::FrameAnimVertex* fv = frameVertex(v))
            return Vector(fv->m_coord);
        return Vector(vertices[v]->m_coord);
    }

    // Corner i's joint-space normal of triangle t, or null when it has none.
    const double* keyframeNormal(size_t t, int i) const
    {
        return t < keyframeTriangles.size() ? keyframeTriangles[t].m_normals[i] : nullptr;
    }
};

void logMissingFrame()
{
    log_error("No frame, (or no vertices) for this animation frame.\n");
}

// The base pose's normal of a grouped corner, between the flat and the smoothed normal by the
// group's smoothness. Where the two cancel out the blend has no direction, and the flat
// normal stands in for it.
void blendedNormal(const Model::Triangle* tri, int i, unsigned char smooth)
{
    const double f = smooth / 255.0;
    double n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = tri->m_flatNormals[i][k] +
               (tri->m_smoothNormals[i][k] - tri->m_flatNormals[i][k]) * f;
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0))
    {
        normal3f(tri->m_flatNormals[i]);
        return;
    }
    glNormal3f((float)(n[0] / len), (float)(n[1] / len), (float)(n[2] / len));
}

// Sends the normal of corner i of triangle t; `group` is null for an ungrouped triangle.
void cornerNormal(const Pose& pose, size_t t, const Model::Triangle* tri, int i,
                  const Model::Group* group, unsigned options)
{
    const bool smooth = (options & Model::DRAWOPT_SMOOTH) != 0;
    const unsigned v = tri->m_vertexIndices[i];
    switch (pose.pass)
    {
    case PASS_SKELETAL:
    {
        const double* keyed = pose.keyframeNormal(t, i);
        if (!keyed)
            break;
        if (const Model::Joint* joint = pose.skinJoint(v))
        {
            Vector n(keyed);
            n.transform3(joint->m_final);
            glNormal3dv(n.getVector());
            return;
        }
        if (smooth)
        {
            glNormal3dv(keyed);
            return;
        }
        break;
    }
    case PASS_FRAME:
        if (const Model::FrameAnimVertex* fv = pose.frameVertex(v))
        {
            normal3f(fv->m_normal);
            return;
        }
        break;
    default:
        if (smooth && group && group->m_smooth != 0)
        {
            blendedNormal(tri, i, group->m_smooth);
            return;
        }
        if (smooth && !group)
        {
            normal3f(tri->m_smoothNormals[i]);
            return;
        }
        break;
    }
    normal3f(tri->m_flatNormals[i]);
}

// Texture coordinate, normal and position of corner i of triangle t.
void drawCorner(const Pose& pose, size_t t, const Model::Triangle* tri, int i,
                const Model::Group* group, unsigned options)
{
    if (group || pose.pass == PASS_SKELETAL)
        glTexCoord2f(tri->m_s[i], tri->m_t[i]);
    cornerNormal(pose, t, tri, i, group, options);
    const unsigned v = tri->m_vertexIndices[i];
    if (pose.skinJoint(v))
        glVertex3dv(pose.position(v).getVector());
    else
        vertex3f(pose.position(v).getVector());
}

// Whether material m is drawn with its texture, and the OpenGL texture name to bind: the
// context's name for the material, or the material's own name without a context. A colour
// material, an image not loaded, a placeholder image unless asked for, and a context that
// holds no name for the material are drawn untextured.
bool textureToBind(const Model::Material* material, size_t m,
                   const Model::TextureContext* context, unsigned options, GLuint& name)
{
    const Texture* image = material->m_textureData;
    if (material->m_type != 0 || !image)
        return false;
    if (image->m_isBad && !(options & Model::DRAWOPT_BADTEXTURES))
        return false;
    if (!context)
    {
        name = material->m_glTexture;
        return true;
    }
    if (m >= context->m_textures.size() || context->m_textures[m] < 0)
        return false;
    name = (GLuint)context->m_textures[m];
    return true;
}

// Front material, colour and texture of one group before its triangles.
void applyGroupMaterial(const Pose& pose, int materialIndex,
                        const std::vector<Model::Material*>& materials,
                        const Model::TextureContext* context, unsigned options)
{
    if (!(options & Model::DRAWOPT_TEXTURES))
    {
        _defaultMaterial();
        if (pose.pass == PASS_SKELETAL)
        {
            glDisable(GL_TEXTURE_2D);
            grey();
        }
        else if (pose.pass == PASS_FRAME)
        {
            grey();
            glDisable(GL_TEXTURE_2D);
        }
        return;
    }

    white();
    // An index past the material list is drawn as no material.
    if (materialIndex < 0 || materialIndex >= (int)materials.size())
    {
        _defaultMaterial();
        glDisable(GL_TEXTURE_2D);
        if (pose.pass == PASS_BASE)
            grey();
        return;
    }

    const Model::Material* material = materials[materialIndex];
    glMaterialfv(GL_FRONT, GL_AMBIENT, material->m_ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material->m_diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material->m_specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, material->m_emissive);
    glMaterialf(GL_FRONT, GL_SHININESS, material->m_shininess);

    GLuint name = 0;
    if (!textureToBind(material, materialIndex, context, options, name))
    {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, material->m_sClamp ? GL_CLAMP : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, material->m_tClamp ? GL_CLAMP : GL_REPEAT);
    glEnable(GL_TEXTURE_2D);
}
}  // namespace

void Model::draw(unsigned int drawOptions, unsigned int contextId)
{
    if (!m_initialized)
        return;
    if (drawOptions & DRAWOPT_WIREFRAME)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    else
        glPolygonMode(GL_FRONT, GL_FILL);
    if (!m_validNormals)
        calculateNormals();

    const TextureContext* context = NULL;
    if (contextId != 0)
    {
        if (!getTextureContext(contextId)->m_valid)
        {
            loadTextures(contextId);
            log_debug("loaded textures for %08X\n", contextId);
        }
        context = getTextureContext(contextId);
    }

    for (Triangle* tri : m_triangles)
        tri->m_marked = false;

    const Pose pose(m_animationMode, m_currentAnim, m_currentFrame, m_skelAnims.size(),
                    m_frameAnims, m_vertices, m_joints, m_keyframeVertices, m_keyframeTriangles);
    const Pass pass = pose.pass;
    if (pass == PASS_NO_FRAME)
        logMissingFrame();

    if (pass == PASS_BASE || pass == PASS_SKELETAL || pass == PASS_FRAME)
    {
        // Draws triangle t unless it is hidden; `paint` sets the selection colours.
        bool lastSelected = false;
        auto drawTriangle = [&](size_t t, const Group* group, bool paint) {
            Triangle* tri = m_triangles[t];
            tri->m_marked = true;
            if (!tri->m_visible)
                return;
            followSelection(tri->m_selected, lastSelected, paint, grey);
            for (int i = 0; i < 3; ++i)
                drawCorner(pose, t, tri, i, group, drawOptions);
        };

        const bool paintGroups = !(drawOptions & DRAWOPT_TEXTURES);
        for (const Group* group : m_groups)
        {
            applyGroupMaterial(pose, group->m_materialIndex, m_materials, context, drawOptions);
            lastSelected = false;
            glBegin(GL_TRIANGLES);
            // A triangle listed twice, or in two groups, is drawn each time.
            for (int t : group->m_triangleIndices)
                if (t >= 0 && t < (int)m_triangles.size())
                    drawTriangle(t, group, paintGroups);
            glEnd();
        }

        // The selection colour carries on from the last group.
        _defaultMaterial();
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_TRIANGLES);
        for (size_t t = 0; t < m_triangles.size(); ++t)
            if (!m_triangles[t]->m_marked)
                drawTriangle(t, NULL, true);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
}

void Model::drawLines()
{
    glDisable(GL_TEXTURE_2D);
    if (!m_initialized)
        return;

    const Pose pose(m_animationMode, m_currentAnim, m_currentFrame, m_skelAnims.size(),
                    m_frameAnims, m_vertices, m_joints, m_keyframeVertices, m_keyframeTriangles);
    const Pass pass = pose.pass;
    if (pass == PASS_NO_FRAME)
        logMissingFrame();
    if (pass != PASS_BASE && pass != PASS_SKELETAL && pass != PASS_FRAME)
        return;

    glBegin(GL_LINES);
    white();
    bool lastSelected = false;
    for (const Triangle* tri : m_triangles)
    {
        if (!tri->m_visible)
            continue;
        followSelection(tri->m_selected, lastSelected, true, white);
        Vector corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = pose.position(tri->m_vertexIndices[i]);
        for (int i = 0; i < 3; ++i)
        {
            glVertex3dv(corners[i].getVector());
            glVertex3dv(corners[(i + 1) % 3].getVector());
        }
    }
    glEnd();
}

void Model::drawPoints()
{
    if (!m_initialized)
        return;

    const Pose pose(m_animationMode, m_currentAnim, m_currentFrame, m_skelAnims.size(),
                    m_frameAnims, m_vertices, m_joints, m_keyframeVertices, m_keyframeTriangles);
    const Pass pass = pose.pass;
    if (pass != PASS_BASE && pass != PASS_FRAME)
        return;

    // The visible vertices whose selection is `selected`, in one colour and point size.
    auto drawVertices = [&](bool selected, GLfloat size, void (*colour)()) {
        glPointSize(size);
        glBegin(GL_POINTS);
        colour();
        for (size_t v = 0; v < m_vertices.size(); ++v)
            if (m_vertices[v]->m_visible && m_vertices[v]->m_selected == selected)
                vertex3f(pose.position(v).getVector());
        glEnd();
    };
    drawVertices(false, UNSELECTED_POINT_SIZE, white);
    drawVertices(true, SELECTED_POINT_SIZE, red);
}

namespace
{
// A joint's position in its current pose: the translation row of its final matrix.
Vector jointPosition(const Model::Joint* joint)
{
    const Matrix& m = joint->m_final;
    return Vector(m.get(3, 0), m.get(3, 1), m.get(3, 2), 1.0);
}

void lineBetween(const Vector& a, const Vector& b)
{
    vertex3f(a.getVector());
    vertex3f(b.getVector());
}

// The pyramid of a bone from its parent joint at p to its joint at c, as twelve segments:
// from p to each base corner, around the base, and from each base corner to c.
void drawBone(const Vector& p, const Vector& c)
{
    const double length = distance(p, c);
    Vector direction = c - p;
    direction.set(3, 1.0);
    Quaternion turn;
    turn.setRotationToPoint(Vector(0.0, 1.0, 0.0, 1.0), direction);
    Matrix rotation;
    rotation.setRotationQuaternion(turn);

    Vector base[4];
    for (int k = 0; k < 4; ++k)
        base[k] = p + (Vector(BONE_OFFSETS[k]) * length) * rotation;
    for (int k = 0; k < 4; ++k)
        lineBetween(p, base[k]);
    for (int k = 0; k < 4; ++k)
        lineBetween(base[k], base[(k + 1) % 4]);
    for (int k = 0; k < 4; ++k)
        lineBetween(c, base[k]);
}
}  // namespace

void Model::drawJoints()
{
    if (m_drawJoints == JOINTMODE_NONE || !m_initialized ||
        (m_animationMode != ANIMMODE_NONE && m_animationMode != ANIMMODE_SKELETAL))
        return;
    const bool skeletal = m_animationMode == ANIMMODE_SKELETAL;
    const int count = (int)m_joints.size();

    glPointSize(JOINT_POINT_SIZE);
    glBegin(GL_LINES);
    for (int j = 0; j < count; ++j)
    {
        const Joint* joint = m_joints[j];
        const int parent = joint->m_parent;
        if (!joint->m_visible || parent < 0 || parent >= count || !m_joints[parent]->m_visible)
            continue;
        (skeletal && parentJointSelected(j) ? magenta : blue)();
        const Vector p = jointPosition(m_joints[parent]);
        const Vector c = jointPosition(joint);
        lineBetween(p, c);
        if (m_drawJoints == JOINTMODE_BONES)
            drawBone(p, c);
    }
    glEnd();

    glBegin(GL_POINTS);
    for (int j = 0; j < count; ++j)
    {
        const Joint* joint = m_joints[j];
        if (!joint->m_visible)
            continue;
        if (joint->m_selected)
            magenta();
        else if (skeletal && (hasSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, true) ||
                              hasSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, false)))
            green();
        else
            blue();
        vertex3f(jointPosition(joint).getVector());
    }
    glEnd();
}
