// Animations of Model: skeletal and frame animation sets, their frames and
// keyframes, the compound animation edits and the pose engine.

#include "model.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "log.h"
#include "modelundo.h"

namespace
{
// Rates of new animations, in frames per second.
const double DEFAULT_SKEL_FPS = 30.0;
const double DEFAULT_FRAME_FPS = 10.0;

// A rate must be finite and above 0, and stay so as a single-precision float,
// which is how both model file formats store it.
bool isValidRate(double fps)
{
    return fps > 0.0 && fps <= FLT_MAX && static_cast<float>(fps) > 0.0f;
}

// Moves the element at `from` to `to` (both below the size): taken out, then
// inserted before the element at `to` of the shortened vector.
template <typename T>
bool moveInList(std::vector<T*>& list, unsigned from, unsigned to)
{
    if (from >= list.size() || to >= list.size())
        return false;
    T* item = list[from];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, item);
    return true;
}

// Where the element at `index` stands after the element at `from` moved to `to`.
unsigned indexAfterMove(unsigned index, unsigned from, unsigned to)
{
    if (index == from)
        return to;
    if (from < index && index <= to)
        return index - 1;
    if (to <= index && index < from)
        return index + 1;
    return index;
}

// The search key of a keyframe in its joint's list, which runs by frame and,
// within a frame, translation before rotation.
struct KeyframeKey
{
    unsigned frame;
    bool isRotation;
};

bool sortsBefore(const Model::Keyframe* k, const KeyframeKey& key)
{
    return k->m_frame < key.frame ||
           (k->m_frame == key.frame && !k->m_isRotation && key.isRotation);
}

bool matches(const Model::Keyframe* k, const KeyframeKey& key)
{
    return k->m_frame == key.frame && k->m_isRotation == key.isRotation;
}

// Binary search: the position of the keyframe with that key, or -1.
int searchKeyframe(const Model::KeyframeList& list, const KeyframeKey& key)
{
    Model::KeyframeList::const_iterator it =
        std::lower_bound(list.begin(), list.end(), key, sortsBefore);
    if (it != list.end() && matches(*it, key))
        return (int)(it - list.begin());
    return -1;
}

// Walk from the start: the position of the first keyframe with that key, or -1.
int walkToKeyframe(const Model::KeyframeList& list, const KeyframeKey& key)
{
    for (size_t k = 0; k < list.size(); ++k)
        if (matches(list[k], key))
            return (int)k;
    return -1;
}

// A frame vertex from the pool at a copy of the given position, normal zero.
Model::FrameAnimVertex* frameVertexAt(const double* coord)
{
    Model::FrameAnimVertex* fv = Model::FrameAnimVertex::get();
    for (int i = 0; i < 3; ++i)
        fv->m_coord[i] = coord[i];
    return fv;
}

void releaseFrameList(Model::FrameAnimVertexList* list)
{
    for (size_t v = 0; v < list->size(); ++v)
        (*list)[v]->release();
    delete list;
}
}  // namespace

// ---- animation sets -----------------------------------------------------------

int Model::addAnimation(const AnimationMode& mode, const char* name)
{
    if (!name)
        return -1;
    if (mode == ANIMMODE_SKELETAL)
    {
        SkelAnim* anim = SkelAnim::get();
        anim->m_name = name;
        anim->m_framesPerSecond = DEFAULT_SKEL_FPS;
        anim->m_secondsPerFrame = 1.0 / DEFAULT_SKEL_FPS;
        anim->m_frameCount = 1;
        anim->m_normalsValid = false;
        anim->m_keyframesByJoint.assign(m_joints.size(), KeyframeList());
        const unsigned index = m_skelAnims.size();
        if (!insertSkelAnim(index, anim))
        {
            anim->release();
            return -1;
        }
        MU_AddAnimation* undo = new MU_AddAnimation();
        undo->addAnimation(index, anim);
        sendUndo(undo);
        return (int)index;
    }
    if (mode == ANIMMODE_FRAME)
    {
        FrameAnim* anim = FrameAnim::get();
        anim->m_name = name;
        anim->m_framesPerSecond = DEFAULT_FRAME_FPS;
        anim->m_normalsValid = false;
        const unsigned index = m_frameAnims.size();
        if (!insertFrameAnim(index, anim))
        {
            anim->release();
            return -1;
        }
        MU_AddAnimation* undo = new MU_AddAnimation();
        undo->addAnimation(index, anim);
        sendUndo(undo);
        return (int)index;
    }
    return -1;
}

// Removing the only animation of the kind being shown leaves animation mode
// first (recorded), so that no index of a missing animation stays current.
void Model::deleteAnimation(const AnimationMode& mode, const unsigned& index)
{
    const unsigned count = getAnimCount(mode);
    if (index >= count)
        return;
    if (m_animationMode == mode && count == 1)
        setNoAnimation();
    MU_DeleteAnimation* undo = new MU_DeleteAnimation();
    if (mode == ANIMMODE_SKELETAL)
    {
        SkelAnim* anim = m_skelAnims[index];
        if (!removeSkelAnim(index))
        {
            undo->release();
            return;
        }
        undo->deleteAnimation(index, anim);
    }
    else
    {
        FrameAnim* anim = m_frameAnims[index];
        if (!removeFrameAnim(index))
        {
            undo->release();
            return;
        }
        undo->deleteAnimation(index, anim);
    }
    sendUndo(undo);
}

unsigned Model::getAnimCount(const AnimationMode& mode) const
{
    if (mode == ANIMMODE_SKELETAL)
        return m_skelAnims.size();
    if (mode == ANIMMODE_FRAME)
        return m_frameAnims.size();
    return 0;
}

