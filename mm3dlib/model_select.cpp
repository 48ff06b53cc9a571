// Selection and hiding of Model elements, with the undo records of every change.
//
// Each selection call records every selected flag it changes, those of the elements it
// derives from the one it was asked to change included, so that undo and redo put back
// exactly the flags of before and after without deriving anything again. Hiding records
// each element's visibility before and after the change for the same reason.

#include <algorithm>
#include <utility>
#include <vector>

#include "log.h"
#include "model.h"
#include "modelundo.h"

namespace
{

// ---- element flags -------------------------------------------------------------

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
unsigned selectedCount(const std::vector<T*>& list)
{
    unsigned count = 0;
    for (const T* e : list)
        count += e->m_selected ? 1 : 0;
    return count;
}

template <typename T>
bool unselectEvery(std::vector<T*>& list)
{
    for (T* e : list)
        e->m_selected = false;
    return true;
}

template <typename T>
bool setSelected(std::vector<T*>& list, unsigned int index, bool selected)
{
    if (index >= list.size())
        return false;
    list[index]->m_selected = selected;
    return true;
}

// ---- selection records ---------------------------------------------------------------

// A record that is empty is released; otherwise it is handed back to be sent.
MU_Select* unlessEmpty(MU_Select* record)
{
    if (record->diffCount() == 0)
    {
        record->release();
        return nullptr;
    }
    return record;
}

// Every element of the list whose selected flag differs from old(index), or null.
template <typename T, typename Old>
MU_Select* changedFlags(const std::vector<T*>& list, Model::SelectionMode kind, Old old)
{
    MU_Select* record = new MU_Select(kind);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->m_selected != old(i))
            record->setSelectionDifference((int)i, list[i]->m_selected, old(i));
    return unlessEmpty(record);
}

// Sets one element's flag and returns the one-entry record of the call (also when the flag
// stays as it was); null for an index out of range.
template <typename T>
MU_Select* changeOne(std::vector<T*>& list, Model::SelectionMode kind, unsigned int index,
                     bool selected)
{
    if (index >= list.size())
        return nullptr;
    MU_Select* record = new MU_Select(kind);
    record->setSelectionDifference((int)index, selected, list[index]->m_selected);
    list[index]->m_selected = selected;
    return record;
}

template <typename T>
void markSelected(std::vector<T*>& list)
{
    for (T* e : list)
        e->m_marked = e->m_selected;
}

// The changes against the marks of beginSelectionDifference, or null.
template <typename T>
MU_Select* changedSinceMarked(const std::vector<T*>& list, Model::SelectionMode kind)
{
    return changedFlags(list, kind, [&list](size_t i) { return list[i]->m_marked; });
}

// The selected flags of one list before a call derives a selection from another kind, so
// that each flag the derivation changes is recorded.
template <typename T>
class FlagsBefore
{
public:
    FlagsBefore(const std::vector<T*>& list, Model::SelectionMode kind, bool recording)
        : m_list(list), m_kind(kind), m_recording(recording)
    {
        if (recording)
            for (const T* e : list)
                m_before.push_back(e->m_selected);
    }

    // The record of what changed since construction; null when nothing did or when not
    // recording.
    MU_Select* changes() const
    {
        if (!m_recording)
            return nullptr;
        return changedFlags(m_list, m_kind, [this](size_t i) {
            return i < m_before.size() ? m_before[i] : false;
        });
    }

private:
    const std::vector<T*>& m_list;
    Model::SelectionMode m_kind;
    bool m_recording;
    std::vector<bool> m_before;
};

// ---- rectangle selection ---------------------------------------------------------------

// A rectangle of a two-axis view with its corners put in ascending order; its border is
// inside.
struct Rectangle
{
    double a1, b1, a2, b2;

    Rectangle(double x1, double y1, double x2, double y2) : a1(x1), b1(y1), a2(x2), b2(y2)
    {
        if (a2 < a1)
            std::swap(a1, a2);
        if (b2 < b1)
            std::swap(b1, b2);
    }

    bool spansA(double a) const { return a1 <= a && a <= a2; }
    bool spansB(double b) const { return b1 <= b && b <= b2; }
    bool contains(double a, double b) const { return spansA(a) && spansB(b); }
};

// One triangle edge in the view's two axes, with the line through its ends as y = m x + c
// (taken at the point `at`) unless the edge is vertical.
struct Edge
{
    double minX, maxX, minY, maxY;
    double x;       // of a vertical edge
    bool vertical;
    double m, c;

