// Selection and hiding of Model elements.
//
// Still minimal here: the single-element switches set their flags and the
// queries work, but nothing records itself yet, and the volume selections,
// the derived selections and the whole-model hiding do nothing.

#include "model.h"

namespace
{
template <typename T>
bool setSelected(std::vector<T*>& list, unsigned int index, bool selected)
{
    if (index >= list.size())
        return false;
    list[index]->m_selected = selected;
    return true;
}

template <typename T>
bool isSelected(const std::vector<T*>& list, unsigned int index)
{
    return index < list.size() && list[index]->m_selected;
}

template <typename T>
std::list<int> selectedIndices(const std::vector<T*>& list)
{
    std::list<int> indices;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->m_selected)
            indices.push_back((int)i);
    return indices;
}

template <typename T>
bool unselectEvery(std::vector<T*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->m_selected = false;
    return true;
}

template <typename T>
bool setVisible(std::vector<T*>& list, unsigned int index, bool visible,
                Model::AnimationMode mode)
{
    if (mode != Model::ANIMMODE_NONE || index >= list.size())
        return false;
    list[index]->m_visible = visible;
    return true;
}
}  // namespace

// ---- selection ------------------------------------------------------------------

void Model::setSelectionMode(SelectionMode mode)
{
    m_selectionMode = mode;
}

bool Model::selectVertex(unsigned int v) { return setSelected(m_vertices, v, true); }
bool Model::unselectVertex(unsigned int v) { return setSelected(m_vertices, v, false); }
bool Model::selectTriangle(unsigned int t) { return setSelected(m_triangles, t, true); }
bool Model::unselectTriangle(unsigned int t) { return setSelected(m_triangles, t, false); }
bool Model::selectGroup(unsigned int g) { return setSelected(m_groups, g, true); }
bool Model::unselectGroup(unsigned int g) { return setSelected(m_groups, g, false); }
bool Model::selectBoneJoint(unsigned int j) { return setSelected(m_joints, j, true); }
bool Model::unselectBoneJoint(unsigned int j) { return setSelected(m_joints, j, false); }

bool Model::isVertexSelected(unsigned int v) const { return isSelected(m_vertices, v); }
bool Model::isTriangleSelected(unsigned int t) const { return isSelected(m_triangles, t); }
bool Model::isGroupSelected(unsigned int g) const { return isSelected(m_groups, g); }
bool Model::isBoneJointSelected(unsigned int j) const { return isSelected(m_joints, j); }

std::list<int> Model::getSelectedVertices() const { return selectedIndices(m_vertices); }
std::list<int> Model::getSelectedTriangles() const { return selectedIndices(m_triangles); }
std::list<int> Model::getSelectedGroups() const { return selectedIndices(m_groups); }
std::list<int> Model::getSelectedBoneJoints() const { return selectedIndices(m_joints); }

unsigned Model::getSelectedVertexCount() const { return selectedIndices(m_vertices).size(); }
unsigned Model::getSelectedTriangleCount() const { return selectedIndices(m_triangles).size(); }
unsigned Model::getSelectedBoneJointCount() const { return selectedIndices(m_joints).size(); }

bool Model::getSelectedBoundingRegion(double*, double*, double*, double*, double*,
                                      double*) const
{
    return false;
}

bool Model::selectInVolumeXY(double, double, double, double) { return true; }
bool Model::selectInVolumeXZ(double, double, double, double) { return true; }
bool Model::selectInVolumeYZ(double, double, double, double) { return true; }
bool Model::unselectInVolumeXY(double, double, double, double) { return true; }
bool Model::unselectInVolumeXZ(double, double, double, double) { return true; }
bool Model::unselectInVolumeYZ(double, double, double, double) { return true; }

bool Model::invertSelection()
{
    return true;
}

bool Model::unselectAll()
{
    unselectEvery(m_vertices);
    unselectEvery(m_triangles);
    unselectEvery(m_groups);
    unselectEvery(m_joints);
    return true;
}

bool Model::unselectAllVertices() { return unselectEvery(m_vertices); }
bool Model::unselectAllTriangles() { return unselectEvery(m_triangles); }
bool Model::unselectAllGroups() { return unselectEvery(m_groups); }
bool Model::unselectAllBoneJoints() { return unselectEvery(m_joints); }

bool Model::parentJointSelected(int joint) const
{
    // Bounded by the joint count, so a parent chain that loops ends.
    size_t steps = 0;
    while (joint >= 0 && joint < (int)m_joints.size() && steps++ < m_joints.size())
    {
        joint = m_joints[joint]->m_parent;
        if (joint >= 0 && joint < (int)m_joints.size() && m_joints[joint]->m_selected)
            return true;
    }
    return false;
}

bool Model::directParentJointSelected(int joint) const
{
    if (joint < 0 || joint >= (int)m_joints.size())
        return false;
    int parent = m_joints[joint]->m_parent;
    return parent >= 0 && parent < (int)m_joints.size() && m_joints[parent]->m_selected;
}

bool Model::selectVerticesInVolume(bool, int, int, double, double, double, double)
{
    return true;
}

bool Model::selectTrianglesInVolume(bool, int, int, double, double, double, double)
{
    return true;
}

bool Model::selectGroupsInVolume(bool, int, int, double, double, double, double)
{
    return true;
}

bool Model::selectBoneJointsInVolume(bool, int, int, double, double, double, double)
{
    return true;
}

void Model::selectVerticesFromTriangles() {}
void Model::selectTrianglesFromGroups() {}
void Model::selectTrianglesFromVertices(bool) {}
void Model::selectGroupsFromTriangles(bool) {}
void Model::beginSelectionDifference() {}
void Model::endSelectionDifference() {}

// ---- hiding ---------------------------------------------------------------------

bool Model::hideVertex(unsigned int v) { return setVisible(m_vertices, v, false, m_animationMode); }
bool Model::unhideVertex(unsigned int v) { return setVisible(m_vertices, v, true, m_animationMode); }
bool Model::hideTriangle(unsigned int t) { return setVisible(m_triangles, t, false, m_animationMode); }
bool Model::unhideTriangle(unsigned int t) { return setVisible(m_triangles, t, true, m_animationMode); }
bool Model::hideJoint(unsigned int j) { return setVisible(m_joints, j, false, m_animationMode); }
bool Model::unhideJoint(unsigned int j) { return setVisible(m_joints, j, true, m_animationMode); }

bool Model::hideSelected()
{
    return false;
}

bool Model::hideUnselected()
{
    return false;
}

bool Model::unhideAll()
{
    return false;
}

void Model::hideTrianglesFromVertices() {}
void Model::unhideTrianglesFromVertices() {}
void Model::hideVerticesFromTriangles() {}
void Model::unhideVerticesFromTriangles() {}
void Model::beginHideDifference() {}
void Model::endHideDifference() {}