const char* Model::getAnimName(const AnimationMode& mode, const unsigned& index) const
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        return m_skelAnims[index]->m_name.c_str();
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        return m_frameAnims[index]->m_name.c_str();
    return NULL;
}

bool Model::setAnimName(const AnimationMode& mode, const unsigned& index, const char* name)
{
    if (!name)
        return false;
    std::string* target = NULL;
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        target = &m_skelAnims[index]->m_name;
    else if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        target = &m_frameAnims[index]->m_name;
    if (!target)
        return false;
    MU_SetAnimName* undo = new MU_SetAnimName();
    undo->setName(mode, index, name, target->c_str());
    sendUndo(undo);
    *target = name;
    return true;
}

unsigned Model::getAnimFrameCount(const AnimationMode& mode, const unsigned& index) const
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        return m_skelAnims[index]->m_frameCount;
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        return m_frameAnims[index]->m_frames.size();
    return 0;
}

bool Model::setAnimFrameCount(const AnimationMode& mode, const unsigned& index,
                              const unsigned& count)
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
    {
        SkelAnim* anim = m_skelAnims[index];
        // Keyframes at or past the new end are deleted (recorded) before the count
        // record, so that undo restores the count before it puts them back.
        for (unsigned j = 0; j < anim->m_keyframesByJoint.size(); ++j)
        {
            size_t k = 0;
            while (k < anim->m_keyframesByJoint[j].size())
            {
                const Keyframe* kf = anim->m_keyframesByJoint[j][k];
                if (kf->m_frame >= count &&
                    deleteSkelAnimKeyframe(index, kf->m_frame, j, kf->m_isRotation))
                    continue;
                ++k;   // kept, or not deletable: never stay on it
            }
        }
        MU_SetAnimFrameCount* undo = new MU_SetAnimFrameCount();
        undo->setAnimFrameCount(mode, index, count, anim->m_frameCount);
        sendUndo(undo);
        anim->m_frameCount = count;
        if (m_currentAnim == index && count <= m_currentFrame)
            setCurrentAnimationFrame(0);
        return true;
    }
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
    {
        std::vector<FrameAnimVertexList*>& frames = m_frameAnims[index]->m_frames;
        if (count < frames.size())
        {
            MU_DeleteFrameAnimFrame* undo = new MU_DeleteFrameAnimFrame();
            undo->setAnimationData(index);
            while (frames.size() > count)
            {
                const unsigned frame = frames.size() - 1;
                FrameAnimVertexList* list = frames[frame];
                if (!removeFrameAnimFrame(index, frame))
                    break;
                undo->deleteFrame(frame, list);
            }
            sendUndo(undo);
        }
        else if (count > frames.size())
        {
            MU_AddFrameAnimFrame* undo = new MU_AddFrameAnimFrame();
            undo->setAnimationData(index);
            while (frames.size() < count)
            {
                m_frameAnims[index]->m_normalsValid = false;
                FrameAnimVertexList* list = new FrameAnimVertexList();
                for (size_t v = 0; v < m_vertices.size(); ++v)
                    list->push_back(frameVertexAt(m_vertices[v]->m_coord));
                const unsigned frame = frames.size();
                if (!insertFrameAnimFrame(index, frame, list))
                {
                    releaseFrameList(list);
                    break;
                }
                undo->addFrame(frame, list);
            }
            sendUndo(undo);
        }
        return true;
    }
    return false;
}

double Model::getAnimFPS(const AnimationMode& mode, const unsigned& index) const
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        return m_skelAnims[index]->m_framesPerSecond;
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        return m_frameAnims[index]->m_framesPerSecond;
    return 0.0;
}

bool Model::setAnimFPS(const AnimationMode& mode, const unsigned& index, const double& fps)
{
    if (!isValidRate(fps))
        return false;
    double* rate = NULL;
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        rate = &m_skelAnims[index]->m_framesPerSecond;
    else if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        rate = &m_frameAnims[index]->m_framesPerSecond;
    if (!rate)
        return false;
    MU_SetAnimFPS* undo = new MU_SetAnimFPS();
    undo->setFPS(mode, index, fps, *rate);
    sendUndo(undo);
    *rate = fps;
    if (mode == ANIMMODE_SKELETAL)
    {
        SkelAnim* anim = m_skelAnims[index];
        anim->m_secondsPerFrame = 1.0 / fps;
        for (size_t j = 0; j < anim->m_keyframesByJoint.size(); ++j)
        {
            KeyframeList& list = anim->m_keyframesByJoint[j];
            for (size_t k = 0; k < list.size(); ++k)
                list[k]->m_time = anim->m_secondsPerFrame * list[k]->m_frame;
        }
    }
    return true;
}

// The current animation stays the same animation when it is of the moved kind.
bool Model::moveAnimation(const AnimationMode& mode, const unsigned& oldIndex,
                          const unsigned& newIndex)
{
    if (oldIndex == newIndex)
        return true;
    bool moved = false;
    if (mode == ANIMMODE_SKELETAL)
        moved = moveInList(m_skelAnims, oldIndex, newIndex);
    else if (mode == ANIMMODE_FRAME)
        moved = moveInList(m_frameAnims, oldIndex, newIndex);
    if (!moved)
        return false;
    if (m_animationMode == mode)
        m_currentAnim = indexAfterMove(m_currentAnim, oldIndex, newIndex);
    MU_MoveAnimation* undo = new MU_MoveAnimation();
    undo->moveAnimation(mode, oldIndex, newIndex);
    sendUndo(undo);
    return true;
}

// ---- keyframes ------------------------------------------------------------------

