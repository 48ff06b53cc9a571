/*
 * Replays edits of a model backwards and forwards: record classes hold what an edit changed, undo
 * puts the old state back and redo the new one. An edit fills a record through its setter or add
 * method, and combine may then fold a newer record into an older one, so that one undo covers
 * both. Records of created or deleted elements share ownership with the model through a held flag:
 * while it is set the record owns the element and its release methods free it, otherwise the model
 * does. Property records keep an old and a new value per key, and transform records keep a matrix
 * with the vertices and joints it covered. List order matters where indices can shift, so
 * creations and deletions are undone in the reverse of the order in which they are redone.
 */
#include "modelundo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "log.h"

namespace
{

// `other` as a record of exactly class R, or null (also for a null `other`).
template <typename R>
R* sameClass(Undo* other)
{
    // The null test has to come first, because typeid of a dereferenced null pointer to a
    // polymorphic class throws std::bad_typeid. The comparison is exact: an object of a class
    // derived from R does not match, as it would with dynamic_cast.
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
    // List order is the order in which the elements were first created, so each index is valid
    // again when its turn comes. An insert that the model refuses leaves held set, and the record
    // goes on owning the element and frees it on release.
    for (Entry& e : list)
        if (e.held && (model->*insert)(e.index, e.*element))
            e.held = false;
}

// Undo of a deletion. An index was valid at the moment of its own removal, after the earlier
// removals, so the last element removed has to go back first. For removals at 5 and then at 2, the
// insert at 2 comes first and restores the state in which 5 was recorded.
template <typename Entry, typename Element>
void putBackReverse(Model* model, std::list<Entry>& list, Element* Entry::*element,
                    bool (Model::*insert)(unsigned int, Element*))
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->held && (model->*insert)(it->index, (*it).*element))
            it->held = false;
}

// Redo of a deletion, in the order in which the elements first left. The back-end gets only an
// index and not the pointer, so the order must match the recorded one, or another element would be
// taken out while the entry still points to the old one.
template <typename Entry>
void takeOutForward(Model* model, std::list<Entry>& list, bool (Model::*remove)(unsigned int))
{
    for (Entry& e : list)
        if (!e.held && (model->*remove)(e.index))
            e.held = true;
}

// Undo of a creation. The newest element leaves first, so removing it does not move the older
// ones: elements added at 10, 11 and 12 leave as 12, 11 and 10. As in takeOutForward, the model is
// told only the index.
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
        // Entries that are not held belong to the model and are passed over. Clearing the flag
        // afterwards keeps a second call from releasing the same element again.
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
    // The newer entries go behind the older ones, pointers and held flags included, so the list
    // stays in the order of the edits. The forward and reverse walks above rely on that order.
    list.insert(list.end(), newer.begin(), newer.end());
}

// Size of a record with a list: a fixed base (8 bytes unless given) plus a fixed amount per
// entry.
template <typename List>
unsigned listSize(const List& list, unsigned perEntry, unsigned base = 8)
{
    // The amounts are fixed figures and not sizeof values, so they do not follow a change of the
    // entry structs. With the default base, three entries of 48 bytes give 8 + 3 * 48 = 152.
    return base + perEntry * static_cast<unsigned>(list.size());
}

// ---- keyed entries -------------------------------------------------------------
// Property records keep one entry per element: a later change of a held element updates only
// the entry's new value, so that undo restores the value from before the first change.

// The first entry whose key member equals `key`, or null.
template <typename Entry, typename Key>
Entry* findKeyed(std::list<Entry>& list, Key Entry::*member, const Key& key)
{
    // A linear search, so filling a record with many different keys takes time in proportion to
    // the square of their number. Records that use sorted_list search by order instead.
    for (Entry& e : list)
        if (e.*member == key)
            return &e;
    return nullptr;
}

// Records `entry`: an entry already held for its key takes only the new value.
template <typename Entry, typename Key, typename Value>
void setKeyed(std::list<Entry>& list, Key Entry::*key, Value Entry::*newValue,
              const Entry& entry)
{
    // A change from 1 to 2 followed by one from 2 to 5 on the same key leaves a single entry with
    // old value 1 and new value 5; the old value 2 of the second change is dropped. Because a key
    // has one entry, the order of replay between entries does not matter.
    if (Entry* held = findKeyed(list, key, entry.*key))
        held->*newValue = entry.*newValue;
    else
        list.push_back(entry);
}

// Merge of a keyed record: every entry of a newer record of class R goes through `feed` (the
// record's own setter), in order. Any other record gives false, with `line` when there is one.
template <typename R, typename List, typename Feed>
bool mergeEach(Undo* other, List R::*list, const char* line, Feed feed)
{
    R* newer = sameClass<R>(other);
    if (!newer)
    {
        // A null line makes the refusal silent, as MU_SetGroupAngle asks for.
        if (line)
            log_debug("%s", line);
        return false;
    }
    // Going through the setter gives a merged entry the same treatment as a second edit recorded
    // directly: a key held already keeps its older old value, and a new key brings its own along.
    for (const auto& e : newer->*list)
        feed(e);
    return true;
}

// ---- single-element values ---------------------------------------------------------
// A record of one element's value merges only with a newer record of its class for the same
// element, whose new value it takes; its old value stays.

template <typename R, typename Value>
bool takeNewValue(R* self, Undo* other, unsigned R::*index, Value R::*newValue)
{
    // Since the new value is taken in one assignment, Value must be a type that can be assigned as
    // a whole, which a built-in array cannot.
    R* newer = sameClass<R>(other);
    // The index is tested as well as the class, because the record has room for one element only:
    // the new value of another element would otherwise be written to this one on redo. A name
    // changed from a to b and then from b to c becomes one change from a to c.
    if (!newer || newer->*index != self->*index)
        return false;
    self->*newValue = newer->*newValue;
    return true;
}

}  // namespace

// ---- MU_NoOp -------------------------------------------------------------------

bool MU_NoOp::combine(Undo* other)
{
    // Two records of this class merge without copying anything, so the newer one adds nothing to
    // the older.
    if (sameClass<MU_NoOp>(other))
        return true;
    log_debug("couldn't combine with NoOp\n");
    return false;
}

// ---- MU_AddVertex ----------------------------------------------------------

void MU_AddVertex::undo(Model* model)
{
    log_debug("undo add vertex\n");
    // The vertices pass from the model to this record, and their held flags now make the record
    // the one that has to release them.
    takeOutReverse(model, m_list, &Model::removeVertex);
}

// Hands the vertices taken out by undo back to the model at their recorded indices. Without an
// undo before it no entry is held, and the walk changes nothing.
void MU_AddVertex::redo(Model* model)
{
    putBackForward(model, m_list, &AddVertex_t::vertex, &Model::insertVertex);
}

// Takes any newer record of the class without testing a key, because each entry names its own
// index and element. Both edits are then taken back by one undo, the newer vertices first.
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

// Finds something to release only while the addition is undone, because addVertex records its
// entries as not held and only undo sets the flag.
void MU_AddVertex::undoRelease()
{
    releaseHeld(m_list, &AddVertex_t::vertex);
}

// Does the same as undoRelease: the held flag of each entry decides what is freed, not the side
// from which the record is dropped.
void MU_AddVertex::redoRelease()
{
    releaseHeld(m_list, &AddVertex_t::vertex);
}

unsigned MU_AddVertex::size() const
{
    return listSize(m_list, 48);
}

// Records a vertex that is in the model already, so the entry starts as not held and the model
// stays the owner until undo. A null pointer leaves no entry, which keeps the walks and
// releaseHeld from meeting one.
void MU_AddVertex::addVertex(unsigned index, Model::Vertex* vertex)
{
    if (vertex)
        m_list.push_back({index, vertex, false});
}

// ---- MU_AddTriangle --------------------------------------------------------

void MU_AddTriangle::undo(Model* model)
{
    log_debug("undo add triangle\n");
    // Removing the triangles last first keeps the recorded indices of the earlier ones right until
    // they are reached.
    takeOutReverse(model, m_list, &Model::removeTriangle);
}

// The same Triangle objects go back in, not copies, so other records that hold pointers or indices
// to them still match after the redo.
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

// While the triangles are in the model this releases nothing; once undo has taken them out, the
// record is their owner and frees them here.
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

// The triangle must be in the model at this index when the record is filled, because undo removes
// by index alone.
void MU_AddTriangle::addTriangle(unsigned index, Model::Triangle* triangle)
{
    if (triangle)
        m_list.push_back({index, triangle, false});
}

// ---- MU_AddGroup -----------------------------------------------------------

void MU_AddGroup::undo(Model* model)
{
    log_debug("undo add group\n");
    // Only the group objects travel between model and record here; which triangles join a group is
    // kept by MU_AddToGroup.
    takeOutReverse(model, m_list, &Model::removeGroup);
}

void MU_AddGroup::redo(Model* model)
{
    putBackForward(model, m_list, &AddGroup_t::group, &Model::insertGroup);
}

// Appending keeps the older groups in front, so undo takes out the newer record's groups before
// those of this one.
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

// Starts as not held, because the new group is in the model already; a null group is not recorded.
void MU_AddGroup::addGroup(unsigned index, Model::Group* group)
{
    if (group)
        m_list.push_back({index, group, false});
}

// ---- MU_AddTexture ---------------------------------------------------------

