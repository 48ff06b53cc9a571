// The Model object: construction, error texts, the undo hand-off, the
// add/delete guard, read-only queries, the element edits, the geometric
// operations, the undo entry points and statistics.

#include "model.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "log.h"
#include "modelstatus.h"
#include "modelundo.h"
#include "texture.h"
#include "undo.h"
#include "undomgr.h"

int Model::s_glTextures = 0;
std::string Model::s_lastFilterError = "No error";

namespace
{
// Live Model objects.
int _allocated = 0;

const char* const ERROR_TEXTS[] = {
    "Success",
    "File is an unknown type",
    "Operation not supported for this file type",
    "Invalid argument (internal error, probably null pointer argument)",
    "File does not exist",
    "Permission denied",
    "Could not open file",
    "Could not read from file",
    "File is the wrong type or corrupted",
    "Unsupported version",
    "File contains invalid data",
    "Unexpected end of file",
    NULL,  // filter specific
    "Unknown error",
};
const unsigned ERROR_TEXT_COUNT = sizeof(ERROR_TEXTS) / sizeof(ERROR_TEXTS[0]);
}  // namespace

// ---- construction ------------------------------------------------------------

Model::Model()
    : m_initialized(true),
      m_canvasDrawMode(0),
      m_drawJoints(JOINTMODE_BONES),
      m_validNormals(false),
      m_validJoints(false),
      m_forceAddOrDelete(false),
      m_numFrames(0),
      m_animationMode(ANIMMODE_NONE),
      m_animationLoop(true),
      m_currentFrame(0),
      m_currentAnim(0),
      m_currentTime(0.0),
      m_saved(false),
      m_selectionMode(SelectVertices),
      m_undoMgr(NULL),
      m_undoEnabled(false)
{
    m_localMatrix.loadIdentity();
    for (unsigned v = 0; v < MAX_BACKGROUND_IMAGES; ++v)
        m_background[v] = new BackgroundImage();
    m_undoMgr = new UndoManager();
    ++_allocated;
}

namespace
{
// Gives every element of a list back to its pool, last first.
template <typename T>
void releaseAll(std::vector<T*>& list)
{
    while (!list.empty())
    {
        T* obj = list.back();
        list.pop_back();
        obj->release();
    }
}
}  // namespace

Model::~Model()
{
    log_debug("deleting model\n");

    for (std::list<TextureContext*>::iterator it = m_textureContexts.begin();
         it != m_textureContexts.end(); ++it)
        deleteGlTextures((*it)->m_context);
    while (!m_textureContexts.empty())
    {
        delete m_textureContexts.front();
        m_textureContexts.pop_front();
    }

    releaseAll(m_vertices);
    releaseAll(m_triangles);
    releaseAll(m_groups);
    releaseAll(m_materials);
    releaseAll(m_skelAnims);
    releaseAll(m_joints);
    releaseAll(m_points);
    releaseAll(m_frameAnims);

    for (size_t i = 0; i < m_formatData.size(); ++i)
        delete m_formatData[i];
    m_formatData.clear();

    for (unsigned v = 0; v < MAX_BACKGROUND_IMAGES; ++v)
        delete m_background[v];

    delete m_undoMgr;
    --_allocated;
}

// ---- error texts -------------------------------------------------------------

const char* Model::errorToString(Model::ModelError e, Model* model)
{
    unsigned code = (unsigned)e;
    if (code == ERROR_FILTER_SPECIFIC)
        return model ? model->getFilterSpecificError() : getLastFilterSpecificError();
    if (code < ERROR_TEXT_COUNT)
        return ERROR_TEXTS[code];
    return "Invalid error code";
}

void Model::setFilterSpecificError(const char* text)
{
    m_filterSpecificError = text ? text : "";
    s_lastFilterError = m_filterSpecificError;
}

// ---- undo hand-off and guard -------------------------------------------------

// Marks the model changed; the record goes to the history when undo is on,
// otherwise it frees what it owns and itself at once.
void Model::sendUndo(Undo* undo)
{
    if (!undo)
        return;
    setSaved(false);
    if (m_undoEnabled)
    {
        m_undoMgr->addUndo(undo);
    }
    else
    {
        undo->undoRelease();
        undo->release();
    }
}

void Model::displayFrameAnimPrimitiveError()
{
    model_status(this, StatusError, STATUSTIME_LONG,
                 "Cannot add or delete because you have frame animations.  "
                 "Try \"Merge...\" instead.");
}

bool Model::canAddOrDelete() const
{
    return m_animationMode == ANIMMODE_NONE && (m_frameAnims.empty() || m_forceAddOrDelete);
}

// ---- queries -----------------------------------------------------------------

int Model::getNumFrames() const
{
    int frames = 0;
    for (size_t a = 0; a < m_skelAnims.size(); ++a)
        frames += (int)m_skelAnims[a]->m_frameCount;
    return frames;
}

std::list<int> Model::getBoneJointVertices(const int& joint) const
{
    std::list<int> vertices;
    if (joint < -1 || joint >= (int)m_joints.size())
        return vertices;
    for (size_t v = 0; v < m_vertices.size(); ++v)
        if (m_vertices[v]->m_jointIndex == joint)
            vertices.push_back((int)v);
    return vertices;
}

int Model::getBoneJointParent(const unsigned int& joint) const
{
    return joint < m_joints.size() ? m_joints[joint]->m_parent : -1;
}

const char* Model::getBoneJointName(const unsigned int& joint) const
{
    return joint < m_joints.size() ? m_joints[joint]->m_name.c_str() : NULL;
}

int Model::getVertexBoneJoint(const unsigned int& vertex) const
{
    return vertex < m_vertices.size() ? m_vertices[vertex]->m_jointIndex : -1;
}