int Model::setSkelAnimKeyframe(const unsigned& anim, const unsigned& frame, const unsigned& joint,
                               const bool& isRotation, const double& x, const double& y,
                               const double& z)
{
    if (anim >= m_skelAnims.size() || frame >= m_skelAnims[anim]->m_frameCount ||
        joint >= m_joints.size())
    {
        log_error("anim keyframe out of range: anim %d, frame %d, joint %d\n", anim, frame, joint);
        if (anim < m_skelAnims.size())
            log_error("max frame is %d, max joint is %d\n", m_skelAnims[anim]->m_frameCount,
                      (int)m_joints.size());
        return -1;
    }
    log_debug("set %s of %d (%f,%f,%f) at frame %d\n", isRotation ? "rotation" : "translation",
              joint, x, y, z, frame);

    SkelAnim* sa = m_skelAnims[anim];
    if (sa->m_keyframesByJoint.size() <= joint)
        sa->m_keyframesByJoint.resize(joint + 1);
    KeyframeList& list = sa->m_keyframesByJoint[joint];
    const KeyframeKey key = {frame, isRotation};
    int index = searchKeyframe(list, key);
    const bool isNew = index < 0;
    double old[3] = {0.0, 0.0, 0.0};
    Keyframe* kf;
    if (isNew)
    {
        kf = Keyframe::get();
        kf->m_frame = frame;
        kf->m_isRotation = isRotation;
    }
    else
    {
        kf = list[index];
        for (int i = 0; i < 3; ++i)
            old[i] = kf->m_values[i];
    }
    kf->m_values[0] = x;
    kf->m_values[1] = y;
    kf->m_values[2] = z;
    kf->m_jointIndex = joint;
    kf->m_time = sa->m_secondsPerFrame * frame;
    if (isNew)
    {
        list.insert_sorted(kf);
        index = searchKeyframe(list, key);
    }

    MU_SetAnimKeyframe* undo = new MU_SetAnimKeyframe();
    undo->setAnimationData(anim, frame, isRotation);
    undo->addBoneJoint(joint, isNew, x, y, z, old[0], old[1], old[2]);
    sendUndo(undo);
    return index;
}

// The record is sent only once the keyframe has left its list, so the keyframe
// has one owner at any time.
bool Model::deleteSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                   const unsigned& joint, const bool& isRotation)
{
    bool removed = false;
    if (anim < m_skelAnims.size() && frame < m_skelAnims[anim]->m_frameCount &&
        joint < m_skelAnims[anim]->m_keyframesByJoint.size())
    {
        const KeyframeList& list = m_skelAnims[anim]->m_keyframesByJoint[joint];
        const int k = walkToKeyframe(list, KeyframeKey{frame, isRotation});
        if (k >= 0)
        {
            Keyframe* kf = list[k];
            log_debug("deleting keyframe for anim %d frame %d joint %d\n", anim, frame, joint);
            removed = removeSkelAnimKeyframe(anim, frame, joint, isRotation, false);
            if (removed)
            {
                MU_DeleteKeyframe* undo = new MU_DeleteKeyframe();
                undo->setAnimationData(anim);
                undo->deleteKeyframe(kf);
                sendUndo(undo);
            }
        }
    }
    if (anim == m_currentAnim && frame == m_currentFrame)
        setCurrentAnimationFrame(m_currentFrame);
    return removed;
}

// A joint without a keyframe list has no keyframes; the queries add no list.
bool Model::hasSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation) const
{
    if (anim >= m_skelAnims.size() || frame >= m_skelAnims[anim]->m_frameCount ||
        joint >= m_joints.size())
    {
        log_error("anim keyframe out of range: anim %d, frame %d, joint %d\n", anim, frame, joint);
        return false;
    }
    const SkelAnim* sa = m_skelAnims[anim];
    return joint < sa->m_keyframesByJoint.size() &&
           searchKeyframe(sa->m_keyframesByJoint[joint], KeyframeKey{frame, isRotation}) >= 0;
}

bool Model::getSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation, double& x,
                                double& y, double& z) const
{
    if (anim >= m_skelAnims.size() || frame >= m_skelAnims[anim]->m_frameCount ||
        joint >= m_joints.size())
    {
        log_error("anim keyframe out of range: anim %d, frame %d, joint %d\n", anim, frame, joint);
        return false;
    }
    const SkelAnim* sa = m_skelAnims[anim];
    if (joint >= sa->m_keyframesByJoint.size())
        return false;
    const KeyframeList& list = sa->m_keyframesByJoint[joint];
    const int k = searchKeyframe(list, KeyframeKey{frame, isRotation});
    if (k < 0)
        return false;
    log_debug("found keyframe anim %d, frame %d, joint %d, %s\n", anim, frame, joint,
              isRotation ? "rotation" : "translation");
    x = list[k]->m_values[0];
    y = list[k]->m_values[1];
    z = list[k]->m_values[2];
    return true;
}

// ---- frame animation vertices ---------------------------------------------------

// Frame vertices a shrinking count cuts off go to the record, not back to the
// pool, so that undo brings them back with their positions.
void Model::setFrameAnimVertexCount(const unsigned& count)
{
    unsigned oldCount = 0;
    for (size_t a = 0; a < m_frameAnims.size(); ++a)
        if (!m_frameAnims[a]->m_frames.empty() && m_frameAnims[a]->m_frames[0])
            oldCount = m_frameAnims[a]->m_frames[0]->size();

    MU_SetFrameAnimVertexCount* undo = new MU_SetFrameAnimVertexCount();
    for (unsigned a = 0; a < m_frameAnims.size(); ++a)
    {
        std::vector<FrameAnimVertexList*>& frames = m_frameAnims[a]->m_frames;
        for (unsigned f = 0; f < frames.size(); ++f)
        {
            FrameAnimVertexList* list = frames[f];
            if (!list || list->size() == count)
                continue;
            const unsigned length = list->size();
            FrameAnimVertexList cut;
            if (length < count)
                while (list->size() < count)
                    list->push_back(FrameAnimVertex::get());
            else
                removeFrameAnimVertices(a, f, count, cut);
            undo->addFrame(a, f, length, cut);
        }
    }
    undo->setCount(count, oldCount);
    sendUndo(undo);
}

