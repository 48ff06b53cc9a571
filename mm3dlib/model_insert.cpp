// Raw insertion and removal of model elements. Each back-end keeps every
// index link naming the same element and reports whether it acted, so that
// a caller hands an element over (or takes it back) only when it moved.

#include "model.h"

#include "log.h"

namespace
{
template <typename T>
void insertAt(std::vector<T*>& list, unsigned int index, T* obj)
{
    list.insert(list.begin() + index, obj);
}

template <typename T>
void removeAt(std::vector<T*>& list, unsigned int index)
{
    list.erase(list.begin() + index);
}
}  // namespace

void Model::adjustVertexIndices(unsigned int index, int amount)
{
    for (size_t t = 0; t < m_triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            if (m_triangles[t]->m_vertexIndices[c] >= index)
                m_triangles[t]->m_vertexIndices[c] += amount;
}

void Model::adjustTriangleIndices(unsigned int index, int amount)
{
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        std::vector<int>& tris = m_groups[g]->m_triangleIndices;
        for (size_t i = 0; i < tris.size(); ++i)
            if ((unsigned)tris[i] >= index)
                tris[i] += amount;
    }
}

// ---- vertices ----------------------------------------------------------------

bool Model::insertVertex(unsigned int index, Vertex* vertex)
{
    if (m_animationMode != ANIMMODE_NONE || !vertex)
        return false;
    invalidateNormals();
    if (index > m_vertices.size())
    {
        log_error("insertVertex( %d ) index out of range\n", index);
        return false;
    }
    bool atEnd = index == m_vertices.size();
    insertAt(m_vertices, index, vertex);
    if (!atEnd)
        adjustVertexIndices(index, +1);
    return true;
}

namespace
{
bool vertexInUse(const std::vector<Model::Triangle*>& triangles, unsigned int vertex)
{
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            if (triangles[t]->m_vertexIndices[c] == vertex)
                return true;
    return false;
}
}  // namespace

// A vertex that a triangle still uses is refused, in every build: shifting
// the corners would silently re-point that triangle at the vertex before it.
bool Model::removeVertex(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    invalidateNormals();
    if (index >= m_vertices.size())
    {
        log_error("removeVertex( %d ) index out of range\n", index);
        return false;
    }
    if (vertexInUse(m_triangles, index))
    {
        log_error("removeVertex( %d ) vertex is still in use\n", index);
        return false;
    }
    removeAt(m_vertices, index);
    adjustVertexIndices(index, -1);
    return true;
}

// ---- triangles ---------------------------------------------------------------

bool Model::insertTriangle(unsigned int index, Triangle* triangle)
{
    if (m_animationMode != ANIMMODE_NONE || !triangle)
        return false;
    invalidateNormals();
    if (index > m_triangles.size())
    {
        log_error("insertTriangle( %d ) index out of range\n", index);
        return false;
    }
    bool atEnd = index == m_triangles.size();
    insertAt(m_triangles, index, triangle);
    if (!atEnd)
        adjustTriangleIndices(index, +1);
    return true;
}

bool Model::removeTriangle(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    invalidateNormals();
    if (index >= m_triangles.size())
    {
        log_error("removeTriangle( %d ) index out of range\n", index);
        return false;
    }
    removeAt(m_triangles, index);
    adjustTriangleIndices(index, -1);
    return true;
}

// ---- groups, points, materials -------------------------------------------------

bool Model::insertGroup(unsigned int index, Group* group)
{
    if (m_animationMode != ANIMMODE_NONE || !group)
        return false;
    if (index > m_groups.size())
    {
        log_error("insertGroup( %d ) index out of range\n", index);
        return false;
    }
    insertAt(m_groups, index, group);
    return true;
}

bool Model::removeGroup(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    if (index >= m_groups.size())
    {
        log_error("removeGroup( %d ) index out of range\n", index);
        return false;
    }
    removeAt(m_groups, index);
    return true;
}

bool Model::insertPoint(unsigned int index, Point* point)
{
    if (m_animationMode != ANIMMODE_NONE || !point)
        return false;
    if (index > m_points.size())
    {
        log_error("insertPoint( %d ) index out of range\n", index);
        return false;
    }
    insertAt(m_points, index, point);
    return true;
}

bool Model::removePoint(unsigned int index)
{
    log_debug("removePoint( %d )\n", index);
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    if (index >= m_points.size())
    {
        log_error("removePoint( %d ) index out of range\n", index);
        return false;
    }
    removeAt(m_points, index);
    return true;
}

bool Model::insertTexture(unsigned int index, Material* material)
{
    if (m_animationMode != ANIMMODE_NONE || !material)
        return false;
    if (index > m_materials.size())
    {
        log_error("insertTexture( %d ) index out of range\n", index);
        return false;
    }
    insertAt(m_materials, index, material);
    invalidateTextures();
    return true;
}

// The contexts' texture names are indexed by material, so they are out of
// date once a material moves.
bool Model::removeTexture(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    if (index >= m_materials.size())
    {
        log_error("removeTexture( %d ) index out of range\n", index);
        return false;
    }
    removeAt(m_materials, index);
    invalidateTextures();
    return true;
}

// ---- joints ------------------------------------------------------------------