int Model::getTriangleVertex(unsigned int triangle, unsigned int corner) const
{
    if (triangle >= m_triangles.size() || corner > 2)
        return -1;
    return (int)m_triangles[triangle]->m_vertexIndices[corner];
}

bool Model::getNormal(unsigned int triangle, unsigned int corner, float* normal) const
{
    if (triangle >= m_triangles.size() || corner > 2 || !normal)
        return false;
    for (int i = 0; i < 3; ++i)
        normal[i] = (float)m_triangles[triangle]->m_smoothNormals[corner][i];
    return true;
}

bool Model::getVertexCoords(const unsigned int& vertex, double* coord) const
{
    if (!coord)
        return false;
    switch (m_animationMode)
    {
    case ANIMMODE_NONE:
        if (vertex >= m_vertices.size())
            return false;
        for (int i = 0; i < 3; ++i)
            coord[i] = m_vertices[vertex]->m_coord[i];
        return true;
    case ANIMMODE_SKELETAL:
    {
        if (vertex >= m_keyframeVertices.size() || vertex >= m_vertices.size())
            return false;
        const KeyframeVertex& kv = m_keyframeVertices[vertex];
        int joint = m_vertices[vertex]->m_jointIndex;
        if (joint < 0 || joint >= (int)m_joints.size())
        {
            for (int i = 0; i < 3; ++i)
                coord[i] = kv.m_coord[i];
            return true;
        }
        Vector v(kv.m_coord);
        v.transform(m_joints[joint]->m_final);
        for (int i = 0; i < 3; ++i)
            coord[i] = v.get(i);
        return true;
    }
    case ANIMMODE_FRAME:
        if (vertex >= m_vertices.size())
            return false;
        if (!getFrameAnimVertexCoords(m_currentAnim, m_currentFrame, vertex, coord[0],
                                      coord[1], coord[2]))
            for (int i = 0; i < 3; ++i)
                coord[i] = m_vertices[vertex]->m_coord[i];
        return true;
    default:
        return false;
    }
}

bool Model::getVertexCoords2d(const unsigned int& vertex, const ProjectionDirection& dir,
                              double* coord) const
{
    if (!coord || vertex >= m_vertices.size())
        return false;
    const double* c = m_vertices[vertex]->m_coord;
    switch (dir)
    {
    case ViewFront:  coord[0] = c[0];  coord[1] = c[1];  return true;
    case ViewBack:   coord[0] = -c[0]; coord[1] = c[1];  return true;
    case ViewLeft:   coord[0] = -c[2]; coord[1] = c[1];  return true;
    case ViewRight:  coord[0] = c[2];  coord[1] = c[1];  return true;
    case ViewTop:    coord[0] = c[0];  coord[1] = -c[2]; return true;
    case ViewBottom: coord[0] = c[0];  coord[1] = c[2];  return true;
    default:         return false;
    }
}

bool Model::getBoneJointCoords(const unsigned int& joint, double* coord) const
{
    if (!coord || joint >= m_joints.size())
        return false;
    const Matrix& m = m_animationMode == ANIMMODE_SKELETAL ? m_joints[joint]->m_final
                                                           : m_joints[joint]->m_absolute;
    m.getTranslation(coord);
    return true;
}

bool Model::getBoneJointFinalMatrix(const unsigned int& joint, Matrix& m) const
{
    if (joint >= m_joints.size())
        return false;
    m = m_joints[joint]->m_final;
    return true;
}

bool Model::getPointFinalMatrix(const unsigned int& point, Matrix& m) const
{
    if (point >= m_points.size())
        return false;
    const Point* p = m_points[point];
    Matrix own;
    if (m_animationMode == ANIMMODE_SKELETAL)
    {
        own.setTranslation(p->m_localTranslation);
        own.setRotation(p->m_localRotation);
        if ((unsigned)p->m_jointIndex < m_joints.size())
            m = own * m_joints[p->m_jointIndex]->m_final;
        else
            m = own * m_localMatrix;
    }
    else
    {
        own.setTranslation(p->m_translation);
        own.setRotation(p->m_rotation);
        m = own * m_localMatrix;
    }
    return true;
}

// ---- creation ------------------------------------------------------------------

int Model::addVertex(double x, double y, double z)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return -1;
    }
    Vertex* vertex = Vertex::get();
    vertex->m_coord[0] = x;
    vertex->m_coord[1] = y;
    vertex->m_coord[2] = z;
    unsigned index = m_vertices.size();
    m_vertices.push_back(vertex);

    MU_AddVertex* undo = new MU_AddVertex();
    undo->addVertex(index, vertex);
    sendUndo(undo);
    return (int)index;
}

int Model::addTriangle(unsigned int v1, unsigned int v2, unsigned int v3)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return -1;
    }
    if (v1 >= m_vertices.size() || v2 >= m_vertices.size() || v3 >= m_vertices.size())
        return -1;
    Triangle* triangle = Triangle::get();
    triangle->m_vertexIndices[0] = v1;
    triangle->m_vertexIndices[1] = v2;
    triangle->m_vertexIndices[2] = v3;
    unsigned index = m_triangles.size();
    m_triangles.push_back(triangle);
    invalidateNormals();

    MU_AddTriangle* undo = new MU_AddTriangle();
    undo->addTriangle(index, triangle);
    sendUndo(undo);
    return (int)index;
}

