// The MS3D model file filter.
//
// The reader holds the whole file in one buffer and decodes it in place with
// bounded cursors. It checks the whole file, every count against the bytes
// that remain and every index against what it names, before it hands a single
// element to the model, so a file it refuses leaves the model empty.

#include "ms3dfilter.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <stdint.h>
#include <strings.h>
#include <vector>

#include "log.h"
#include "misc.h"

const char Ms3dFilter::MAGIC_NUMBER[] = "MS3D000000";

namespace
{
const char EXTENSION[] = ".ms3d";
const size_t EXTENSION_LENGTH = sizeof(EXTENSION) - 1;

// Layout of the format: sizes in bytes of its fixed parts.
const unsigned MAGIC_SIZE = 10;
const unsigned MIN_FILE_SIZE = 16;        // header and the vertex count
const unsigned VERTEX_SIZE = 15;
const unsigned TRIANGLE_SIZE = 70;
const unsigned GROUP_MIN_SIZE = 36;       // flags, name, count and material of an empty group
const unsigned MATERIAL_SIZE = 361;
const unsigned JOINT_SIZE = 93;
const unsigned KEYFRAME_SIZE = 16;
const unsigned NAME_SIZE = 32;
const unsigned PATH_SIZE = 128;
const unsigned GROUP_NAME_LENGTH = 31;    // characters of a group name the reader keeps
const int32_t MIN_VERSION = 3;
const int32_t MAX_VERSION = 4;

// ---- bounded reading -------------------------------------------------------------

// A cursor over part of the file image; every read checks what remains and
// fails without moving when too little does.
class Cursor
{
public:
    Cursor() : m_at(NULL), m_left(0) {}
    Cursor(unsigned char* data, unsigned int size) : m_at(data), m_left(size) {}

    template <typename T>
    bool read(T& value) { return bin_read(value, m_at, m_left); }

    // Whether `count` elements of `size` bytes remain (no overflow for any count).
    bool holds(uint64_t count, uint64_t size) const { return count * size <= m_left; }

    // The next `size` bytes as a cursor of their own, or false when they do not remain.
    bool record(unsigned int size, Cursor& part)
    {
        if (size > m_left)
            return false;
        part = Cursor(m_at, size);
        m_at += size;
        m_left -= size;
        return true;
    }

    // A text field of `width` bytes: its characters up to the first NUL, at most `length`.
    bool text(unsigned int width, unsigned int length, std::string& out)
    {
        if (width > m_left)
            return false;
        const char* s = reinterpret_cast<const char*>(m_at);
        out.assign(s, strnlen(s, length < width ? length : width));
        m_at += width;
        m_left -= width;
        return true;
    }

    bool skip(unsigned int size)
    {
        if (size > m_left)
            return false;
        m_at += size;
        m_left -= size;
        return true;
    }

private:
    unsigned char* m_at;
    unsigned int m_left;
};

template <typename T, size_t N>
bool readArray(Cursor& c, T (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!c.read(values[i]))
            return false;
    return true;
}

// ASCII lower case, for the case-blind joint name matches.
std::string lowerCase(const std::string& s)
{
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = out[i] - 'A' + 'a';
    return out;
}

// ---- what a read collects before the model takes it ---------------------------

template <typename T>
void releaseAll(std::vector<T*>& list)
{
    for (size_t i = list.size(); i > 0; --i)
        list[i - 1]->release();
    list.clear();
}

// The keyframes of one joint record: rotations first, then translations.
struct JointKeyframes
{
    Cursor keyframes;
    unsigned rotations;
    unsigned translations;
};

// The elements read from a file. They belong to this object, which gives them
// back to their pools, until install() hands them to the model.
struct FileContents
{
    std::vector<Model::Vertex*> vertices;
    std::vector<Model::Triangle*> triangles;
    std::vector<Model::Group*> groups;
    std::vector<Model::Material*> materials;
    std::vector<Model::Joint*> joints;
    std::vector<JointKeyframes> keyframes;   // per joint
    std::vector<unsigned> brokenMaterials;  // materials without a texture, ascending
    float framesPerSecond;
    int32_t totalFrames;

