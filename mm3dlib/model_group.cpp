// Groups of Model: creation, deletion, membership and properties.
//
// Every edit records itself for undo except setSelectedAsGroup.

#include "model.h"

#include <cstring>
#include <strings.h>

#include "log.h"
#include "modelundo.h"

// Manages the list of groups in a model, where a group is known by its position in m_groups and
// holds the indices of its triangles. Edits first check the animation state and the arguments, and
// a refused edit changes and records nothing. Membership is read from the groups' index lists
// alone, so finding a triangle's group means scanning them. addSelectedToGroup is built on the two
// single-triangle edits and so inherits their undo records, while setSelectedAsGroup rewrites the
// lists directly. Edits that affect shading also mark the normals as stale.
int Model::addGroup(const char* name)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return -1;
    }
    if (!name)
        return -1;
    Group* group = Group::get();
    group->m_name = name;
    // The size before push_back is the index the new group gets, which is both recorded for undo
    // and returned.
    unsigned index = m_groups.size();
    m_groups.push_back(group);

    MU_AddGroup* undo = new MU_AddGroup();
    undo->addGroup(index, group);
    sendUndo(undo);
    return (int)index;
}

// The group's triangles stay in the model, ungrouped. The record is sent
// once the group has left the model.
void Model::deleteGroup(unsigned int group)
{
    if (!canAddOrDelete())
    {
        displayFrameAnimPrimitiveError();
        return;
    }
    // removeGroup checks the range too, but only after the element has been read below, so the
    // check is needed here as well.
    if (group >= m_groups.size())
        return;
    // removeGroup only erases the slot and does not release the object, so the pointer is saved
    // first for the undo record.
    Group* removed = m_groups[group];
    if (!removeGroup(group))
        return;
    MU_DeleteGroup* undo = new MU_DeleteGroup();
    undo->deleteGroup(group, removed);
    sendUndo(undo);
}

// The setters record the change from the value before it, then write the new value.

bool Model::setGroupSmooth(const unsigned int& group, const unsigned char& smooth)
{
    // Setting the value a group already has is not filtered out: it is recorded and returns true
    // like a real change.
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size())
        return false;
    MU_SetGroupSmooth* undo = new MU_SetGroupSmooth();
    undo->setGroupSmooth(group, smooth, m_groups[group]->m_smooth);
    sendUndo(undo);
    m_groups[group]->m_smooth = smooth;
    m_validNormals = false;
    return true;
}

bool Model::setGroupAngle(const unsigned int& group, const unsigned char& angle)
{
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size())
        return false;
    MU_SetGroupAngle* undo = new MU_SetGroupAngle();
    undo->setGroupAngle(group, angle, m_groups[group]->m_angle);
    sendUndo(undo);
    m_groups[group]->m_angle = angle;
    m_validNormals = false;
    return true;
}

bool Model::setGroupName(unsigned int group, const char* name)
{
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size() || !name)
        return false;
    MU_SetGroupName* undo = new MU_SetGroupName();
    // The old name is passed as a pointer into m_name, which the assignment below may invalidate,
    // so this call has to come first.
    undo->setGroupName(group, name, m_groups[group]->m_name.c_str());
    sendUndo(undo);
    m_groups[group]->m_name = name;
    return true;
}

// ---- membership -------------------------------------------------------------------
// Normals are smoothed only between faces of one group, so every change of membership makes
// them stale.

void Model::addTriangleToGroup(unsigned int group, unsigned int triangle)
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    if (group >= m_groups.size() || triangle >= m_triangles.size())
    {
        log_error("addTriangleToGroup(%d, %d) argument out of range\n", group, triangle);
        return;
    }
    // No check for duplicates is made: a triangle that is already a member would be listed twice.
    // addSelectedToGroup avoids this by unmarking the members beforehand.
    m_groups[group]->m_triangleIndices.push_back((int)triangle);
    invalidateNormals();

    MU_AddToGroup* undo = new MU_AddToGroup();
    undo->addToGroup(group, triangle);
    sendUndo(undo);
}

// Takes out the first matching entry. A triangle that is not a member is no error and leaves no
// undo record, so callers may try every group in turn.
void Model::removeTriangleFromGroup(unsigned int group, unsigned int triangle)
{
    if (m_animationMode != ANIMMODE_NONE)
        return;
    if (group >= m_groups.size() || triangle >= m_triangles.size())
    {
        log_error("removeTriangleFromGroup(%d, %d) argument out of range\n", group, triangle);
        return;
    }
    std::vector<int>& tris = m_groups[group]->m_triangleIndices;
    for (std::vector<int>::iterator it = tris.begin(); it != tris.end(); ++it)
    {
        if (*it == (int)triangle)
        {
            tris.erase(it);
            invalidateNormals();
            MU_RemoveFromGroup* undo = new MU_RemoveFromGroup();
            undo->removeFromGroup(group, triangle);
            sendUndo(undo);
            // erase() has invalidated the iterator, so the loop must end here.
            return;
        }
    }
}