namespace
{
// Whether `parent` may become the parent of `joint`: -1, or an existing joint other than
// the joint itself and not one of its descendants, so that no walk up a parent chain loops.
// A chain above the parent that already loops is refused too; the walk is bounded by the
// joint count.
bool acceptableJointParent(const std::vector<Model::Joint*>& joints, unsigned joint, int parent)
{
    if (parent == -1)
        return true;
    if (parent < 0 || parent >= (int)joints.size())
        return false;
    int p = parent;
    for (size_t steps = 0; steps <= joints.size(); ++steps)
    {
        if (p == (int)joint)
            return false;
        if (p < 0 || p >= (int)joints.size())
            return true;
        p = joints[p]->m_parent;
    }
    return false;
}

// The nearest ancestor of `joint` that is not selected; -1 when there is none.
int nearestUnselectedAncestor(const std::vector<Model::Joint*>& joints, unsigned joint)
{
    int p = joints[joint]->m_parent;
    for (size_t steps = 0; steps < joints.size(); ++steps)
    {
        if (p < 0 || p >= (int)joints.size())
            return -1;
        if (!joints[p]->m_selected)
            return p;
        p = joints[p]->m_parent;
    }
    return -1;
}
}  // namespace

// Position and rotation are given in model space and stored in the parent's
// frame. A parent that is not an existing joint is refused.
int Model::addBoneJoint(const char* name, const double& x, const double& y, const double& z,
                        const double& xrot, const double& yrot, const double& zrot,
                        const int& parent)
{
    if (m_animationMode != ANIMMODE_NONE || parent >= (int)m_joints.size())
        return -1;
    log_debug("New joint at %f,%f,%f\n", x, y, z);
    if (!m_validJoints)
        setupJoints();  // the parent's frame as its local values give it
    Joint* joint = Joint::get();
    joint->m_parent = parent < 0 ? -1 : parent;
    joint->m_name = name ? name : "";

    double trans[3] = {x, y, z};
    double rot[3] = {xrot, yrot, zrot};
    if (parent >= 0)
    {
        const Matrix& pa = m_joints[parent]->m_absolute;
        pa.inverseTranslateVector(trans);
        pa.inverseRotateVector(trans);
        Matrix r;
        r.setRotation(rot);
        r = r * pa.getInverse();
        r.getRotation(rot);
    }
    for (int i = 0; i < 3; ++i)
    {
        joint->m_localTranslation[i] = trans[i];
        joint->m_localRotation[i] = rot[i];
    }

    unsigned index = m_joints.size();
    if (!insertBoneJoint(index, joint))
    {
        joint->release();
        return -1;
    }
    setupJoints();

    MU_AddBoneJoint* undo = new MU_AddBoneJoint();
    undo->addBoneJoint(index, joint);
    sendUndo(undo);
    return (int)index;
}

int Model::addPoint(const char* name, const double& x, const double& y, const double& z,
                    const double& xrot, const double& yrot, const double& zrot,
                    const int& joint)
{
    if (m_animationMode != ANIMMODE_NONE)
        return -1;
    log_debug("New point at %f,%f,%f\n", x, y, z);
    Point* point = Point::get();
    point->m_name = name ? name : "";
    point->m_translation[0] = x;
    point->m_translation[1] = y;
    point->m_translation[2] = z;
    point->m_rotation[0] = xrot;
    point->m_rotation[1] = yrot;
    point->m_rotation[2] = zrot;
    if ((unsigned)joint < m_joints.size())
        point->m_jointIndex = joint;
    unsigned index = m_points.size();
    if (!insertPoint(index, point))
    {
        point->release();
        return -1;
    }
    setupJoints();
    return (int)index;
}

bool Model::setTriangleVertices(unsigned int triangle, unsigned int v1, unsigned int v2,
                                unsigned int v3)
{
    if (m_animationMode != ANIMMODE_NONE || triangle >= m_triangles.size() ||
        v1 >= m_vertices.size() || v2 >= m_vertices.size() || v3 >= m_vertices.size())
        return false;
    Triangle* t = m_triangles[triangle];
    MU_SetTriangleVertices* undo = new MU_SetTriangleVertices();
    undo->setTriangleVertices(triangle, v1, v2, v3, t->m_vertexIndices[0],
                              t->m_vertexIndices[1], t->m_vertexIndices[2]);
    sendUndo(undo);
    t->m_vertexIndices[0] = v1;
    t->m_vertexIndices[1] = v2;
    t->m_vertexIndices[2] = v3;
    invalidateNormals();
    return true;
}

// ---- deletion ----------------------------------------------------------------------
// A deletion record is sent only once its element has left the model, so an
// element is never both in the model and owned by a record.

void Model::deleteVertex(unsigned int index)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return;
    }
    if (index >= m_vertices.size())
        return;
    Vertex* vertex = m_vertices[index];
    if (!removeVertex(index))
        return;
    MU_DeleteVertex* undo = new MU_DeleteVertex();
    undo->deleteVertex(index, vertex);
    sendUndo(undo);
}

void Model::deleteTriangle(unsigned int index)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return;
    }
    if (index >= m_triangles.size())
        return;
    // Every occurrence leaves its group (a group may list a triangle twice): an entry left
    // behind would name the next triangle once the indices above move down.
    for (unsigned g = 0; g < m_groups.size(); ++g)
    {
        const std::vector<int>& tris = m_groups[g]->m_triangleIndices;
        for (std::ptrdiff_t n = std::count(tris.begin(), tris.end(), (int)index); n > 0; --n)
            removeTriangleFromGroup(g, index);
    }
    Triangle* triangle = m_triangles[index];
    if (!removeTriangle(index))
        return;
    MU_DeleteTriangle* undo = new MU_DeleteTriangle();
    undo->deleteTriangle(index, triangle);
    sendUndo(undo);
}

