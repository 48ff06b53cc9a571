// Animations of Model: skeletal and frame animation sets, their frames and
// keyframes, the compound animation edits and the pose engine.
//
// The animation edits are still minimal here: they refuse (or do nothing)
// until the animation operations are built. The queries, the raw back-ends
// used by the undo records and the pose engine work.

#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Entering animation mode is not yet recorded for undo.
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

// Leaving animation mode is not yet recorded for undo.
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