void MU_AddTexture::undo(Model* model)
{
    log_debug("undo add texture\n");
    // A texture that the model refuses to remove stays not held, so a later release does not free
    // a material that is still in use.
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

// Calls release on the materials held after an undo; the flag is cleared with it, so redoRelease
// would find nothing left.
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

// Follows the rule of the other creation records: a null material is ignored, any other starts in
// the model's hands.
void MU_AddTexture::addTexture(unsigned index, Model::Material* material)
{
    if (material)
        m_list.push_back({index, material, false});
}

// ---- MU_DeleteVertex -------------------------------------------------------

void MU_DeleteVertex::undo(Model* model)
{
    log_debug("undo delete vertex\n");
    // The mirror image of MU_AddVertex: undo puts back and redo takes out. Deletions go back last
    // first, so each index meets the model as it was just after that vertex had left.
    putBackReverse(model, m_list, &DeleteVertex_t::vertex, &Model::insertVertex);
}

// Repeats the deletions in their first order. After this the record owns the vertices again, as it
// did when it was filled.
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

// A deletion that stands leaves its vertices held, so this frees them. After an undo they are back
// in the model, their flags are clear, and nothing happens.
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

// Records a vertex that has left the model, so the entry starts as held and the record owns it
// from here on. The pointer must not be null: this method does not filter it as addVertex does,
// and releaseHeld calls release through it.
void MU_DeleteVertex::deleteVertex(unsigned index, Model::Vertex* vertex)
{
    m_list.push_back({index, vertex, true});
}

// ---- MU_DeleteTriangle -----------------------------------------------------

void MU_DeleteTriangle::undo(Model* model)
{
    log_debug("undo delete triangle\n");
    // The index and the kept object together restore a triangle as it was, so no list of its
    // corners is needed in the record.
    putBackReverse(model, m_list, &DeleteTriangle_t::triangle, &Model::insertTriangle);
}

void MU_DeleteTriangle::redo(Model* model)
{
    takeOutForward(model, m_list, &Model::removeTriangle);
}

// The newer deletions are appended, so their indices, valid only after the older ones were carried
// out, are still used after them on redo and before them on undo.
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

// The triangle must be out of the model already and not null; it belongs to the record until undo
// puts it back.
void MU_DeleteTriangle::deleteTriangle(unsigned index, Model::Triangle* triangle)
{
    m_list.push_back({index, triangle, true});
}

// ---- MU_DeleteGroup --------------------------------------------------------

void MU_DeleteGroup::undo(Model* model)
{
    log_debug("undo delete group\n");
    // A group that cannot be inserted keeps its held flag and is still freed by a later release.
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

// Frees the groups of a deletion that stands; groups put back by undo are the model's and are left
// alone.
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

// Takes over a group that has been removed from the model. It starts as held, the opposite of
// addGroup.
void MU_DeleteGroup::deleteGroup(unsigned index, Model::Group* group)
{
    m_list.push_back({index, group, true});
}

// ---- MU_DeleteTexture ------------------------------------------------------

void MU_DeleteTexture::undo(Model* model)
{
    log_debug("undo delete texture\n");
    // Putting the materials back in reverse matters here too, since an index recorded after an
    // earlier removal fits only a model without the earlier material.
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

// The record is the last owner of a material whose deletion stands, so the material is released
// here.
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

// The material must be non-null and already out of the model, since the entry starts as held and
// release is called through the pointer.
void MU_DeleteTexture::deleteTexture(unsigned index, Model::Material* material)
{
    m_list.push_back({index, material, true});
}

// ---- MU_AddToGroup -------------------------------------------------------------

// Last to first: a triangle added to one group and then to another comes out of the later
// group before the earlier one.
void MU_AddToGroup::undo(Model* model)
{
    log_debug("undo add to group\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->removeTriangleFromGroup(it->group, it->triangle);
}

// The additions run in the order in which they were made, so a triangle recorded for one group and
// later for another ends up as the later addition left it.
void MU_AddToGroup::redo(Model* model)
{
    for (const _AddToGroup& e : m_list)
        model->addTriangleToGroup(e.group, e.triangle);
}

// Entries are appended and not merged by triangle, for the reason given at addToGroup: each
// addition needs its own removal on undo.
bool MU_AddToGroup::combine(Undo* other)
{
    MU_AddToGroup* newer = sameClass<MU_AddToGroup>(other);
    if (!newer)
    {
        log_debug("couldn't combine with add to group\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

unsigned MU_AddToGroup::size() const
{
    return listSize(m_list, 8);
}

// Every addition is an entry, even of a triangle already recorded: replacing its group would
// lose the earlier addition, which undo must take back too.
void MU_AddToGroup::addToGroup(unsigned group, unsigned triangle)
{
    m_list.push_back({group, triangle});
}

// ---- MU_RemoveFromGroup --------------------------------------------------------

void MU_RemoveFromGroup::undo(Model* model)
{
    log_debug("undo remove from group\n");
    // Each entry holds the group the triangle was taken from, which is all that is needed to add
    // it there again.
    for (const _RemoveFromGroup& e : m_list)
        model->addTriangleToGroup(e.group, e.triangle);
}

// The entries are pairs of indices and do not change on replay, so this record has no held state
// and undo and redo can alternate freely.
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

// Both values are unsigned indices and the group comes first, as in MU_AddToGroup; swapped
// arguments would compile without complaint.
void MU_RemoveFromGroup::removeFromGroup(unsigned group, unsigned triangle)
{
    m_list.push_back({group, triangle});
}

// ---- MU_SetLightProperties -----------------------------------------------------

namespace
{
// Replays one colour through the material setter of its light type.
void setColour(Model* model, unsigned material, int kind, const float* values)
{
    // Callers pass the array index 0 to 3 as the kind. Three kinds have a case of their own;
    // whatever is left goes to the emissive setter through the default.
    switch (kind)
    {
    case MU_SetLightProperties::LIGHT_AMBIENT:
        model->setTextureAmbient(material, values);
        break;
    case MU_SetLightProperties::LIGHT_DIFFUSE:
        model->setTextureDiffuse(material, values);
        break;
    case MU_SetLightProperties::LIGHT_SPECULAR:
        model->setTextureSpecular(material, values);
        break;
    default:
        model->setTextureEmissive(material, values);
        break;
    }
}

// Copies exactly four floats, so both pointers must reach at least that many, and the two ranges
// must not overlap, as memcpy requires.
void copyColour(float* dst, const float* src)
{
    std::memcpy(dst, src, 4 * sizeof(float));
}
}  // namespace

// Only recorded kinds are restored. A kind whose isSet flag is clear holds just the zeros of a
// fresh entry, and replaying it would overwrite a colour that the edit did not touch.
void MU_SetLightProperties::undo(Model* model)
{
    log_debug("undo set light properties\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        for (int kind = 0; kind < 4; ++kind)
            if (it->isSet[kind])
                setColour(model, it->material, kind, it->oldColor[kind]);
}

// The same isSet test as in undo: one entry serves all four kinds of a material, so it may be
// filled only in part.
void MU_SetLightProperties::redo(Model* model)
{
    for (const LightProperties_t& e : m_list)
        for (int kind = 0; kind < 4; ++kind)
            if (e.isSet[kind])
                setColour(model, e.material, kind, e.newColor[kind]);
}

// Kind by kind: only the kinds the newer record holds are merged.
bool MU_SetLightProperties::combine(Undo* other)
{
    return mergeEach(other, &MU_SetLightProperties::m_list,
                     "couldn't combine with set light properties\n",
                     [this](const LightProperties_t& e) {
                         // If this record holds only the ambient colour of a material and the
                         // newer one ambient and diffuse, ambient takes the newer new colour and
                         // keeps its old one here, while diffuse is taken over with both its
                         // colours.
                         for (int kind = 0; kind < 4; ++kind)
                             if (e.isSet[kind])
                                 setLightProperties(e.material, static_cast<LightType>(kind),
                                                    e.newColor[kind], e.oldColor[kind]);
                     });
}

unsigned MU_SetLightProperties::size() const
{
    return listSize(m_list, 136);
}

// Keeps one entry per material with up to four kinds in it. The new colour comes before the old in
// the arguments, and both are copied, so the caller's arrays need not outlive the call.
void MU_SetLightProperties::setLightProperties(unsigned material, LightType kind,
                                               const float* newColor, const float* oldColor)
{
    LightProperties_t* entry = findKeyed(m_list, &LightProperties_t::material, material);
    if (!entry)
    {
        // The empty braces clear the isSet flags, on which the choice below between first and
        // later change depends.
        LightProperties_t fresh = {};  // no kind set
        fresh.material = material;
        m_list.push_back(fresh);
        // push_back stored a copy, so the writes below must go to the element in the list and not
        // to the local object.
        entry = &m_list.back();
    }
    // The old colour is taken only at the first change of this kind. With a change from red to
    // green and then to blue, undo goes back to red. The test must stand before the flag is set,
    // or the old colour would never be copied.
    if (!entry->isSet[kind])
        copyColour(entry->oldColor[kind], oldColor);
    entry->isSet[kind] = true;
    log_error("light %d:\n", static_cast<int>(kind));
    for (int i = 0; i < 4; ++i)
        log_error("  %f %f\n", oldColor[i], newColor[i]);
    copyColour(entry->newColor[kind], newColor);
}

// ---- MU_SetTexture -------------------------------------------------------------

void MU_SetTexture::undo(Model* model)
{
    log_debug("undo set texture\n");
    // A group has one entry at the most, so the order of the walk does not affect the outcome.
    for (const SetTexture_t& e : m_list)
        model->setGroupTextureId(e.group, e.oldTexture);
}

void MU_SetTexture::redo(Model* model)
{
    for (const SetTexture_t& e : m_list)
        model->setGroupTextureId(e.group, e.texture);
}

bool MU_SetTexture::combine(Undo* other)
{
    // The entry's values are passed in the order of setTexture, new texture before old one, so
    // that only the new one can replace a value held already.
    return mergeEach(other, &MU_SetTexture::m_list, "couldn't combine with set texture\n",
                     [this](const SetTexture_t& e) {
                         setTexture(e.group, e.texture, e.oldTexture);
                     });
}

unsigned MU_SetTexture::size() const
{
    return listSize(m_list, 12);
}

// A group that goes from texture 0 to 4 and then to 7 keeps one entry from 0 to 7, so undo sets
// texture 0 directly without passing through 4.
void MU_SetTexture::setTexture(unsigned group, int texture, int oldTexture)
{
    setKeyed(m_list, &SetTexture_t::group, &SetTexture_t::texture,
             {group, texture, oldTexture});
}

// ---- MU_SetTextureCoords -------------------------------------------------------

bool MU_SetTextureCoords::SetTextureCoords_t::operator==(const SetTextureCoords_t& rhs) const
{
    // Only triangle and corner form the key. The coordinates are left out, so a second change of
    // the same corner finds the first one's entry.
    return triangle == rhs.triangle && corner == rhs.corner;
}

bool MU_SetTextureCoords::SetTextureCoords_t::operator<(const SetTextureCoords_t& rhs) const
{
    // Orders by triangle and then by corner, so corner 2 of triangle 1 comes before corner 0 of
    // triangle 2. It must stay in step with operator==, because the sorted list uses this order to
    // find an equal entry.
    return triangle < rhs.triangle || (triangle == rhs.triangle && corner < rhs.corner);
}

void MU_SetTextureCoords::undo(Model* model)
{
    log_debug("undo set texture coords\n");
    for (const SetTextureCoords_t& e : m_list)
        model->setTextureCoords(e.triangle, e.corner, e.olds, e.oldt);
}

void MU_SetTextureCoords::redo(Model* model)
{
    for (const SetTextureCoords_t& e : m_list)
        model->setTextureCoords(e.triangle, e.corner, e.s, e.t);
}

bool MU_SetTextureCoords::combine(Undo* other)
{
    // Each newer corner goes through addTextureCoords, so a corner in both records ends with the
    // newer coordinates and the older old ones.
    return mergeEach(other, &MU_SetTextureCoords::m_list,
                     "couldn't combine with set texture coords\n",
                     [this](const SetTextureCoords_t& e) {
                         addTextureCoords(e.triangle, e.corner, e.s, e.t, e.olds, e.oldt);
                     });
}

unsigned MU_SetTextureCoords::size() const
{
    // A base of 20 instead of the usual 8: two corners count as 20 + 2 * 24 = 68.
    return listSize(m_list, 24, 20);
}

void MU_SetTextureCoords::addTextureCoords(unsigned triangle, unsigned corner, float s, float t,
                                           float oldS, float oldT)
{
    // The initializer is positional and the four coordinates are all floats, so a change of the
    // member order in the struct would go unnoticed by the compiler and has to be matched here by
    // hand.
    const SetTextureCoords_t entry = {triangle, corner, t, s, oldT, oldS};
    unsigned index = 0;
    if (m_list.find_sorted(entry, index))
    {
        // The corner is held already: only s and t move on, while olds and oldt stay at the values
        // from before the first change.
        m_list[index].s = s;
        m_list[index].t = t;
    }
    else
    {
        m_list.insert_sorted(entry);
    }
}

// ---- MU_SetShininess -----------------------------------------------------------

void MU_SetShininess::undo(Model* model)
{
    log_debug("undo set shininess\n");
    // The list has one entry per material, so walking it backwards gives the same result as
    // walking it forwards.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->setTextureShininess(it->material, it->oldValue);
}

void MU_SetShininess::redo(Model* model)
{
    for (const Shininess_t& e : m_list)
        model->setTextureShininess(e.material, e.newValue);
}

bool MU_SetShininess::combine(Undo* other)
{
    return mergeEach(other, &MU_SetShininess::m_list, "couldn't combine with set shininess\n",
                     [this](const Shininess_t& e) {
                         setShininess(e.material, e.newValue, e.oldValue);
                     });
}

unsigned MU_SetShininess::size() const
{
    return listSize(m_list, 12);
}

// The arguments give the new value first, whereas the entry below is filled with the old value
// first. Both are floats, so a mix-up would compile and would swap undo and redo.
void MU_SetShininess::setShininess(unsigned material, const float& newValue,
                                   const float& oldValue)
{
    setKeyed(m_list, &Shininess_t::material, &Shininess_t::newValue,
             {material, oldValue, newValue});
}

// ---- MU_SetTextureName ---------------------------------------------------------

void MU_SetTextureName::undo(Model* model)
{
    log_debug("undo set texture name\n");
    model->setTextureName(m_index, m_oldName.c_str());
}

void MU_SetTextureName::redo(Model* model)
{
    model->setTextureName(m_index, m_newName.c_str());
}

// Merges only for the same material and refuses without a log line. The old name here stays, so
// undo returns to the name from before the first of the two changes.
bool MU_SetTextureName::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetTextureName::m_index, &MU_SetTextureName::m_newName);
}

// A fixed figure: the lengths of the two names are not counted.
unsigned MU_SetTextureName::size() const
{
    return 16;
}

// Fills the record for one material; a second call replaces its contents, old name included.
// Successive renames are joined by combine and not by calling this again.
void MU_SetTextureName::setTextureName(unsigned material, const char* newName,
                                       const char* oldName)
{
    m_index = material;
    m_newName = newName;
    m_oldName = oldName;
}

// ---- MU_SetMaterialClamp -------------------------------------------------------

void MU_SetMaterialClamp::undo(Model* model)
{
    // One record covers one of the two directions: the flag m_isS picks the S setter, otherwise
    // the T setter is used, and the other direction is not touched.
    if (m_isS)
        model->setTextureSClamp(m_index, m_oldClamp);
    else
        model->setTextureTClamp(m_index, m_oldClamp);
}

void MU_SetMaterialClamp::redo(Model* model)
{
    if (m_isS)
        model->setTextureSClamp(m_index, m_newClamp);
    else
        model->setTextureTClamp(m_index, m_newClamp);
}

// The argument is not even looked at: a clamp change is not merged, so switching a clamp on and
// off again stays as two records.
bool MU_SetMaterialClamp::combine(Undo*)
{
    log_debug("couldn't combine with set material clamp\n");
    return false;
}

unsigned MU_SetMaterialClamp::size() const
{
    return 12;
}

void MU_SetMaterialClamp::setMaterialClamp(const unsigned& material, const bool& isS,
                                           const bool& newClamp, const bool& oldClamp)
{
    m_index = material;
    m_isS = isS;
    m_newClamp = newClamp;
    m_oldClamp = oldClamp;
}

// ---- MU_SetGroupSmooth ---------------------------------------------------------

void MU_SetGroupSmooth::undo(Model* model)
{
    // Undo and redo of this record are the same walk with a different member, because each entry
    // holds the whole change of one group.
    for (const SetSmooth_t& e : m_list)
        model->setGroupSmooth(e.group, e.oldSmooth);
}

void MU_SetGroupSmooth::redo(Model* model)
{
    for (const SetSmooth_t& e : m_list)
        model->setGroupSmooth(e.group, e.smooth);
}

bool MU_SetGroupSmooth::combine(Undo* other)
{
    // The newer entries pass through setGroupSmooth, so a group in both records keeps the
    // smoothness from before its first change.
    return mergeEach(other, &MU_SetGroupSmooth::m_list, "couldn't combine with set smooth\n",
                     [this](const SetSmooth_t& e) {
                         setGroupSmooth(e.group, e.smooth, e.oldSmooth);
                     });
}

unsigned MU_SetGroupSmooth::size() const
{
    return listSize(m_list, 8);
}

// Stores one entry per group. Both values are unsigned char and the new one comes first, in the
// entry as in the arguments; only that one is replaced when the group is held already.
void MU_SetGroupSmooth::setGroupSmooth(const unsigned& group, const unsigned char& smooth,
                                       const unsigned char& oldSmooth)
{
    setKeyed(m_list, &SetSmooth_t::group, &SetSmooth_t::smooth, {group, smooth, oldSmooth});
}

// ---- MU_SetGroupAngle ----------------------------------------------------------

void MU_SetGroupAngle::undo(Model* model)
{
    for (const SetAngle_t& e : m_list)
        model->setGroupAngle(e.group, e.oldAngle);
}

void MU_SetGroupAngle::redo(Model* model)
{
    for (const SetAngle_t& e : m_list)
        model->setGroupAngle(e.group, e.angle);
}

// Merges like the smoothness record, but the null line means that a record of another class is
// refused without a log message.
bool MU_SetGroupAngle::combine(Undo* other)
{
    return mergeEach(other, &MU_SetGroupAngle::m_list, nullptr,
                     [this](const SetAngle_t& e) { setGroupAngle(e.group, e.angle, e.oldAngle); });
}

unsigned MU_SetGroupAngle::size() const
{
    return listSize(m_list, 8);
}

// Angles recorded as 30 to 45 and then 45 to 90 for one group end as 30 to 90.
void MU_SetGroupAngle::setGroupAngle(const unsigned& group, const unsigned char& angle,
                                     const unsigned char& oldAngle)
{
    setKeyed(m_list, &SetAngle_t::group, &SetAngle_t::angle, {group, angle, oldAngle});
}

// ---- MU_SetGroupName -----------------------------------------------------------

void MU_SetGroupName::undo(Model* model)
{
    model->setGroupName(m_index, m_oldName.c_str());
}

void MU_SetGroupName::redo(Model* model)
{
    model->setGroupName(m_index, m_newName.c_str());
}

// A newer name for another group is refused, since m_index can name only one group.
bool MU_SetGroupName::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetGroupName::m_index, &MU_SetGroupName::m_newName);
}

unsigned MU_SetGroupName::size() const
{
    return 16;
}

// Arguments run from new to old. Undo uses only m_oldName and redo only m_newName, and a merge
// replaces m_newName alone.
void MU_SetGroupName::setGroupName(unsigned group, const char* newName, const char* oldName)
{
    m_index = group;
    m_newName = newName;
    m_oldName = oldName;
}

// ---- MU_SetBackgroundImage -----------------------------------------------------

void MU_SetBackgroundImage::undo(Model* model)
{
    model->setBackgroundImage(m_index, m_oldFile.c_str());
}

void MU_SetBackgroundImage::redo(Model* model)
{
    model->setBackgroundImage(m_index, m_newFile.c_str());
}

// The index here is a view. Two image changes in the same view become one; changes in different
// views stay apart.
bool MU_SetBackgroundImage::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetBackgroundImage::m_index,
                        &MU_SetBackgroundImage::m_newFile);
}

unsigned MU_SetBackgroundImage::size() const
{
    return 16;
}

void MU_SetBackgroundImage::setBackgroundImage(const unsigned& view, const char* newFile,
                                               const char* oldFile)
{
    m_index = view;
    m_newFile = newFile;
    m_oldFile = oldFile;
}

// ---- MU_SetBackgroundScale -----------------------------------------------------

void MU_SetBackgroundScale::undo(Model* model)
{
    model->setBackgroundScale(m_index, m_oldScale);
}

void MU_SetBackgroundScale::redo(Model* model)
{
    model->setBackgroundScale(m_index, m_newScale);
}

// A scale going from 1 to 2 and then from 2 to 3 in one view leaves an old scale of 1 and a new
// one of 3.
bool MU_SetBackgroundScale::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetBackgroundScale::m_index,
                        &MU_SetBackgroundScale::m_newScale);
}