    FileContents() : framesPerSecond(0.0f), totalFrames(0) {}
    ~FileContents()
    {
        releaseAll(joints);
        releaseAll(materials);
        releaseAll(groups);
        releaseAll(triangles);
        releaseAll(vertices);
    }

    bool hasAnimation() const { return totalFrames > 0; }
};

// Takes a pooled element and stores it at once, so that it is given back on every path
// (the vector's room is reserved beforehand).
template <typename T>
T* append(std::vector<T*>& list)
{
    T* element = T::get();
    list.push_back(element);
    return element;
}

// ---- header ----------------------------------------------------------------------

Model::ModelError readHeader(Cursor& c)
{
    char magic[MAGIC_SIZE];
    int32_t version = 0;
    if (!readArray(c, magic) || !c.read(version))
        return Model::ERROR_UNEXPECTED_EOF;
    if (std::memcmp(magic, Ms3dFilter::MAGIC_NUMBER, MAGIC_SIZE) != 0)
    {
        log_error("bad magic number\n");
        return Model::ERROR_BAD_MAGIC;
    }
    if (version < MIN_VERSION || version > MAX_VERSION)
    {
        log_error("unsupported version\n");
        return Model::ERROR_UNSUPPORTED_VERSION;
    }
    return Model::ERROR_NONE;
}

// ---- vertices --------------------------------------------------------------------

bool readVertex(Cursor r, Model::Vertex* v)
{
    uint8_t flags, references;
    float coord[3];
    int8_t joint;
    if (!r.read(flags) || !readArray(r, coord) || !r.read(joint) || !r.read(references))
        return false;
    for (int i = 0; i < 3; ++i)
        v->m_coord[i] = coord[i];
    v->m_jointIndex = joint;
    return true;
}

Model::ModelError readVertices(Cursor& c, FileContents& file)
{
    uint16_t count;
    if (!c.read(count) || !c.holds(count, VERTEX_SIZE))
        return Model::ERROR_UNEXPECTED_EOF;
    file.vertices.reserve(count);
    Cursor r;
    for (unsigned i = 0; i < count; ++i)
        if (!c.record(VERTEX_SIZE, r) || !readVertex(r, append(file.vertices)))
            return Model::ERROR_UNEXPECTED_EOF;
    return Model::ERROR_NONE;
}

// ---- triangles -------------------------------------------------------------------

bool readTriangle(Cursor r, Model::Triangle* t)
{
    uint16_t flags;
    uint16_t corners[3];
    float normals[3][3];
    float s[3], tc[3];
    uint8_t smoothing, group;
    if (!r.read(flags) || !readArray(r, corners) || !readArray(r, normals[0]) ||
        !readArray(r, normals[1]) || !readArray(r, normals[2]) || !readArray(r, s) ||
        !readArray(r, tc) || !r.read(smoothing) || !r.read(group))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        t->m_vertexIndices[i] = corners[i];
        for (int j = 0; j < 3; ++j)
            t->m_smoothNormals[i][j] = normals[i][j];
        t->m_s[i] = s[i];
        t->m_t[i] = 1.0f - tc[i];
    }
    return true;
}

Model::ModelError readTriangles(Cursor& c, FileContents& file)
{
    uint16_t count;
    // The triangles and the group count after them are checked as a whole.
    if (!c.read(count) || !c.holds(1, (uint64_t)TRIANGLE_SIZE * count + 2))
        return Model::ERROR_UNEXPECTED_EOF;
    file.triangles.reserve(count);
    Cursor r;
    for (unsigned i = 0; i < count; ++i)
    {
        Model::Triangle* t = append(file.triangles);
        if (!c.record(TRIANGLE_SIZE, r) || !readTriangle(r, t))
            return Model::ERROR_UNEXPECTED_EOF;
        for (int k = 0; k < 3; ++k)
            if (t->m_vertexIndices[k] >= file.vertices.size())
            {
                log_error("Triangle %u uses missing vertex %u\n", i, t->m_vertexIndices[k]);
                return Model::ERROR_BAD_DATA;
            }
    }
    return Model::ERROR_NONE;
}

// ---- groups ----------------------------------------------------------------------