// Entries appended to reach the vertex start at the vertices' base positions,
// where the frame showed them until now.
bool Model::setFrameAnimVertexCoords(const unsigned& anim, const unsigned& frame,
                                     const unsigned& vertex, const double& x, const double& y,
                                     const double& z)
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size() ||
        vertex >= m_vertices.size())
        return false;
    FrameAnim* fa = m_frameAnims[anim];
    FrameAnimVertexList* list = fa->m_frames[frame];
    if (!list)
        return false;
    const unsigned length = list->size();
    while (list->size() <= vertex)
        list->push_back(frameVertexAt(m_vertices[list->size()]->m_coord));

    FrameAnimVertex* fv = (*list)[vertex];
    MU_MoveFrameVertex* undo = new MU_MoveFrameVertex();
    undo->setAnimationData(anim, frame);
    undo->setFrameLength(length);
    undo->addVertex(vertex, x, y, z, fv->m_coord[0], fv->m_coord[1], fv->m_coord[2]);
    sendUndo(undo);

    fv->m_coord[0] = x;
    fv->m_coord[1] = y;
    fv->m_coord[2] = z;
    fa->m_normalsValid = false;
    return true;
}

bool Model::getFrameAnimVertexCoords(const unsigned& anim, const unsigned& frame,
                                     const unsigned& vertex, double& x, double& y,
                                     double& z) const
{
    if (anim >= m_frameAnims.size() || vertex >= m_vertices.size())
        return false;
    const FrameAnim* fa = m_frameAnims[anim];
    const double* c = m_vertices[vertex]->m_coord;
    if (frame < fa->m_frames.size() && fa->m_frames[frame] &&
        vertex < fa->m_frames[frame]->size())
        c = (*fa->m_frames[frame])[vertex]->m_coord;
    x = c[0];
    y = c[1];
    z = c[2];
    return true;
}

bool Model::getFrameAnimVertexNormal(const unsigned& anim, const unsigned& frame,
                                     const unsigned& vertex, double& x, double& y,
                                     double& z) const
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size())
        return false;
    const FrameAnimVertexList* list = m_frameAnims[anim]->m_frames[frame];
    if (!list || vertex >= list->size())
        return false;
    x = (*list)[vertex]->m_normal[0];
    y = (*list)[vertex]->m_normal[1];
    z = (*list)[vertex]->m_normal[2];
    return true;
}

// ---- raw animation back-ends ----------------------------------------------------

bool Model::insertSkelAnim(const unsigned& index, SkelAnim* anim)
{
    if (!anim)
        return false;
    if (index > m_skelAnims.size())
    {
        log_error("index %d/%d out of range in insertSkelAnim\n", index,
                  (int)m_skelAnims.size());
        return false;
    }
    m_skelAnims.insert(m_skelAnims.begin() + index, anim);
    return true;
}

bool Model::insertFrameAnim(const unsigned& index, FrameAnim* anim)
{
    if (!anim)
        return false;
    if (index > m_frameAnims.size())
    {
        log_error("index %d/%d out of range in insertFrameAnim\n", index,
                  (int)m_frameAnims.size());
        return false;
    }
    m_frameAnims.insert(m_frameAnims.begin() + index, anim);
    return true;
}

bool Model::removeSkelAnim(const unsigned& index)
{
    if (index >= m_skelAnims.size())
        return false;
    m_skelAnims.erase(m_skelAnims.begin() + index);
    if (!m_skelAnims.empty() && m_animationMode == ANIMMODE_SKELETAL &&
        m_currentAnim >= m_skelAnims.size())
        m_currentAnim = m_skelAnims.size() - 1;
    return true;
}

bool Model::removeFrameAnim(const unsigned& index)
{
    if (index >= m_frameAnims.size())
        return false;
    m_frameAnims.erase(m_frameAnims.begin() + index);
    if (!m_frameAnims.empty() && m_animationMode == ANIMMODE_FRAME &&
        m_currentAnim >= m_frameAnims.size())
        m_currentAnim = m_frameAnims.size() - 1;
    return true;
}

bool Model::insertSkelAnimKeyframe(const unsigned& anim, Keyframe* keyframe)
{
    if (!keyframe || anim >= m_skelAnims.size())
        return false;
    SkelAnim* sa = m_skelAnims[anim];
    if (keyframe->m_frame >= sa->m_frameCount || keyframe->m_jointIndex < 0 ||
        keyframe->m_jointIndex >= (int)m_joints.size() ||
        keyframe->m_jointIndex >= (int)sa->m_keyframesByJoint.size())
        return false;
    log_debug("inserted keyframe for anim %d frame %d joint %d\n", anim, keyframe->m_frame,
              keyframe->m_jointIndex);
    sa->m_keyframesByJoint[keyframe->m_jointIndex].insert_sorted(keyframe);
    return true;
}

