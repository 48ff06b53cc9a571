#include "modelundo.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "log.h"

namespace
{

// `other` as a record of exactly class R, or null (also for a null `other`).
template <typename R>
R* sameClass(Undo* other)
{
    if (other && typeid(*other) == typeid(R))
        return static_cast<R*>(other);
    return nullptr;
}

// ---- element entries ---------------------------------------------------------
// Each entry of a creation or deletion record: index, element pointer and whether the
// record holds the element. Taking an element out or putting it back changes the holder
// only when the model's back-end acted; entries in the wrong state are skipped.

template <typename Entry, typename Element>
void putBackForward(Model* model, std::list<Entry>& list, Element* Entry::*element,
                    bool (Model::*insert)(unsigned int, Element*))
{
    for (Entry& e : list)
        if (e.held && (model->*insert)(e.index, e.*element))
            e.held = false;
}

template <typename Entry, typename Element>
void putBackReverse(Model* model, std::list<Entry>& list, Element* Entry::*element,
                    bool (Model::*insert)(unsigned int, Element*))
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->held && (model->*insert)(it->index, (*it).*element))
            it->held = false;
}

template <typename Entry>
void takeOutForward(Model* model, std::list<Entry>& list, bool (Model::*remove)(unsigned int))
{
    for (Entry& e : list)
        if (!e.held && (model->*remove)(e.index))
            e.held = true;
}

template <typename Entry>
void takeOutReverse(Model* model, std::list<Entry>& list, bool (Model::*remove)(unsigned int))
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!it->held && (model->*remove)(it->index))
            it->held = true;
}

// Gives every element the record holds back to its pool, first entry first.
template <typename Entry, typename Element>
void releaseHeld(std::list<Entry>& list, Element* Entry::*element)
{
    for (Entry& e : list)
    {
        if (e.held)
        {
            (e.*element)->release();
            e.held = false;
        }
    }
}

// Appends the entries of a newer record of the same class, which hands its elements over.
template <typename Entry>
void appendEntries(std::list<Entry>& list, const std::list<Entry>& newer)
{
    list.insert(list.end(), newer.begin(), newer.end());
}

// Size of a record with a list: a base of 8 bytes plus a fixed amount per entry.
template <typename Entry>
unsigned listSize(const std::list<Entry>& list, unsigned perEntry)
{
    return 8 + perEntry * static_cast<unsigned>(list.size());
}

}  // namespace

// ---- MU_NoOp -------------------------------------------------------------------

bool MU_NoOp::combine(Undo* other)
{
    if (sameClass<MU_NoOp>(other))
        return true;
    log_debug("couldn't combine with NoOp\n");
    return false;
}

// ---- MU_AddVertex ----------------------------------------------------------

void MU_AddVertex::undo(Model* model)
{
    log_debug("undo add vertex\n");
    takeOutReverse(model, m_list, &Model::removeVertex);
}

void MU_AddVertex::redo(Model* model)
{
    putBackForward(model, m_list, &AddVertex_t::vertex, &Model::insertVertex);
}