Model::ModelError readGroup(Cursor& c, unsigned index, const FileContents& file,
                            Model::Group* g)
{
    uint8_t flags;
    uint16_t count;
    if (!c.read(flags) || !c.text(NAME_SIZE, GROUP_NAME_LENGTH, g->m_name) || !c.read(count) ||
        !c.holds(count + 1u, 2))
        return Model::ERROR_UNEXPECTED_EOF;
    log_debug("group name: %s\n", g->m_name.c_str());
    g->m_triangleIndices.reserve(count);
    for (unsigned k = 0; k < count; ++k)
    {
        uint16_t triangle = 0;
        c.read(triangle);  // the count was checked against what remains
        if (triangle >= file.triangles.size())
        {
            log_error("Group %u uses missing triangle %u\n", index, triangle);
            return Model::ERROR_BAD_DATA;
        }
        g->m_triangleIndices.push_back(triangle);
    }
    int8_t material;
    if (!c.read(material))
        return Model::ERROR_UNEXPECTED_EOF;
    g->m_materialIndex = material;
    return Model::ERROR_NONE;
}

Model::ModelError readGroups(Cursor& c, FileContents& file)
{
    uint16_t count;
    if (!c.read(count) || !c.holds(count, GROUP_MIN_SIZE))
        return Model::ERROR_UNEXPECTED_EOF;
    file.groups.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        Model::ModelError err = readGroup(c, i, file, append(file.groups));
        if (err != Model::ERROR_NONE)
            return err;
    }
    return Model::ERROR_NONE;
}

// ---- materials -------------------------------------------------------------------

// A texture path of the file as a path of this system: slashes for backslashes, a path of
// another machine turned into a file of the model's folder, a relative one joined to it.
std::string texturePath(const std::string& folder, std::string path)
{
    if (path.empty())
        return path;
    replaceBackslash(path);
    return getAbsolutePath(folder, fixAbsolutePath(folder, path));
}

bool readMaterial(Cursor r, const std::string& folder, Model::Material* m, bool& broken)
{
    float transparency;
    uint8_t mode;
    std::string texture, alpha;
    if (!r.text(NAME_SIZE, NAME_SIZE, m->m_name) || !readArray(r, m->m_ambient) ||
        !readArray(r, m->m_diffuse) || !readArray(r, m->m_specular) ||
        !readArray(r, m->m_emissive) || !r.read(m->m_shininess) || !r.read(transparency) ||
        !r.read(mode) || !r.text(PATH_SIZE, PATH_SIZE, texture) ||
        !r.text(PATH_SIZE, PATH_SIZE, alpha))
        return false;
    broken = texture.empty();
    if (broken)
        log_warning("**** MODEL FILE IS BROKEN ****\n");
    m->m_filename = texturePath(folder, texture);
    m->m_alphaFilename = texturePath(folder, alpha);
    return true;
}

Model::ModelError readMaterials(Cursor& c, const std::string& folder, FileContents& file)
{
    uint16_t count;
    if (!c.read(count) || !c.holds(count, MATERIAL_SIZE))
        return Model::ERROR_UNEXPECTED_EOF;
    log_debug("model says %d materials\n", (int)count);
    file.materials.reserve(count);
    Cursor r;
    for (unsigned i = 0; i < count; ++i)
    {
        bool broken = false;
        if (!c.record(MATERIAL_SIZE, r) ||
            !readMaterial(r, folder, append(file.materials), broken))
            return Model::ERROR_UNEXPECTED_EOF;
        if (broken)
            file.brokenMaterials.push_back(i);
    }
    for (size_t g = 0; g < file.groups.size(); ++g)
        if (file.groups[g]->m_materialIndex >= (int)count)
        {
            log_error("Group %u uses missing texture %d\n", (unsigned)g,
                      file.groups[g]->m_materialIndex);
            return Model::ERROR_BAD_DATA;
        }
    return Model::ERROR_NONE;
}

// ---- animation header and joints ----------------------------------------------

Model::ModelError readAnimationHeader(Cursor& c, FileContents& file)
{
    float currentTime;
    if (!c.read(file.framesPerSecond) || !c.read(currentTime) || !c.read(file.totalFrames))
        return Model::ERROR_UNEXPECTED_EOF;
    if (file.hasAnimation() &&
        !(std::isfinite(file.framesPerSecond) && file.framesPerSecond > 0.0f))
    {
        log_error("bad animation rate %f\n", file.framesPerSecond);
        return Model::ERROR_BAD_DATA;
    }
    return Model::ERROR_NONE;
}