bool Model::removeSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                   const unsigned& joint, const bool& isRotation, bool release,
                                   Keyframe** removed)
{
    if (anim >= m_skelAnims.size() || frame >= m_skelAnims[anim]->m_frameCount ||
        joint >= m_skelAnims[anim]->m_keyframesByJoint.size())
        return false;
    KeyframeList& list = m_skelAnims[anim]->m_keyframesByJoint[joint];
    const int k = walkToKeyframe(list, KeyframeKey{frame, isRotation});
    if (k < 0)
        return false;
    Keyframe* kf = list[k];
    list.erase(list.begin() + k);
    if (release)
    {
        kf->release();
        kf = NULL;
    }
    if (removed)
        *removed = kf;
    return true;
}

bool Model::insertFrameAnimFrame(const unsigned& anim, const unsigned& frame,
                                 FrameAnimVertexList* list)
{
    if (anim >= m_frameAnims.size() || !list)
        return false;
    std::vector<FrameAnimVertexList*>& frames = m_frameAnims[anim]->m_frames;
    if (frame > frames.size())
    {
        log_error("frame %d/%d out of range in insertFrameAnimFrame for frame %d\n", frame,
                  (int)frames.size(), anim);
        return false;
    }
    frames.insert(frames.begin() + frame, list);
    return true;
}

bool Model::removeFrameAnimFrame(const unsigned& anim, const unsigned& frame)
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size())
        return false;
    std::vector<FrameAnimVertexList*>& frames = m_frameAnims[anim]->m_frames;
    frames.erase(frames.begin() + frame);
    return true;
}

bool Model::removeFrameAnimVertices(const unsigned& anim, const unsigned& frame,
                                    const unsigned& length, FrameAnimVertexList& removed)
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size())
        return false;
    FrameAnimVertexList* list = m_frameAnims[anim]->m_frames[frame];
    if (!list || list->size() <= length)
        return false;
    removed.insert(removed.end(), list->begin() + length, list->end());
    list->erase(list->begin() + length, list->end());
    m_frameAnims[anim]->m_normalsValid = false;
    return true;
}

bool Model::insertFrameAnimVertices(const unsigned& anim, const unsigned& frame,
                                    FrameAnimVertexList& vertices)
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size())
        return false;
    FrameAnimVertexList* list = m_frameAnims[anim]->m_frames[frame];
    if (!list || vertices.empty() ||
        std::find(vertices.begin(), vertices.end(), nullptr) != vertices.end())
        return false;
    list->insert(list->end(), vertices.begin(), vertices.end());
    vertices.clear();
    m_frameAnims[anim]->m_normalsValid = false;
    return true;
}

// ---- compound animation edits ---------------------------------------------------
//
// Each edit is made of the single animation edits above, which record themselves; a caller
// that wants the whole edit as one undo step closes the operation afterwards.

namespace
{
// Copies the keyframes of `from` at and after frame `first` into skeletal animation `to`,
// frame f going to frame f - first + shift, same joint and kind. `from` must be another
// animation than `to`: its lists are walked while keyframes are set into `to`.
void copyKeyframes(Model& model, const Model::SkelAnim* from, unsigned to, unsigned first,
                   unsigned shift)
{
    for (unsigned j = 0; j < from->m_keyframesByJoint.size(); ++j)
        for (const Model::Keyframe* kf : from->m_keyframesByJoint[j])
            if (kf->m_frame >= first)
                model.setSkelAnimKeyframe(to, kf->m_frame - first + shift, j, kf->m_isRotation,
                                          kf->m_values[0], kf->m_values[1], kf->m_values[2]);
}

// The same for the stored positions of the frames of `from` (another animation than `to`).
void copyFramePositions(Model& model, const Model::FrameAnim* from, unsigned to, unsigned first,
                        unsigned shift)
{
    for (unsigned f = first; f < from->m_frames.size(); ++f)
    {
        const Model::FrameAnimVertexList& list = *from->m_frames[f];
        for (unsigned v = 0; v < list.size(); ++v)
        {
            const double* c = list[v]->m_coord;
            model.setFrameAnimVertexCoords(to, f - first + shift, v, c[0], c[1], c[2]);
        }
    }
}

// The content of animation `from` of the kind (keyframes or frame positions), from frame
// `first` on, into animation `to` of that kind, frame `first` landing on frame `shift`.
void copyContent(Model& model, Model::AnimationMode mode,
                 const std::vector<Model::SkelAnim*>& skelAnims,
                 const std::vector<Model::FrameAnim*>& frameAnims, unsigned from, unsigned to,
                 unsigned first, unsigned shift)
{
    if (mode == Model::ANIMMODE_SKELETAL)
        copyKeyframes(model, skelAnims[from], to, first, shift);
    else
        copyFramePositions(model, frameAnims[from], to, first, shift);
}
}  // namespace

int Model::copyAnimation(const AnimationMode& mode, const unsigned& index, const char* newName)
{
    if (index >= getAnimCount(mode))
        return -1;
    const int copy = addAnimation(mode, newName);
    if (copy < 0)
        return -1;
    setAnimFrameCount(mode, copy, getAnimFrameCount(mode, index));
    setAnimFPS(mode, copy, getAnimFPS(mode, index));
    copyContent(*this, mode, m_skelAnims, m_frameAnims, index, copy, 0, 0);
    return copy;
}

// A split frame past the end of the source is refused: the new animation would get a
// wrapped-around frame count.
int Model::splitAnimation(const AnimationMode& mode, const unsigned& index, const char* newName,
                          const unsigned& frame)
{
    if (index >= getAnimCount(mode))
        return -1;
    const unsigned count = getAnimFrameCount(mode, index);
    if (frame > count)
        return -1;
    const int split = addAnimation(mode, newName);
    if (split < 0)
        return -1;
    setAnimFrameCount(mode, split, count - frame);
    setAnimFPS(mode, split, getAnimFPS(mode, index));
    copyContent(*this, mode, m_skelAnims, m_frameAnims, index, split, frame, 0);
    setAnimFrameCount(mode, index, frame);
    moveAnimation(mode, split, index + 1);
    return split;
}