unsigned MU_SetBackgroundScale::size() const
{
    return 16;
}

void MU_SetBackgroundScale::setBackgroundScale(const unsigned& view, float newScale,
                                               float oldScale)
{
    m_index = view;
    m_newScale = newScale;
    m_oldScale = oldScale;
}

// ---- MU_SetBackgroundCenter ----------------------------------------------------

void MU_SetBackgroundCenter::undo(Model* model)
{
    model->setBackgroundCenter(m_index, m_oldCenter[0], m_oldCenter[1], m_oldCenter[2]);
}

void MU_SetBackgroundCenter::redo(Model* model)
{
    model->setBackgroundCenter(m_index, m_newCenter[0], m_newCenter[1], m_newCenter[2]);
}

// The three coordinates are taken over together in one assignment, so the centre cannot end up
// mixed from two edits.
bool MU_SetBackgroundCenter::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetBackgroundCenter::m_index,
                        &MU_SetBackgroundCenter::m_newCenter);
}

unsigned MU_SetBackgroundCenter::size() const
{
    return 32;
}

// The new centre comes first and the old one after it. All six are floats, so the order of the
// arguments is the only thing that tells them apart.
void MU_SetBackgroundCenter::setBackgroundCenter(const unsigned& view, float x, float y, float z,
                                                 float oldX, float oldY, float oldZ)
{
    m_index = view;
    m_newCenter[0] = x;
    m_newCenter[1] = y;
    m_newCenter[2] = z;
    m_oldCenter[0] = oldX;
    m_oldCenter[1] = oldY;
    m_oldCenter[2] = oldZ;
}

