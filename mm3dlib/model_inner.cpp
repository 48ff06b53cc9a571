// Element classes of Model and their recycling pools.

#include "model.h"

#include "log.h"

namespace
{
// Whether released elements go back to their pool (true) or are deleted.
bool _model_recycle = true;

// Used by the animation constructors only. init() leaves the rate alone, so an animation taken
// from the pool still has the rate of its last use until the caller sets one.
const double DEFAULT_ANIM_FPS = 10.0;

void copy3(double* dst, double x, double y, double z)
{
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void copy4(float* dst, float r, float g, float b, float a)
{
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = a;
}
}  // namespace

// The pool members every pooled class shares. get() resets a recycled
// object with init() unless the class resets it on release instead.
#define MODEL_POOL_COMMON(T, WORD)                                         \
    std::list<Model::T*> Model::T::s_recycle;                              \
    int Model::T::s_allocated = 0;                                         \
    void Model::T::flush()                                                 \
    {                                                                      \
        while (!s_recycle.empty())                                         \
        {                                                                  \
            T* obj = s_recycle.front();                                    \
            s_recycle.pop_front();                                         \
            delete obj;                                                    \
        }                                                                  \
    }                                                                      \
    void Model::T::stats()                                                 \
    {                                                                      \
        log_debug(WORD ": %d/%d\n", (int)s_recycle.size(), s_allocated);   \
    }

// The pool is last in, first out: release() pushes to the front and get() takes from there. The
// object is reset only in get(), so it keeps its old contents while it waits. Nothing checks for a
// second release, which would put the same pointer in the list twice and hand one object to two
// owners.
#define MODEL_POOL_SIMPLE(T, WORD)                                         \
    MODEL_POOL_COMMON(T, WORD)                                             \
    Model::T* Model::T::get()                                              \
    {                                                                      \
        if (s_recycle.empty())                                             \
            return new T();                                                \
        T* obj = s_recycle.front();                                        \
        s_recycle.pop_front();                                             \
        obj->init();                                                       \
        return obj;                                                        \
    }                                                                      \
    void Model::T::release()                                               \
    {                                                                      \
        if (_model_recycle)                                                \
            s_recycle.push_front(this);                                    \
        else                                                               \
            delete this;                                                   \
    }

// Animations reset themselves (releasing their keyframes or frame vertices)
// as they enter the pool, so get() hands them out unchanged.
#define MODEL_POOL_ANIM(T, WORD)                                           \
    MODEL_POOL_COMMON(T, WORD)                                             \
    Model::T* Model::T::get()                                              \
    {                                                                      \
        if (s_recycle.empty())                                             \
            return new T();                                                \
        T* obj = s_recycle.front();                                        \
        s_recycle.pop_front();                                             \
        return obj;                                                        \
    }                                                                      \
    void Model::T::release()                                               \
    {                                                                      \
        if (_model_recycle)                                                \
        {                                                                  \
            init();                                                        \
            s_recycle.push_front(this);                                    \
        }                                                                  \
        else                                                               \
            delete this;                                                   \
    }

// Each line gives its class a separate pool and counter. The two animation classes use the other
// macro because they hold pooled objects themselves: with the reset left to get(), their keyframes
// or frame vertices would be tied up until the animation was reused.
MODEL_POOL_SIMPLE(Vertex, "Vertex")
MODEL_POOL_SIMPLE(Triangle, "Triangle")
MODEL_POOL_SIMPLE(Group, "Group")
MODEL_POOL_SIMPLE(Material, "Material")
MODEL_POOL_SIMPLE(Keyframe, "Keyframe")
MODEL_POOL_SIMPLE(Joint, "Joint")
MODEL_POOL_SIMPLE(Point, "Point")
MODEL_POOL_ANIM(SkelAnim, "SkelAnim")
MODEL_POOL_ANIM(FrameAnim, "FrameAnim")
MODEL_POOL_SIMPLE(FrameAnimVertex, "FrameAnimVertex")

// ---- Vertex ----------------------------------------------------------------

Model::Vertex::Vertex() : m_jointIndex(-1), m_selected(false), m_visible(true), m_marked(false)
{
    copy3(m_coord, 0.0, 0.0, 0.0);
    // The count follows construction and destruction, not get() and release(), so pooled objects
    // are included. After three vertices are created and two released to the pool, stats() logs
    // 2/3.
    ++s_allocated;
}

Model::Vertex::~Vertex()
{
    --s_allocated;
}

// Resets the joint link and the flags, but not m_coord or m_marked. A recycled vertex therefore
// still has its old position, and whoever takes it has to write a new one.
void Model::Vertex::init()
{
    m_jointIndex = -1;
    m_selected = false;
    m_visible = true;
}

// ---- Triangle --------------------------------------------------------------

Model::Triangle::Triangle() : m_selected(false), m_visible(true), m_marked(false)
{
    // Corners and normals are cleared in the constructor only. A triangle from the pool keeps its
    // previous vertex indices, so the caller must set all three before the triangle is used.
    for (int i = 0; i < 3; ++i)
    {
        m_vertexIndices[i] = 0;
        copy3(m_smoothNormals[i], 0.0, 0.0, 0.0);
        copy3(m_flatNormals[i], 0.0, 0.0, 0.0);
    }
    init();
    ++s_allocated;
}

Model::Triangle::~Triangle()
{
    --s_allocated;
}

void Model::Triangle::init()
{
    // The default texture coordinates pair up as (0,1), (0,0) and (1,0) for corners 0, 1 and 2, a
    // right-angled half of the unit square.
    m_s[0] = 0.0f;
    m_s[1] = 0.0f;
    m_s[2] = 1.0f;
    m_t[0] = 1.0f;
    m_t[1] = 0.0f;
    m_t[2] = 0.0f;
    m_selected = false;
    m_visible = true;
}

// ---- Group -----------------------------------------------------------------

Model::Group::Group() : m_marked(false)
{
    init();
    ++s_allocated;
}

Model::Group::~Group()
{
    --s_allocated;
}

// Runs for new and recycled groups alike, so addGroup needs to set only the name.
void Model::Group::init()
{
    m_name = "No Name";
    m_materialIndex = -1;
    // Without this, a recycled group would still claim the triangles of its previous life.
    m_triangleIndices.clear();
    m_smooth = 255;
    m_angle = 180;
    m_selected = false;
    m_visible = true;
}

// ---- Material --------------------------------------------------------------

Model::Material::Material()
{
    init();
    ++s_allocated;
}

Model::Material::~Material()
{
    --s_allocated;
}

// A material from the pool starts as a fresh one: no name, textured kind,
// the OpenGL default colours, an empty colour table, repeat in s and t.
void Model::Material::init()
{
    m_name.clear();
    m_type = 0;
    copy4(m_ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    copy4(m_diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    copy4(m_specular, 0.0f, 0.0f, 0.0f, 1.0f);
    copy4(m_emissive, 0.0f, 0.0f, 0.0f, 1.0f);
    m_shininess = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 4; ++v)
            m_color[c][v] = 0;
    m_sClamp = false;
    m_tClamp = false;
    // This and m_textureData below are only forgotten, not freed. init() also runs from the
    // constructor, before anything here has given them a value, so it must not try to free them.
    m_glTexture = 0;
    m_filename.clear();
    m_alphaFilename.clear();
    m_textureData = NULL;
}

// ---- Keyframe --------------------------------------------------------------

Model::Keyframe::Keyframe() : m_jointIndex(-1), m_frame(0), m_time(0.0), m_isRotation(false)
{
    copy3(m_values, 0.0, 0.0, 0.0);
    ++s_allocated;
}

Model::Keyframe::~Keyframe()
{
    --s_allocated;
}

// Every creator of a keyframe sets all its fields.
void Model::Keyframe::init()
{
}

// Joint, time and values are ignored: two keyframes are equal when they have the same frame and
// kind. A rotation and a translation on one frame are thus distinct, as operator< also treats
// them.
bool Model::Keyframe::operator==(const Keyframe& rhs) const
{
    return m_frame == rhs.m_frame && m_isRotation == rhs.m_isRotation;
}

// Orders by frame, and within a frame puts the translation before the rotation: (3, translation),
// (3, rotation), (5, translation).
bool Model::Keyframe::operator<(const Keyframe& rhs) const
{
    if (m_frame != rhs.m_frame)
        return m_frame < rhs.m_frame;
    // Equal keyframes must give false both ways, since the standard sorting algorithms require a
    // strict ordering.
    return !m_isRotation && rhs.m_isRotation;
}

// ---- Joint -----------------------------------------------------------------

Model::Joint::Joint() : m_parent(-1), m_marked(false)
{
    copy3(m_localRotation, 0.0, 0.0, 0.0);
    copy3(m_localTranslation, 0.0, 0.0, 0.0);
    init();
    ++s_allocated;
}

Model::Joint::~Joint()
{
    --s_allocated;
}

// Parent, local rotation and local translation are set by the constructor only, so a recycled
// joint carries its old ones until the caller replaces them.
void Model::Joint::init()
{
    m_selected = false;
    m_visible = true;
}

// ---- Point -----------------------------------------------------------------

Model::Point::Point()
{
    copy3(m_translation, 0.0, 0.0, 0.0);
    copy3(m_rotation, 0.0, 0.0, 0.0);
    copy3(m_localTranslation, 0.0, 0.0, 0.0);
    copy3(m_localRotation, 0.0, 0.0, 0.0);
    init();
    ++s_allocated;
}

Model::Point::~Point()
{
    --s_allocated;
}

// The joint link is reset so that a recycled point is not attached to a joint from its earlier
// use. Its position and rotation are not touched.
void Model::Point::init()
{
    m_jointIndex = -1;
    m_selected = false;
    m_visible = true;
}

// ---- SkelAnim --------------------------------------------------------------

Model::SkelAnim::SkelAnim()
    : m_framesPerSecond(DEFAULT_ANIM_FPS),
      m_secondsPerFrame(1.0 / DEFAULT_ANIM_FPS),
      m_frameCount(0)
{
    init();
    ++s_allocated;
}

Model::SkelAnim::~SkelAnim()
{
    // Gives back keyframes still held when an animation is deleted directly, as release() does
    // with recycling off. For one deleted by flush() the lists are already empty.
    init();
    --s_allocated;
}

// Runs on construction, on release to the pool and on destruction, so it has to work on an
// animation that is already empty. Rate and frame count keep their values.
void Model::SkelAnim::init()
{
    m_name = "Skel";
    for (size_t j = 0; j < m_keyframesByJoint.size(); ++j)
    {
        KeyframeList& list = m_keyframesByJoint[j];
        // The lists hold plain pointers, so clearing them alone would lose the keyframes. Two
        // joints with three and one keyframes mean four releases before the outer vector is
        // emptied.
        for (size_t k = 0; k < list.size(); ++k)
            list[k]->release();
        list.clear();
    }
    m_keyframesByJoint.clear();
    m_normalsValid = false;
}

// ---- FrameAnim -------------------------------------------------------------

Model::FrameAnim::FrameAnim() : m_framesPerSecond(DEFAULT_ANIM_FPS)
{
    init();
    ++s_allocated;
}

Model::FrameAnim::~FrameAnim()
{
    // A deleted animation passes on its frame vertices here, because destroying m_frames would
    // drop only the pointers.
    init();
    --s_allocated;
}

// Gives every frame vertex back to its pool and deletes the frame lists.
void Model::FrameAnim::init()
{
    m_name = "Frame";
    while (!m_frames.empty())
    {
        FrameAnimVertexList* list = m_frames.back();
        m_frames.pop_back();
        // A frame may have no vertex list; its entry has already been popped, so skipping it
        // cannot stall the loop.
        if (!list)
            continue;
        for (size_t v = 0; v < list->size(); ++v)
            (*list)[v]->release();
        // The list itself is not pooled, so it must have been created with new and belong to this
        // animation alone. Its vertices have to be released first, as they are reached through it.
        delete list;
    }
    m_normalsValid = false;
}

// ---- FrameAnimVertex -------------------------------------------------------

Model::FrameAnimVertex::FrameAnimVertex()
{
    init();
    ++s_allocated;
}

Model::FrameAnimVertex::~FrameAnimVertex()
{
    --s_allocated;
}

// Unlike Vertex::init(), this clears the coordinates as well, so a recycled frame vertex starts at
// zero just like a new one.
void Model::FrameAnimVertex::init()
{
    copy3(m_coord, 0.0, 0.0, 0.0);
    copy3(m_normal, 0.0, 0.0, 0.0);
}

// ---- records that are not pooled -------------------------------------------

Model::FormatData::FormatData()
    : m_offsetType(0), m_index(0), m_length(0), m_data(NULL)
{
}

Model::FormatData::~FormatData()
{
    // The record owns its buffer, which must come from new[] and must not be shared with another
    // record. NULL, the initial value, is fine for delete[].
    delete[] m_data;
}

void Model::FormatData::serialize()
{
}

Model::BackgroundImage::BackgroundImage() : m_scale(30.0f)
{
    m_center[0] = 0.0f;
    m_center[1] = 0.0f;
    m_center[2] = 0.0f;
}

Model::BackgroundImage::~BackgroundImage()
{
}

Model::TextureContext::TextureContext() : m_context(0), m_valid(false)
{
}
