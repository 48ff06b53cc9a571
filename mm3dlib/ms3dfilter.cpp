// The MS3D model file filter. Each record kind has its reader and its writer
// side by side.
//
// The reader holds the whole file in one buffer and decodes it in place with
// bounded cursors. It checks the whole file, every count against the bytes
// that remain and every index against what it names, before it hands a single
// element to the model, so a file it refuses leaves the model empty.
//
// The writer first brings the model into the format's shape (every triangle in
// a group, no vertex shared between groups); these edits stay in the model. It
// refuses a model whose counts the format's fields cannot hold before a byte is
// written, and replaces the target only with a file written whole.

#include "ms3dfilter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdint.h>
#include <strings.h>
#include <vector>

#include "log.h"
#include "misc.h"
#include "weld.h"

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
const unsigned NAME_LENGTH = 31;          // characters of a joint or material name the writer keeps
const int32_t MIN_VERSION = 3;
const int32_t MAX_VERSION = 4;
const int32_t WRITE_VERSION = 4;

// What the writer puts in fields the reader ignores.
const uint8_t VERTEX_FLAGS = 1;
const uint16_t TRIANGLE_FLAGS = 1;
const uint8_t SMOOTHING_GROUP = 0;
const uint8_t GROUP_FLAGS = 0;
const float TRANSPARENCY = 1.0f;
const uint8_t MATERIAL_MODE = 0;
const float CURRENT_TIME = 1.0f;
const uint8_t JOINT_FLAGS = 8;

const float DEFAULT_FPS = 30.0f;          // written without a skeletal animation of a rate
const double WELD_TOLERANCE = 0.0001;      // coincident vertices of a group are merged

// What the fields of the format can hold: u16 counts and indices, signed-byte joint and
// material indices (0 to 127), a byte for a triangle's group (0 to 255).
const unsigned MAX_U16_COUNT = 65535;
const unsigned MAX_JOINTS = 128;
const unsigned MAX_MATERIALS = 128;
const unsigned MAX_GROUPS = 256;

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
        unsigned char* start;
        if (!take(size, start))
            return false;
        part = Cursor(start, size);
        return true;
    }

    // A text field of `width` bytes: its characters up to the first NUL, at most `length`.
    bool text(unsigned int width, unsigned int length, std::string& out)
    {
        unsigned char* start;
        if (!take(width, start))
            return false;
        const char* s = reinterpret_cast<const char*>(start);
        out.assign(s, strnlen(s, length < width ? length : width));
        return true;
    }

    bool skip(unsigned int size)
    {
        unsigned char* start;
        return take(size, start);
    }

private:
    bool take(unsigned int size, unsigned char*& start)
    {
        if (size > m_left)
            return false;
        start = m_at;
        m_at += size;
        m_left -= size;
        return true;
    }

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

// ---- writing fields ----------------------------------------------------------------