    Edge(const double* a, const double* b, const double* at)
        : minX(std::min(a[0], b[0])), maxX(std::max(a[0], b[0])),
          minY(std::min(a[1], b[1])), maxY(std::max(a[1], b[1])),
          x(a[0]), vertical(a[0] == b[0]), m(0.0), c(0.0)
    {
        if (!vertical)
        {
            m = (a[1] - b[1]) / (a[0] - b[0]);
            c = at[1] - m * at[0];
        }
    }

    // The y where the edge crosses the vertical line at x = a, when the edge reaches that
    // line; a vertical edge has no single crossing.
    bool crossAtX(double a, double& y) const
    {
        if (vertical || !(minX <= a && a <= maxX))
            return false;
        y = m * a + c;
        return true;
    }

    // The x where the edge crosses the horizontal line at y = b, when the edge reaches that
    // line; a horizontal edge has no single crossing.
    bool crossAtY(double b, double& cx) const
    {
        if (!(minY <= b && b <= maxY))
            return false;
        if (vertical)
        {
            cx = x;
            return true;
        }
        if (m == 0.0)
            return false;
        cx = (b - c) / m;
        return true;
    }
};

// Whether a triangle with the projected corners p touches the rectangle: a corner inside it,
// an edge crossing one of its sides, or its left side wholly inside the triangle. Only edges
// that reach the line of the left side count for the last test, so a triangle wholly beside
// the rectangle is never hit.
bool triangleHit(const double p[3][2], const Rectangle& r)
{
    for (int i = 0; i < 3; ++i)
        if (r.contains(p[i][0], p[i][1]))
            return true;

    const Edge edges[3] = {Edge(p[0], p[1], p[0]), Edge(p[0], p[2], p[2]),
                           Edge(p[1], p[2], p[2])};
    bool passesAbove = false;
    bool passesBelow = false;
    for (const Edge& e : edges)
    {
        double y = 0.0;
        double x = 0.0;
        if (e.crossAtX(r.a1, y))
        {
            if (r.spansB(y))
                return true;
            if (y > r.b1)
                passesAbove = true;
            else if (y < r.b1)
                passesBelow = true;
        }
        if (e.crossAtX(r.a2, y) && r.spansB(y))
            return true;
        if (e.crossAtY(r.b1, x) && r.spansA(x))
            return true;
        if (e.crossAtY(r.b2, x) && r.spansA(x))
            return true;
    }
    return passesAbove && passesBelow;
}

// ---- hiding ----------------------------------------------------------------------------

template <typename T>
bool setVisible(std::vector<T*>& list, unsigned int index, bool visible,
                Model::AnimationMode mode)
{
    if (mode != Model::ANIMMODE_NONE || index >= list.size())
        return false;
    list[index]->m_visible = visible;
    return true;
}

// The visibility changes of one kind of element, collected into one record.
template <typename T>
class HideChanges
{
public:
    HideChanges(std::vector<T*>& list, Model::SelectionMode kind) : m_list(list), m_kind(kind) {}
    ~HideChanges()
    {
        if (m_record)
            m_record->release();
    }
    HideChanges(const HideChanges&) = delete;
    HideChanges& operator=(const HideChanges&) = delete;

    // Sets the element's visibility and records it with the visibility it had.
    void set(unsigned int index, bool visible)
    {
        if (!m_record)
            m_record = new MU_Hide(m_kind);
        m_record->setHideDifference((int)index, visible, m_list[index]->m_visible);
        m_list[index]->m_visible = visible;
    }

    // The record for sending; null when nothing was recorded.
    MU_Hide* take()
    {
        MU_Hide* record = m_record;
        m_record = nullptr;
        return record;
    }

private:
    std::vector<T*>& m_list;
    Model::SelectionMode m_kind;
    MU_Hide* m_record = nullptr;
};

// Every element whose visibility differs from its mark, recorded with its current
// visibility; the record may be empty.
template <typename T>
MU_Hide* visibilityChanges(const std::vector<T*>& list, Model::SelectionMode kind)
{
    MU_Hide* record = new MU_Hide(kind);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->m_visible != list[i]->m_marked)
            record->setHideDifference((int)i, list[i]->m_visible, list[i]->m_marked);
    return record;
}

