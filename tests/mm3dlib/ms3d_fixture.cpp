// MS3D file images for the filter tests.

#include "tests/mm3dlib/ms3d_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace ms3d_fixture
{
namespace
{
// Copies the value's bytes as they lie in memory, so the image takes the host's byte order and the
// argument's exact type sets the field width. That is why counts are cast to uint16_t at the call:
// a bare size_t would write sizeof(size_t) bytes and shift everything after it.
template <typename T>
void put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// N comes from the array's type, so a pointer will not compile here and the element count cannot
// drift from the struct's declaration.
template <typename T, size_t N>
void putArray(std::string& out, const T (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        put(out, values[i]);
}

// A text field of `width` bytes, cut or padded with NULs.
void putText(std::string& out, const std::string& text, size_t width)
{
    // A text of `width` characters or more fills the field and leaves no closing NUL, which
    // Parser::text accepts.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

// Writes 16 bytes per keyframe but no count; the caller must have written the count already.
void putKeyframes(std::string& out, const std::vector<Keyframe>& keys)
{
    for (const Keyframe& k : keys)
    {
        put(out, k.time);
        putArray(out, k.values);
    }
}

Material material(const char* name, const char* texture, const char* alpha)
{
    // The four colours differ from one another, so a reader that mixes up two of them gives
    // different numbers. Transparency and mode keep their defaults from the header.
    Material m = {name,
                  {0.1f, 0.2f, 0.3f, 1.0f},
                  {0.4f, 0.5f, 0.6f, 0.75f},
                  {0.7f, 0.8f, 0.9f, 1.0f},
                  {0.0f, 0.1f, 0.0f, 1.0f},
                  12.5f,
                  texture,
                  alpha};
    return m;
}
}  // namespace

// Fields go out one at a time instead of as whole structs, which keeps padding and member order
// out of the image. A Vertex, for example, declares coord first but is written flags first, as 1 +
// 12 + 1 + 1 = 15 bytes. The order here must match parse step for step.
std::string File::bytes() const
{
    std::string out = magic.substr(0, 10);
    out.resize(10, '\0');
    put(out, version);

    // The count field has 16 bits, so a list must hold at most 65535 entries for its count and
    // records to agree.
    put(out, (uint16_t)vertices.size());
    for (const Vertex& v : vertices)
    {
        put(out, v.flags);
        putArray(out, v.coord);
        put(out, v.joint);
        put(out, v.references);
    }
    put(out, (uint16_t)triangles.size());
    for (const Triangle& t : triangles)
    {
        put(out, t.flags);
        putArray(out, t.corners);
        for (int i = 0; i < 3; ++i)
            putArray(out, t.normals[i]);
        putArray(out, t.s);
        putArray(out, t.t);
        put(out, t.smoothing);
        put(out, t.group);
    }
    put(out, (uint16_t)groups.size());
    for (const Group& g : groups)
    {
        // Group has no member for this byte; parse reads it and drops it.
        put(out, (uint8_t)0);
        putText(out, g.name, 32);
        // This count sets the record's length: 36 bytes plus 2 per triangle, so "body" in the
        // sample takes 38.
        put(out, (uint16_t)g.triangles.size());
        for (uint16_t t : g.triangles)
            put(out, t);
        put(out, g.material);
    }
    put(out, (uint16_t)materials.size());
    for (const Material& m : materials)
    {
        putText(out, m.name, 32);
        putArray(out, m.ambient);
        putArray(out, m.diffuse);
        putArray(out, m.specular);
        putArray(out, m.emissive);
        put(out, m.shininess);
        put(out, m.transparency);
        put(out, m.mode);
        putText(out, m.texture, 128);
        putText(out, m.alpha, 128);
    }
    put(out, framesPerSecond);
    put(out, currentTime);
    put(out, totalFrames);
    put(out, (uint16_t)joints.size());
    for (const Joint& j : joints)
    {
        put(out, j.flags);
        putText(out, j.name, 32);
        putText(out, j.parent, 32);
        putArray(out, j.rotation);
        putArray(out, j.position);
        // Both counts come before either list, so a reader must keep the two before it reads
        // keyframes. The sample's root has 2 and 1, which makes 93 + 3 * 16 = 141 bytes.
        put(out, (uint16_t)j.rotations.size());
        put(out, (uint16_t)j.translations.size());
        putKeyframes(out, j.rotations);
        putKeyframes(out, j.translations);
    }
    return out + trailing;
}

namespace
{
// Reads the fields of a file image in order; every read fails once the bytes are used up.
class Parser
{
public:
    // Keeps a reference to the bytes, so the string must outlive the parser.
    explicit Parser(const std::string& bytes) : m_bytes(bytes), m_at(0), m_ok(true) {}

    template <typename T>
    T get()
    {
        // Value-initialised, so a failed read returns zero, and a count that could not be read
        // gives an empty list.
        T value{};
        if (m_at + sizeof(T) > m_bytes.size())
            m_ok = false;
        else
            std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        // Moves on even after a failure, so a smaller read cannot succeed on leftover bytes. With
        // 2 bytes left, a float fails and puts the position 2 past the end, where a one-byte read
        // fails too.
        m_at += sizeof(T);
        return value;
    }

    template <typename T, size_t N>
    void getArray(T (&values)[N])
    {
        for (size_t i = 0; i < N; ++i)
            values[i] = get<T>();
    }

    std::string text(size_t width)
    {
        std::string field;
        if (m_at + width > m_bytes.size())
            m_ok = false;
        else
            field = m_bytes.substr(m_at, width);
        m_at += width;
        // Without a NUL, find returns npos and the whole width is kept; after a failed read the
        // field is empty.
        return field.substr(0, field.find('\0'));
    }

    std::vector<Keyframe> keyframes(unsigned count)
    {
        std::vector<Keyframe> keys(count);
        for (Keyframe& k : keys)
        {
            k.time = get<float>();
            getArray(k.values);
        }
        return keys;
    }

    bool ok() const { return m_ok; }

private:
    const std::string& m_bytes;
    size_t m_at;
    bool m_ok;
};
}  // namespace

// The result depends on length alone: magic and version are handed back for the caller to compare,
// and bytes after the joints are not reported. On false, the file keeps what was read, with zeros
// or empty text in the fields that failed.
bool parse(const std::string& bytes, File& f)
{
    Parser p(bytes);
    f = File();
    f.magic = p.text(10);
    f.version = p.get<int32_t>();
    f.vertices.resize(p.get<uint16_t>());
    for (Vertex& v : f.vertices)
    {
        v.flags = p.get<uint8_t>();
        p.getArray(v.coord);
        v.joint = p.get<int8_t>();
        v.references = p.get<uint8_t>();
    }
    // After a short read the list stays empty and its loop does not run.
    f.triangles.resize(p.ok() ? p.get<uint16_t>() : 0);
    for (Triangle& t : f.triangles)
    {
        t.flags = p.get<uint16_t>();
        p.getArray(t.corners);
        for (int i = 0; i < 3; ++i)
            p.getArray(t.normals[i]);
        p.getArray(t.s);
        p.getArray(t.t);
        t.smoothing = p.get<uint8_t>();
        t.group = p.get<uint8_t>();
    }
    f.groups.resize(p.ok() ? p.get<uint16_t>() : 0);
    for (Group& g : f.groups)
    {
        p.get<uint8_t>();
        g.name = p.text(32);
        g.triangles.resize(p.ok() ? p.get<uint16_t>() : 0);
        for (uint16_t& t : g.triangles)
            t = p.get<uint16_t>();
        g.material = p.get<int8_t>();
    }
    f.materials.resize(p.ok() ? p.get<uint16_t>() : 0);
    for (Material& m : f.materials)
    {
        m.name = p.text(32);
        p.getArray(m.ambient);
        p.getArray(m.diffuse);
        p.getArray(m.specular);
        p.getArray(m.emissive);
        m.shininess = p.get<float>();
        m.transparency = p.get<float>();
        m.mode = p.get<uint8_t>();
        m.texture = p.text(128);
        m.alpha = p.text(128);
    }
    f.framesPerSecond = p.get<float>();
    f.currentTime = p.get<float>();
    f.totalFrames = p.get<int32_t>();
    f.joints.resize(p.ok() ? p.get<uint16_t>() : 0);
    for (Joint& j : f.joints)
    {
        j.flags = p.get<uint8_t>();
        j.name = p.text(32);
        j.parent = p.text(32);
        p.getArray(j.rotation);
        p.getArray(j.position);
        const unsigned rotations = p.get<uint16_t>();
        const unsigned translations = p.get<uint16_t>();
        // If the image ends between the two counts, the first may still ask for up to 65535
        // keyframes, so stop before allocating them.
        if (!p.ok())
            break;
        j.rotations = p.keyframes(rotations);
        j.translations = p.keyframes(translations);
    }
    return p.ok();
}

File sample()
{
    File f;
    // Each row gives coord and joint; flags and references keep the header's 1 and 3.
    f.vertices = {{{0, 0, 0}, -1}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 1, 0}, 1}};
    const Triangle t0 = {{0, 1, 2},
                         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                         {0.5f, 0.5f, 0.5f},
                         {0.25f, 0.25f, 0.25f},
                         0};
    Triangle t1 = t0;
    // Shares the edge between vertices 1 and 2 with t0 and winds the same way, so the copied
    // normals (0,0,1) fit it too.
    t1.corners[0] = 1;
    t1.corners[1] = 3;
    t1.corners[2] = 2;
    // Membership is stored twice, here and in the group's triangle list, and the two must agree.
    t1.group = 1;
    f.triangles = {t0, t1};
    f.groups = {{"body", {0}, 0}, {"tail", {1}, 1}};
    f.materials = {material("skin", ".\\skin.png", ""), material("eye", "eye.png", "eye_a.png")};
    f.totalFrames = 10;
    Joint root = {"root", "", {0.1f, 0.2f, 0.3f}, {0, 0, 0}, {}, {}};
    // Times are frame / framesPerSecond, so these fall on frames 2 and 4 at the default rate of
    // 30; another rate would move them.
    root.rotations = {{2.0f / 30, {1, 2, 3}}, {4.0f / 30, {4, 5, 6}}};
    root.translations = {{3.0f / 30, {7, 8, 9}}};
    // The parent's name differs from "root" in case, so a reader links the arm only if it ignores
    // case.
    Joint arm = {"arm", "ROOT", {0, 0, 0}, {0, 1, 0}, {}, {}};
    arm.translations = {{10.0f / 30, {0, 2, 0}}};
    f.joints = {root, arm};
    return f;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps newline bytes unchanged, and the stream's destructor flushes the file
    // before the caller can read it back.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    // Stream buffer iterators keep whitespace and NUL bytes; a file that cannot be opened gives an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string outsideFile(const std::string& name)
{
    return "/usr/share/assimp/models/MS3D/" + name;
}
}  // namespace ms3d_fixture