// Two counts whose sum does not fit in the frame count are refused, as the first animation
// would be cut short instead of lengthened.
bool Model::joinAnimations(const AnimationMode& mode, const unsigned& index1,
                           const unsigned& index2)
{
    log_debug("join %d anim %d + %d\n", (int)mode, index1, index2);
    if (index1 == index2)
        return true;
    const unsigned count = getAnimCount(mode);
    if (index1 >= count || index2 >= count)
        return false;
    const unsigned count1 = getAnimFrameCount(mode, index1);
    const unsigned count2 = getAnimFrameCount(mode, index2);
    if (count2 > UINT_MAX - count1)
        return false;
    setAnimFrameCount(mode, index1, count1 + count2);
    copyContent(*this, mode, m_skelAnims, m_frameAnims, index2, index1, 0, count1);
    deleteAnimation(mode, index2);
    return true;
}

bool Model::mergeAnimations(const AnimationMode& mode, const unsigned& index1,
                            const unsigned& index2)
{
    log_debug("merge %d anim %d + %d\n", (int)mode, index1, index2);
    if (index1 == index2)
        return true;
    if (mode != ANIMMODE_SKELETAL || index1 >= m_skelAnims.size() ||
        index2 >= m_skelAnims.size() ||
        m_skelAnims[index1]->m_frameCount != m_skelAnims[index2]->m_frameCount)
        return false;
    copyKeyframes(*this, m_skelAnims[index2], index1, 0, 0);
    deleteAnimation(mode, index2);
    return true;
}

// A frame at which the source cannot be posed (a source without frames) keeps the base
// positions it was created with, rather than whatever pose the joints held.
int Model::convertAnimToFrame(const AnimationMode& mode, const unsigned& index,
                              const char* newName, const unsigned& frameCount)
{
    if (mode != ANIMMODE_SKELETAL || !newName || index >= m_skelAnims.size())
        return -1;
    const int frameAnim = addAnimation(ANIMMODE_FRAME, newName);
    if (frameAnim < 0)
        return -1;
    setAnimFrameCount(ANIMMODE_FRAME, frameAnim, frameCount);
    if (frameCount == 0)
    {
        setAnimFPS(ANIMMODE_FRAME, frameAnim, DEFAULT_FRAME_FPS);
        return frameAnim;
    }

    const SkelAnim* source = m_skelAnims[index];
    const double duration = (1.0 / source->m_framesPerSecond) * source->m_frameCount;
    const double fps = frameCount / duration;
    const double spacing = duration / frameCount;
    log_debug("resampling %d frames at %.2f fps to %d frames at %.2f fps\n",
              source->m_frameCount, source->m_framesPerSecond, frameCount, fps);
    setAnimFPS(ANIMMODE_FRAME, frameAnim, fps);

    setCurrentAnimation(ANIMMODE_SKELETAL, index);
    for (unsigned f = 0; f < frameCount; ++f)
    {
        if (!setCurrentAnimationTime(spacing * f))
            continue;
        for (unsigned v = 0; v < m_vertices.size(); ++v)
        {
            double c[3];
            if (getVertexCoords(v, c))
                setFrameAnimVertexCoords(frameAnim, f, v, c[0], c[1], c[2]);
        }
    }
    setNoAnimation();
    return frameAnim;
}

bool Model::clearAnimFrame(const AnimationMode& mode, const unsigned& index,
                           const unsigned& frame)
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size() &&
        frame < m_skelAnims[index]->m_frameCount)
    {
        SkelAnim* anim = m_skelAnims[index];
        for (unsigned j = 0; j < anim->m_keyframesByJoint.size(); ++j)
        {
            // Each deletion changes the list: walk it again from its start, passing over a
            // keyframe that could not be deleted.
            size_t k = 0;
            while (k < anim->m_keyframesByJoint[j].size())
            {
                const Keyframe* kf = anim->m_keyframesByJoint[j][k];
                if (kf->m_frame == frame &&
                    deleteSkelAnimKeyframe(index, frame, j, kf->m_isRotation))
                    k = 0;
                else
                    ++k;
            }
        }
        if (m_currentAnim == index && m_currentFrame == frame)
            setCurrentAnimationFrame(m_currentFrame);
        return true;
    }
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size() &&
        frame < m_frameAnims[index]->m_frames.size())
    {
        for (unsigned v = 0; v < m_vertices.size(); ++v)
        {
            const double* c = m_vertices[v]->m_coord;
            setFrameAnimVertexCoords(index, frame, v, c[0], c[1], c[2]);
        }
        m_frameAnims[index]->m_normalsValid = false;
        return true;
    }
    return false;
}

// ---- pose engine ----------------------------------------------------------------

