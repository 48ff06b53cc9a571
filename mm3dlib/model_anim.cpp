// Animations of Model: skeletal and frame animation sets, their frames and
// keyframes, the compound animation edits and the pose engine.
//
// The animation edits are still minimal here: they refuse (or do nothing)
// until the animation operations are built. The queries, the raw back-ends
// used by the undo records and the bind pose (setupJoints) work.

#include "model.h"

#include "log.h"

// ---- animation sets -----------------------------------------------------------

int Model::addAnimation(const AnimationMode&, const char*)
{
    return -1;
}

void Model::deleteAnimation(const AnimationMode&, const unsigned&)
{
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

bool Model::setAnimName(const AnimationMode&, const unsigned&, const char*)
{
    return false;
}

unsigned Model::getAnimFrameCount(const AnimationMode& mode, const unsigned& index) const
{
    if (mode == ANIMMODE_SKELETAL && index < m_skelAnims.size())
        return m_skelAnims[index]->m_frameCount;
    if (mode == ANIMMODE_FRAME && index < m_frameAnims.size())
        return m_frameAnims[index]->m_frames.size();
    return 0;
}

bool Model::setAnimFrameCount(const AnimationMode&, const unsigned&, const unsigned&)
{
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

bool Model::setAnimFPS(const AnimationMode&, const unsigned&, const double&)
{
    return false;
}

bool Model::moveAnimation(const AnimationMode&, const unsigned&, const unsigned&)
{
    return false;
}

// ---- keyframes ------------------------------------------------------------------

int Model::setSkelAnimKeyframe(const unsigned&, const unsigned&, const unsigned&, const bool&,
                               const double&, const double&, const double&)
{
    return -1;
}

namespace
{
// Position of the keyframe of that frame and kind in a joint's list, or -1.
int findKeyframe(const Model::KeyframeList& list, unsigned frame, bool isRotation)
{
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k]->m_frame == frame && list[k]->m_isRotation == isRotation)
            return (int)k;
    return -1;
}
}  // namespace

// Until keyframe deletion is recorded, the keyframe goes straight back to its pool.
bool Model::deleteSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                   const unsigned& joint, const bool& isRotation)
{
    if (anim >= m_skelAnims.size() || joint >= m_skelAnims[anim]->m_keyframesByJoint.size())
        return false;
    KeyframeList& list = m_skelAnims[anim]->m_keyframesByJoint[joint];
    int k = findKeyframe(list, frame, isRotation);
    if (k < 0)
        return false;
    Keyframe* kf = list[k];
    list.erase(list.begin() + k);
    kf->release();
    return true;
}

bool Model::hasSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation) const
{
    if (anim >= m_skelAnims.size() || joint >= m_skelAnims[anim]->m_keyframesByJoint.size())
        return false;
    return findKeyframe(m_skelAnims[anim]->m_keyframesByJoint[joint], frame, isRotation) >= 0;
}

bool Model::getSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation, double& x,
                                double& y, double& z) const
{
    if (anim >= m_skelAnims.size() || joint >= m_skelAnims[anim]->m_keyframesByJoint.size())
        return false;
    const KeyframeList& list = m_skelAnims[anim]->m_keyframesByJoint[joint];
    int k = findKeyframe(list, frame, isRotation);
    if (k < 0)
        return false;
    x = list[k]->m_values[0];
    y = list[k]->m_values[1];
    z = list[k]->m_values[2];
    return true;
}

// ---- frame animation vertices ---------------------------------------------------

void Model::setFrameAnimVertexCount(const unsigned&)
{
}

bool Model::setFrameAnimVertexCoords(const unsigned&, const unsigned&, const unsigned&,
                                     const double&, const double&, const double&)
{
    return false;
}

bool Model::getFrameAnimVertexCoords(const unsigned& anim, const unsigned& frame,
                                     const unsigned& vertex, double& x, double& y,
                                     double& z) const
{
    if (anim >= m_frameAnims.size() || vertex >= m_vertices.size())
        return false;
    const FrameAnim* fa = m_frameAnims[anim];
    const double* c = m_vertices[vertex]->m_coord;
    if (frame < fa->m_frames.size() && vertex < fa->m_frames[frame]->size())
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
    if (vertex >= list->size())
        return false;
    x = (*list)[vertex]->m_normal[0];
    y = (*list)[vertex]->m_normal[1];
    z = (*list)[vertex]->m_normal[2];
    return true;
}