// ---- animations ------------------------------------------------------------

namespace
{

// After an animation of `kind` has left the model at `index`: while an animation is shown,
// shows the one now at that index, or the last one when it was the last. When none of that
// kind is left while that kind is shown, leaves animation mode and so goes back to the bind
// pose (the replay records nothing).
void showAfterTakeOut(Model* model, Model::AnimationMode kind, unsigned index)
{
    const unsigned count = model->getAnimCount(kind);
    const Model::AnimationMode mode = model->getAnimationMode();
    // Handled first, as there is no index to show when nothing is left, and count - 1 on an
    // unsigned zero would wrap to the largest value.
    if (count == 0)
    {
        // Animation mode is left only if the emptied kind is the one on show; an animation of the
        // other kind stays as it is.
        if (mode == kind)
            model->setNoAnimation();
        return;
    }
    // The index is held within what is left. With three animations remaining, index 1 shows the
    // one that moved up to 1, while index 3, the former last, gives 3 - 1 = 2. The test is for any
    // animation mode, so the view may switch from the other kind to this one.
    if (mode != Model::ANIMMODE_NONE)
        model->setCurrentAnimation(kind, index < count ? index : count - 1);
}

// Counterpart for an animation that has come back: it becomes the current one if an animation is
// on show. In the bind pose the view is left alone.
void showWhileAnimating(Model* model, Model::AnimationMode kind, unsigned index)
{
    if (model->getAnimationMode() != Model::ANIMMODE_NONE)
        model->setCurrentAnimation(kind, index);
}

}  // namespace

// ---- AnimationHolder -------------------------------------------------------

void AnimationHolder::store(unsigned index, Model::SkelAnim* anim, bool held)
{
    // Sets one pointer and clears the other. The remaining methods learn the kind of animation
    // from which pointer is set, so both must be written on each store.
    m_index = index;
    m_skelAnim = anim;
    m_frameAnim = nullptr;
    // A null animation is stored as not held, so putBack and releaseHeld have nothing to do for
    // it.
    m_held = held && anim;
}

// The overload for frame animations keeps the same rule with the roles of the two pointers
// exchanged.
void AnimationHolder::store(unsigned index, Model::FrameAnim* anim, bool held)
{
    m_index = index;
    m_skelAnim = nullptr;
    m_frameAnim = anim;
    m_held = held && anim;
}

void AnimationHolder::takeOut(Model* model)
{
    if (m_skelAnim)
    {
        // The flag changes only if the model really gave the animation up; otherwise the model
        // would still use what this record later releases.
        if (!m_held && model->removeSkelAnim(m_index))
            m_held = true;
        // The view is adjusted after the removal, because showAfterTakeOut counts the animations
        // that are left.
        showAfterTakeOut(model, Model::ANIMMODE_SKELETAL, m_index);
    }
    if (m_frameAnim)
    {
        if (!m_held && model->removeFrameAnim(m_index))
            m_held = true;
        showAfterTakeOut(model, Model::ANIMMODE_FRAME, m_index);
    }
}

// Reverses takeOut. The insert comes before the call that shows the animation, since the index
// does not mean this animation until it is back in the model.
void AnimationHolder::putBack(Model* model)
{
    if (m_skelAnim)
    {
        if (m_held && model->insertSkelAnim(m_index, m_skelAnim))
            m_held = false;
        showWhileAnimating(model, Model::ANIMMODE_SKELETAL, m_index);
    }
    if (m_frameAnim)
    {
        if (m_held && model->insertFrameAnim(m_index, m_frameAnim))
            m_held = false;
        showWhileAnimating(model, Model::ANIMMODE_FRAME, m_index);
    }
}

// Frees the animation only while the record owns it. The flag is cleared at the end, so of
// undoRelease and redoRelease only the first call has an effect; the line tells the two apart in
// the log.
void AnimationHolder::releaseHeld(const char* line)
{
    if (!m_held)
        return;
    log_debug("%s", line);
    if (m_skelAnim)
        m_skelAnim->release();
    if (m_frameAnim)
        m_frameAnim->release();
    m_held = false;
}

void AnimationHolder::undoRelease()
{
    releaseHeld("releasing animation in undo\n");
}

void AnimationHolder::redoRelease()
{
    releaseHeld("releasing animation in redo\n");
}

// Grows with the contents. A skeletal animation with two joints that have 3 and 0 keyframes counts
// as 16 + 4 + (28 + 3 * 56) + 28 = 244.
unsigned AnimationHolder::size() const
{
    unsigned bytes = 16;
    if (m_skelAnim)
    {
        bytes += 4;
        for (const Model::KeyframeList& list : m_skelAnim->m_keyframesByJoint)
            bytes += 28 + 56 * static_cast<unsigned>(list.size());
    }
    if (m_frameAnim)
    {
        bytes += 4;
        // A null frame counts with its 12 bytes but without vertices. One frame of 10 vertices
        // makes 16 + 4 + 12 + 10 * 56 = 592 in all.
        for (const Model::FrameAnimVertexList* frame : m_frameAnim->m_frames)
            bytes += 12 + 56 * static_cast<unsigned>(frame ? frame->size() : 0);
    }
    return bytes;
}

// ---- MU_AddAnimation -------------------------------------------------------

void MU_AddAnimation::undo(Model* model)
{
    // Undoing an addition makes this record the owner of the animation, until redo puts it back or
    // it is released.
    takeOut(model);
}

void MU_AddAnimation::redo(Model* model)
{
    putBack(model);
}

// Not merged: the holder has room for a single animation and a single index.
bool MU_AddAnimation::combine(Undo*)
{
    log_debug("couldn't combine with add animation\n");
    return false;
}

// The new animation is in the model already, so it is stored as not held. The overload is chosen
// by the pointer type, and store then remembers the kind.
void MU_AddAnimation::addAnimation(const unsigned& index, Model::SkelAnim* anim)
{
    store(index, anim, false);
}

void MU_AddAnimation::addAnimation(const unsigned& index, Model::FrameAnim* anim)
{
    store(index, anim, false);
}

// ---- MU_DeleteAnimation ----------------------------------------------------

void MU_DeleteAnimation::undo(Model* model)
{
    // The deletion record uses the same two steps as the addition record with undo and redo
    // exchanged.
    putBack(model);
}

void MU_DeleteAnimation::redo(Model* model)
{
    takeOut(model);
}

bool MU_DeleteAnimation::combine(Undo*)
{
    log_debug("couldn't combine with delete animation\n");
    return false;
}

// The animation has left the model, so it is stored as held and a deletion that stands frees it on
// release.
void MU_DeleteAnimation::deleteAnimation(const unsigned& index, Model::SkelAnim* anim)
{
    store(index, anim, true);
}

void MU_DeleteAnimation::deleteAnimation(const unsigned& index, Model::FrameAnim* anim)
{
    store(index, anim, true);
}

// ---- MU_MoveAnimation ------------------------------------------------------

void MU_MoveAnimation::undo(Model* model)
{
    // The same call as in redo with the two indices exchanged: a move from 1 to 4 is taken back by
    // a move from 4 to 1.
    model->moveAnimation(m_mode, m_newIndex, m_oldIndex);
}

void MU_MoveAnimation::redo(Model* model)
{
    model->moveAnimation(m_mode, m_oldIndex, m_newIndex);
}

bool MU_MoveAnimation::combine(Undo*)
{
    return false;
}

unsigned MU_MoveAnimation::size() const
{
    return 16;
}

// The mode is kept along with the indices, because skeletal and frame animations are numbered
// separately.
void MU_MoveAnimation::moveAnimation(const Model::AnimationMode& mode, const unsigned& oldIndex,
                                     const unsigned& newIndex)
{
    m_mode = mode;
    m_oldIndex = oldIndex;
    m_newIndex = newIndex;
}

// ---- MU_SetAnimName --------------------------------------------------------

void MU_SetAnimName::replay(Model* model, const std::string& name)
{
    // Works the same for either direction; the name to set arrives as the argument and the
    // animation is found by mode and index.
    model->setAnimName(m_mode, m_animation, name.c_str());
    showUnlessShown(model);
}