// Marks every vertex, then unmarks the corners of every visible triangle: the vertices left
// marked are used by no visible triangle.
void markVerticesWithoutVisibleTriangle(std::vector<Model::Vertex*>& vertices,
                                        const std::vector<Model::Triangle*>& triangles)
{
    for (Model::Vertex* v : vertices)
        v->m_marked = true;
    for (const Model::Triangle* t : triangles)
        if (t->m_visible)
            for (unsigned int v : t->m_vertexIndices)
                if (v < vertices.size())
                    vertices[v]->m_marked = false;
}

}  // namespace

// ---- selection mode and single elements ----------------------------------------------------

void Model::setSelectionMode(SelectionMode mode)
{
    if (mode == m_selectionMode)
        return;
    MU_SelectionMode* record = new MU_SelectionMode;
    record->setSelectionMode(mode, m_selectionMode);
    m_selectionMode = mode;
    sendUndo(record);
}

bool Model::selectVertex(unsigned int v)
{
    sendUndo(changeOne(m_vertices, SelectVertices, v, true));  // a null record is not sent
    return v < m_vertices.size();
}

bool Model::unselectVertex(unsigned int v)
{
    sendUndo(changeOne(m_vertices, SelectVertices, v, false));  // a null record is not sent
    return v < m_vertices.size();
}

// The triangle's corners are selected with it; a second record lists the corners that were
// not selected before.
bool Model::selectTriangle(unsigned int t)
{
    MU_Select* record = changeOne(m_triangles, SelectTriangles, t, true);
    if (!record)
        return false;
    MU_Select* corners = new MU_Select(SelectVertices);
    for (unsigned int v : m_triangles[t]->m_vertexIndices)
    {
        if (v < m_vertices.size() && !m_vertices[v]->m_selected)
        {
            corners->setSelectionDifference((int)v, true, false);
            m_vertices[v]->m_selected = true;
        }
    }
    sendUndo(record);
    sendUndo(unlessEmpty(corners));
    return true;
}

// The vertex selection is derived again from the selected triangles.
bool Model::unselectTriangle(unsigned int t)
{
    if (t >= m_triangles.size())
        return false;
    FlagsBefore<Vertex> vertices(m_vertices, SelectVertices, m_undoEnabled);
    MU_Select* record = changeOne(m_triangles, SelectTriangles, t, false);
    selectVerticesFromTriangles();
    sendUndo(record);
    sendUndo(vertices.changes());
    return true;
}

// The triangle and vertex selections are derived again from the selected groups.
bool Model::selectGroup(unsigned int g)
{
    if (g >= m_groups.size())
        return false;
    FlagsBefore<Vertex> vertices(m_vertices, SelectVertices, m_undoEnabled);
    FlagsBefore<Triangle> triangles(m_triangles, SelectTriangles, m_undoEnabled);
    MU_Select* record = changeOne(m_groups, SelectGroups, g, true);
    selectTrianglesFromGroups();
    sendUndo(record);
    sendUndo(vertices.changes());
    sendUndo(triangles.changes());
    return true;
}

// The group's triangles are unselected and the vertex selection derived again.
bool Model::unselectGroup(unsigned int g)
{
    if (g >= m_groups.size())
        return false;
    FlagsBefore<Vertex> vertices(m_vertices, SelectVertices, m_undoEnabled);
    FlagsBefore<Triangle> triangles(m_triangles, SelectTriangles, m_undoEnabled);
    MU_Select* record = changeOne(m_groups, SelectGroups, g, false);
    for (int t : m_groups[g]->m_triangleIndices)
        if (t >= 0)
            setSelected(m_triangles, (unsigned)t, false);
    selectVerticesFromTriangles();
    sendUndo(record);
    sendUndo(vertices.changes());
    sendUndo(triangles.changes());
    return true;
}

bool Model::selectBoneJoint(unsigned int j)
{
    sendUndo(changeOne(m_joints, SelectJoints, j, true));  // a null record is not sent
    return j < m_joints.size();
}

bool Model::unselectBoneJoint(unsigned int j)
{
    sendUndo(changeOne(m_joints, SelectJoints, j, false));  // a null record is not sent
    return j < m_joints.size();
}

bool Model::setSelectionState(SelectionMode kind, unsigned int index, bool selected)
{
    switch (kind)
    {
    case SelectVertices:
        return setSelected(m_vertices, index, selected);
    case SelectTriangles:
        return setSelected(m_triangles, index, selected);
    case SelectGroups:
        return setSelected(m_groups, index, selected);
    case SelectJoints:
        return setSelected(m_joints, index, selected);
    default:
        return false;
    }
}