// Rebinds the joint's vertices and re-parents its children (keeping their
// model-space bind pose) before the joint is taken out; the record of the
// removal holds the joint and the points that were on it.
void Model::deleteBoneJoint(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE || index >= m_joints.size())
        return;
    Joint* joint = m_joints[index];
    const int parent = joint->m_parent;
    if (parent < 0)
    {
        for (size_t j = 0; j < m_joints.size(); ++j)
            if (m_joints[j]->m_parent == (int)index)
            {
                model_status(this, StatusError, STATUSTIME_LONG, "cannot delete root joint");
                return;
            }
    }
    if (!m_validJoints)
        setupJoints();  // the children's model-space pose as their local values give it

    for (unsigned v = 0; v < m_vertices.size(); ++v)
        if (m_vertices[v]->m_jointIndex == (int)index)
            setVertexBoneJoint(v, parent);

    // The children are re-expressed in their new parent's frame, also when every
    // ancestor is selected, so that they keep their model-space positions.
    const int ancestor = nearestUnselectedAncestor(m_joints, index);
    Matrix m;
    if (parent >= 0 && parent < (int)m_joints.size())
        m = m_joints[parent]->m_absolute.getInverse();

    for (unsigned c = 0; c < m_joints.size(); ++c)
    {
        if (m_joints[c]->m_parent != (int)index)
            continue;
        setBoneJointParent(c, parent);
        m_joints[c]->m_absolute = m_joints[c]->m_absolute * m;
        double rot[3];
        double trans[3];
        m_joints[c]->m_absolute.getRotation(rot);
        m_joints[c]->m_absolute.getTranslation(trans);
        setBoneJointRotation(c, rot);
        setBoneJointTranslation(c, trans);
    }

    // The removal moves the joint's points to its parent; the record puts them back.
    std::vector<unsigned> points;
    for (unsigned p = 0; p < m_points.size(); ++p)
        if (m_points[p]->m_jointIndex == (int)index)
            points.push_back(p);

    if (!removeBoneJoint(index))
        return;
    m_validJoints = false;
    MU_DeleteBoneJoint* undo = new MU_DeleteBoneJoint();
    undo->deleteBoneJoint(index, joint);
    for (unsigned p : points)
        undo->addPointJoint(p, (int)index);
    sendUndo(undo);
    log_debug("parent was %d\n", ancestor);
    setupJoints();
}

void Model::deletePoint(unsigned int index)
{
    if (index >= m_points.size())
        return;
    Point* point = m_points[index];
    if (removePoint(index))
        point->release();
    setupJoints();
}

void Model::deleteOrphanedVertices()
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    for (size_t v = 0; v < m_vertices.size(); ++v)
        m_vertices[v]->m_marked = false;
    for (size_t t = 0; t < m_triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
        {
            unsigned v = m_triangles[t]->m_vertexIndices[c];
            if (v < m_vertices.size())
                m_vertices[v]->m_marked = true;
        }
    for (int v = (int)m_vertices.size() - 1; v >= 0; --v)
        if (!m_vertices[v]->m_marked)
            deleteVertex(v);
}

void Model::deleteFlattenedTriangles()
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    for (int t = (int)m_triangles.size() - 1; t >= 0; --t)
    {
        const unsigned* vi = m_triangles[t]->m_vertexIndices;
        if (vi[0] == vi[1] || vi[0] == vi[2] || vi[1] == vi[2])
            deleteTriangle(t);
    }
}

namespace
{
bool usesUnmarkedSelectedVertex(const Model::Triangle* t,
                                const std::vector<Model::Vertex*>& vertices)
{
    for (int c = 0; c < 3; ++c)
    {
        unsigned v = t->m_vertexIndices[c];
        if (v < vertices.size() && vertices[v]->m_selected && !vertices[v]->m_marked)
            return true;
    }
    return false;
}
}  // namespace

// Hidden triangles that use a deleted selected vertex go too, so that no
// triangle is left pointing at a vertex that is gone.
void Model::deleteSelected()
{
    if (m_animationMode == ANIMMODE_SKELETAL)
    {
        if (m_currentAnim >= m_skelAnims.size() ||
            m_currentFrame >= m_skelAnims[m_currentAnim]->m_frameCount)
            return;
        for (int j = (int)m_joints.size() - 1; j >= 0; --j)
            if (m_joints[j]->m_selected)
            {
                deleteSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, true);
                deleteSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, false);
            }
        return;
    }
    if (m_animationMode != ANIMMODE_NONE)
        return;

    for (size_t v = 0; v < m_vertices.size(); ++v)
        m_vertices[v]->m_marked = false;
    for (int t = (int)m_triangles.size() - 1; t >= 0; --t)
    {
        if (!m_triangles[t]->m_selected)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            unsigned v = m_triangles[t]->m_vertexIndices[c];
            if (v < m_vertices.size())
                m_vertices[v]->m_marked = true;
        }
        deleteTriangle(t);
    }
    for (int t = (int)m_triangles.size() - 1; t >= 0; --t)
        if (usesUnmarkedSelectedVertex(m_triangles[t], m_vertices))
            deleteTriangle(t);
    for (int v = (int)m_vertices.size() - 1; v >= 0; --v)
        if (m_vertices[v]->m_selected && !m_vertices[v]->m_marked)
            deleteVertex(v);
    deleteOrphanedVertices();
    for (int j = (int)m_joints.size() - 1; j >= 0; --j)
        if (m_joints[j]->m_selected)
            deleteBoneJoint(j);
    unselectAll();
}

// ---- moves and joint properties --------------------------------------------------

bool Model::moveVertex(unsigned int index, double x, double y, double z)
{
    if (m_animationMode == ANIMMODE_NONE)
    {
        if (index >= m_vertices.size())
            return false;
        double* c = m_vertices[index]->m_coord;
        MU_MoveVertex* undo = new MU_MoveVertex();
        undo->addVertex(index, x, y, z, c[0], c[1], c[2]);
        c[0] = x;
        c[1] = y;
        c[2] = z;
        invalidateNormals();
        sendUndo(undo);
        return true;
    }
    // In a frame animation the position in the current frame moves; the result says
    // whether it did.
    if (m_animationMode == ANIMMODE_FRAME && index < m_vertices.size() &&
        m_currentAnim < m_frameAnims.size())
        return setFrameAnimVertexCoords(m_currentAnim, m_currentFrame, index, x, y, z);
    return false;
}

