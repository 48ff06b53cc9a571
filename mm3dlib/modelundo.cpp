#include "modelundo.h"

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