// Two renames in a row stay separate records, unlike texture and group names, which merge.
bool MU_SetAnimName::combine(Undo*)
{
    return false;
}

unsigned MU_SetAnimName::size() const
{
    return 20;
}

void MU_SetAnimName::setName(Model::AnimationMode mode, unsigned animation, const char* newName,
                             const char* oldName)
{
    store(mode, animation, newName, oldName);
}

// ---- MU_SetAnimFrameCount --------------------------------------------------

void MU_SetAnimFrameCount::replay(Model* model, const unsigned& count)
{
    // Sets the count only and, unlike the replay of a name or a frame rate, makes no call to show
    // the animation.
    model->setAnimFrameCount(m_mode, m_animation, count);
}

bool MU_SetAnimFrameCount::combine(Undo*)
{
    return false;
}

unsigned MU_SetAnimFrameCount::size() const
{
    return 20;
}

void MU_SetAnimFrameCount::setAnimFrameCount(Model::AnimationMode mode, unsigned animation,
                                             unsigned newCount, unsigned oldCount)
{
    store(mode, animation, newCount, oldCount);
}

// ---- MU_SetAnimFPS ---------------------------------------------------------

void MU_SetAnimFPS::replay(Model* model, const double& fps)
{
    model->setAnimFPS(m_mode, m_animation, fps);
    showUnlessShown(model);
}

bool MU_SetAnimFPS::combine(Undo* other)
{
    MU_SetAnimFPS* newer = sameClass<MU_SetAnimFPS>(other);
    // Mode and index must both agree, since skeletal animation 0 and frame animation 0 are
    // different ones. Rates of 30 to 24 and 24 to 12 for the same animation then become 30 to 12.
    if (!newer || newer->m_mode != m_mode || newer->m_animation != m_animation)
    {
        log_debug("couldn't combine with set anim fps\n");
        return false;
    }
    m_new = newer->m_new;
    return true;
}

unsigned MU_SetAnimFPS::size() const
{
    return 32;
}

void MU_SetAnimFPS::setFPS(Model::AnimationMode mode, unsigned animation, double newFps,
                           double oldFps)
{
    store(mode, animation, newFps, oldFps);
}

// ---- MU_ChangeAnimState ----------------------------------------------------

void MU_ChangeAnimState::undo(Model* model)
{
    log_debug("undo change anim state: old %d\n", m_oldMode);
    enter(model, m_oldMode);
}

void MU_ChangeAnimState::redo(Model* model)
{
    log_debug("redo change anim state: new %d\n", m_mode);
    enter(model, m_mode);
}

// Does the work of both directions. Animation and frame are stored once and not as an old and a
// new pair, so whichever side has a mode other than none uses the same two values.
void MU_ChangeAnimState::enter(Model* model, Model::AnimationMode mode) const
{
    if (mode != Model::ANIMMODE_NONE)
    {
        // The animation has to be chosen before the frame, because the frame number applies to the
        // current animation.
        model->setCurrentAnimation(mode, m_animation);
        model->setCurrentAnimationFrame(m_frame);
    }
    else
    {
        model->setNoAnimation();
    }
}

bool MU_ChangeAnimState::combine(Undo*)
{
    return false;
}

unsigned MU_ChangeAnimState::size() const
{
    return 20;
}

// Arguments are new mode and then old mode, of the same type. The animation and frame are those to
// show whenever either replay enters an animation mode; for a mode of none they are not used.
void MU_ChangeAnimState::setState(Model::AnimationMode newMode, Model::AnimationMode oldMode,
                                  unsigned animation, unsigned frame)
{
    log_debug("ChangeAnimState undo info: old = %d, new = %d\n", oldMode, newMode);
    m_mode = newMode;
    m_oldMode = oldMode;
    m_animation = animation;
    m_frame = frame;
}

// ---- keyframes and animation frames ----------------------------------------

namespace
{

// Shows an animation of `kind` and one of its frames while an animation is shown.
void showFrameWhileAnimating(Model* model, Model::AnimationMode kind, unsigned index,
                             unsigned frame)
{
    // A replay in the bind pose must not switch an animation on, so nothing is shown then.
    if (model->getAnimationMode() == Model::ANIMMODE_NONE)
        return;
    model->setCurrentAnimation(kind, index);
    model->setCurrentAnimationFrame(frame);
}

// Stores an entry of a list sorted by key; an entry whose key is held already takes only the
// new x, y, z.
template <typename Entry>
void setSortedKeyed(sorted_list<Entry>& list, const Entry& entry)
{
    // Members other than x, y and z, such as the old position or isNew, stay as the first change
    // recorded them. The search and the insert both need the entry's own ordering, so the list
    // must be changed only through them or in members outside the key.
    unsigned index = 0;
    if (list.find_sorted(entry, index))
    {
        list[index].x = entry.x;
        list[index].y = entry.y;
        list[index].z = entry.z;
    }
    else
    {
        list.insert_sorted(entry);
    }
}

// Releases the vertices one by one and then empties the list, so a second call finds nothing to
// release.
void releaseFrameVertices(Model::FrameAnimVertexList& vertices)
{
    for (Model::FrameAnimVertex* v : vertices)
        v->release();
    vertices.clear();
}

}  // namespace

// ---- MU_SetAnimKeyframe ----------------------------------------------------

void MU_SetAnimKeyframe::undo(Model* model)
{
    for (const SetKeyframe_t& e : m_list)
    {
        // A keyframe that the edit created had no earlier value to return to, so undo removes it.
        // One that existed before gets its old values back.
        if (e.isNew)
        {
            log_debug("undoing new keyframe\n");
            model->removeSkelAnimKeyframe(m_animation, m_frame, e.joint, m_isRotation, true);
        }
        else
        {
            log_debug("undoing existing keyframe\n");
            model->setSkelAnimKeyframe(m_animation, m_frame, e.joint, m_isRotation, e.oldx,
                                       e.oldy, e.oldz);
        }
    }
    // Comes after the changes, so that the frame is shown with the restored keyframes.
    showFrameWhileAnimating(model, Model::ANIMMODE_SKELETAL, m_animation, m_frame);
}

void MU_SetAnimKeyframe::redo(Model* model)
{
    // No distinction by isNew is needed here: the same call serves keyframes that undo removed and
    // those it set back.
    for (const SetKeyframe_t& e : m_list)
        model->setSkelAnimKeyframe(m_animation, m_frame, e.joint, m_isRotation, e.x, e.y, e.z);
    showFrameWhileAnimating(model, Model::ANIMMODE_SKELETAL, m_animation, m_frame);
}

bool MU_SetAnimKeyframe::combine(Undo* other)
{
    MU_SetAnimKeyframe* newer = sameClass<MU_SetAnimKeyframe>(other);
    // The entries carry only a joint; animation, frame and the rotation flag are stored once for
    // the whole record. Entries made under other values would be replayed in the wrong place, so
    // all three must agree.
    if (!newer || newer->m_animation != m_animation || newer->m_frame != m_frame ||
        newer->m_isRotation != m_isRotation)
    {
        log_debug("couldn't combine with set anim keyframe\n");
        return false;
    }
    // A joint in both records keeps the isNew flag and old values of the first change. A keyframe
    // created and then changed therefore still disappears on undo, instead of going back to its
    // first value.
    for (const SetKeyframe_t& e : newer->m_list)
        addBoneJoint(e.joint, e.isNew, e.x, e.y, e.z, e.oldx, e.oldy, e.oldz);
    return true;
}

unsigned MU_SetAnimKeyframe::size() const
{
    return listSize(m_list, 56, 32);
}

// These values apply to all entries of the record, so they must be set before it is replayed or
// merged.
void MU_SetAnimKeyframe::setAnimationData(const unsigned& animation, const unsigned& frame,
                                          const bool& isRotation)
{
    m_animation = animation;
    m_frame = frame;
    m_isRotation = isRotation;
}

void MU_SetAnimKeyframe::addBoneJoint(int joint, bool isNew, double x, double y, double z,
                                      double oldx, double oldy, double oldz)
{
    setSortedKeyed(m_list, SetKeyframe_t{joint, isNew, x, y, z, oldx, oldy, oldz});
}

// ---- MU_DeleteKeyframe -----------------------------------------------------

void MU_DeleteKeyframe::undo(Model* model)
{
    log_debug("undo delete keyframe\n");
    const DeleteKeyframe_t* last = nullptr;
    // The keyframes go back last first. One that the model does not accept stays held and so stays
    // with the record.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
    {
        if (it->held && model->insertSkelAnimKeyframe(m_animation, it->keyframe))
            it->held = false;
        // Remembered even if the entry was skipped. After this reverse walk it is the list's first
        // entry, after the forward walk of redo the last one, and for an empty list it stays null.
        last = &*it;
    }
    show(model, last);
}

void MU_DeleteKeyframe::redo(Model* model)
{
    const DeleteKeyframe_t* last = nullptr;
    for (DeleteKeyframe_t& e : m_list)
    {
        Model::Keyframe* taken = nullptr;
        // A keyframe is named by frame, joint and kind, all taken from the entry, so the walk does
        // not depend on indices that shift.
        if (!e.held && model->removeSkelAnimKeyframe(m_animation, e.frame, e.joint, e.isRotation,
                                                     false, &taken))
        {
            // The pointer is replaced by the one the model has just handed back, so a later undo
            // or release works on the object that really came out.
            e.keyframe = taken;
            e.held = true;
        }
        last = &e;
    }
    show(model, last);
}

// Shows the animation, unless it is current already, and the frame of the keyframe walked
// last, while an animation is shown.
void MU_DeleteKeyframe::show(Model* model, const DeleteKeyframe_t* last) const
{
    if (model->getAnimationMode() == Model::ANIMMODE_NONE)
        return;
    if (model->getCurrentAnimation() != m_animation)
        model->setCurrentAnimation(Model::ANIMMODE_SKELETAL, m_animation);
    // Uses the frame number copied into the entry and not the keyframe behind the pointer.
    if (last)
        model->setCurrentAnimationFrame(last->frame);
}