bool Model::moveBoneJoint(unsigned int joint, double x, double y, double z)
{
    if (m_animationMode != ANIMMODE_NONE || joint >= m_joints.size())
        return false;
    if (!m_validJoints)
        setupJoints();  // the joint's origin as its local values give it
    double old[3];
    m_joints[joint]->m_absolute.getTranslation(old);
    MU_MoveVertex* undo = new MU_MoveVertex();
    undo->addBoneJoint((int)joint, x, y, z, old[0], old[1], old[2]);
    sendUndo(undo);
    bool moved = relocateBoneJoint(joint, x, y, z);
    setupJoints();
    return moved;
}

// Moves the joint's bind-pose origin; its children keep their model-space origins.
bool Model::relocateBoneJoint(unsigned int joint, double x, double y, double z)
{
    if (joint >= m_joints.size())
        return false;
    Joint* j = m_joints[joint];
    double origin[3];
    j->m_absolute.getTranslation(origin);
    const double d[3] = {x - origin[0], y - origin[1], z - origin[2]};

    double local[3] = {d[0], d[1], d[2]};
    if (j->m_parent >= 0 && j->m_parent < (int)m_joints.size())
        m_joints[j->m_parent]->m_absolute.inverseRotateVector(local);
    for (int i = 0; i < 3; ++i)
        j->m_localTranslation[i] += local[i];

    for (size_t c = 0; c < m_joints.size(); ++c)
    {
        if (m_joints[c]->m_parent != (int)joint)
            continue;
        double child[3] = {d[0], d[1], d[2]};
        j->m_absolute.inverseRotateVector(child);
        for (int i = 0; i < 3; ++i)
            m_joints[c]->m_localTranslation[i] -= child[i];
    }
    m_validJoints = false;
    return true;
}

bool Model::setVertexBoneJoint(const unsigned int& vertex, const int& joint)
{
    if (vertex >= m_vertices.size() || joint < -1 || joint >= (int)m_joints.size())
        return false;
    MU_SetVertexBoneJoint* undo = new MU_SetVertexBoneJoint();
    undo->setVertexBoneJoint(vertex, joint, m_vertices[vertex]->m_jointIndex);
    sendUndo(undo);
    m_vertices[vertex]->m_jointIndex = joint;
    return true;
}

bool Model::setBoneJointName(const unsigned int& joint, const char* name)
{
    if (joint >= m_joints.size() || !name || !name[0])
        return false;
    MU_SetJointName* undo = new MU_SetJointName();
    undo->setName(joint, name, m_joints[joint]->m_name.c_str());
    sendUndo(undo);
    m_joints[joint]->m_name = name;
    return true;
}

// The joint setters below do not recompute the joint matrices; they mark them
// not valid, so that undo and redo recompute them after their replay.

// A parent must be -1 or an existing joint that is neither the joint itself
// nor one of its descendants.
bool Model::setBoneJointParent(const unsigned int& joint, const int& parent)
{
    if (joint >= m_joints.size() || !acceptableJointParent(m_joints, joint, parent))
        return false;
    MU_SetJointParent* undo = new MU_SetJointParent();
    undo->setJointParent(joint, parent, m_joints[joint]->m_parent);
    sendUndo(undo);
    m_joints[joint]->m_parent = parent;
    m_validJoints = false;
    return true;
}

bool Model::setBoneJointRotation(const unsigned int& joint, const double* rotation)
{
    if (joint >= m_joints.size() || !rotation)
        return false;
    MU_SetJointRotation* undo = new MU_SetJointRotation();
    undo->setJointRotation(joint, rotation, m_joints[joint]->m_localRotation);
    sendUndo(undo);
    for (int i = 0; i < 3; ++i)
        m_joints[joint]->m_localRotation[i] = rotation[i];
    m_validJoints = false;
    return true;
}

bool Model::setBoneJointTranslation(const unsigned int& joint, const double* translation)
{
    if (joint >= m_joints.size() || !translation)
        return false;
    MU_SetJointTranslation* undo = new MU_SetJointTranslation();
    undo->setJointTranslation(joint, translation, m_joints[joint]->m_localTranslation);
    sendUndo(undo);
    for (int i = 0; i < 3; ++i)
        m_joints[joint]->m_localTranslation[i] = translation[i];
    m_validJoints = false;
    return true;
}

// ---- geometry -------------------------------------------------------------------

void Model::rescale(double factor)
{
    for (size_t v = 0; v < m_vertices.size(); ++v)
        for (int i = 0; i < 3; ++i)
            m_vertices[v]->m_coord[i] *= factor;
}

namespace
{

// Position times the matrix, as a point (w = 1).
void transformPoint(double* p, const Matrix& m)
{
    Vector v(p);
    v.translate(m);
    for (int i = 0; i < 3; ++i)
        p[i] = v.get(i);
}

// Position minus the point, times the matrix, plus the point.
void rotateAbout(double* p, const Matrix& m, const double* point)
{
    double d[3] = {p[0] - point[0], p[1] - point[1], p[2] - point[2]};
    transformPoint(d, m);
    for (int i = 0; i < 3; ++i)
        p[i] = d[i] + point[i];
}

bool validParent(const std::vector<Model::Joint*>& joints, const Model::Joint* joint)
{
    return joint->m_parent >= 0 && joint->m_parent < (int)joints.size();
}

// Notes in a transform record what the edit is about to change: every selected vertex with
// its position, and, when joints take part, the selected joints and the local values of
// each selected joint and of each joint whose parent is selected.
void recordCoverage(SelectionTransformUndo* undo, const std::vector<Model::Vertex*>& vertices,
                    const std::vector<Model::Joint*>* joints)
{
    for (size_t v = 0; v < vertices.size(); ++v)
        if (vertices[v]->m_selected)
            undo->addVertex(v, vertices[v]->m_coord);
    if (!joints)
        return;
    const std::vector<Model::Joint*>& list = *joints;
    for (size_t j = 0; j < list.size(); ++j)
    {
        if (list[j]->m_selected)
            undo->addSelectedJoint(j);
        const bool parentSelected =
            validParent(list, list[j]) && list[list[j]->m_parent]->m_selected;
        if (list[j]->m_selected || parentSelected)
            undo->addJointState(j, list[j]->m_localRotation, list[j]->m_localTranslation);
    }
}

// Every selected vertex times the matrix; whether any moved.
bool transformSelectedVertices(std::vector<Model::Vertex*>& vertices, const Matrix& m)
{
    bool moved = false;
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        if (!vertices[v]->m_selected)
            continue;
        transformPoint(vertices[v]->m_coord, m);
        moved = true;
    }
    return moved;
}