// ---- queries -----------------------------------------------------------------------------

bool Model::isVertexSelected(unsigned int v) const { return isSelected(m_vertices, v); }
bool Model::isTriangleSelected(unsigned int t) const { return isSelected(m_triangles, t); }
bool Model::isGroupSelected(unsigned int g) const { return isSelected(m_groups, g); }
bool Model::isBoneJointSelected(unsigned int j) const { return isSelected(m_joints, j); }

std::list<int> Model::getSelectedVertices() const { return selectedIndices(m_vertices); }
std::list<int> Model::getSelectedTriangles() const { return selectedIndices(m_triangles); }
std::list<int> Model::getSelectedGroups() const { return selectedIndices(m_groups); }
std::list<int> Model::getSelectedBoneJoints() const { return selectedIndices(m_joints); }

unsigned Model::getSelectedVertexCount() const { return selectedCount(m_vertices); }
unsigned Model::getSelectedTriangleCount() const { return selectedCount(m_triangles); }
unsigned Model::getSelectedBoneJointCount() const { return selectedCount(m_joints); }

// Visible selected vertices and selected joints (bind pose, hidden or not).
bool Model::getSelectedBoundingRegion(double* x1, double* y1, double* z1, double* x2,
                                      double* y2, double* z2) const
{
    if (!x1 || !y1 || !z1 || !x2 || !y2 || !z2)
        return false;
    double* low[3] = {x1, y1, z1};
    double* high[3] = {x2, y2, z2};
    for (int i = 0; i < 3; ++i)
        *low[i] = *high[i] = 0.0;

    bool any = false;
    auto take = [&](const double* p) {
        for (int i = 0; i < 3; ++i)
        {
            if (!any || p[i] < *low[i])
                *low[i] = p[i];
            if (!any || p[i] > *high[i])
                *high[i] = p[i];
        }
        any = true;
    };
    for (const Vertex* v : m_vertices)
        if (v->m_visible && v->m_selected)
            take(v->m_coord);
    for (const Joint* j : m_joints)
    {
        if (!j->m_selected)
            continue;
        double p[3];
        j->m_absolute.getTranslation(p);
        take(p);
    }
    return any;
}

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

// ---- rectangle selection -------------------------------------------------------------------

bool Model::selectInVolumeXY(double x1, double y1, double x2, double y2)
{
    return selectInVolume(true, 0, 1, x1, y1, x2, y2);
}

bool Model::selectInVolumeXZ(double x1, double z1, double x2, double z2)
{
    return selectInVolume(true, 0, 2, x1, z1, x2, z2);
}

bool Model::selectInVolumeYZ(double y1, double z1, double y2, double z2)
{
    return selectInVolume(true, 1, 2, y1, z1, y2, z2);
}

bool Model::unselectInVolumeXY(double x1, double y1, double x2, double y2)
{
    return selectInVolume(false, 0, 1, x1, y1, x2, y2);
}

bool Model::unselectInVolumeXZ(double x1, double z1, double x2, double z2)
{
    return selectInVolume(false, 0, 2, x1, z1, x2, z2);
}

bool Model::unselectInVolumeYZ(double y1, double z1, double y2, double z2)
{
    return selectInVolume(false, 1, 2, y1, z1, y2, z2);
}

bool Model::selectInVolume(bool state, int axisA, int axisB, double a1, double b1, double a2,
                           double b2)
{
    switch (m_selectionMode)
    {
    case SelectVertices:
        return selectVerticesInVolume(state, axisA, axisB, a1, b1, a2, b2);
    case SelectTriangles:
        return selectTrianglesInVolume(state, axisA, axisB, a1, b1, a2, b2);
    case SelectGroups:
        return selectGroupsInVolume(state, axisA, axisB, a1, b1, a2, b2);
    case SelectJoints:
        return selectBoneJointsInVolume(state, axisA, axisB, a1, b1, a2, b2);
    default:
        return true;
    }
}