bool MU_DeleteKeyframe::combine(Undo* other)
{
    MU_DeleteKeyframe* newer = sameClass<MU_DeleteKeyframe>(other);
    // Only the animation has to agree, because frame, joint and kind are part of each entry here,
    // unlike in MU_SetAnimKeyframe.
    if (!newer || newer->m_animation != m_animation)
    {
        log_debug("couldn't combine with delete keyframe\n");
        return false;
    }
    appendEntries(m_list, newer->m_list);
    return true;
}

// The keyframes are held from the moment they are recorded, so a deletion that stands frees them
// here.
void MU_DeleteKeyframe::undoRelease()
{
    releaseHeld(m_list, &DeleteKeyframe_t::keyframe);
}

void MU_DeleteKeyframe::redoRelease()
{
    releaseHeld(m_list, &DeleteKeyframe_t::keyframe);
}

unsigned MU_DeleteKeyframe::size() const
{
    return listSize(m_list, 56, 12);
}

void MU_DeleteKeyframe::setAnimationData(const unsigned& animation)
{
    m_animation = animation;
}

void MU_DeleteKeyframe::deleteKeyframe(Model::Keyframe* keyframe)
{
    // Joint, frame and kind are copied beside the pointer, so redo can name the keyframe from the
    // entry alone. The entry starts as held, and a null keyframe is not recorded.
    if (keyframe)
        m_list.push_back({keyframe, true, keyframe->m_jointIndex, keyframe->m_frame,
                          keyframe->m_isRotation});
}

// ---- MU_MoveFrameVertex ----------------------------------------------------

void MU_MoveFrameVertex::undo(Model* model)
{
    // The old coordinates go back while the frame still has its full length; only then is it cut
    // to the length from before the edit. Cut first, and entries with an index past m_oldLength
    // would no longer find their vertex.
    for (const MoveFrameVertex_t& e : m_list)
        model->setFrameAnimVertexCoords(m_animation, m_frame, e.vertex, e.oldx, e.oldy, e.oldz);
    // The vertices that the edit had added at the end go into m_held, which owns them until redo
    // or a release.
    model->removeFrameAnimVertices(m_animation, m_frame, m_oldLength, m_held);
    showFrameWhileAnimating(model, Model::ANIMMODE_FRAME, m_animation, m_frame);
}

void MU_MoveFrameVertex::redo(Model* model)
{
    // The kept vertices go back first, since the moves below may refer to them. If a move of
    // vertex 6 had lengthened a frame of 4, undo keeps entries 4 to 6, and redo needs them back
    // before it can place vertex 6.
    if (!m_held.empty())
        model->insertFrameAnimVertices(m_animation, m_frame, m_held);
    for (const MoveFrameVertex_t& e : m_list)
        model->setFrameAnimVertexCoords(m_animation, m_frame, e.vertex, e.x, e.y, e.z);
    showFrameWhileAnimating(model, Model::ANIMMODE_FRAME, m_animation, m_frame);
}

bool MU_MoveFrameVertex::combine(Undo* other)
{
    MU_MoveFrameVertex* newer = sameClass<MU_MoveFrameVertex>(other);
    // Animation and frame are stored once per record, so they must agree; the entries themselves
    // name only the vertex.
    if (!newer || newer->m_animation != m_animation || newer->m_frame != m_frame)
    {
        log_debug("couldn't combine with move frame vertex\n");
        return false;
    }
    // Vertices in both records keep the older old position. m_oldLength is not changed either, so
    // undo cuts the frame to its length from before the first edit.
    for (const MoveFrameVertex_t& e : newer->m_list)
        addVertex(e.vertex, e.x, e.y, e.z, e.oldx, e.oldy, e.oldz);
    return true;
}

void MU_MoveFrameVertex::undoRelease()
{
    releaseFrameVertices(m_held);
}

void MU_MoveFrameVertex::redoRelease()
{
    releaseFrameVertices(m_held);
}

unsigned MU_MoveFrameVertex::size() const
{
    return listSize(m_list, 56, 28);
}

void MU_MoveFrameVertex::setAnimationData(const unsigned& animation, const unsigned& frame)
{
    m_animation = animation;
    m_frame = frame;
}

// The length of the frame before the edit. It is the length to which undo cuts, so it must be set
// before the record is replayed.
void MU_MoveFrameVertex::setFrameLength(const unsigned& length)
{
    m_oldLength = length;
}

void MU_MoveFrameVertex::addVertex(int vertex, double x, double y, double z, double oldx,
                                   double oldy, double oldz)
{
    setSortedKeyed(m_list, MoveFrameVertex_t{vertex, x, y, z, oldx, oldy, oldz});
}

// ---- FrameListHolder -------------------------------------------------------

void FrameListHolder::append(unsigned frame, Model::FrameAnimVertexList* vertices, bool held)
{
    // A null list may be recorded but is not marked as held, so putting back and releasing pass
    // over it.
    m_list.push_back({frame, vertices, held && vertices});
}

void FrameListHolder::appendFrom(FrameListHolder& newer)
{
    appendEntries(m_list, newer.m_list);
}

// Redo of added frames, in the order of their creation. The model takes over the vertex list
// itself and not only its contents.
void FrameListHolder::putBackForward(Model* model)
{
    for (Frame_t& e : m_list)
        if (e.held && model->insertFrameAnimFrame(m_animation, e.frame, e.vertices))
            e.held = false;
}

void FrameListHolder::putBackReverse(Model* model)
{
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        if (it->held && model->insertFrameAnimFrame(m_animation, it->frame, it->vertices))
            it->held = false;
}

void FrameListHolder::takeOutForward(Model* model)
{
    // An entry without a list is left out: if its frame were removed, the record would have
    // nothing to put back.
    for (Frame_t& e : m_list)
        if (!e.held && e.vertices && model->removeFrameAnimFrame(m_animation, e.frame))
            e.held = true;
}

// Undo of added frames. The last one added leaves first, so the frame numbers of the earlier
// entries still hold when they are reached.
void FrameListHolder::takeOutReverse(Model* model)
{
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        if (!it->held && it->vertices && model->removeFrameAnimFrame(m_animation, it->frame))
            it->held = true;
}

void FrameListHolder::show(Model* model) const
{
    // Shows frame 0 and not an entry's own number, which may lie past the end once frames have
    // been taken out.
    showFrameWhileAnimating(model, Model::ANIMMODE_FRAME, m_animation, 0);
}

// Frames the record holds go back to the pools: their vertices, then the list itself.
void FrameListHolder::releaseHeld()
{
    for (Frame_t& e : m_list)
    {
        if (!e.held)
            continue;
        // The vertices are released before their list is deleted, since the list is the only way
        // to reach them here. The list is freed with delete, so it must have been made with new.
        releaseFrameVertices(*e.vertices);
        delete e.vertices;
        // With the pointer cleared, framesSize counts no vertices for this entry and the take-out
        // walks skip it.
        e.vertices = nullptr;
        e.held = false;
    }
}

void FrameListHolder::undoRelease()
{
    releaseHeld();
}

void FrameListHolder::redoRelease()
{
    releaseHeld();
}

// The base of 12 is followed by one part per frame. Two frames of 10 vertices at 16 bytes per
// frame give 12 + 2 * (16 + 10 * 56) = 1164.
unsigned FrameListHolder::framesSize(unsigned perFrame) const
{
    unsigned bytes = 12;
    for (const Frame_t& e : m_list)
        bytes += perFrame + 56 * static_cast<unsigned>(e.vertices ? e.vertices->size() : 0);
    return bytes;
}

// ---- MU_AddFrameAnimFrame --------------------------------------------------

void MU_AddFrameAnimFrame::undo(Model* model)
{
    // The frames leave first and the view is set afterwards, so it is chosen from the frames that
    // remain.
    takeOutReverse(model);
    show(model);
}

void MU_AddFrameAnimFrame::redo(Model* model)
{
    putBackForward(model);
    show(model);
}

bool MU_AddFrameAnimFrame::combine(Undo* other)
{
    MU_AddFrameAnimFrame* newer = sameClass<MU_AddFrameAnimFrame>(other);
    // The animation is stored once for the whole list, so frames of another animation cannot be
    // taken in.
    if (!newer || newer->m_animation != m_animation)
    {
        log_debug("couldn't combine with add frame anim frame\n");
        return false;
    }
    appendFrom(*newer);
    return true;
}

unsigned MU_AddFrameAnimFrame::size() const
{
    return framesSize(16);
}

void MU_AddFrameAnimFrame::setAnimationData(const unsigned& animation)
{
    m_animation = animation;
}

// The frame is in the model already, so its list stays the model's until undo takes it out. Here a
// null list is dropped, not stored as an empty entry.
void MU_AddFrameAnimFrame::addFrame(const unsigned& frame, Model::FrameAnimVertexList* vertices)
{
    if (vertices)
        append(frame, vertices, false);
}

// ---- MU_DeleteFrameAnimFrame -----------------------------------------------

void MU_DeleteFrameAnimFrame::undo(Model* model)
{
    log_debug("undo delete frame anim frame\n");
    // Undo of a deletion: the frames return in reverse, so each frame number is used in the state
    // in which it was recorded.
    putBackReverse(model);
    show(model);
}

void MU_DeleteFrameAnimFrame::redo(Model* model)
{
    takeOutForward(model);
    show(model);
}

bool MU_DeleteFrameAnimFrame::combine(Undo* other)
{
    MU_DeleteFrameAnimFrame* newer = sameClass<MU_DeleteFrameAnimFrame>(other);
    // Another class or another animation is refused, here without a log line.
    if (!newer || newer->m_animation != m_animation)
        return false;
    appendFrom(*newer);
    return true;
}

unsigned MU_DeleteFrameAnimFrame::size() const
{
    return framesSize(20);
}

void MU_DeleteFrameAnimFrame::setAnimationData(const unsigned& animation)
{
    m_animation = animation;
}

// The record takes over the vertex list of a frame that has left the model and frees it on
// release; append handles a null list.
void MU_DeleteFrameAnimFrame::deleteFrame(const unsigned& frame,
                                          Model::FrameAnimVertexList* vertices)
{
    append(frame, vertices, true);
}