namespace
{
// Decimal approximations of pi/2, pi and 2 pi that the rotation interpolation uses as they
// stand, not the exact values.
const double HALF_PI_APPROX = 1.5707963;
const double PI_APPROX = 3.1415926;
const double TWO_PI_APPROX = 6.2831852;

// Length in seconds of `frames` frames of `secondsPerFrame` each; false when the rate gives
// no positive, finite frame time or length.
bool animationLength(double secondsPerFrame, unsigned frames, double& length)
{
    if (!std::isfinite(secondsPerFrame) || secondsPerFrame <= 0.0)
        return false;
    length = frames * secondsPerFrame;
    return std::isfinite(length);
}

// Brings a time past the end of an animation back into it when looping, with the result
// of subtracting the length until the time is no longer past the end; false when it is
// past the end without looping. A frame animation ends just before its length (a time
// equal to it is past the end), a skeletal animation ends at it.
bool wrapTime(double& t, double length, bool loop, bool endsAtLength)
{
    const bool past = endsAtLength ? t > length : t >= length;
    if (!past)
        return true;
    if (!loop)
        return false;
    double rest = std::fmod(t, length);
    if (endsAtLength && rest == 0.0)
        rest = length;
    t = rest;
    return true;
}

// An Euler triple turned past 90 degrees about both x and z becomes the equivalent triple
// with x and z turned back by a half turn, so that interpolation takes the short way.
void normalizeEuler(double* r)
{
    if (std::fabs(r[0]) > HALF_PI_APPROX && std::fabs(r[2]) > HALF_PI_APPROX)
    {
        r[0] = r[0] > 0.0 ? r[0] - PI_APPROX : r[0] + PI_APPROX;
        r[1] = r[1] > 0.0 ? PI_APPROX - r[1] : -PI_APPROX - r[1];
        r[2] = r[2] > 0.0 ? r[2] - PI_APPROX : r[2] + PI_APPROX;
    }
}

// The values of one channel (rotation or translation keyframes) of a joint's list at time
// t of an animation of the given length: interpolated between the keyframe before t and
// the one after it, across the loop seam when looping. False when the channel has no
// keyframe at or before t (with looping: no keyframe at all).
bool channelValues(const Model::KeyframeList& list, bool isRotation, double t, double length,
                   bool loop, double* out)
{
    const Model::Keyframe* first = nullptr;
    const Model::Keyframe* last = nullptr;
    const Model::Keyframe* prev = nullptr;
    const Model::Keyframe* next = nullptr;
    for (size_t k = 0; k < list.size(); ++k)
    {
        const Model::Keyframe* kf = list[k];
        if (kf->m_isRotation != isRotation)
            continue;
        if (!first)
            first = kf;
        last = kf;
        if (kf->m_time <= t)
            prev = kf;
        else if (!next)
            next = kf;
    }
    if (loop)
    {
        if (!prev)
            prev = last;
        if (!next)
            next = first;
    }
    if (!next)
        next = prev;
    if (!prev)
        return false;

    double interval = next->m_time - prev->m_time;
    const double c = prev->m_time > t ? t + length : t;
    if (interval < 0.0)
        interval += length;

    double a[3] = {prev->m_values[0], prev->m_values[1], prev->m_values[2]};
    if (isRotation)
        normalizeEuler(a);
    if (interval > 0.0)
    {
        double b[3] = {next->m_values[0], next->m_values[1], next->m_values[2]};
        if (isRotation)
        {
            normalizeEuler(b);
            for (int i = 0; i < 3; ++i)
                if (std::fabs(b[i] - a[i]) >= PI_APPROX)
                    b[i] += a[i] > 0.0 ? TWO_PI_APPROX : -TWO_PI_APPROX;
        }
        const double ratio = (c - prev->m_time) / interval;
        for (int i = 0; i < 3; ++i)
            a[i] += (b[i] - a[i]) * ratio;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = a[i];
    return true;
}
}  // namespace

bool Model::setCurrentAnimation(const AnimationMode& mode, const char* name)
{
    unsigned index = getAnimCount(mode);  // past the end: no match
    for (unsigned a = 0; name && a < getAnimCount(mode); ++a)
        if (std::strcmp(getAnimName(mode, a), name) == 0)
        {
            index = a;
            break;
        }
    return setCurrentAnimation(mode, index);
}

// Entering animation mode is recorded; switching between animations is not.
bool Model::setCurrentAnimation(const AnimationMode& mode, unsigned index)
{
    const AnimationMode oldMode = m_animationMode;
    m_animationMode = ANIMMODE_NONE;
    log_debug("Changing animation from %d to %d\n", (int)oldMode, (int)mode);

    if (index >= getAnimCount(mode))
    {
        m_animationMode = mode;
        m_currentAnim = 0;
        m_currentFrame = 0;
        if (oldMode == ANIMMODE_NONE)
        {
            log_debug("sending anim state undo\n");
            MU_ChangeAnimState* undo = new MU_ChangeAnimState();
            undo->setState(mode, ANIMMODE_NONE, 0, 0);
            sendUndo(undo);
        }
        return false;
    }

    // The normals are computed while no animation is active.
    if (mode == ANIMMODE_SKELETAL)
    {
        if (!m_skelAnims[index]->m_normalsValid)
            calculateSkelNormals();
    }
    else if (!m_frameAnims[index]->m_normalsValid)
        calculateFrameNormals(index);

    m_currentAnim = index;
    m_animationMode = mode;
    m_currentFrame = 0;
    m_currentTime = 0.0;
    if (oldMode == ANIMMODE_NONE)
    {
        MU_ChangeAnimState* undo = new MU_ChangeAnimState();
        undo->setState(mode, ANIMMODE_NONE, index, 0);
        sendUndo(undo);
    }
    if (mode == ANIMMODE_SKELETAL)
        log_debug("current animation: skeletal '%s'\n", m_skelAnims[index]->m_name.c_str());
    else
        log_debug("current animation: frame '%s'\n", m_frameAnims[index]->m_name.c_str());
    return true;
}

bool Model::setCurrentAnimationFrame(unsigned frame)
{
    if (m_animationMode == ANIMMODE_FRAME && m_currentAnim < m_frameAnims.size() &&
        frame < m_frameAnims[m_currentAnim]->m_frames.size())
    {
        if (!m_frameAnims[m_currentAnim]->m_normalsValid)
            calculateFrameNormals(m_currentAnim);
        m_currentFrame = frame;
        return true;
    }
    if (m_animationMode == ANIMMODE_SKELETAL && m_currentAnim < m_skelAnims.size() &&
        frame < m_skelAnims[m_currentAnim]->m_frameCount)
    {
        m_currentFrame = frame;
        setCurrentAnimationTime(frame * m_skelAnims[m_currentAnim]->m_secondsPerFrame);
        return true;
    }
    return false;
}

bool Model::setCurrentAnimationTime(double seconds)
{
    m_currentTime = 0.0;
    if (!std::isfinite(seconds))
        return false;
    double t = seconds < 0.0 ? 0.0 : seconds;

    if (m_animationMode == ANIMMODE_FRAME && m_currentAnim < m_frameAnims.size())
    {
        FrameAnim* anim = m_frameAnims[m_currentAnim];
        const unsigned frames = anim->m_frames.size();
        if (frames == 0)
            return false;
        if (!anim->m_normalsValid)
            calculateFrameNormals(m_currentAnim);
        const double s = 1.0 / anim->m_framesPerSecond;
        double length;
        if (!animationLength(s, frames, length) || !wrapTime(t, length, m_animationLoop, false))
            return false;
        m_currentTime = t;
        // Rounding can bring t / s up to the frame count for a t just below the length.
        m_currentFrame = std::min((unsigned)(t / s), frames - 1);
        return true;
    }

    if (m_animationMode != ANIMMODE_SKELETAL || m_currentAnim >= m_skelAnims.size() ||
        m_skelAnims[m_currentAnim]->m_frameCount == 0)
        return false;

    const SkelAnim* anim = m_skelAnims[m_currentAnim];
    double length;
    if (!animationLength(anim->m_secondsPerFrame, anim->m_frameCount, length) ||
        !wrapTime(t, length, m_animationLoop, true))
        return false;
    m_currentTime = t;

    // Joints in index order, so that a parent's final matrix is posed before its children's;
    // a joint that the animation has no list for keeps its final matrix.
    const size_t lists = std::min(anim->m_keyframesByJoint.size(), m_joints.size());
    for (size_t j = 0; j < lists; ++j)
    {
        const KeyframeList& list = anim->m_keyframesByJoint[j];
        Matrix pose;
        double values[3];
        if (channelValues(list, true, t, length, m_animationLoop, values))
            pose.setRotation(values);
        if (channelValues(list, false, t, length, m_animationLoop, values))
            pose.setTranslation(values);

        Joint* joint = m_joints[j];
        const int parent = joint->m_parent;
        const Matrix& above = parent >= 0 && parent < (int)m_joints.size() && parent != (int)j
                                  ? m_joints[parent]->m_final
                                  : m_localMatrix;
        joint->m_final = pose * joint->m_relative * above;
    }

    // Skinned normals of the bound vertices in the new pose.
    const size_t skinned = std::min(m_vertices.size(), m_keyframeVertices.size());
    for (size_t v = 0; v < skinned; ++v)
    {
        const int j = m_vertices[v]->m_jointIndex;
        if (j < 0 || j >= (int)m_joints.size())
            continue;
        KeyframeVertex& kv = m_keyframeVertices[v];
        Vector n(kv.m_normal);
        n.transform3(m_joints[j]->m_final);
        n.normalize3();
        for (int k = 0; k < 3; ++k)
            kv.m_rotatedNormal[k] = n.get(k);
    }
    return true;
}

// Leaving animation mode is recorded with the animation and frame shown.
void Model::setNoAnimation()
{
    if (m_animationMode != ANIMMODE_NONE)
    {
        MU_ChangeAnimState* undo = new MU_ChangeAnimState();
        undo->setState(ANIMMODE_NONE, m_animationMode, m_currentAnim, m_currentFrame);
        sendUndo(undo);
    }
    m_animationMode = ANIMMODE_NONE;
    setupJoints();
}

// Bind pose: each joint's relative matrix from its local rotation and
// translation, its absolute matrix chained down from its parent; then each
// point's position and rotation in its joint's frame.
void Model::setupJoints()
{
    m_validJoints = true;
    if (m_animationMode != ANIMMODE_NONE)
        return;
    log_debug("setupJoints()\n");
    for (size_t j = 0; j < m_joints.size(); ++j)
    {
        Joint* joint = m_joints[j];
        joint->m_relative.loadIdentity();
        joint->m_relative.setRotation(joint->m_localRotation);
        joint->m_relative.setTranslation(joint->m_localTranslation);
        int parent = joint->m_parent;
        if (parent >= 0 && parent < (int)m_joints.size() && parent != (int)j)
            joint->m_absolute = joint->m_relative * m_joints[parent]->m_absolute;
        else
            joint->m_absolute = joint->m_relative;
        joint->m_final = joint->m_absolute;
    }
    for (size_t p = 0; p < m_points.size(); ++p)
        setupPoint(m_points[p]);
}

void Model::setupPoint(Point* point)
{
    double t[3];
    double r[3];
    for (int i = 0; i < 3; ++i)
    {
        t[i] = point->m_translation[i];
        r[i] = point->m_rotation[i];
    }
    if (point->m_jointIndex >= 0 && point->m_jointIndex < (int)m_joints.size())
    {
        const Matrix& a = m_joints[point->m_jointIndex]->m_absolute;
        a.inverseTranslateVector(t);
        a.inverseRotateVector(t);
        Matrix rot;
        rot.setRotation(r);
        rot = rot * a.getInverse();
        rot.getRotation(r);
    }
    for (int i = 0; i < 3; ++i)
    {
        point->m_localTranslation[i] = t[i];
        point->m_localRotation[i] = r[i];
    }
}