// Without animation the visible vertices are tested at their base positions; while an
// animation is shown every vertex is tested where it is shown.
bool Model::selectVerticesInVolume(bool state, int axisA, int axisB, double a1, double b1,
                                   double a2, double b2)
{
    beginSelectionDifference();
    const Rectangle r(a1, b1, a2, b2);
    for (unsigned v = 0; v < m_vertices.size(); ++v)
    {
        double p[3];
        if (m_animationMode == ANIMMODE_NONE)
        {
            if (!m_vertices[v]->m_visible)
                continue;
            for (int i = 0; i < 3; ++i)
                p[i] = m_vertices[v]->m_coord[i];
        }
        else if (m_animationMode == ANIMMODE_SKELETAL)
        {
            if (!getVertexCoords(v, p))   // not posed yet
                continue;
        }
        else if (!getFrameAnimVertexCoords(m_currentAnim, m_currentFrame, v, p[0], p[1],
                                           p[2]))
        {
            for (int i = 0; i < 3; ++i)   // no current frame animation: the base position
                p[i] = m_vertices[v]->m_coord[i];
        }
        if (r.contains(p[axisA], p[axisB]))
            m_vertices[v]->m_selected = state;
    }
    endSelectionDifference();
    return true;
}

bool Model::selectTrianglesInVolume(bool state, int axisA, int axisB, double a1, double b1,
                                    double a2, double b2)
{
    beginSelectionDifference();
    const Rectangle r(a1, b1, a2, b2);
    for (Triangle* t : m_triangles)
    {
        if (!t->m_visible)
            continue;
        double p[3][2];
        bool valid = true;
        for (int i = 0; i < 3 && valid; ++i)
        {
            const unsigned v = t->m_vertexIndices[i];
            valid = v < m_vertices.size();
            if (valid)
            {
                p[i][0] = m_vertices[v]->m_coord[axisA];
                p[i][1] = m_vertices[v]->m_coord[axisB];
            }
        }
        if (valid && triangleHit(p, r))
            t->m_selected = state;
    }
    selectVerticesFromTriangles();
    endSelectionDifference();
    return true;
}

// The triangle selection in the rectangle decides the groups: selecting takes every group
// with a selected triangle, unselecting keeps only groups whose triangles are all selected.
bool Model::selectGroupsInVolume(bool state, int axisA, int axisB, double a1, double b1,
                                 double a2, double b2)
{
    beginSelectionDifference();
    selectTrianglesInVolume(state, axisA, axisB, a1, b1, a2, b2);
    selectGroupsFromTriangles(!state);
    endSelectionDifference();
    return true;
}

bool Model::selectBoneJointsInVolume(bool state, int axisA, int axisB, double a1, double b1,
                                     double a2, double b2)
{
    beginSelectionDifference();
    const Rectangle r(a1, b1, a2, b2);
    for (Joint* j : m_joints)
        if (j->m_visible && r.contains(j->m_final.get(3, axisA), j->m_final.get(3, axisB)))
            j->m_selected = state;
    endSelectionDifference();
    return true;
}

// ---- derived selections --------------------------------------------------------------------

void Model::selectVerticesFromTriangles()
{
    unselectEvery(m_vertices);
    for (const Triangle* t : m_triangles)
        if (t->m_selected)
            for (unsigned int v : t->m_vertexIndices)
                setSelected(m_vertices, v, true);
}

void Model::selectTrianglesFromGroups()
{
    unselectEvery(m_triangles);
    for (const Group* g : m_groups)
    {
        if (!g->m_selected)
            continue;
        for (int t : g->m_triangleIndices)
            if (t >= 0 && t < (int)m_triangles.size() && m_triangles[t]->m_visible)
                m_triangles[t]->m_selected = true;
    }
    selectVerticesFromTriangles();
}

void Model::selectTrianglesFromVertices(bool all)
{
    unselectEvery(m_triangles);
    for (Triangle* t : m_triangles)
    {
        if (!t->m_visible)
            continue;
        int selected = 0;
        for (unsigned int v : t->m_vertexIndices)
            selected += isSelected(m_vertices, v) ? 1 : 0;
        t->m_selected = all ? selected == 3 : selected > 0;
    }
    if (all)
        selectVerticesFromTriangles();
}

void Model::selectGroupsFromTriangles(bool all)
{
    unselectEvery(m_groups);
    for (Group* g : m_groups)
    {
        size_t selected = 0;
        for (int t : g->m_triangleIndices)
            selected += (t >= 0 && isSelected(m_triangles, (unsigned)t)) ? 1 : 0;
        g->m_selected = all ? selected == g->m_triangleIndices.size() : selected != 0;
    }
    selectTrianglesFromGroups();
}