template <typename T, size_t N>
void putArray(ModelFileWriter& f, const T (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        f.put(values[i]);
}

// Three doubles narrowed to floats.
void putFloats(ModelFileWriter& f, const double* values)
{
    for (int i = 0; i < 3; ++i)
        f.put((float)values[i]);
}

// A text field of `width` zero-padded bytes holding at most `length` characters of the text.
void putText(ModelFileWriter& f, const std::string& text, unsigned width, unsigned length)
{
    char field[PATH_SIZE] = {0};
    std::strncpy(field, text.c_str(), length < width ? length : width);
    f.write(field, width);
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

void writeHeader(ModelFileWriter& f)
{
    f.write(Ms3dFilter::MAGIC_NUMBER, MAGIC_SIZE);
    f.put(WRITE_VERSION);
}

// ---- vertices --------------------------------------------------------------------

// The vertex and triangle records, read and written whole.
#pragma pack(push, 1)
struct VertexRecord
{
    uint8_t flags;
    float coord[3];
    int8_t joint;        // -1 none
    uint8_t references;  // triangle corners that use the vertex, modulo 256
};

struct TriangleRecord
{
    uint16_t flags;
    uint16_t corners[3];
    float normals[3][3];
    float s[3];
    float t[3];          // 1 - the model's t
    uint8_t smoothing;
    uint8_t group;       // the last group that lists the triangle
};
#pragma pack(pop)

static_assert(sizeof(VertexRecord) == VERTEX_SIZE, "vertex record is 15 bytes");
static_assert(sizeof(TriangleRecord) == TRIANGLE_SIZE, "triangle record is 70 bytes");

void readVertex(const VertexRecord& r, Model::Vertex* v)
{
    for (int i = 0; i < 3; ++i)
        v->m_coord[i] = r.coord[i];
    v->m_jointIndex = r.joint;
}

void writeVertex(ModelFileWriter& f, const Model::Vertex* v, unsigned references)
{
    VertexRecord r;
    r.flags = VERTEX_FLAGS;
    for (int i = 0; i < 3; ++i)
        r.coord[i] = (float)v->m_coord[i];
    r.joint = (int8_t)v->m_jointIndex;
    r.references = (uint8_t)references;
    f.put(r);
}

Model::ModelError readVertices(Cursor& c, FileContents& file)
{
    uint16_t count;
    if (!c.read(count) || !c.holds(count, VERTEX_SIZE))
        return Model::ERROR_UNEXPECTED_EOF;
    file.vertices.reserve(count);
    VertexRecord r;
    for (unsigned i = 0; i < count; ++i)
    {
        if (!c.read(r))
            return Model::ERROR_UNEXPECTED_EOF;
        readVertex(r, append(file.vertices));
    }
    return Model::ERROR_NONE;
}

// ---- triangles -------------------------------------------------------------------

void readTriangle(const TriangleRecord& r, Model::Triangle* t)
{
    for (int i = 0; i < 3; ++i)
    {
        t->m_vertexIndices[i] = r.corners[i];
        for (int j = 0; j < 3; ++j)
            t->m_smoothNormals[i][j] = r.normals[i][j];
        t->m_s[i] = r.s[i];
        t->m_t[i] = 1.0f - r.t[i];
    }
}

void writeTriangle(ModelFileWriter& f, const Model::Triangle* t, int group)
{
    TriangleRecord r;
    r.flags = TRIANGLE_FLAGS;
    for (int i = 0; i < 3; ++i)
    {
        r.corners[i] = (uint16_t)t->m_vertexIndices[i];
        for (int j = 0; j < 3; ++j)
            r.normals[i][j] = (float)t->m_smoothNormals[i][j];
        r.s[i] = t->m_s[i];
        r.t[i] = 1.0f - t->m_t[i];
    }
    r.smoothing = SMOOTHING_GROUP;
    r.group = (uint8_t)group;
    f.put(r);
}

Model::ModelError readTriangles(Cursor& c, FileContents& file)
{
    uint16_t count;
    // The triangles and the group count after them are checked as a whole.
    if (!c.read(count) || !c.holds(1, (uint64_t)TRIANGLE_SIZE * count + 2))
        return Model::ERROR_UNEXPECTED_EOF;
    file.triangles.reserve(count);
    TriangleRecord r;
    for (unsigned i = 0; i < count; ++i)
    {
        if (!c.read(r))
            return Model::ERROR_UNEXPECTED_EOF;
        Model::Triangle* t = append(file.triangles);
        readTriangle(r, t);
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
        !c.holds(1, 2u * count + 1))  // the triangle indices and the material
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

void writeGroup(ModelFileWriter& f, const Model::Group* g)
{
    f.put(GROUP_FLAGS);
    putText(f, g->m_name, NAME_SIZE, NAME_SIZE);
    f.put((uint16_t)g->m_triangleIndices.size());
    for (size_t k = 0; k < g->m_triangleIndices.size(); ++k)
        f.put((uint16_t)g->m_triangleIndices[k]);
    f.put((int8_t)g->m_materialIndex);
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

// A texture path as the file keeps it: relative to the model's folder, with backslashes.
void putTexturePath(ModelFileWriter& f, const std::string& folder, const std::string& path)
{
    char field[PATH_SIZE] = {0};
    std::strncpy(field, getRelativePath(folder, path).c_str(), PATH_SIZE - 1);
    replaceSlash(field);
    f.write(field, PATH_SIZE);
}

void writeMaterial(ModelFileWriter& f, const std::string& folder, const Model::Material* m)
{
    putText(f, m->m_name, NAME_SIZE, NAME_LENGTH);
    putArray(f, m->m_ambient);
    putArray(f, m->m_diffuse);
    putArray(f, m->m_specular);
    putArray(f, m->m_emissive);
    f.put(m->m_shininess);
    f.put(TRANSPARENCY);
    f.put(MATERIAL_MODE);
    putTexturePath(f, folder, m->m_filename);
    putTexturePath(f, folder, m->m_alphaFilename);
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

void writeAnimationHeader(ModelFileWriter& f, float framesPerSecond, int32_t totalFrames)
{
    f.put(framesPerSecond);
    f.put(CURRENT_TIME);
    f.put(totalFrames);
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

// A keyframe as the file keeps it: its time on the one time line of all animations.
struct FileKeyframe
{
    float time;
    float values[3];
};

struct JointTimeline
{
    std::vector<FileKeyframe> rotations;
    std::vector<FileKeyframe> translations;
};

void writeKeyframes(ModelFileWriter& f, const std::vector<FileKeyframe>& keys)
{
    for (size_t k = 0; k < keys.size(); ++k)
    {
        log_debug("keyframe time: %f\n", keys[k].time);
        f.put(keys[k].time);
        putArray(f, keys[k].values);
    }
}

void writeJoint(ModelFileWriter& f, const Model::Joint* j, const std::string& parentName,
                const JointTimeline& keys)
{
    f.put(JOINT_FLAGS);
    putText(f, j->m_name, NAME_SIZE, NAME_LENGTH);
    putText(f, parentName, NAME_SIZE, NAME_LENGTH);
    putFloats(f, j->m_localRotation);
    putFloats(f, j->m_localTranslation);
    f.put((uint16_t)keys.rotations.size());
    f.put((uint16_t)keys.translations.size());
    log_debug("rotation: %d\n", (int)keys.rotations.size());
    log_debug("translation: %d\n", (int)keys.translations.size());
    writeKeyframes(f, keys.rotations);
    writeKeyframes(f, keys.translations);
}

// Every skeletal animation laid end to end on one time line: frame f of an animation that
// starts `offset` frames in is at (f + offset + 1) seconds per frame. Each joint's list is in
// frame order, so its keyframes of each kind come out in time order.
std::vector<JointTimeline> timelines(const std::vector<Model::SkelAnim*>& anims, size_t joints,
                                     double secondsPerFrame)
{
    std::vector<JointTimeline> out(joints);
    uint64_t offset = 0;
    for (size_t a = 0; a < anims.size(); ++a)
    {
        const Model::SkelAnim* anim = anims[a];
        for (size_t j = 0; j < joints && j < anim->m_keyframesByJoint.size(); ++j)
        {
            const Model::KeyframeList& list = anim->m_keyframesByJoint[j];
            for (size_t k = 0; k < list.size(); ++k)
            {
                const Model::Keyframe* kf = list[k];
                if (kf->m_frame >= anim->m_frameCount)
                    continue;
                const FileKeyframe key = {
                    (float)((double)(kf->m_frame + offset + 1) * secondsPerFrame),
                    {(float)kf->m_values[0], (float)kf->m_values[1], (float)kf->m_values[2]}};
                (kf->m_isRotation ? out[j].rotations : out[j].translations).push_back(key);
            }
        }
        offset += anim->m_frameCount;
    }
    return out;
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

// Names of joints collide in a file when they are equal once cut to the characters the field
// keeps, ignoring case, since parents are found by name that way.
bool jointNamesCollide(const std::vector<Model::Joint*>& joints)
{
    std::set<std::string> seen;
    for (size_t j = 0; j < joints.size(); ++j)
    {
        const std::string& name = joints[j]->m_name;
        const std::string kept(name.c_str(), strnlen(name.c_str(), NAME_LENGTH));
        if (!seen.insert(lowerCase(kept)).second)
            return true;
    }
    return false;
}

// Brings the model into the format's shape: every corner gets a vertex of its own, the
// triangles of no group go to a new group "Ungrouped", and the coincident vertices of each
// group are merged again. Recorded as one operation.
void shapeForFile(Model* model)
{
    const int vertices = model->getVertexCount();
    for (int v = 0; v < vertices; ++v)
        model->selectVertex(v);
    unweldSelectedVertices(model);
    const int triangles = model->getTriangleCount();
    for (int t = 0; t < triangles; ++t)
        model->selectTriangle(t);
    const int groups = model->getGroupCount();
    for (int g = 0; g < groups; ++g)
        model->unselectGroup(g);
    if (model->getSelectedTriangleCount() > 0)
    {
        weldSelectedVertices(model, WELD_TOLERANCE);
        const int ungrouped = model->addGroup("Ungrouped");
        if (ungrouped >= 0)
            model->addSelectedToGroup(ungrouped);
    }
    for (int g = 0; g < groups; ++g)
    {
        model->unselectAll();
        model->selectGroup(g);
        weldSelectedVertices(model, WELD_TOLERANCE);
    }
    model->unselectAll();
    model->operationComplete("Changes for save");
}

// The rate the file keeps: that of skeletal animation 0 when it has one above 0.
float fileFramesPerSecond(const std::vector<Model::SkelAnim*>& anims)
{
    if (anims.empty() || !(anims[0]->m_framesPerSecond > 0.0))
        return DEFAULT_FPS;
    return (float)anims[0]->m_framesPerSecond;
}

// The text refusing a model whose counts the format's fields cannot hold; empty when they can.
std::string countRefusal(size_t vertices, size_t triangles,
                         const std::vector<Model::Group*>& groups, size_t materials,
                         const std::vector<JointTimeline>& joints, uint64_t totalFrames)
{
    if (vertices > MAX_U16_COUNT)
        return "An MS3D file holds at most 65535 vertices.";
    if (triangles > MAX_U16_COUNT)
        return "An MS3D file holds at most 65535 triangles.";
    if (groups.size() > MAX_GROUPS)
        return "An MS3D file holds at most 256 groups.";
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g]->m_triangleIndices.size() > MAX_U16_COUNT)
            return "An MS3D file holds at most 65535 triangles in one group.";
    if (materials > MAX_MATERIALS)
        return "An MS3D file holds at most 128 materials.";
    if (joints.size() > MAX_JOINTS)
        return "An MS3D file holds at most 128 bone joints.";
    if (totalFrames > (uint64_t)INT32_MAX)
        return "An MS3D file holds at most 2147483647 animation frames.";
    for (size_t j = 0; j < joints.size(); ++j)
    {
        if (joints[j].rotations.size() > MAX_U16_COUNT ||
            joints[j].translations.size() > MAX_U16_COUNT)
            return "An MS3D file holds at most 65535 rotation and 65535 translation keyframes "
                   "of one bone joint.";
        const std::vector<FileKeyframe>* kinds[2] = {&joints[j].rotations, &joints[j].translations};
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < kinds[k]->size(); ++i)
                if (!std::isfinite((*kinds[k])[i].time))
                    return "The animation is too long for an MS3D file at its frame rate.";
    }
    return std::string();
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

// ---- opening files ---------------------------------------------------------------------

// Logs an open failure of either direction and gives its code: a missing file or folder 4,
// no permission 5, anything else (a folder in the way included) 6.
Model::ModelError openFailure(const char* filename, Model::ModelError code)
{
    switch (code)
    {
    case Model::ERROR_NO_FILE:
        log_error("%s: file does not exist\n", filename);
        return code;
    case Model::ERROR_NO_ACCESS:
        log_error("%s: access denied\n", filename);
        return code;
    default:
        log_error("%s: could not open file\n", filename);
        return Model::ERROR_FILE_OPEN;
    }
}

// A file's bytes, read whole into one allocation of its size. Its size is taken from the
// open file and checked before anything is allocated; the bytes are not cleared first.
class FileImage
{
public:
    FileImage() : m_size(0) {}

    // 7 for an empty file, one that is not a regular file (a folder), a failed read; 10 for
    // 4 GiB or more, which the reader's 32-bit counts cannot address.
    Model::ModelError read(std::FILE* fp)
    {
        struct stat st;
        if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
            return Model::ERROR_FILE_READ;
        if ((uint64_t)st.st_size > 0xFFFFFFFFull)
            return Model::ERROR_BAD_DATA;
        m_size = (unsigned int)st.st_size;
        m_bytes.reset(new unsigned char[m_size]);
        return std::fread(m_bytes.get(), 1, m_size, fp) == m_size ? Model::ERROR_NONE
                                                                  : Model::ERROR_FILE_READ;
    }

    unsigned char* data() { return m_bytes.get(); }
    unsigned int size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    unsigned int m_size;
};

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
    // The file's indices count from its first element.
    if (!isEmpty(model))
    {
        log_error("%s: MS3D files are read into empty models only\n", filename);
        return Model::ERROR_BAD_ARGUMENT;
    }
    errno = 0;
    std::FILE* fp = openForReading(filename);
    if (!fp)
        return openFailure(filename, modelFileOpenError(errno));
    // The undo records of the material deletions and the animation edits are dropped, so
    // that a failure part way can take back everything the read put into the model.
    UndoOff undoOff(model);
    Model::ModelError result;
    try
    {
        std::string full, folder, base;
        normalizePath(filename, full, folder, base);
        model->setFilename(full.c_str());

        FileImage image;
        result = image.read(fp);
        std::fclose(fp);
        fp = NULL;
        if (result == Model::ERROR_FILE_READ)
            log_error("%s: could not read file\n", filename);
        if (result == Model::ERROR_NONE)
            result = install(model, image.data(), image.size(), folder);
    }
    catch (const std::bad_alloc&)
    {
        if (fp)
            std::fclose(fp);
        releaseElements(model);
        model->setFilterSpecificError("Not enough memory to read the MS3D file.");
        result = Model::ERROR_FILTER_SPECIFIC;
    }
    return result;
}

// Reads the file image into the model; nothing reaches the model unless the whole file is
// sound.
Model::ModelError Ms3dFilter::install(Model* model, unsigned char* data, unsigned int size,
                                      const std::string& folder)
{
    FileContents file;
    Model::ModelError err = readSections(data, size, folder, file);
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

Model::ModelError Ms3dFilter::writeFile(Model* model, const char* filename)
{
    if (!model || !filename || !filename[0])
        return Model::ERROR_BAD_ARGUMENT;
    if (jointNamesCollide(getJointList(model)))
    {
        model->setFilterSpecificError("Bone joints must have unique names.");
        return Model::ERROR_FILTER_SPECIFIC;
    }
    // The target is checked as opening it would, but neither created nor emptied.
    ModelFileWriter file(filename);
    const Model::ModelError target = file.checkTarget();
    if (target != Model::ERROR_NONE)
        return openFailure(filename, target);
    std::string text;
    try
    {
        std::string full, folder, base;
        normalizePath(filename, full, folder, base);
        // The temporary file is made before the edits, so a target that cannot be
        // written leaves the model as it was.
        if (!file.open())
            text = file.errorText();
        else
        {
            shapeForFile(model);
            text = writeModel(model, folder, file);
        }
        if (text.empty())
            return Model::ERROR_NONE;
    }
    catch (const std::bad_alloc&)
    {
        text = "Not enough memory to write the MS3D file.";
    }
    model->setFilterSpecificError(text.c_str());
    return Model::ERROR_FILTER_SPECIFIC;
}

// Writes the shaped model whole into the open temporary file and puts it in the target's
// place; the text of a refusal or failure, empty on success.
std::string Ms3dFilter::writeModel(Model* model, const std::string& folder, ModelFileWriter& file)
{
    const std::vector<Model::Vertex*>& vertices = getVertexList(model);
    const std::vector<Model::Triangle*>& triangles = getTriangleList(model);
    const std::vector<Model::Group*>& groups = getGroupList(model);
    const std::vector<Model::Material*>& materials = getMaterialList(model);
    const std::vector<Model::Joint*>& joints = getJointList(model);
    const std::vector<Model::SkelAnim*>& anims = getSkelList(model);

    const float framesPerSecond = fileFramesPerSecond(anims);
    const std::vector<JointTimeline> keys =
        timelines(anims, joints.size(), 1.0 / (double)framesPerSecond);
    uint64_t totalFrames = 0;
    for (size_t a = 0; a < anims.size(); ++a)
        totalFrames += anims[a]->m_frameCount;
    const std::string refusal = countRefusal(vertices.size(), triangles.size(), groups,
                                             materials.size(), keys, totalFrames);
    if (!refusal.empty())
        return refusal;

    std::vector<unsigned> references(vertices.size(), 0);
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int i = 0; i < 3; ++i)
            if (triangles[t]->m_vertexIndices[i] < vertices.size())
                ++references[triangles[t]->m_vertexIndices[i]];
    std::vector<int> groupOf(triangles.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t k = 0; k < groups[g]->m_triangleIndices.size(); ++k)
        {
            const int t = groups[g]->m_triangleIndices[k];
            if (t >= 0 && t < (int)triangles.size())
                groupOf[t] = (int)g;
        }

    writeHeader(file);
    file.put((uint16_t)vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v)
        writeVertex(file, vertices[v], references[v]);
    file.put((uint16_t)triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        writeTriangle(file, triangles[t], groupOf[t]);
    file.put((uint16_t)groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        writeGroup(file, groups[g]);
    file.put((uint16_t)materials.size());
    for (size_t m = 0; m < materials.size(); ++m)
        writeMaterial(file, folder, materials[m]);
    writeAnimationHeader(file, framesPerSecond, (int32_t)totalFrames);
    file.put((uint16_t)joints.size());
    for (size_t j = 0; j < joints.size(); ++j)
    {
        const int parent = joints[j]->m_parent;
        const std::string parentName =
            parent >= 0 && parent < (int)joints.size() ? joints[parent]->m_name : std::string();
        writeJoint(file, joints[j], parentName, keys[j]);
    }
    if (!file.commit())
        return file.errorText();
    return std::string();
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