// Keyframe times must be finite when the file has an animation to put them in.
bool keyframeTimesFinite(JointKeyframes joint)
{
    for (unsigned i = 0; i < joint.rotations + joint.translations; ++i)
    {
        float time = 0.0f;
        joint.keyframes.read(time);
        joint.keyframes.skip(KEYFRAME_SIZE - sizeof(time));
        if (!std::isfinite(time))
            return false;
    }
    return true;
}

// One joint record and its keyframes; the parent is named, and found once all names are known.
Model::ModelError readJoint(Cursor& c, FileContents& file, Model::Joint* j,
                            std::string& parentName)
{
    Cursor r;
    uint8_t flags;
    float rotation[3], translation[3];
    JointKeyframes keys;
    uint16_t rotations, translations;
    if (!c.record(JOINT_SIZE, r) || !r.read(flags) || !r.text(NAME_SIZE, NAME_SIZE, j->m_name) ||
        !r.text(NAME_SIZE, NAME_SIZE, parentName) || !readArray(r, rotation) ||
        !readArray(r, translation) || !r.read(rotations) || !r.read(translations) ||
        !c.record((rotations + translations) * KEYFRAME_SIZE, keys.keyframes))
        return Model::ERROR_UNEXPECTED_EOF;
    for (int i = 0; i < 3; ++i)
    {
        j->m_localRotation[i] = rotation[i];
        j->m_localTranslation[i] = translation[i];
    }
    keys.rotations = rotations;
    keys.translations = translations;
    if (file.hasAnimation() && !keyframeTimesFinite(keys))
    {
        log_error("joint %s has a keyframe time that is not a number\n", j->m_name.c_str());
        return Model::ERROR_BAD_DATA;
    }
    file.keyframes.push_back(keys);
    return Model::ERROR_NONE;
}

// Links each joint to the first joint whose name equals its parent name ignoring case.
Model::ModelError linkParents(FileContents& file, const std::vector<std::string>& parentNames)
{
    std::map<std::string, int> firstByName;
    for (size_t i = 0; i < file.joints.size(); ++i)
        firstByName.insert(std::make_pair(lowerCase(file.joints[i]->m_name), (int)i));
    for (size_t i = 0; i < file.joints.size(); ++i)
    {
        if (parentNames[i].empty())
        {
            file.joints[i]->m_parent = -1;
            continue;
        }
        std::map<std::string, int>::const_iterator it = firstByName.find(lowerCase(parentNames[i]));
        if (it == firstByName.end())
        {
            log_error("No parent\n");
            return Model::ERROR_BAD_DATA;
        }
        file.joints[i]->m_parent = it->second;
    }
    return Model::ERROR_NONE;
}

// Whether following the parents from any joint ever comes back to it. Each joint is
// walked once: a walk stops at a root or at a joint whose chain is known to end.
bool parentsFormCycle(const std::vector<Model::Joint*>& joints)
{
    enum { UNSEEN, ON_WALK, ENDS };
    std::vector<unsigned char> state(joints.size(), UNSEEN);
    for (size_t start = 0; start < joints.size(); ++start)
    {
        int j = (int)start;
        while (j >= 0 && state[j] == UNSEEN)
        {
            state[j] = ON_WALK;
            j = joints[j]->m_parent;
        }
        if (j >= 0 && state[j] == ON_WALK)
            return true;
        for (j = (int)start; j >= 0 && state[j] == ON_WALK; j = joints[j]->m_parent)
            state[j] = ENDS;
    }
    return false;
}

Model::ModelError readJoints(Cursor& c, FileContents& file)
{
    uint16_t count;
    if (!c.read(count) || !c.holds(count, JOINT_SIZE))
        return Model::ERROR_UNEXPECTED_EOF;
    file.joints.reserve(count);
    file.keyframes.reserve(count);
    std::vector<std::string> parentNames(count);
    for (unsigned i = 0; i < count; ++i)
    {
        Model::ModelError err = readJoint(c, file, append(file.joints), parentNames[i]);
        if (err != Model::ERROR_NONE)
            return err;
    }
    Model::ModelError err = linkParents(file, parentNames);
    if (err != Model::ERROR_NONE)
        return err;
    if (parentsFormCycle(file.joints))
    {
        log_error("joint parents form a cycle\n");
        return Model::ERROR_BAD_DATA;
    }
    for (size_t v = 0; v < file.vertices.size(); ++v)
        if (file.vertices[v]->m_jointIndex >= (int)count)
        {
            log_error("Vertex %u uses missing bone joint %d\n", (unsigned)v,
                      file.vertices[v]->m_jointIndex);
            return Model::ERROR_BAD_DATA;
        }
    return Model::ERROR_NONE;
}