// ---- whole selection -------------------------------------------------------------------------

bool Model::invertSelection()
{
    beginSelectionDifference();
    switch (m_selectionMode)
    {
    case SelectVertices:
        for (Vertex* v : m_vertices)
            if (v->m_visible)
                v->m_selected = !v->m_selected;
        break;
    case SelectTriangles:
        for (Triangle* t : m_triangles)
            if (t->m_visible)
                t->m_selected = !t->m_selected;
        selectVerticesFromTriangles();
        break;
    case SelectGroups:
        for (Group* g : m_groups)
            g->m_selected = !g->m_selected;
        selectTrianglesFromGroups();
        break;
    case SelectJoints:
        for (Joint* j : m_joints)
            j->m_selected = !j->m_selected;
        break;
    default:
        break;
    }
    endSelectionDifference();
    return true;
}

bool Model::unselectAll()
{
    beginSelectionDifference();
    unselectEvery(m_vertices);
    unselectEvery(m_triangles);
    unselectEvery(m_groups);
    unselectEvery(m_joints);
    endSelectionDifference();
    return true;
}

bool Model::unselectAllVertices() { return unselectEvery(m_vertices); }
bool Model::unselectAllTriangles() { return unselectEvery(m_triangles); }
bool Model::unselectAllGroups() { return unselectEvery(m_groups); }
bool Model::unselectAllBoneJoints() { return unselectEvery(m_joints); }

void Model::beginSelectionDifference()
{
    if (!m_undoEnabled)
        return;
    markSelected(m_vertices);
    markSelected(m_triangles);
    markSelected(m_groups);
    markSelected(m_joints);
}

// One record per kind with a change, vertices first.
void Model::endSelectionDifference()
{
    sendUndo(changedSinceMarked(m_vertices, SelectVertices));
    sendUndo(changedSinceMarked(m_triangles, SelectTriangles));
    sendUndo(changedSinceMarked(m_groups, SelectGroups));
    sendUndo(changedSinceMarked(m_joints, SelectJoints));
}

// ---- hiding ----------------------------------------------------------------------------------

bool Model::hideVertex(unsigned int v) { return setVisible(m_vertices, v, false, m_animationMode); }
bool Model::unhideVertex(unsigned int v) { return setVisible(m_vertices, v, true, m_animationMode); }
bool Model::hideTriangle(unsigned int t) { return setVisible(m_triangles, t, false, m_animationMode); }
bool Model::unhideTriangle(unsigned int t) { return setVisible(m_triangles, t, true, m_animationMode); }
bool Model::hideJoint(unsigned int j) { return setVisible(m_joints, j, false, m_animationMode); }
bool Model::unhideJoint(unsigned int j) { return setVisible(m_joints, j, true, m_animationMode); }

// Hides the selected triangles, the triangles that use a selected vertex which is no corner
// of a selected triangle, the vertices no visible triangle uses any more, and the selected
// joints; then clears the selection.
bool Model::hideSelected()
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;

    for (Vertex* v : m_vertices)
        v->m_marked = v->m_selected;

    HideChanges<Triangle> triangles(m_triangles, SelectTriangles);
    for (unsigned t = 0; t < m_triangles.size(); ++t)
    {
        if (!m_triangles[t]->m_selected)
            continue;
        triangles.set(t, false);
        for (unsigned int v : m_triangles[t]->m_vertexIndices)
            if (v < m_vertices.size())
                m_vertices[v]->m_marked = false;
    }
    for (unsigned t = 0; t < m_triangles.size(); ++t)
    {
        if (!m_triangles[t]->m_visible)
            continue;
        for (unsigned int v : m_triangles[t]->m_vertexIndices)
        {
            if (v < m_vertices.size() && m_vertices[v]->m_marked)
            {
                triangles.set(t, false);
                break;
            }
        }
    }

    markVerticesWithoutVisibleTriangle(m_vertices, m_triangles);
    HideChanges<Vertex> vertices(m_vertices, SelectVertices);
    for (unsigned v = 0; v < m_vertices.size(); ++v)
        if (m_vertices[v]->m_visible && m_vertices[v]->m_marked)
            vertices.set(v, false);

    HideChanges<Joint> joints(m_joints, SelectJoints);
    for (unsigned j = 0; j < m_joints.size(); ++j)
        if (m_joints[j]->m_selected)
            joints.set(j, false);

    sendUndo(triangles.take());
    sendUndo(vertices.take());
    sendUndo(joints.take());
    unselectAll();
    return true;
}