// ---- raw animation back-ends ----------------------------------------------------

void Model::insertSkelAnim(const unsigned& index, SkelAnim* anim)
{
    if (index > m_skelAnims.size())
    {
        log_error("index %d/%d out of range in insertSkelAnim\n", index,
                  (int)m_skelAnims.size());
        return;
    }
    m_skelAnims.insert(m_skelAnims.begin() + index, anim);
}

void Model::insertFrameAnim(const unsigned& index, FrameAnim* anim)
{
    if (index > m_frameAnims.size())
    {
        log_error("index %d/%d out of range in insertFrameAnim\n", index,
                  (int)m_frameAnims.size());
        return;
    }
    m_frameAnims.insert(m_frameAnims.begin() + index, anim);
}

void Model::removeSkelAnim(const unsigned& index)
{
    if (index >= m_skelAnims.size())
        return;
    m_skelAnims.erase(m_skelAnims.begin() + index);
    if (!m_skelAnims.empty() && m_animationMode == ANIMMODE_SKELETAL &&
        m_currentAnim >= m_skelAnims.size())
        m_currentAnim = m_skelAnims.size() - 1;
}

void Model::removeFrameAnim(const unsigned& index)
{
    if (index >= m_frameAnims.size())
        return;
    m_frameAnims.erase(m_frameAnims.begin() + index);
    if (!m_frameAnims.empty() && m_animationMode == ANIMMODE_FRAME &&
        m_currentAnim >= m_frameAnims.size())
        m_currentAnim = m_frameAnims.size() - 1;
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
                                   const unsigned& joint, const bool& isRotation, bool release)
{
    if (anim >= m_skelAnims.size() || frame >= m_skelAnims[anim]->m_frameCount ||
        joint >= m_skelAnims[anim]->m_keyframesByJoint.size())
        return false;
    KeyframeList& list = m_skelAnims[anim]->m_keyframesByJoint[joint];
    int k = findKeyframe(list, frame, isRotation);
    if (k >= 0)
    {
        Keyframe* kf = list[k];
        list.erase(list.begin() + k);
        if (release)
            kf->release();
    }
    return true;
}

void Model::insertFrameAnimFrame(const unsigned& anim, const unsigned& frame,
                                 FrameAnimVertexList* list)
{
    if (anim >= m_frameAnims.size() || !list)
        return;
    std::vector<FrameAnimVertexList*>& frames = m_frameAnims[anim]->m_frames;
    if (frame > frames.size())
    {
        log_error("frame %d/%d out of range in insertFrameAnimFrame for frame %d\n", frame,
                  (int)frames.size(), anim);
        return;
    }
    frames.insert(frames.begin() + frame, list);
}

void Model::removeFrameAnimFrame(const unsigned& anim, const unsigned& frame)
{
    if (anim >= m_frameAnims.size() || frame >= m_frameAnims[anim]->m_frames.size())
        return;
    std::vector<FrameAnimVertexList*>& frames = m_frameAnims[anim]->m_frames;
    frames.erase(frames.begin() + frame);
}

// ---- compound animation edits ---------------------------------------------------

int Model::copyAnimation(const AnimationMode&, const unsigned&, const char*)
{
    return -1;
}

int Model::splitAnimation(const AnimationMode&, const unsigned&, const char*, const unsigned&)
{
    return -1;
}

bool Model::joinAnimations(const AnimationMode&, const unsigned&, const unsigned&)
{
    return false;
}

bool Model::mergeAnimations(const AnimationMode&, const unsigned&, const unsigned&)
{
    return false;
}

int Model::convertAnimToFrame(const AnimationMode&, const unsigned&, const char*,
                              const unsigned&)
{
    return -1;
}

bool Model::clearAnimFrame(const AnimationMode&, const unsigned&, const unsigned&)
{
    return false;
}

// ---- pose engine ----------------------------------------------------------------

bool Model::setCurrentAnimation(const AnimationMode&, const char*)
{
    return false;
}

bool Model::setCurrentAnimation(const AnimationMode&, unsigned)
{
    return false;
}

bool Model::setCurrentAnimationFrame(unsigned)
{
    return false;
}

bool Model::setCurrentAnimationTime(double)
{
    return false;
}

void Model::setNoAnimation()
{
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