// Every section in file order; whatever follows the joints is ignored.
Model::ModelError readSections(unsigned char* data, unsigned int size, const std::string& folder,
                               FileContents& file)
{
    if (size < MIN_FILE_SIZE)
        return Model::ERROR_UNEXPECTED_EOF;
    Cursor c(data, size);
    Model::ModelError err = readHeader(c);
    if (err == Model::ERROR_NONE)
        err = readVertices(c, file);
    if (err == Model::ERROR_NONE)
        err = readTriangles(c, file);
    if (err == Model::ERROR_NONE)
        err = readGroups(c, file);
    if (err == Model::ERROR_NONE)
        err = readMaterials(c, folder, file);
    if (err == Model::ERROR_NONE)
        err = readAnimationHeader(c, file);
    if (err == Model::ERROR_NONE)
        err = readJoints(c, file);
    return err;
}

// ---- opening and loading files ----------------------------------------------------

Model::ModelError openError(const char* filename)
{
    switch (errno)
    {
    case ENOENT:
        log_error("%s: file does not exist\n", filename);
        return Model::ERROR_NO_FILE;
    case EPERM:
    case EACCES:
        log_error("%s: access denied\n", filename);
        return Model::ERROR_NO_ACCESS;
    default:
        log_error("%s: could not open file\n", filename);
        return Model::ERROR_FILE_OPEN;
    }
}

// The whole of an open file in one buffer; false for an empty file, one that does not fit
// the buffer or memory, and a failed read.
bool readWhole(FILE* fp, std::vector<unsigned char>& buffer)
{
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || st.st_size <= 0 || (uint64_t)st.st_size > UINT_MAX)
        return false;
    try
    {
        buffer.resize((size_t)st.st_size);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return std::fread(buffer.data(), 1, buffer.size(), fp) == buffer.size();
}

// ---- keyframes ---------------------------------------------------------------------

// The frame of a keyframe time: the nearest frame, counted so that one frame's time is frame
// 0. Rounding to nearest lets times written in single precision land on their own frames.
bool keyframeFrame(float time, const FileContents& file, unsigned& frame)
{
    const double secondsPerFrame = 1.0 / (double)file.framesPerSecond;
    const double f = std::floor((double)time / secondsPerFrame + 0.5) - 1.0;
    if (!(f >= 0.0 && f < (double)file.totalFrames))
        return false;
    frame = (unsigned)f;
    return true;
}

// The joint's keyframes into skeletal animation 0; those outside its frames are dropped.
void setKeyframes(Model* model, unsigned joint, const FileContents& file)
{
    JointKeyframes keys = file.keyframes[joint];
    for (unsigned k = 0; k < keys.rotations + keys.translations; ++k)
    {
        float values[4];  // time, x, y, z
        readArray(keys.keyframes, values);
        unsigned frame;
        if (keyframeFrame(values[0], file, frame))
            model->setSkelAnimKeyframe(0, frame, joint, k < keys.rotations, values[1],
                                       values[2], values[3]);
    }
}

// Switches a model's undo recording off for the lifetime of the guard.
class UndoOff
{
public:
    explicit UndoOff(Model* model) : m_model(model), m_was(model->setUndoEnabled(false)) {}
    ~UndoOff() { m_model->setUndoEnabled(m_was); }

private:
    Model* m_model;
    bool m_was;
};

}  // namespace

// ---- Ms3dFilter ----------------------------------------------------------------------

Ms3dFilter::Ms3dFilter()
{
}

Ms3dFilter::~Ms3dFilter()
{
}

bool Ms3dFilter::isEmpty(Model* model)
{
    return getVertexList(model).empty() && getTriangleList(model).empty() &&
           getGroupList(model).empty() && getMaterialList(model).empty() &&
           getJointList(model).empty() && getSkelList(model).empty() &&
           getFrameList(model).empty();
}