// Hides every triangle with an unselected corner that is not selected itself, the vertices
// no visible triangle uses any more, and the unselected joints; then clears the selection.
bool Model::hideUnselected()
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;

    HideChanges<Triangle> triangles(m_triangles, SelectTriangles);
    for (unsigned t = 0; t < m_triangles.size(); ++t)
    {
        if (m_triangles[t]->m_selected)
            continue;
        for (unsigned int v : m_triangles[t]->m_vertexIndices)
        {
            if (!isSelected(m_vertices, v))
            {
                log_debug("triangle %d is unselected, hiding\n", (int)t);
                triangles.set(t, false);
                break;
            }
        }
    }

    markVerticesWithoutVisibleTriangle(m_vertices, m_triangles);
    HideChanges<Vertex> vertices(m_vertices, SelectVertices);
    for (unsigned v = 0; v < m_vertices.size(); ++v)
    {
        if (m_vertices[v]->m_visible && m_vertices[v]->m_marked)
        {
            log_debug("vertex %d is visible and marked, hiding\n", (int)v);
            vertices.set(v, false);
        }
    }

    HideChanges<Joint> joints(m_joints, SelectJoints);
    for (unsigned j = 0; j < m_joints.size(); ++j)
        if (m_joints[j]->m_visible && !m_joints[j]->m_selected)
            joints.set(j, false);

    sendUndo(triangles.take());
    sendUndo(vertices.take());
    sendUndo(joints.take());
    unselectAll();
    return true;
}

bool Model::unhideAll()
{
    if (m_animationMode != ANIMMODE_NONE)
        return false;

    HideChanges<Vertex> vertices(m_vertices, SelectVertices);
    for (unsigned v = 0; v < m_vertices.size(); ++v)
        if (!m_vertices[v]->m_visible)
            vertices.set(v, true);
    HideChanges<Triangle> triangles(m_triangles, SelectTriangles);
    for (unsigned t = 0; t < m_triangles.size(); ++t)
        if (!m_triangles[t]->m_visible)
            triangles.set(t, true);
    HideChanges<Joint> joints(m_joints, SelectJoints);
    for (unsigned j = 0; j < m_joints.size(); ++j)
        if (!m_joints[j]->m_visible)
            joints.set(j, true);

    sendUndo(vertices.take());
    sendUndo(triangles.take());
    sendUndo(joints.take());
    return true;
}

void Model::hideTrianglesFromVertices()
{
    for (Triangle* t : m_triangles)
        for (unsigned int v : t->m_vertexIndices)
            if (v < m_vertices.size() && !m_vertices[v]->m_visible)
                t->m_visible = false;
}

void Model::unhideTrianglesFromVertices()
{
    for (Triangle* t : m_triangles)
    {
        bool allVisible = true;
        for (unsigned int v : t->m_vertexIndices)
            allVisible = allVisible && v < m_vertices.size() && m_vertices[v]->m_visible;
        if (allVisible)
            t->m_visible = true;
    }
}

void Model::hideVerticesFromTriangles()
{
    for (Vertex* v : m_vertices)
        v->m_visible = false;
    unhideVerticesFromTriangles();
}

void Model::unhideVerticesFromTriangles()
{
    for (const Triangle* t : m_triangles)
        if (t->m_visible)
            for (unsigned int v : t->m_vertexIndices)
                if (v < m_vertices.size())
                    m_vertices[v]->m_visible = true;
}

void Model::beginHideDifference()
{
    if (!m_undoEnabled)
        return;
    for (Vertex* v : m_vertices)
        v->m_marked = v->m_visible;
    for (Triangle* t : m_triangles)
        t->m_marked = t->m_visible;
}

// Records the visibility changes since beginHideDifference of the kind the selection mode
// shows (triangles for groups too); the record is sent even when it is empty.
void Model::endHideDifference()
{
    if (!m_undoEnabled)
        return;
    if (m_selectionMode == SelectVertices)
        sendUndo(visibilityChanges(m_vertices, SelectVertices));
    else if (m_selectionMode == SelectTriangles || m_selectionMode == SelectGroups)
        sendUndo(visibilityChanges(m_triangles, SelectTriangles));
}