// Moves every selected triangle that is not yet a member into the group,
// taking it out of every other group.
void Model::addSelectedToGroup(unsigned int group)
{
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size())
        return;
    // m_marked serves as scratch space for the triangles to move, so earlier marks are
    // overwritten. With group 0 = {1,2}, group 1 = {3} and triangles 2 and 3 selected, a call for
    // group 1 marks 2 and 3, unmarks 3 as a member, then moves 2, leaving {1} and {3,2}.
    for (size_t t = 0; t < m_triangles.size(); ++t)
        m_triangles[t]->m_marked = m_triangles[t]->m_selected;
    const std::vector<int>& members = m_groups[group]->m_triangleIndices;
    for (size_t i = 0; i < members.size(); ++i)
    {
        unsigned t = (unsigned)members[i];
        if (t < m_triangles.size() && m_triangles[t]->m_selected)
            m_triangles[t]->m_marked = false;
    }
    for (unsigned t = 0; t < m_triangles.size(); ++t)
    {
        if (!m_triangles[t]->m_marked)
            continue;
        addTriangleToGroup(group, t);
        for (unsigned g = 0; g < m_groups.size(); ++g)
            if (g != group)
                removeTriangleFromGroup(g, t);
    }
}

namespace
{
// An index outside the triangle list counts as not selected, so setSelectedAsGroup leaves such an
// entry in its group.
bool isSelectedTriangle(const std::vector<Model::Triangle*>& triangles, int t)
{
    return t >= 0 && t < (int)triangles.size() && triangles[t]->m_selected;
}
}  // namespace

// The group holds exactly the selected triangles; nothing is recorded.
void Model::setSelectedAsGroup(unsigned int group)
{
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size())
        return;
    invalidateNormals();
    std::vector<int>& members = m_groups[group]->m_triangleIndices;
    members.clear();
    for (size_t t = 0; t < m_triangles.size(); ++t)
        if (m_triangles[t]->m_selected)
            members.push_back((int)t);
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        if (g == group)
            continue;
        std::vector<int>& tris = m_groups[g]->m_triangleIndices;
        for (size_t i = 0; i < tris.size();)
        {
            // Erasing moves the next entry into position i, so i advances only when the entry
            // stays. From {4,7,9} with 4 and 7 selected, both are erased at i = 0 and 9 remains.
            if (isSelectedTriangle(m_triangles, tris[i]))
                tris.erase(tris.begin() + i);
            else
                ++i;
        }
    }
}

// ---- queries ----------------------------------------------------------------------

const char* Model::getGroupName(unsigned int group) const
{
    // The pointer refers to the group's own string, so it must not be kept across a rename or the
    // end of the group.
    return group < m_groups.size() ? m_groups[group]->m_name.c_str() : NULL;
}

// Where several groups share a name, the one with the lowest index is returned.
int Model::getGroupByName(const char* name, bool ignoreCase) const
{
    if (!name)
        return -1;
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        const char* own = m_groups[g]->m_name.c_str();
        if ((ignoreCase ? strcasecmp(own, name) : std::strcmp(own, name)) == 0)
            return (int)g;
    }
    return -1;
}

unsigned char Model::getGroupSmooth(const unsigned int& group) const
{
    return group < m_groups.size() ? m_groups[group]->m_smooth : 0;
}

unsigned char Model::getGroupAngle(const unsigned int& group) const
{
    // An index out of range gives 180, which is also what Group::init() sets, so the result does
    // not reveal a bad index.
    return group < m_groups.size() ? m_groups[group]->m_angle : 180;
}

std::list<int> Model::getGroupTriangles(unsigned int group) const
{
    std::list<int> tris;
    if (group < m_groups.size())
        tris.assign(m_groups[group]->m_triangleIndices.begin(),
                    m_groups[group]->m_triangleIndices.end());
    return tris;
}

// Returns the first group that lists the triangle, or -1 if it is ungrouped or out of range. The
// cost grows with the total membership, so avoid calling it for every triangle.
int Model::getTriangleGroup(unsigned int triangle) const
{
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        const std::vector<int>& tris = m_groups[g]->m_triangleIndices;
        for (size_t i = 0; i < tris.size(); ++i)
            if (tris[i] == (int)triangle)
                return (int)g;
    }
    return -1;
}

std::list<int> Model::getUngroupedTriangles() const
{
    // One flag per triangle lets a single pass over the groups replace a search per triangle. With
    // five triangles and groups {0,3} and {4}, the flags left unset give 1 and 2, in ascending
    // order.
    std::vector<bool> grouped(m_triangles.size(), false);
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        const std::vector<int>& tris = m_groups[g]->m_triangleIndices;
        for (size_t i = 0; i < tris.size(); ++i)
            if (tris[i] >= 0 && tris[i] < (int)grouped.size())
                grouped[tris[i]] = true;
    }
    std::list<int> ungrouped;
    for (size_t t = 0; t < grouped.size(); ++t)
        if (!grouped[t])
            ungrouped.push_back((int)t);
    return ungrouped;
}