void Ms3dFilter::releaseElements(Model* model)
{
    releaseAll(getSkelList(model));
    releaseAll(getJointList(model));
    releaseAll(getMaterialList(model));
    releaseAll(getGroupList(model));
    releaseAll(getTriangleList(model));
    releaseAll(getVertexList(model));
}

Model::ModelError Ms3dFilter::readFile(Model* model, const char* filename)
{
    if (!model || !filename)
        return Model::ERROR_BAD_ARGUMENT;
    if (!isEmpty(model))
    {
        log_error("%s: a file is read only into an empty model\n", filename);
        return Model::ERROR_BAD_ARGUMENT;
    }
    FILE* fp = std::fopen(filename, "rb");
    if (!fp)
        return openError(filename);
    // The undo records of the material deletions and the animation edits are dropped, so
    // that a failure part way can take back everything the read put into the model.
    UndoOff undoOff(model);
    try
    {
        std::string full, folder, base;
        normalizePath(filename, full, folder, base);
        model->setFilename(full.c_str());

        std::vector<unsigned char> buffer;
        const bool read = readWhole(fp, buffer);
        std::fclose(fp);
        fp = NULL;
        if (!read)
        {
            log_error("%s: could not read file\n", filename);
            return Model::ERROR_FILE_READ;
        }
        return install(model, buffer, folder);
    }
    catch (const std::bad_alloc&)
    {
        if (fp)
            std::fclose(fp);
        releaseElements(model);
        log_error("%s: out of memory\n", filename);
        return Model::ERROR_UNKNOWN;
    }
}

// Reads the file image into the model; nothing reaches the model unless the whole file is
// sound.
Model::ModelError Ms3dFilter::install(Model* model, std::vector<unsigned char>& buffer,
                                      const std::string& folder)
{
    FileContents file;
    Model::ModelError err = readSections(buffer.data(), buffer.size(), folder, file);
    if (err != Model::ERROR_NONE)
        return err;

    getVertexList(model).swap(file.vertices);
    getTriangleList(model).swap(file.triangles);
    getGroupList(model).swap(file.groups);
    getMaterialList(model).swap(file.materials);
    getJointList(model).swap(file.joints);
    const unsigned materialsRead = getMaterialList(model).size();

    for (size_t i = file.brokenMaterials.size(); i > 0; --i)
        model->deleteTexture(file.brokenMaterials[i - 1]);

    setModelInitialized(model, true);
    setModelNumFrames(model, file.totalFrames);
    if (file.hasAnimation())
    {
        model->addAnimation(Model::ANIMMODE_SKELETAL, "Keyframe");
        model->setAnimFPS(Model::ANIMMODE_SKELETAL, 0, file.framesPerSecond);
        model->setAnimFrameCount(Model::ANIMMODE_SKELETAL, 0, file.totalFrames);
        for (size_t j = 0; j < file.keyframes.size(); ++j)
            setKeyframes(model, j, file);
    }

    log_debug("model loaded\n");
    log_debug("  vertices:  %d\n", (int)getVertexList(model).size());
    log_debug("  triangles: %d\n", (int)getTriangleList(model).size());
    log_debug("  groups:    %d\n", (int)getGroupList(model).size());
    log_debug("  materials: %d\n", (int)materialsRead);
    log_debug("  joints:    %d\n", (int)getJointList(model).size());
    log_debug("\n");
    model->setupJoints();
    return Model::ERROR_NONE;
}

Model::ModelError Ms3dFilter::writeFile(Model*, const char*)
{
    return Model::ERROR_UNSUPPORTED_OPERATION;
}

bool Ms3dFilter::isSupported(const char* filename)
{
    if (!filename)
        return false;
    const size_t length = std::strlen(filename);
    if (length < EXTENSION_LENGTH)
        return false;
    return strcasecmp(filename + length - EXTENSION_LENGTH, EXTENSION) == 0;
}

std::list<std::string> Ms3dFilter::getReadTypes()
{
    return std::list<std::string>(1, "*.ms3d");
}

std::list<std::string> Ms3dFilter::getWriteTypes()
{
    return std::list<std::string>(1, "*.ms3d");
}