bool MU_AddVertex::combine(Undo* other)
{
    MU_AddVertex* newer = sameClass<MU_AddVertex>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add vertex\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_AddVertex::undoRelease()
{
    releaseHeld(m_list, &AddVertex_t::vertex);
}

void MU_AddVertex::redoRelease()
{
    releaseHeld(m_list, &AddVertex_t::vertex);
}

unsigned MU_AddVertex::size() const
{
    return listSize(m_list, 48);
}

void MU_AddVertex::addVertex(unsigned index, Model::Vertex* vertex)
{
    if (vertex)
        m_list.push_back({index, vertex, false});
}

// ---- MU_AddTriangle --------------------------------------------------------

void MU_AddTriangle::undo(Model* model)
{
    log_debug("undo add triangle\n");
    takeOutReverse(model, m_list, &Model::removeTriangle);
}

void MU_AddTriangle::redo(Model* model)
{
    putBackForward(model, m_list, &AddTriangle_t::triangle, &Model::insertTriangle);
}

bool MU_AddTriangle::combine(Undo* other)
{
    MU_AddTriangle* newer = sameClass<MU_AddTriangle>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add triangle\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_AddTriangle::undoRelease()
{
    releaseHeld(m_list, &AddTriangle_t::triangle);
}

void MU_AddTriangle::redoRelease()
{
    releaseHeld(m_list, &AddTriangle_t::triangle);
}

unsigned MU_AddTriangle::size() const
{
    return listSize(m_list, 200);
}

void MU_AddTriangle::addTriangle(unsigned index, Model::Triangle* triangle)
{
    if (triangle)
        m_list.push_back({index, triangle, false});
}

// ---- MU_AddGroup -----------------------------------------------------------

void MU_AddGroup::undo(Model* model)
{
    log_debug("undo add group\n");
    takeOutReverse(model, m_list, &Model::removeGroup);
}

void MU_AddGroup::redo(Model* model)
{
    putBackForward(model, m_list, &AddGroup_t::group, &Model::insertGroup);
}

bool MU_AddGroup::combine(Undo* other)
{
    MU_AddGroup* newer = sameClass<MU_AddGroup>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add group\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_AddGroup::undoRelease()
{
    releaseHeld(m_list, &AddGroup_t::group);
}

void MU_AddGroup::redoRelease()
{
    releaseHeld(m_list, &AddGroup_t::group);
}

unsigned MU_AddGroup::size() const
{
    return listSize(m_list, 40);
}

void MU_AddGroup::addGroup(unsigned index, Model::Group* group)
{
    if (group)
        m_list.push_back({index, group, false});
}

// ---- MU_AddTexture ---------------------------------------------------------

void MU_AddTexture::undo(Model* model)
{
    log_debug("undo add texture\n");
    takeOutReverse(model, m_list, &Model::removeTexture);
}

void MU_AddTexture::redo(Model* model)
{
    putBackForward(model, m_list, &AddTexture_t::material, &Model::insertTexture);
}

bool MU_AddTexture::combine(Undo* other)
{
    MU_AddTexture* newer = sameClass<MU_AddTexture>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add texture\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_AddTexture::undoRelease()
{
    releaseHeld(m_list, &AddTexture_t::material);
}

void MU_AddTexture::redoRelease()
{
    releaseHeld(m_list, &AddTexture_t::material);
}

unsigned MU_AddTexture::size() const
{
    return listSize(m_list, 124);
}

void MU_AddTexture::addTexture(unsigned index, Model::Material* material)
{
    if (material)
        m_list.push_back({index, material, false});
}

// ---- MU_DeleteVertex -------------------------------------------------------

void MU_DeleteVertex::undo(Model* model)
{
    log_debug("undo delete vertex\n");
    putBackReverse(model, m_list, &DeleteVertex_t::vertex, &Model::insertVertex);
}

void MU_DeleteVertex::redo(Model* model)
{
    takeOutForward(model, m_list, &Model::removeVertex);
}

bool MU_DeleteVertex::combine(Undo* other)
{
    MU_DeleteVertex* newer = sameClass<MU_DeleteVertex>(other);
    if (!newer)
    {
        log_debug("couldn't combine with delete vertex\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_DeleteVertex::undoRelease()
{
    releaseHeld(m_list, &DeleteVertex_t::vertex);
}

void MU_DeleteVertex::redoRelease()
{
    releaseHeld(m_list, &DeleteVertex_t::vertex);
}

unsigned MU_DeleteVertex::size() const
{
    return listSize(m_list, 48);
}

void MU_DeleteVertex::deleteVertex(unsigned index, Model::Vertex* vertex)
{
    m_list.push_back({index, vertex, true});
}

// ---- MU_DeleteTriangle -----------------------------------------------------

void MU_DeleteTriangle::undo(Model* model)
{
    log_debug("undo delete triangle\n");
    putBackReverse(model, m_list, &DeleteTriangle_t::triangle, &Model::insertTriangle);
}

void MU_DeleteTriangle::redo(Model* model)
{
    takeOutForward(model, m_list, &Model::removeTriangle);
}

bool MU_DeleteTriangle::combine(Undo* other)
{
    MU_DeleteTriangle* newer = sameClass<MU_DeleteTriangle>(other);
    if (!newer)
    {
        log_debug("couldn't combine with delete triangle\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_DeleteTriangle::undoRelease()
{
    releaseHeld(m_list, &DeleteTriangle_t::triangle);
}

void MU_DeleteTriangle::redoRelease()
{
    releaseHeld(m_list, &DeleteTriangle_t::triangle);
}

unsigned MU_DeleteTriangle::size() const
{
    return listSize(m_list, 200);
}

void MU_DeleteTriangle::deleteTriangle(unsigned index, Model::Triangle* triangle)
{
    m_list.push_back({index, triangle, true});
}

// ---- MU_DeleteGroup --------------------------------------------------------

void MU_DeleteGroup::undo(Model* model)
{
    log_debug("undo delete group\n");
    putBackReverse(model, m_list, &DeleteGroup_t::group, &Model::insertGroup);
}

void MU_DeleteGroup::redo(Model* model)
{
    takeOutForward(model, m_list, &Model::removeGroup);
}

bool MU_DeleteGroup::combine(Undo* other)
{
    MU_DeleteGroup* newer = sameClass<MU_DeleteGroup>(other);
    if (!newer)
    {
        log_debug("couldn't combine with delete group\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_DeleteGroup::undoRelease()
{
    releaseHeld(m_list, &DeleteGroup_t::group);
}

void MU_DeleteGroup::redoRelease()
{
    releaseHeld(m_list, &DeleteGroup_t::group);
}

unsigned MU_DeleteGroup::size() const
{
    return listSize(m_list, 40);
}

void MU_DeleteGroup::deleteGroup(unsigned index, Model::Group* group)
{
    m_list.push_back({index, group, true});
}

// ---- MU_DeleteTexture ------------------------------------------------------

void MU_DeleteTexture::undo(Model* model)
{
    log_debug("undo delete texture\n");
    putBackReverse(model, m_list, &DeleteTexture_t::material, &Model::insertTexture);
}

void MU_DeleteTexture::redo(Model* model)
{
    takeOutForward(model, m_list, &Model::removeTexture);
}

bool MU_DeleteTexture::combine(Undo* other)
{
    MU_DeleteTexture* newer = sameClass<MU_DeleteTexture>(other);
    if (!newer)
    {
        log_debug("couldn't combine with delete texture\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

void MU_DeleteTexture::undoRelease()
{
    releaseHeld(m_list, &DeleteTexture_t::material);
}

void MU_DeleteTexture::redoRelease()
{
    releaseHeld(m_list, &DeleteTexture_t::material);
}

unsigned MU_DeleteTexture::size() const
{
    return listSize(m_list, 124);
}

void MU_DeleteTexture::deleteTexture(unsigned index, Model::Material* material)
{
    m_list.push_back({index, material, true});
}

// ---- MU_AddToGroup -------------------------------------------------------------

void MU_AddToGroup::undo(Model* model)
{
    log_debug("undo add to group\n");
    for (const _AddToGroup& e : m_list)
        model->removeTriangleFromGroup(e.group, e.triangle);
}

void MU_AddToGroup::redo(Model* model)
{
    for (const _AddToGroup& e : m_list)
        model->addTriangleToGroup(e.group, e.triangle);
}

bool MU_AddToGroup::combine(Undo* other)
{
    MU_AddToGroup* newer = sameClass<MU_AddToGroup>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add to group\n");
        return false;
    }
    for (const _AddToGroup& e : newer->m_list)
        addToGroup(e.group, e.triangle);
    return true;
}

unsigned MU_AddToGroup::size() const
{
    return listSize(m_list, 8);
}

void MU_AddToGroup::addToGroup(unsigned group, unsigned triangle)
{
    for (_AddToGroup& e : m_list)
    {
        if (e.triangle == triangle)
        {
            e.group = group;
            return;
        }
    }
    m_list.push_back({group, triangle});
}

// ---- MU_RemoveFromGroup --------------------------------------------------------

void MU_RemoveFromGroup::undo(Model* model)
{
    log_debug("undo remove from group\n");
    for (const _RemoveFromGroup& e : m_list)
        model->addTriangleToGroup(e.group, e.triangle);
}

void MU_RemoveFromGroup::redo(Model* model)
{
    for (const _RemoveFromGroup& e : m_list)
        model->removeTriangleFromGroup(e.group, e.triangle);
}

bool MU_RemoveFromGroup::combine(Undo* other)
{
    MU_RemoveFromGroup* newer = sameClass<MU_RemoveFromGroup>(other);
    if (!newer)
    {
        log_debug("couldn't combine with remove from group\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

unsigned MU_RemoveFromGroup::size() const
{
    return listSize(m_list, 8);
}

void MU_RemoveFromGroup::removeFromGroup(unsigned group, unsigned triangle)
{
    m_list.push_back({group, triangle});
}

// ---- selection and visibility ------------------------------------------------

namespace
{

// Sets one flag per entry, in list order; `state` picks the entry's old or new flag.
template <typename List, typename Entry = typename List::value_type, typename Set>
void replayFlags(const List& list, bool Entry::*state, Set set)
{
    for (const Entry& e : list)
        set(e.number, e.*state);
}

// Shows (visible) or hides one element of a kind with a visibility of its own; groups and
// the other modes have none, and nothing is called for them.
void setVisibility(Model* model, Model::SelectionMode mode, int number, bool visible)
{
    const unsigned index = static_cast<unsigned>(number);
    switch (mode)
    {
    case Model::SelectVertices:
        visible ? model->unhideVertex(index) : model->hideVertex(index);
        break;
    case Model::SelectTriangles:
        visible ? model->unhideTriangle(index) : model->hideTriangle(index);
        break;
    case Model::SelectJoints:
        visible ? model->unhideJoint(index) : model->hideJoint(index);
        break;
    default:
        break;
    }
}

}  // namespace

// ---- MU_SelectionMode ----------------------------------------------------------

void MU_SelectionMode::undo(Model* model)
{
    log_debug("undo selection mode %d\n", m_oldMode);
    model->setSelectionMode(m_oldMode);
}

void MU_SelectionMode::redo(Model* model)
{
    log_debug("redo selection mode %d\n", m_mode);
    model->setSelectionMode(m_mode);
}

bool MU_SelectionMode::combine(Undo* other)
{
    MU_SelectionMode* newer = sameClass<MU_SelectionMode>(other);
    if (!newer)
    {
        log_debug("couldn't combine with select\n");
        return false;
    }
    m_mode = newer->m_mode;
    return true;
}

unsigned MU_SelectionMode::size() const
{
    return 12;
}

void MU_SelectionMode::setSelectionMode(Model::SelectionMode mode, Model::SelectionMode oldMode)
{
    m_mode = mode;
    m_oldMode = oldMode;
}

// ---- MU_Select -------------------------------------------------------------------

MU_Select::MU_Select(Model::SelectionMode mode) : m_mode(mode) {}

void MU_Select::undo(Model* model)
{
    replayFlags(m_diff, &SelectionDifference_t::oldSelected, [&](int number, bool selected) {
        model->setSelectionState(m_mode, static_cast<unsigned>(number), selected);
    });
}

void MU_Select::redo(Model* model)
{
    log_debug("redo select %d\n", m_mode);
    replayFlags(m_diff, &SelectionDifference_t::selected, [&](int number, bool selected) {
        model->setSelectionState(m_mode, static_cast<unsigned>(number), selected);
    });
}

bool MU_Select::combine(Undo*)
{
    log_debug("couldn't combine with select\n");
    return false;
}

unsigned MU_Select::size() const
{
    return 24 + 8 * diffCount();
}

void MU_Select::setSelectionDifference(int number, bool selected, bool oldSelected)
{
    const SelectionDifference_t entry = {number, selected, oldSelected};
    unsigned index = 0;
    if (m_diff.find_sorted(entry, index))
        m_diff[index].selected = selected;
    else
        m_diff.insert_sorted(entry);
}

// ---- MU_Hide -----------------------------------------------------------------------

MU_Hide::MU_Hide(Model::SelectionMode mode) : m_mode(mode) {}

void MU_Hide::undo(Model* model)
{
    log_debug("undo hide\n");
    replayFlags(m_diff, &HideDifference_t::oldVisible, [&](int number, bool visible) {
        setVisibility(model, m_mode, number, visible);
    });
}

void MU_Hide::redo(Model* model)
{
    replayFlags(m_diff, &HideDifference_t::visible, [&](int number, bool visible) {
        setVisibility(model, m_mode, number, visible);
    });
}

bool MU_Hide::combine(Undo* other)
{
    MU_Hide* newer = sameClass<MU_Hide>(other);
    if (!newer || newer->m_mode != m_mode)
    {
        log_debug("couldn't combine with hide\n");
        return false;
    }
    for (const HideDifference_t& e : newer->m_diff)
        setHideDifference(e.number, e.visible, e.oldVisible);
    return true;
}

unsigned MU_Hide::size() const
{
    return 12 + 8 * static_cast<unsigned>(m_diff.size());
}

void MU_Hide::setHideDifference(int number, bool visible, bool oldVisible)
{
    for (HideDifference_t& e : m_diff)
    {
        if (e.number == number)
        {
            e.visible = visible;
            return;
        }
    }
    m_diff.push_back({number, visible, oldVisible});
}

// ---- MU_MoveVertex -------------------------------------------------------------

bool MU_MoveVertex::MoveVertex_t::operator<(const MoveVertex_t& rhs) const
{
    if (number != rhs.number)
        return number < rhs.number;
    return !isJoint && rhs.isJoint;
}

bool MU_MoveVertex::MoveVertex_t::operator==(const MoveVertex_t& rhs) const
{
    return number == rhs.number && isJoint == rhs.isJoint;
}

void MU_MoveVertex::undo(Model* model)
{
    log_debug("undo move vertex\n");
    for (const MoveVertex_t& e : m_vertices)
    {
        if (e.isJoint)
            model->moveBoneJoint(e.number, e.oldx, e.oldy, e.oldz);
        else
            model->moveVertex(e.number, e.oldx, e.oldy, e.oldz);
    }
}

void MU_MoveVertex::redo(Model* model)
{
    for (const MoveVertex_t& e : m_vertices)
    {
        if (e.isJoint)
            model->moveBoneJoint(e.number, e.x, e.y, e.z);
        else
            model->moveVertex(e.number, e.x, e.y, e.z);
    }
}

bool MU_MoveVertex::combine(Undo* other)
{
    MU_MoveVertex* newer = sameClass<MU_MoveVertex>(other);
    if (!newer)
    {
        log_debug("couldn't combine with move vertex\n");
        return false;
    }
    for (const MoveVertex_t& e : newer->m_vertices)
        add(e);
    return true;
}

unsigned MU_MoveVertex::size() const
{
    return 20 + 64 * static_cast<unsigned>(m_vertices.size());
}

void MU_MoveVertex::addVertex(int number, double x, double y, double z, double oldx,
                              double oldy, double oldz)
{
    add({number, x, y, z, oldx, oldy, oldz, false});
}

void MU_MoveVertex::addBoneJoint(int number, double x, double y, double z, double oldx,
                                 double oldy, double oldz)
{
    add({number, x, y, z, oldx, oldy, oldz, true});
}

// A key already held takes the new position and keeps the position from before its first move.
void MU_MoveVertex::add(const MoveVertex_t& entry)
{
    unsigned index;
    if (m_vertices.find_sorted(entry, index))
    {
        MoveVertex_t& held = m_vertices[index];
        held.x = entry.x;
        held.y = entry.y;
        held.z = entry.z;
        return;
    }
    m_vertices.insert_sorted(entry);
}

// ---- transforms of the selection -------------------------------------------------

namespace
{

// Matrix::getInverse gives the identity for a matrix whose determinant, in single precision,
// is below this in magnitude.
const float UNINVERTIBLE_DETERMINANT = 0.0005f;

bool invertible(const Matrix& m)
{
    return std::fabs(m.getDeterminant()) >= UNINVERTIBLE_DETERMINANT;
}

// Selects exactly the given vertices and joints, flag by flag; triangles and groups keep
// theirs.
void selectOnly(Model* model, const std::list<int>& vertices, const std::list<int>& joints)
{
    model->unselectAllVertices();
    model->unselectAllBoneJoints();
    for (int v : vertices)
        model->setSelectionState(Model::SelectVertices, v, true);
    for (int j : joints)
        model->setSelectionState(Model::SelectJoints, j, true);
}

}  // namespace

void SelectionTransformUndo::undo(Model* model)
{
    log_debug("%s", undoLine());
    if (invertible(m_matrix))
        applyToCovered(model, m_matrix.getInverse());
    else
        restoreCovered(model);
}

void SelectionTransformUndo::redo(Model* model)
{
    applyToCovered(model, m_matrix);
}

void SelectionTransformUndo::addVertex(unsigned vertex, const double* oldCoord)
{
    m_vertices.push_back({vertex, {oldCoord[0], oldCoord[1], oldCoord[2]}});
}

void SelectionTransformUndo::addSelectedJoint(unsigned joint)
{
    m_selectedJoints.push_back(joint);
}

void SelectionTransformUndo::addJointState(unsigned joint, const double* oldRotation,
                                           const double* oldTranslation)
{
    m_jointStates.push_back({joint,
                             {oldRotation[0], oldRotation[1], oldRotation[2]},
                             {oldTranslation[0], oldTranslation[1], oldTranslation[2]}});
}

bool SelectionTransformUndo::sameCoverage(const SelectionTransformUndo& other) const
{
    return m_selectedJoints == other.m_selectedJoints &&
           std::equal(m_vertices.begin(), m_vertices.end(), other.m_vertices.begin(),
                      other.m_vertices.end(),
                      [](const VertexState_t& a, const VertexState_t& b) {
                          return a.vertex == b.vertex;
                      });
}

bool SelectionTransformUndo::mergeMatrix(const SelectionTransformUndo& newer)
{
    if (!sameCoverage(newer))
        return false;
    m_matrix = m_matrix * newer.m_matrix;
    return true;
}

unsigned SelectionTransformUndo::coverageSize() const
{
    return 28 * static_cast<unsigned>(m_vertices.size()) +
           4 * static_cast<unsigned>(m_selectedJoints.size()) +
           52 * static_cast<unsigned>(m_jointStates.size());
}

// Runs the edit's operation with the covered vertices and joints as the selection, then puts
// the selection back as it was. Recording stays off throughout, so the operation sends
// nothing.
void SelectionTransformUndo::applyToCovered(Model* model, const Matrix& m)
{
    const bool wasRecording = model->setUndoEnabled(false);
    const std::list<int> selectedVertices = model->getSelectedVertices();
    const std::list<int> selectedJoints = model->getSelectedBoneJoints();

    std::list<int> vertices;
    for (const VertexState_t& v : m_vertices)
        vertices.push_back(static_cast<int>(v.vertex));
    const std::list<int> joints(m_selectedJoints.begin(), m_selectedJoints.end());
    selectOnly(model, vertices, joints);
    apply(model, m);
    selectOnly(model, selectedVertices, selectedJoints);

    model->setUndoEnabled(wasRecording);
}

// The undo of a matrix without an inverse: every covered vertex and changed joint gets its
// value from before the edit back. The edit acted only without an animation shown, and so
// does this.
void SelectionTransformUndo::restoreCovered(Model* model)
{
    if (model->getAnimationMode() != Model::ANIMMODE_NONE)
        return;
    const bool wasRecording = model->setUndoEnabled(false);
    for (const VertexState_t& v : m_vertices)
        model->moveVertex(v.vertex, v.coord[0], v.coord[1], v.coord[2]);
    for (const JointState_t& j : m_jointStates)
    {
        model->setBoneJointRotation(j.joint, j.rotation);
        model->setBoneJointTranslation(j.joint, j.translation);
    }
    if (!m_jointStates.empty())
        model->setupJoints();
    model->setUndoEnabled(wasRecording);
}

// ---- MU_TranslateSelectedVertices ------------------------------------------------

bool MU_TranslateSelectedVertices::combine(Undo* other)
{
    MU_TranslateSelectedVertices* newer = sameClass<MU_TranslateSelectedVertices>(other);
    if (newer && mergeMatrix(*newer))
        return true;
    log_debug("couldn't combine with translate vertices\n");
    return false;
}

unsigned MU_TranslateSelectedVertices::size() const
{
    return 136 + coverageSize();
}

void MU_TranslateSelectedVertices::setMatrix(const Matrix& m)
{
    m_matrix = m;
}

void MU_TranslateSelectedVertices::apply(Model* model, const Matrix& m)
{
    model->translateSelectedVertices(m);
}

const char* MU_TranslateSelectedVertices::undoLine() const
{
    return "undo translate selected vertices\n";
}

// ---- MU_RotateSelectedVerticesOnPoint ------------------------------------------

MU_RotateSelectedVerticesOnPoint::MU_RotateSelectedVerticesOnPoint() : m_point{0.0, 0.0, 0.0}
{
}

bool MU_RotateSelectedVerticesOnPoint::combine(Undo* other)
{
    MU_RotateSelectedVerticesOnPoint* newer = sameClass<MU_RotateSelectedVerticesOnPoint>(other);
    if (!newer)
    {
        log_debug("couldn't combine with rotate vertices\n");
        return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (m_point[i] != newer->m_point[i])
        {
            log_debug("couldn't combine with rotate vertices, points dissimilar\n");
            return false;
        }
    }
    if (mergeMatrix(*newer))
        return true;
    log_debug("couldn't combine with rotate vertices\n");
    return false;
}

unsigned MU_RotateSelectedVerticesOnPoint::size() const
{
    return 160 + coverageSize();
}

void MU_RotateSelectedVerticesOnPoint::setMatrixPoint(const Matrix& m, const double* point)
{
    m_matrix = m;
    for (int i = 0; i < 3; ++i)
        m_point[i] = point[i];
}

void MU_RotateSelectedVerticesOnPoint::apply(Model* model, const Matrix& m)
{
    model->rotateSelectedVerticesOnPoint(m, m_point);
}

const char* MU_RotateSelectedVerticesOnPoint::undoLine() const
{
    return "undo rotate selected vertices on point\n";
}

// ---- MU_ApplyMatrix ------------------------------------------------------------

bool MU_ApplyMatrix::combine(Undo* other)
{
    MU_ApplyMatrix* newer = sameClass<MU_ApplyMatrix>(other);
    return newer && mergeMatrix(*newer);
}

unsigned MU_ApplyMatrix::size() const
{
    return 136 + coverageSize();
}

void MU_ApplyMatrix::setMatrix(const Matrix& m)
{
    m_matrix = m;
}

void MU_ApplyMatrix::apply(Model* model, const Matrix& m)
{
    model->applyMatrix(m);
}

const char* MU_ApplyMatrix::undoLine() const
{
    return "undo apply matrix\n";
}

// ---- MU_SetTriangleVertices ------------------------------------------------------

void MU_SetTriangleVertices::undo(Model* model)
{
    log_debug("undo set triangle vertices\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->setTriangleVertices(it->triangle, it->oldVertices[0], it->oldVertices[1],
                                   it->oldVertices[2]);
}

void MU_SetTriangleVertices::redo(Model* model)
{
    for (const TriangleVertices_t& e : m_list)
        model->setTriangleVertices(e.triangle, e.newVertices[0], e.newVertices[1],
                                   e.newVertices[2]);
}

bool MU_SetTriangleVertices::combine(Undo* other)
{
    MU_SetTriangleVertices* newer = sameClass<MU_SetTriangleVertices>(other);
    if (!newer)
    {
        log_debug("couldn't combine with set triangle vertices\n");
        return false;
    }
    for (const TriangleVertices_t& e : newer->m_list)
        setTriangleVertices(e.triangle, e.newVertices[0], e.newVertices[1], e.newVertices[2],
                            e.oldVertices[0], e.oldVertices[1], e.oldVertices[2]);
    return true;
}

unsigned MU_SetTriangleVertices::size() const
{
    return listSize(m_list, 28);
}

// A triangle already held takes the new corners and keeps those from before its first change.
void MU_SetTriangleVertices::setTriangleVertices(unsigned triangle, unsigned new0,
                                                 unsigned new1, unsigned new2, unsigned old0,
                                                 unsigned old1, unsigned old2)
{
    for (TriangleVertices_t& e : m_list)
    {
        if (e.triangle == triangle)
        {
            e.newVertices[0] = new0;
            e.newVertices[1] = new1;
            e.newVertices[2] = new2;
            return;
        }
    }
    m_list.push_back({triangle, {new0, new1, new2}, {old0, old1, old2}});
}

// ---- MU_InvertNormal -------------------------------------------------------------

void MU_InvertNormal::undo(Model* model)
{
    log_debug("undo invert normal\n");
    for (int t : m_triangles)
        model->invertNormals(t);
}

void MU_InvertNormal::redo(Model* model)
{
    for (auto it = m_triangles.rbegin(); it != m_triangles.rend(); ++it)
        model->invertNormals(*it);
}

bool MU_InvertNormal::combine(Undo* other)
{
    MU_InvertNormal* newer = sameClass<MU_InvertNormal>(other);
    if (!newer)
    {
        log_debug("couldn't combine with invert normal\n");
        return false;
    }
    for (int t : newer->m_triangles)
        addTriangle(t);
    return true;
}

unsigned MU_InvertNormal::size() const
{
    return listSize(m_triangles, 4);
}

// Inverting a triangle twice restores it, so a second inversion cancels the entry.
void MU_InvertNormal::addTriangle(int triangle)
{
    const size_t before = m_triangles.size();
    m_triangles.remove(triangle);
    if (m_triangles.size() == before)
        m_triangles.push_back(triangle);
}

// ---- MU_SubdivideSelected --------------------------------------------------------

void MU_SubdivideSelected::undo(Model*)
{
    log_debug("undo subdivide selected\n");
}

void MU_SubdivideSelected::redo(Model* model)
{
    model->subdivideSelectedTriangles();
}

bool MU_SubdivideSelected::combine(Undo*)
{
    log_debug("couldn't combine with subdivide selected\n");
    return false;
}

unsigned MU_SubdivideSelected::size() const
{
    return 4;
}

// ---- MU_SubdivideTriangle --------------------------------------------------------

// Merges the splits back, last first, then deletes the added vertices, highest first, so the
// lower indices stay valid.
void MU_SubdivideTriangle::undo(Model* model)
{
    log_debug("undo subdivide\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->unsubdivideTriangles(it->a, it->b, it->c, it->d);
    for (auto it = m_vlist.rbegin(); it != m_vlist.rend(); ++it)
        model->deleteVertex(*it);
}

void MU_SubdivideTriangle::redo(Model*)
{
}

// Moves the newer record's splits and vertices over, leaving it empty.
bool MU_SubdivideTriangle::combine(Undo* other)
{
    MU_SubdivideTriangle* newer = sameClass<MU_SubdivideTriangle>(other);
    if (!newer)
    {
        log_debug("couldn't combine with subdivide triangles\n");
        return false;
    }
    while (!newer->m_list.empty())
    {
        const SubdivideTriangle_t& s = newer->m_list.front();
        subdivide(s.a, s.b, s.c, s.d);
        newer->m_list.pop_front();
    }
    while (!newer->m_vlist.empty())
    {
        addVertex(newer->m_vlist.front());
        newer->m_vlist.pop_front();
    }
    return true;
}

unsigned MU_SubdivideTriangle::size() const
{
    return 12 + 16 * static_cast<unsigned>(m_list.size()) +
           4 * static_cast<unsigned>(m_vlist.size());
}

void MU_SubdivideTriangle::subdivide(unsigned a, unsigned b, unsigned c, unsigned d)
{
    m_list.push_back({a, b, c, d});
}

void MU_SubdivideTriangle::addVertex(unsigned v)
{
    m_vlist.push_back(v);
}
