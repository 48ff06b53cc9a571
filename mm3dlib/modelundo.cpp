#include "modelundo.h"

#include <cstring>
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

// Size of a record with a list: a fixed base (8 bytes unless given) plus a fixed amount per
// entry.
template <typename List>
unsigned listSize(const List& list, unsigned perEntry, unsigned base = 8)
{
    return base + perEntry * static_cast<unsigned>(list.size());
}

// ---- keyed entries -------------------------------------------------------------
// Property records keep one entry per element: a later change of a held element updates only
// the entry's new value, so that undo restores the value from before the first change.

// The first entry whose key member equals `key`, or null.
template <typename Entry, typename Key>
Entry* findKeyed(std::list<Entry>& list, Key Entry::*member, const Key& key)
{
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
        if (line)
            log_debug("%s", line);
        return false;
    }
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
    R* newer = sameClass<R>(other);
    if (!newer || newer->*index != self->*index)
        return false;
    self->*newValue = newer->*newValue;
    return true;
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

// Last to first: a triangle added to one group and then to another comes out of the later
// group before the earlier one.
void MU_AddToGroup::undo(Model* model)
{
    log_debug("undo add to group\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        model->removeTriangleFromGroup(it->group, it->triangle);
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

// ---- MU_SetLightProperties -----------------------------------------------------

namespace
{
// Replays one colour through the material setter of its light type.
void setColour(Model* model, unsigned material, int kind, const float* values)
{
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

void copyColour(float* dst, const float* src)
{
    std::memcpy(dst, src, 4 * sizeof(float));
}
}  // namespace

void MU_SetLightProperties::undo(Model* model)
{
    log_debug("undo set light properties\n");
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
        for (int kind = 0; kind < 4; ++kind)
            if (it->isSet[kind])
                setColour(model, it->material, kind, it->oldColor[kind]);
}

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

void MU_SetLightProperties::setLightProperties(unsigned material, LightType kind,
                                               const float* newColor, const float* oldColor)
{
    LightProperties_t* entry = findKeyed(m_list, &LightProperties_t::material, material);
    if (!entry)
    {
        LightProperties_t fresh = {};  // no kind set
        fresh.material = material;
        m_list.push_back(fresh);
        entry = &m_list.back();
    }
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
    return mergeEach(other, &MU_SetTexture::m_list, "couldn't combine with set texture\n",
                     [this](const SetTexture_t& e) {
                         setTexture(e.group, e.texture, e.oldTexture);
                     });
}

unsigned MU_SetTexture::size() const
{
    return listSize(m_list, 12);
}

void MU_SetTexture::setTexture(unsigned group, int texture, int oldTexture)
{
    setKeyed(m_list, &SetTexture_t::group, &SetTexture_t::texture,
             {group, texture, oldTexture});
}

// ---- MU_SetTextureCoords -------------------------------------------------------

bool MU_SetTextureCoords::SetTextureCoords_t::operator==(const SetTextureCoords_t& rhs) const
{
    return triangle == rhs.triangle && corner == rhs.corner;
}

bool MU_SetTextureCoords::SetTextureCoords_t::operator<(const SetTextureCoords_t& rhs) const
{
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
    return mergeEach(other, &MU_SetTextureCoords::m_list,
                     "couldn't combine with set texture coords\n",
                     [this](const SetTextureCoords_t& e) {
                         addTextureCoords(e.triangle, e.corner, e.s, e.t, e.olds, e.oldt);
                     });
}

unsigned MU_SetTextureCoords::size() const
{
    return listSize(m_list, 24, 20);
}

void MU_SetTextureCoords::addTextureCoords(unsigned triangle, unsigned corner, float s, float t,
                                           float oldS, float oldT)
{
    const SetTextureCoords_t entry = {triangle, corner, t, s, oldT, oldS};
    unsigned index = 0;
    if (m_list.find_sorted(entry, index))
    {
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

bool MU_SetTextureName::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetTextureName::m_index, &MU_SetTextureName::m_newName);
}

unsigned MU_SetTextureName::size() const
{
    return 16;
}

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
    return mergeEach(other, &MU_SetGroupSmooth::m_list, "couldn't combine with set smooth\n",
                     [this](const SetSmooth_t& e) {
                         setGroupSmooth(e.group, e.smooth, e.oldSmooth);
                     });
}

unsigned MU_SetGroupSmooth::size() const
{
    return listSize(m_list, 8);
}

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

bool MU_SetGroupAngle::combine(Undo* other)
{
    return mergeEach(other, &MU_SetGroupAngle::m_list, nullptr,
                     [this](const SetAngle_t& e) { setGroupAngle(e.group, e.angle, e.oldAngle); });
}

unsigned MU_SetGroupAngle::size() const
{
    return listSize(m_list, 8);
}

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

bool MU_SetGroupName::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetGroupName::m_index, &MU_SetGroupName::m_newName);
}

unsigned MU_SetGroupName::size() const
{
    return 16;
}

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

bool MU_SetBackgroundCenter::combine(Undo* other)
{
    return takeNewValue(this, other, &MU_SetBackgroundCenter::m_index,
                        &MU_SetBackgroundCenter::m_newCenter);
}

unsigned MU_SetBackgroundCenter::size() const
{
    return 32;
}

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
    setKeyed(m_diff, &HideDifference_t::number, &HideDifference_t::visible,
             {number, visible, oldVisible});
}