// Moves each selected joint's bind-pose origin by the model-space offset t, in index order;
// the joint's children take the offset back, so an unselected child stays where it was and
// a selected one moves by its own turn. Whether any joint moved.
bool translateSelectedJoints(std::vector<Model::Joint*>& joints, const double* t)
{
    bool moved = false;
    for (size_t j = 0; j < joints.size(); ++j)
    {
        Model::Joint* joint = joints[j];
        if (!joint->m_selected)
            continue;
        double local[3] = {t[0], t[1], t[2]};
        if (validParent(joints, joint))
            joints[joint->m_parent]->m_absolute.inverseRotateVector(local);
        for (int i = 0; i < 3; ++i)
            joint->m_localTranslation[i] += local[i];
        for (size_t c = 0; c < joints.size(); ++c)
        {
            if (joints[c]->m_parent != (int)j)
                continue;
            double back[3] = {t[0], t[1], t[2]};
            joint->m_absolute.inverseRotateVector(back);
            for (int i = 0; i < 3; ++i)
                joints[c]->m_localTranslation[i] -= back[i];
        }
        moved = true;
    }
    return moved;
}

// Turns a joint's bind pose by the matrix and derives its local values from the new pose.
void rotateJoint(std::vector<Model::Joint*>& joints, unsigned j, const Matrix& m)
{
    Model::Joint* joint = joints[j];
    joint->m_absolute = joint->m_absolute * m;
    joint->m_absolute.getTranslation(joint->m_localTranslation);
    if (!validParent(joints, joint))
    {
        joint->m_absolute.getRotation(joint->m_localRotation);
        return;
    }
    const Matrix toParent = joints[joint->m_parent]->m_absolute.getInverse();
    Vector t(joint->m_localTranslation);
    t.transform(toParent);
    for (int i = 0; i < 3; ++i)
        joint->m_localTranslation[i] = t.get(i);
    (joint->m_absolute * toParent).getRotation(joint->m_localRotation);
}

// A joint's current pose after the matrix, taken into the frame its keyframes live in: the
// inverse of its relative matrix times its parent's current pose, or of its bind pose for a
// root.
Matrix keyframePose(const std::vector<Model::Joint*>& joints, unsigned j, const Matrix& m)
{
    const Model::Joint* joint = joints[j];
    const Matrix base = validParent(joints, joint)
                            ? (joint->m_relative * joints[joint->m_parent]->m_final).getInverse()
                            : joint->m_absolute.getInverse();
    return joint->m_final * m * base;
}

}  // namespace

// Without an animation: the selected vertices and joints, recorded even when nothing is
// selected. Skeletal: translation keyframes. Frame animations: positions in the current frame.
void Model::translateSelectedVertices(const Matrix& m)
{
    if (m_animationMode == ANIMMODE_NONE)
    {
        MU_TranslateSelectedVertices* undo = new MU_TranslateSelectedVertices();
        undo->setMatrix(m);
        recordCoverage(undo, m_vertices, &m_joints);
        if (transformSelectedVertices(m_vertices, m))
            invalidateNormals();
        const double t[3] = {m.get(3, 0), m.get(3, 1), m.get(3, 2)};
        if (translateSelectedJoints(m_joints, t))
            setupJoints();
        sendUndo(undo);
    }
    else if (m_animationMode == ANIMMODE_SKELETAL)
    {
        for (unsigned j = 0; j < m_joints.size(); ++j)
        {
            if (!m_joints[j]->m_selected || parentJointSelected(j))
                continue;
            double t[3];
            keyframePose(m_joints, j, m).getTranslation(t);
            setSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, false, t[0], t[1], t[2]);
        }
        setCurrentAnimationFrame(m_currentFrame);
    }
    else if (m_currentAnim < m_frameAnims.size() &&
             m_currentFrame < m_frameAnims[m_currentAnim]->m_frames.size())
    {
        // The position list and the vertex list are walked as far as both reach.
        const FrameAnimVertexList& list = *m_frameAnims[m_currentAnim]->m_frames[m_currentFrame];
        const size_t count = std::min(list.size(), m_vertices.size());
        for (size_t v = 0; v < count; ++v)
        {
            if (!m_vertices[v]->m_selected)
                continue;
            double p[3] = {list[v]->m_coord[0], list[v]->m_coord[1], list[v]->m_coord[2]};
            transformPoint(p, m);
            setFrameAnimVertexCoords(m_currentAnim, m_currentFrame, v, p[0], p[1], p[2]);
        }
    }
}

