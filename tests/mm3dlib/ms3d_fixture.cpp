// MS3D file images for the filter tests.

#include "tests/mm3dlib/ms3d_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace ms3d_fixture
{
namespace
{
template <typename T>
void put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T, size_t N>
void putArray(std::string& out, const T (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        put(out, values[i]);
}

// A text field of `width` bytes, cut or padded with NULs.
void putText(std::string& out, const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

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

std::string File::bytes() const
{
    std::string out = magic.substr(0, 10);
    out.resize(10, '\0');
    put(out, version);

    put(out, (uint16_t)vertices.size());
    for (const Vertex& v : vertices)
    {
        put(out, (uint8_t)1);
        putArray(out, v.coord);
        put(out, v.joint);
        put(out, (uint8_t)3);
    }
    put(out, (uint16_t)triangles.size());
    for (const Triangle& t : triangles)
    {
        put(out, (uint16_t)1);
        putArray(out, t.corners);
        for (int i = 0; i < 3; ++i)
            putArray(out, t.normals[i]);
        putArray(out, t.s);
        putArray(out, t.t);
        put(out, (uint8_t)1);
        put(out, t.group);
    }
    put(out, (uint16_t)groups.size());
    for (const Group& g : groups)
    {
        put(out, (uint8_t)0);
        putText(out, g.name, 32);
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
        put(out, 1.0f);
        put(out, (uint8_t)0);
        putText(out, m.texture, 128);
        putText(out, m.alpha, 128);
    }
    put(out, framesPerSecond);
    put(out, currentTime);
    put(out, totalFrames);
    put(out, (uint16_t)joints.size());
    for (const Joint& j : joints)
    {
        put(out, (uint8_t)8);
        putText(out, j.name, 32);
        putText(out, j.parent, 32);
        putArray(out, j.rotation);
        putArray(out, j.position);
        put(out, (uint16_t)j.rotations.size());
        put(out, (uint16_t)j.translations.size());
        putKeyframes(out, j.rotations);
        putKeyframes(out, j.translations);
    }
    return out + trailing;
}

File sample()
{
    File f;
    f.vertices = {{{0, 0, 0}, -1}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 1, 0}, 1}};
    const Triangle t0 = {{0, 1, 2},
                         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                         {0.5f, 0.5f, 0.5f},
                         {0.25f, 0.25f, 0.25f},
                         0};
    Triangle t1 = t0;
    t1.corners[0] = 1;
    t1.corners[1] = 3;
    t1.corners[2] = 2;
    t1.group = 1;
    f.triangles = {t0, t1};
    f.groups = {{"body", {0}, 0}, {"tail", {1}, 1}};
    f.materials = {material("skin", ".\\skin.png", ""), material("eye", "eye.png", "eye_a.png")};
    f.totalFrames = 10;
    Joint root = {"root", "", {0.1f, 0.2f, 0.3f}, {0, 0, 0}, {}, {}};
    root.rotations = {{2.0f / 30, {1, 2, 3}}, {4.0f / 30, {4, 5, 6}}};
    root.translations = {{3.0f / 30, {7, 8, 9}}};
    Joint arm = {"arm", "ROOT", {0, 0, 0}, {0, 1, 0}, {}, {}};
    arm.translations = {{10.0f / 30, {0, 2, 0}}};
    f.joints = {root, arm};
    return f;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string outsideFile(const std::string& name)
{
    return "/usr/share/assimp/models/MS3D/" + name;
}
}  // namespace ms3d_fixture