// ---- MU_SetFrameAnimVertexCount --------------------------------------------

void MU_SetFrameAnimVertexCount::undo(Model* model)
{
    // Each frame goes back to its own recorded length, because frames may have had different
    // lengths before the edit. Redo brings them all to the one new count.
    for (FrameLength_t& e : m_list)
        resize(model, e, e.oldLength);
}

void MU_SetFrameAnimVertexCount::redo(Model* model)
{
    for (FrameLength_t& e : m_list)
        resize(model, e, m_newCount);
}

// Cuts the frame to `length` entries, keeping the cut ones, or puts back the entries kept.
void MU_SetFrameAnimVertexCount::resize(Model* model, FrameLength_t& e, unsigned length)
{
    // One step for growing and shrinking. A frame grown from 4 to 6 is cut to 4 on undo, which
    // keeps two vertices; on redo a length of 6 leaves nothing to cut, so the two go back. For a
    // frame shrunk from 6 to 4 the record starts with two kept, and undo is the side that puts
    // them back.
    if (!model->removeFrameAnimVertices(e.animation, e.frame, length, e.held) && !e.held.empty())
        model->insertFrameAnimVertices(e.animation, e.frame, e.held);
}

bool MU_SetFrameAnimVertexCount::combine(Undo*)
{
    return false;
}

// Frees the vertices kept from each frame. Which frames have any depends on whether the edit
// shrank or grew them and on which replay ran last.
void MU_SetFrameAnimVertexCount::undoRelease()
{
    for (FrameLength_t& e : m_list)
        releaseFrameVertices(e.held);
}

void MU_SetFrameAnimVertexCount::redoRelease()
{
    for (FrameLength_t& e : m_list)
        releaseFrameVertices(e.held);
}

unsigned MU_SetFrameAnimVertexCount::size() const
{
    return 12;
}

// Redo uses the new count for all frames. The old count is only stored here; undo goes by the
// oldLength of each entry.
void MU_SetFrameAnimVertexCount::setCount(const unsigned& newCount, const unsigned& oldCount)
{
    m_newCount = newCount;
    m_oldCount = oldCount;
}

void MU_SetFrameAnimVertexCount::addFrame(const unsigned& animation, const unsigned& frame,
                                          const unsigned& oldLength,
                                          Model::FrameAnimVertexList& cut)
{
    // The entry is stored with an empty list first and then swapped with the caller's. The
    // vertices thus have one owner, the record, and the caller's list is left empty.
    m_list.push_back({animation, frame, oldLength, Model::FrameAnimVertexList()});
    m_list.back().held.swap(cut);
}

// ---- MU_MoveVertex -------------------------------------------------------------

bool MU_MoveVertex::MoveVertex_t::operator<(const MoveVertex_t& rhs) const
{
    // Orders by number, and for equal numbers puts the vertex before the joint. Vertex 5 and joint
    // 5 are different elements and need separate entries.
    if (number != rhs.number)
        return number < rhs.number;
    return !isJoint && rhs.isJoint;
}

bool MU_MoveVertex::MoveVertex_t::operator==(const MoveVertex_t& rhs) const
{
    // Uses the same two members as operator<, as the sorted list needs, and leaves the positions
    // out so that a second move finds the first.
    return number == rhs.number && isJoint == rhs.isJoint;
}

// Vertices and joints share one list, so the flag of each entry picks the call that moves it.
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
    // Added one by one instead of appended, so the list stays sorted and each element keeps one
    // entry.
    for (const MoveVertex_t& e : newer->m_vertices)
        add(e);
    return true;
}

unsigned MU_MoveVertex::size() const
{
    // 100 moved elements count as 20 + 100 * 64 = 6420.
    return 20 + 64 * static_cast<unsigned>(m_vertices.size());
}

void MU_MoveVertex::addVertex(int number, double x, double y, double z, double oldx,
                              double oldy, double oldz)
{
    // The last member is isJoint: false here, true in addBoneJoint. It is part of the key, so both
    // kinds can use the same numbers.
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
    // The index has a meaning only when the search succeeds, and it is read only in that branch.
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
    // The flags are cleared before any are set, so elements selected earlier but missing from the
    // two lists do not stay selected.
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
    // With a usable inverse the same operation runs backwards over the covered elements. Otherwise
    // the positions and joint values saved before the edit are written back directly.
    if (invertible(m_matrix))
        applyToCovered(model, m_matrix.getInverse());
    else
        restoreCovered(model);
}

// Redo applies the matrix itself, so it needs no inverse and takes the same way for every matrix.
void SelectionTransformUndo::redo(Model* model)
{
    applyToCovered(model, m_matrix);
}

// The three coordinates from before the edit are copied. They are used only when the matrix cannot
// be inverted; the vertex index is used on either way.
void SelectionTransformUndo::addVertex(unsigned vertex, const double* oldCoord)
{
    m_vertices.push_back({vertex, {oldCoord[0], oldCoord[1], oldCoord[2]}});
}

// These joints are the ones selected again for a replay. They are recorded apart from the joint
// states, which list the joints whose values changed.
void SelectionTransformUndo::addSelectedJoint(unsigned joint)
{
    m_selectedJoints.push_back(joint);
}

// Saves a joint's rotation and translation from before the edit, three values each, for
// restoreCovered alone.
void SelectionTransformUndo::addJointState(unsigned joint, const double* oldRotation,
                                           const double* oldTranslation)
{
    m_jointStates.push_back({joint,
                             {oldRotation[0], oldRotation[1], oldRotation[2]},
                             {oldTranslation[0], oldTranslation[1], oldTranslation[2]}});
}

// Compares joints and vertex indices in order, so the same elements listed in another order do not
// match. The saved coordinates are left out, because they differ after the first edit even for the
// same vertices. std::equal with both end iterators also refuses lists of different length.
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
    // Two transforms of the same elements become one product, the older matrix on the left; matrix
    // products depend on the order. The saved positions stay those from before the older edit, so
    // the undo without an inverse still goes all the way back.
    m_matrix = m_matrix * newer.m_matrix;
    return true;
}

// Ten vertices, two selected joints and one joint state give 280 + 8 + 52 = 340, to which each
// class adds its own base.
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
    // The former setting is kept and put back at the end, so a replay started with recording off
    // does not switch it on.
    const bool wasRecording = model->setUndoEnabled(false);
    // Copies of the present selection, taken before selectOnly below changes it.
    const std::list<int> selectedVertices = model->getSelectedVertices();
    const std::list<int> selectedJoints = model->getSelectedBoneJoints();

    std::list<int> vertices;
    for (const VertexState_t& v : m_vertices)
        vertices.push_back(static_cast<int>(v.vertex));
    const std::list<int> joints(m_selectedJoints.begin(), m_selectedJoints.end());
    selectOnly(model, vertices, joints);
    apply(model, m);
    // The user's selection returns while recording is still off, so neither the change of
    // selection nor its return makes a record.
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
    // The joints are set one after another and setupJoints runs once after all of them, so it
    // works from the complete set of old values. If no joint had changed, it is not needed.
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
    // mergeMatrix is called only for a record of the right class. Both reasons for a refusal,
    // class and coverage, end in the same log line.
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

// Called by applyToCovered with the covered elements selected, which is why it can use the
// operation on the selection. For undo the matrix passed in is the inverse, so it must use the
// argument and not m_matrix.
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
    // The product of two rotations fits one record only if both turn about the same point. The
    // coordinates are compared exactly, so points that differ only by rounding are not merged.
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

// The base is 24 more than that of the translation record, which is the size of the three doubles
// of the point.
unsigned MU_RotateSelectedVerticesOnPoint::size() const
{
    return 160 + coverageSize();
}

// Copies the three coordinates of the point, which must not be null. Undo uses the same point with
// the inverse matrix.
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
    // Refuses without a log line. The order of the two tests matters, as mergeMatrix needs a
    // non-null record.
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

// The argument is either m_matrix or its inverse, depending on the direction; the base class has
// set up the selection by then.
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
    // A triangle has one entry, so its corners are set once, directly to those from before its
    // first change.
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
    // The arguments are new corners first and then old ones. Passing both lets the setter decide
    // which old corners to keep.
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
    // A triangle changed from corners 1, 2, 3 to 1, 2, 4 and then to 1, 5, 4 leaves one entry from
    // 1, 2, 3 to 1, 5, 4.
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
    // Inverting is its own reverse, so undo makes the same calls as redo and no old normals are
    // kept.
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
    // Triangles in both records drop out: a list of 3 and 5 merged with one of 5 and 8 leaves 3
    // and 8.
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
    // The size before and after tells whether remove found the triangle. If it did, the two
    // inversions cancel and nothing is added.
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

// Subdivides whatever is selected at the time of the redo, as the record keeps no triangles; the
// selection must therefore have been restored before this runs.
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
    // The splits are merged before the vertices are deleted, because the split triangles still use
    // those vertices.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->unsubdivideTriangles(it->a, it->b, it->c, it->d);
    for (auto it = m_vlist.rbegin(); it != m_vlist.rend(); ++it)
        model->deleteVertex(*it);
}