// Without an animation: the selected vertices, and each selected joint that no selected
// ancestor carries (children keep their local values and turn with it). Skeletal: a rotation
// keyframe for the first selected joint. Frame: positions in the current frame. A null point
// is refused.
void Model::rotateSelectedVerticesOnPoint(const Matrix& m, double* point)
{
    if (!point)
        return;
    if (m_animationMode == ANIMMODE_NONE)
    {
        MU_RotateSelectedVerticesOnPoint* undo = new MU_RotateSelectedVerticesOnPoint();
        undo->setMatrixPoint(m, point);
        recordCoverage(undo, m_vertices, &m_joints);
        for (size_t v = 0; v < m_vertices.size(); ++v)
            if (m_vertices[v]->m_selected)
                rotateAbout(m_vertices[v]->m_coord, m, point);
        Matrix toPoint;
        toPoint.setTranslation(point);
        const Matrix aboutPoint = toPoint.getInverse() * m * toPoint;
        for (unsigned j = 0; j < m_joints.size(); ++j)
            if (m_joints[j]->m_selected && !parentJointSelected(j))
                rotateJoint(m_joints, j, aboutPoint);
        setupJoints();
        invalidateNormals();
        sendUndo(undo);
    }
    else if (m_animationMode == ANIMMODE_SKELETAL)
    {
        for (unsigned j = 0; j < m_joints.size(); ++j)
        {
            if (!m_joints[j]->m_selected)
                continue;
            double r[3];
            keyframePose(m_joints, j, m).getRotation(r);
            setSkelAnimKeyframe(m_currentAnim, m_currentFrame, j, true, r[0], r[1], r[2]);
            setCurrentAnimationFrame(m_currentFrame);
            break;
        }
    }
    else if (m_animationMode == ANIMMODE_FRAME)
    {
        for (unsigned v = 0; v < m_vertices.size(); ++v)
        {
            double p[3];
            if (!m_vertices[v]->m_selected ||
                !getFrameAnimVertexCoords(m_currentAnim, m_currentFrame, v, p[0], p[1], p[2]))
                continue;
            rotateAbout(p, m, point);
            setFrameAnimVertexCoords(m_currentAnim, m_currentFrame, v, p[0], p[1], p[2]);
        }
    }
}

void Model::applyMatrix(const Matrix& m)
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    MU_ApplyMatrix* undo = new MU_ApplyMatrix();
    undo->setMatrix(m);
    recordCoverage(undo, m_vertices, NULL);
    transformSelectedVertices(m_vertices, m);
    invalidateNormals();
    sendUndo(undo);
}

namespace
{

// An edge split by a subdivision: its two vertices, smaller first, and its midpoint vertex.
struct SplitEdges_t
{
    unsigned vFirst;
    unsigned vSecond;
    unsigned vNew;

    bool operator<(const SplitEdges_t& rhs) const
    {
        return vFirst < rhs.vFirst || (vFirst == rhs.vFirst && vSecond < rhs.vSecond);
    }
    bool operator==(const SplitEdges_t& rhs) const
    {
        return vFirst == rhs.vFirst && vSecond == rhs.vSecond;
    }
};

// The midpoint vertex of the edge (a, b): the one made for it earlier, or a new selected
// vertex appended at the average of the two ends.
unsigned edgeMidpoint(const Model& model, std::vector<Model::Vertex*>& vertices,
                      sorted_list<SplitEdges_t>& edges, unsigned a, unsigned b)
{
    SplitEdges_t edge = {std::min(a, b), std::max(a, b), 0};
    unsigned found;
    if (edges.find_sorted(edge, found))
        return edges[found].vNew;

    double pa[3] = {0, 0, 0};
    double pb[3] = {0, 0, 0};
    model.getVertexCoords(a, pa);
    model.getVertexCoords(b, pb);
    Model::Vertex* mid = Model::Vertex::get();
    for (int i = 0; i < 3; ++i)
        mid->m_coord[i] = (pa[i] + pb[i]) / 2.0;
    mid->m_selected = true;
    edge.vNew = vertices.size();
    vertices.push_back(mid);
    edges.insert_sorted(edge);
    return edge.vNew;
}

Model::Triangle* newSelectedTriangle(unsigned a, unsigned b, unsigned c)
{
    Model::Triangle* t = Model::Triangle::get();
    t->m_vertexIndices[0] = a;
    t->m_vertexIndices[1] = b;
    t->m_vertexIndices[2] = c;
    t->m_selected = true;
    return t;
}

}  // namespace

// Splits each selected triangle into four through the midpoints of its edges; a midpoint is
// shared by the triangles on both sides of its edge. Adds vertices, so it obeys the same
// guard as adding them.
void Model::subdivideSelectedTriangles()
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return;
    }
    sendUndo(new MU_SubdivideSelected());

    const unsigned vertexCount = m_vertices.size();
    const unsigned triangleCount = m_triangles.size();
    sorted_list<SplitEdges_t> edges;
    for (unsigned t = 0; t < triangleCount; ++t)
    {
        if (!m_triangles[t]->m_selected)
            continue;
        unsigned* corner = m_triangles[t]->m_vertexIndices;
        unsigned mid[3];
        for (int i = 0; i < 3; ++i)
            mid[i] = edgeMidpoint(*this, m_vertices, edges, corner[i], corner[(i + 1) % 3]);

        const unsigned first = m_triangles.size();
        m_triangles.push_back(newSelectedTriangle(corner[1], mid[1], mid[0]));
        m_triangles.push_back(newSelectedTriangle(corner[2], mid[2], mid[1]));
        m_triangles.push_back(newSelectedTriangle(mid[0], mid[1], mid[2]));
        corner[1] = mid[0];
        corner[2] = mid[2];

        MU_SubdivideTriangle* split = new MU_SubdivideTriangle();
        split->subdivide(t, first, first + 1, first + 2);
        sendUndo(split);
    }

    invalidateNormals();
    MU_SubdivideTriangle* added = new MU_SubdivideTriangle();
    for (unsigned v = vertexCount; v < m_vertices.size(); ++v)
        added->addVertex(v);
    sendUndo(added);
}