namespace
{
// Adds delta to the joint index of every keyframe in the lists from `first` on.
void shiftKeyframeJoints(Model::SkelAnim* anim, unsigned int first, int delta)
{
    for (size_t j = first; j < anim->m_keyframesByJoint.size(); ++j)
    {
        Model::KeyframeList& list = anim->m_keyframesByJoint[j];
        for (size_t k = 0; k < list.size(); ++k)
            list[k]->m_jointIndex += delta;
    }
}

// Puts an empty keyframe list at position index; a list vector that is too
// short is padded first, so the new joint's list always lands at index.
void insertKeyframeList(Model::SkelAnim* anim, unsigned int index)
{
    std::vector<Model::KeyframeList>& lists = anim->m_keyframesByJoint;
    if (lists.size() <= index)
    {
        log_debug("appended keyframe list for joint %d\n", index);
        lists.resize(index + 1);
    }
    else
    {
        log_debug("inserted keyframe list for joint %d\n", index);
        lists.insert(lists.begin() + index, Model::KeyframeList());
    }
}
}  // namespace

bool Model::insertBoneJoint(unsigned int index, Joint* joint)
{
    if (m_animationMode != ANIMMODE_NONE || !joint)
        return false;
    if (index > m_joints.size())
    {
        log_error("insertBoneJoint( %d ) index out of range\n", index);
        return false;
    }

    if (index == m_joints.size())
    {
        m_joints.push_back(joint);
        for (size_t a = 0; a < m_skelAnims.size(); ++a)
            insertKeyframeList(m_skelAnims[a], index);
        // The new joint has no matrices yet: the next replay or edit recomputes them.
        m_validJoints = false;
        return true;
    }

    for (size_t j = 0; j < m_joints.size(); ++j)
        if (m_joints[j]->m_parent >= (int)index)
            m_joints[j]->m_parent++;

    for (size_t a = 0; a < m_skelAnims.size(); ++a)
    {
        shiftKeyframeJoints(m_skelAnims[a], index, +1);
        insertKeyframeList(m_skelAnims[a], index);
    }

    for (size_t v = 0; v < m_vertices.size(); ++v)
        if (m_vertices[v]->m_jointIndex >= (int)index)
            m_vertices[v]->m_jointIndex++;
    for (size_t p = 0; p < m_points.size(); ++p)
        if (m_points[p]->m_jointIndex >= (int)index)
            m_points[p]->m_jointIndex++;

    insertAt(m_joints, index, joint);
    m_validJoints = false;
    return true;
}

// Deletes the removed joint's keyframes (recorded) and drops its list from
// every skeletal animation; the following lists move down one joint.
void Model::removeJointKeyframes(unsigned int index)
{
    for (unsigned a = 0; a < m_skelAnims.size(); ++a)
    {
        std::vector<KeyframeList>& lists = m_skelAnims[a]->m_keyframesByJoint;
        if (index >= lists.size())
            continue;
        while (!lists[index].empty())
        {
            unsigned k = lists[index].size() - 1;
            Keyframe* kf = lists[index][k];
            unsigned frame = kf->m_frame;
            bool isRotation = kf->m_isRotation;
            log_debug("deleting keyframe %d for joint %d\n", k, index);
            if (!deleteSkelAnimKeyframe(a, frame, index, isRotation))
            {
                // Not found by frame and kind: take it out directly.
                lists[index].pop_back();
                kf->release();
            }
        }
        lists.erase(lists.begin() + index);
        log_debug("removed keyframe list for joint %d\n", index);
        shiftKeyframeJoints(m_skelAnims[a], index, -1);
    }
}

bool Model::setPointBoneJoint(unsigned int point, int joint)
{
    if (m_animationMode != ANIMMODE_NONE || point >= m_points.size())
        return false;
    m_points[point]->m_jointIndex = joint;
    return true;
}

bool Model::removeBoneJoint(unsigned int index)
{
    log_debug("removeBoneJoint( %d )\n", index);
    if (m_animationMode != ANIMMODE_NONE)
        return false;
    if (index >= m_joints.size())
    {
        log_error("removeBoneJoint( %d ) index out of range\n", index);
        return false;
    }

    const int removedParent = m_joints[index]->m_parent;
    // The removed joint keeps its own parent, so that re-inserting it restores it.
    for (size_t j = 0; j < m_joints.size(); ++j)
    {
        if (j == index)
            continue;
        if (m_joints[j]->m_parent == (int)index)
            m_joints[j]->m_parent = removedParent;
        if (m_joints[j]->m_parent > (int)index)
            m_joints[j]->m_parent--;
    }

    removeJointKeyframes(index);

    for (size_t v = 0; v < m_vertices.size(); ++v)
        if (m_vertices[v]->m_jointIndex > (int)index)
            m_vertices[v]->m_jointIndex--;
    // A point on the removed joint goes to the joint's parent, as its children do, rather
    // than to whichever joint moves into its index; the deletion's record puts it back.
    for (size_t p = 0; p < m_points.size(); ++p)
    {
        int& joint = m_points[p]->m_jointIndex;
        if (joint == (int)index)
            joint = removedParent;
        if (joint > (int)index)
            joint--;
    }

    removeAt(m_joints, index);
    m_validJoints = false;
    return true;
}
