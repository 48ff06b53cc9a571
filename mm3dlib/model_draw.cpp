// Drawing of Model with OpenGL, and the model's normals.
//
// Drawing is still minimal here: it draws nothing until the drawing is built.
// The normals are complete: flat and smoothed triangle normals, the
// joint-space normals of skeletal posing and the per-frame vertex normals of
// frame animations.

#include "model.h"

#include <algorithm>
#include <cmath>

#include "log.h"
#include "misc.h"

void Model::draw(unsigned int, unsigned int)
{
}

void Model::drawLines()
{
}

void Model::drawPoints()
{
}

void Model::drawJoints()
{
}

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