// Merges the split (t, a, b, c) back: t takes its corners 1 and 2 back from corner 0 of a and
// of b, and c, b and a go. Indices that cannot come from one split are refused.
void Model::unsubdivideTriangles(unsigned int t, unsigned int a, unsigned int b, unsigned int c)
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return;
    }
    if (!(t < a && a < b && b < c && c < m_triangles.size()))
        return;
    unsigned* corner = m_triangles[t]->m_vertexIndices;
    corner[1] = m_triangles[a]->m_vertexIndices[0];
    corner[2] = m_triangles[b]->m_vertexIndices[0];
    const unsigned gone[3] = {c, b, a};
    for (unsigned i : gone)
    {
        Triangle* triangle = m_triangles[i];
        if (removeTriangle(i))
            triangle->release();
    }
    invalidateNormals();
}

namespace
{
void extendRegion(const double* p, bool first, double* lo, double* hi)
{
    for (int i = 0; i < 3; ++i)
    {
        if (first || p[i] < lo[i])
            lo[i] = p[i];
        if (first || p[i] > hi[i])
            hi[i] = p[i];
    }
}
}  // namespace

bool Model::getBoundingRegion(double* x1, double* y1, double* z1, double* x2, double* y2,
                              double* z2) const
{
    if (!x1 || !y1 || !z1 || !x2 || !y2 || !z2)
        return false;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    bool any = false;
    for (size_t v = 0; v < m_vertices.size(); ++v)
    {
        if (!m_vertices[v]->m_visible)
            continue;
        extendRegion(m_vertices[v]->m_coord, !any, lo, hi);
        any = true;
    }
    for (size_t j = 0; j < m_joints.size(); ++j)
    {
        double p[3];
        m_joints[j]->m_absolute.getTranslation(p);
        extendRegion(p, !any, lo, hi);
        any = true;
    }
    *x1 = lo[0];
    *y1 = lo[1];
    *z1 = lo[2];
    *x2 = hi[0];
    *y2 = hi[1];
    *z2 = hi[2];
    return any;
}

void Model::invertNormals(unsigned int triangle)
{
    if (triangle >= m_triangles.size())
        return;
    Triangle* t = m_triangles[triangle];
    std::swap(t->m_vertexIndices[0], t->m_vertexIndices[2]);
    std::swap(t->m_s[0], t->m_s[2]);
    std::swap(t->m_t[0], t->m_t[2]);
    invalidateNormals();
    MU_InvertNormal* undo = new MU_InvertNormal();
    undo->addTriangle(triangle);
    sendUndo(undo);
}

// ---- undo entry points -------------------------------------------------------

void Model::setUndoSizeLimit(unsigned int bytes)
{
    m_undoMgr->setSizeLimit(bytes);
}

void Model::setUndoCountLimit(unsigned int count)
{
    m_undoMgr->setCountLimit(count);
}

void Model::operationComplete(const char* opname)
{
    m_undoMgr->operationComplete(opname);
}

bool Model::canUndo() const
{
    return m_undoMgr->canUndo();
}

bool Model::canRedo() const
{
    return m_undoMgr->canRedo();
}

const char* Model::getUndoOpName() const
{
    return m_undoMgr->getUndoOpName();
}

const char* Model::getRedoOpName() const
{
    return m_undoMgr->getRedoOpName();
}

namespace
{
ModelUndo* asModelUndo(Undo* u)
{
    return dynamic_cast<ModelUndo*>(u);
}
}  // namespace

// Replays one operation with recording off, then restores the recording
// switch as it was.
void Model::replayUndoList(UndoList* list, bool backwards)
{
    if (!list)
        return;
    log_debug("got atomic %s list\n", backwards ? "undo" : "redo");
    bool wasEnabled = setUndoEnabled(false);
    if (backwards)
    {
        for (UndoList::reverse_iterator it = list->rbegin(); it != list->rend(); ++it)
            if (ModelUndo* u = asModelUndo(*it))
                u->undo(this);
    }
    else
    {
        for (UndoList::iterator it = list->begin(); it != list->end(); ++it)
            if (ModelUndo* u = asModelUndo(*it))
                u->redo(this);
    }
    if (!m_validJoints)
        setupJoints();
    setUndoEnabled(wasEnabled);
}

void Model::undo()
{
    replayUndoList(m_undoMgr->undo(), true);
}

void Model::redo()
{
    replayUndoList(m_undoMgr->redo(), false);
}

void Model::undoCurrent()
{
    replayUndoList(m_undoMgr->undoCurrent(), true);
}

// ---- statistics --------------------------------------------------------------

void model_show_alloc_stats()
{
    log_debug("\n");
    log_debug("primitive allocation stats (recycler/total)\n");
    log_debug("Model: none/%d\n", _allocated);
    Model::Vertex::stats();
    Model::Triangle::stats();
    Model::Group::stats();
    Model::Material::stats();
    Model::Keyframe::stats();
    Model::Joint::stats();
    Model::Point::stats();
    Model::SkelAnim::stats();
    Model::FrameAnim::stats();
    Model::FrameAnimVertex::stats();
    log_debug("Textures: none/%d\n", Texture::s_allocated);
    log_debug("GlTextures: none/%d\n", Model::s_glTextures);
    log_debug("ModelUndo: none/%d\n", ModelUndo::s_allocated);
    log_debug("\n");
}

void model_free_primitives()
{
    log_debug("purging primitive recycling lists\n");
    Model::Vertex::flush();
    Model::Triangle::flush();
    Model::Group::flush();
    Model::Material::flush();
    Model::Joint::flush();
    Model::Point::flush();
    Model::Keyframe::flush();
    Model::SkelAnim::flush();
    Model::FrameAnim::flush();
    Model::FrameAnimVertex::flush();
}