// Does nothing: this record only takes splits back. Among the records here it is
// MU_SubdivideSelected::redo that subdivides again.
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
    // Entries are taken from the front, so the newer splits follow the older ones in their own
    // order and undo meets the newest first.
    while (!newer->m_list.empty())
    {
        // This refers into the front element of the list, so the values must be passed on before
        // pop_front destroys it.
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
    // Three splits with three added vertices count as 12 + 3 * 16 + 3 * 4 = 72.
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

// ---- skeleton ----------------------------------------------------------------

namespace
{

// Copies a triple unless its pointer is null.
void copyTriple(double* to, const double* from)
{
    // Without a source the target keeps what it held, so a caller may leave one of the triples
    // out.
    if (!from)
        return;
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}

// Fixed sizes of the skeleton records without a list.
const unsigned JOINT_RECORD_SIZE = 468;
const unsigned JOINT_VALUE_SIZE = 16;
const unsigned JOINT_TRIPLE_SIZE = 56;

}  // namespace

// ---- JointElementUndo ----------------------------------------------------------

void JointElementUndo::undoRelease()
{
    // Releases the joint only while the record owns it. The flag is cleared in any case, so a
    // second call does nothing.
    if (m_held && m_joint)
        m_joint->release();
    m_held = false;
}

void JointElementUndo::redoRelease()
{
    // Which side drops the record makes no difference; ownership is decided by the flag alone.
    undoRelease();
}

unsigned JointElementUndo::size() const
{
    return JOINT_RECORD_SIZE;
}

// The flag must tell the truth about the model: false if the joint is in it at this index, true if
// it has been taken out.
void JointElementUndo::store(unsigned index, Model::Joint* joint, bool held)
{
    m_index = index;
    m_joint = joint;
    m_held = held;
}

// Returns true only if the joint went back in during this call. MU_DeleteBoneJoint relies on that
// answer before it attaches points to the joint again.
bool JointElementUndo::putBack(Model* model)
{
    if (!m_held || !model->insertBoneJoint(m_index, m_joint))
        return false;
    m_held = false;
    return true;
}

// Removes by index, so the joints must be numbered as they were when the record was made. A
// refusal leaves the joint with the model.
void JointElementUndo::takeOut(Model* model)
{
    if (!m_held && model->removeBoneJoint(m_index))
        m_held = true;
}

// ---- MU_AddBoneJoint -----------------------------------------------------------

void MU_AddBoneJoint::undo(Model* model)
{
    takeOut(model);
}

void MU_AddBoneJoint::redo(Model* model)
{
    putBack(model);
}

// Not merged, because the base class holds one joint only.
bool MU_AddBoneJoint::combine(Undo*)
{
    log_debug("couldn't combine with add bone joint\n");
    return false;
}

void MU_AddBoneJoint::addBoneJoint(unsigned index, Model::Joint* joint)
{
    store(index, joint, false);
}

// ---- MU_DeleteBoneJoint --------------------------------------------------------

// A point added or deleted since (points send no record) may have moved its index: one
// out of range is skipped.
void MU_DeleteBoneJoint::undo(Model* model)
{
    log_debug("undo delete joint\n");
    // Without the joint its old index might name another one, so the points are attached only
    // after it has really come back.
    if (!putBack(model))
        return;
    for (const PointJoint_t& p : m_points)
        model->setPointBoneJoint(p.point, p.oldJoint);
}

void MU_DeleteBoneJoint::redo(Model* model)
{
    log_debug("redo delete joint\n");
    takeOut(model);
}

bool MU_DeleteBoneJoint::combine(Undo*)
{
    log_debug("couldn't combine with delete bone joint\n");
    return false;
}

// The joint is out of the model already, so the record owns it and frees it if the deletion
// stands.
void MU_DeleteBoneJoint::deleteBoneJoint(unsigned index, Model::Joint* joint)
{
    store(index, joint, true);
}

// Keeps the joint to which a point was attached before the deletion, for undo to set again.
void MU_DeleteBoneJoint::addPointJoint(unsigned point, int oldJoint)
{
    m_points.push_back({point, oldJoint});
}

// ---- MU_SetJointName -----------------------------------------------------------

void MU_SetJointName::undo(Model* model)
{
    model->setBoneJointName(m_index, m_oldName.c_str());
}

void MU_SetJointName::redo(Model* model)
{
    model->setBoneJointName(m_index, m_newName.c_str());
}

bool MU_SetJointName::combine(Undo*)
{
    return false;
}

unsigned MU_SetJointName::size() const
{
    return JOINT_VALUE_SIZE;
}

void MU_SetJointName::setName(unsigned joint, const char* newName, const char* oldName)
{
    m_index = joint;
    // A null name becomes an empty string, so that undo and redo have a string to pass in either
    // case.
    m_newName = newName ? newName : "";
    m_oldName = oldName ? oldName : "";
}

// ---- MU_SetJointParent ---------------------------------------------------------

void MU_SetJointParent::undo(Model* model)
{
    model->setBoneJointParent(m_index, m_oldParent);
}

void MU_SetJointParent::redo(Model* model)
{
    model->setBoneJointParent(m_index, m_newParent);
}

bool MU_SetJointParent::combine(Undo*)
{
    return false;
}

unsigned MU_SetJointParent::size() const
{
    return JOINT_VALUE_SIZE;
}

// Parents are signed, unlike the joint index. The new parent comes before the old one, both of the
// same type.
void MU_SetJointParent::setJointParent(unsigned joint, int newParent, int oldParent)
{
    m_index = joint;
    m_newParent = newParent;
    m_oldParent = oldParent;
}

// ---- MU_SetJointRotation -------------------------------------------------------

void MU_SetJointRotation::undo(Model* model)
{
    model->setBoneJointRotation(m_index, m_oldRotation);
}

void MU_SetJointRotation::redo(Model* model)
{
    model->setBoneJointRotation(m_index, m_newRotation);
}

bool MU_SetJointRotation::combine(Undo*)
{
    return false;
}

unsigned MU_SetJointRotation::size() const
{
    return JOINT_TRIPLE_SIZE;
}

// Both triples are copied, three doubles each. A null pointer leaves the matching member as it
// was, as copyTriple does, and is not an error.
void MU_SetJointRotation::setJointRotation(const unsigned& joint, const double* newRotation,
                                           const double* oldRotation)
{
    m_index = joint;
    copyTriple(m_newRotation, newRotation);
    copyTriple(m_oldRotation, oldRotation);
}

// ---- MU_SetJointTranslation ----------------------------------------------------

void MU_SetJointTranslation::undo(Model* model)
{
    model->setBoneJointTranslation(m_index, m_oldTranslation);
}

void MU_SetJointTranslation::redo(Model* model)
{
    model->setBoneJointTranslation(m_index, m_newTranslation);
}

// Translations are not merged, and neither are rotations, so each recorded change of a joint
// remains a record of its own.
bool MU_SetJointTranslation::combine(Undo*)
{
    return false;
}

unsigned MU_SetJointTranslation::size() const
{
    return JOINT_TRIPLE_SIZE;
}

// Follows setJointRotation: the new triple first, then the old one, each copied unless null.
void MU_SetJointTranslation::setJointTranslation(const unsigned& joint,
                                                 const double* newTranslation,
                                                 const double* oldTranslation)
{
    m_index = joint;
    copyTriple(m_newTranslation, newTranslation);
    copyTriple(m_oldTranslation, oldTranslation);
}

// ---- MU_SetVertexBoneJoint -----------------------------------------------------

void MU_SetVertexBoneJoint::undo(Model* model)
{
    log_debug("undo set vertex bone joint\n");
    for (const SetJoint_t& e : m_list)
        model->setVertexBoneJoint(e.vertex, e.oldJoint);
}

void MU_SetVertexBoneJoint::redo(Model* model)
{
    for (const SetJoint_t& e : m_list)
        model->setVertexBoneJoint(e.vertex, e.joint);
}

bool MU_SetVertexBoneJoint::combine(Undo* other)
{
    MU_SetVertexBoneJoint* newer = sameClass<MU_SetVertexBoneJoint>(other);
    if (!newer)
    {
        log_debug("couldn't combine with set vertex bone joint\n");
        return false;
    }
    // Goes through the setter, so a vertex in both records keeps the joint it had before the first
    // change.
    for (const SetJoint_t& e : newer->m_list)
        setVertexBoneJoint(e.vertex, e.joint, e.oldJoint);
    return true;
}

unsigned MU_SetVertexBoneJoint::size() const
{
    return listSize(m_list, 12);
}

void MU_SetVertexBoneJoint::setVertexBoneJoint(const unsigned& vertex, const int& newJoint,
                                               const int& oldJoint)
{
    // A vertex moved from joint 1 to 2 and then to 3 has one entry from 1 to 3. The search is
    // linear over all recorded vertices.
    for (SetJoint_t& e : m_list)
    {
        if (e.vertex == vertex)
        {
            e.joint = newJoint;
            return;
        }
    }
    m_list.push_back({vertex, newJoint, oldJoint});
}

// ---- selection and visibility ------------------------------------------------

namespace
{

// Sets one flag per entry, in list order; `state` picks the entry's old or new flag.
template <typename List, typename Entry = typename List::value_type, typename Set>
void replayFlags(const List& list, bool Entry::*state, Set set)
{
    // The member pointer lets one walk serve undo and redo, for selection and for visibility
    // alike; the entry type needs a number and the flag that is asked for.
    for (const Entry& e : list)
        set(e.number, e.*state);
}

// Shows (visible) or hides one element of a kind with a visibility of its own; groups and
// the other modes have none, and nothing is called for them.
void setVisibility(Model* model, Model::SelectionMode mode, int number, bool visible)
{
    // Entries store signed numbers, while the model's calls take unsigned indices, so the number
    // must not be negative.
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
    // Mode changes from A to B and from B to C merge into one from A to C; the old mode of this
    // record is kept.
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
    // Restores the flag of each recorded element by itself, so elements without an entry keep
    // their present state. The lambda holds references to local values, which is fine because it
    // is used only during this call.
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

// Selection changes stay separate records, even for the same mode.
bool MU_Select::combine(Undo*)
{
    log_debug("couldn't combine with select\n");
    return false;
}

unsigned MU_Select::size() const
{
    return 24 + 8 * diffCount();
}

// Keeps one entry per element in sorted order. Selecting and then deselecting an element leaves
// the old flag of the first change and the new flag of the second.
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
    // The stored flags mean visible and not hidden, so the old flag can be passed on without being
    // negated.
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
    // The modes must agree, because the numbers count elements of one kind: vertex 3 and triangle
    // 3 would otherwise share an entry.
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

// An element hidden and then shown again keeps its entry, with both flags visible; replaying it
// then sets the same state either way. The list is searched from the start and stays in the order
// of recording, unlike the sorted one of MU_Select.
void MU_Hide::setHideDifference(int number, bool visible, bool oldVisible)
{
    setKeyed(m_diff, &HideDifference_t::number, &HideDifference_t::visible,
             {number, visible, oldVisible});
}
