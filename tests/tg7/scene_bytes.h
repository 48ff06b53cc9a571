#ifndef KORVANADE_TESTS_TG7_SCENE_BYTES_H
#define KORVANADE_TESTS_TG7_SCENE_BYTES_H

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Scene files built byte by byte, little-endian, for tests of the reader: a FileImage describes a
// file record by record, any field of which a test may set to a value the writer never writes;
// bytes() lays it out. Counts and record lengths follow the records unless a test overrides them.
namespace scene_bytes {

class Bytes {
public:
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            text.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& f32s(std::vector<float> const& vs)
    {
        for (float v : vs)
            f32(v);
        return *this;
    }
    Bytes& boolean(bool v)
    {
        text.push_back(v ? 1 : 0);
        return *this;
    }
    Bytes& str(std::string const& s) { return i32(static_cast<std::int32_t>(s.size())).raw(s); }
    Bytes& raw(std::string const& s)
    {
        text += s;
        return *this;
    }
    // A record: its u32 length (the bytes of body, changed by length_delta), then the body.
    Bytes& record(Bytes const& body, std::int64_t length_delta = 0)
    {
        return u32(static_cast<std::uint32_t>(std::int64_t(body.size()) + length_delta)).raw(body.text);
    }

    std::string const& str() const { return text; }
    std::size_t size() const { return text.size(); }

private:
    std::string text;
};

struct Vertex {
    std::int32_t dimension = 3;
    std::vector<float> position{0, 0, 0};
    std::vector<float> normal{0, 0, 1};
};

struct Texture {
    std::string name = "tex";
    std::string file = "tex.png";
    std::int32_t border = 0;
    bool mipmapping = false;
    std::uint32_t target = 0x0DE1;  // GL_TEXTURE_2D
    std::optional<std::int32_t> name_length;  // the written length of name; its bytes follow regardless
    std::int64_t length_delta = 0;
    std::string padding;            // bytes after the fields, inside the record
};

struct Material {
    std::string name = "mat";
    std::vector<std::string> slots{""};
    std::optional<std::uint32_t> slot_count;  // the written count; the slot names follow regardless
    std::vector<float> colours = std::vector<float>(16, 0.5f);  // ambient, diffuse, specular, emissive
    float shininess = 10;
    std::int64_t length_delta = 0;
    std::string padding;
};

struct Group {
    std::string name = "grp";
    std::string material = "mat";
    float angle = 45;
    std::int64_t length_delta = 0;
    std::string padding;
};

struct Light {
    std::string name = "lamp";
    // position, ambient, diffuse, specular, spot direction, exponent, cutoff, attenuation
    std::vector<float> values = std::vector<float>(24, 0.25f);
    std::int64_t length_delta = 0;
    std::string padding;
};

struct TexCoord {
    std::int32_t dimension = 2;
    std::vector<float> values{0, 0};
};

struct Poly {
    std::vector<std::uint32_t> indices{0, 1, 2};
    std::optional<std::uint32_t> second_count;
    std::vector<std::vector<TexCoord>> texcoords{{TexCoord{}}, {TexCoord{}}, {TexCoord{}}};
    std::optional<std::uint32_t> first_count;
    std::string group = "grp";
    std::string material;
    std::int32_t user_data = 0;
};

struct FileImage {
    std::string magic = std::string("TG7SCN\0", 7);
    std::uint32_t header_length = 47;
    std::string header_padding;  // bytes between the 47-byte header and the body
    std::uint32_t sizeof_real = 4;
    std::optional<std::uint32_t> num_verts, num_polys, num_groups, num_materials, num_textures,
        num_lights, poly_count;

    std::vector<Vertex> vertices;
    std::vector<Texture> textures;
    std::vector<Material> materials;
    std::vector<Group> groups;
    std::vector<Light> lights;
    std::vector<Poly> polys;

    std::string bytes() const;
};

// One of every record: three vertices, a texture, a material using it, a group using the
// material, a light, and a textured triangle of the group.
inline FileImage small_scene()
{
    FileImage f;
    f.vertices = {Vertex{3, {0, 0, 0}, {0, 0, 1}}, Vertex{3, {1, 0, 0}, {0, 0, 1}},
                  Vertex{3, {0, 1, 0}, {0, 0, 1}}};
    f.textures = {Texture{}};
    Material m;
    m.slots = {"tex"};
    f.materials = {m};
    f.groups = {Group{}};
    f.lights = {Light{}};
    f.polys = {Poly{}};
    return f;
}

inline std::string FileImage::bytes() const
{
    auto count = [](std::optional<std::uint32_t> o, std::size_t n) {
        return o ? *o : static_cast<std::uint32_t>(n);
    };
    Bytes b;
    b.raw(magic)
        .u32(header_length)
        .u32(0)
        .u32(9)
        .u32(count(num_verts, vertices.size()))
        .u32(count(num_polys, polys.size()))
        .u32(count(num_groups, groups.size()))
        .u32(count(num_materials, materials.size()))
        .u32(count(num_textures, textures.size()))
        .u32(count(num_lights, lights.size()))
        .u32(sizeof_real)
        .raw(header_padding);
    for (Vertex const& v : vertices)
        b.i32(v.dimension).f32s(v.position).f32s(v.normal);
    for (Texture const& t : textures) {
        Bytes body;
        if (t.name_length)
            body.i32(*t.name_length).raw(t.name);
        else
            body.str(t.name);
        body.str(t.file).i32(t.border).boolean(t.mipmapping).u32(t.target).raw(t.padding);
        b.record(body, t.length_delta);
    }
    for (Material const& m : materials) {
        Bytes body;
        body.str(m.name).u32(count(m.slot_count, m.slots.size())).f32s(m.colours).f32(m.shininess);
        for (std::string const& slot : m.slots)
            body.str(slot);
        b.record(body.raw(m.padding), m.length_delta);
    }
    for (Group const& g : groups) {
        Bytes body;
        body.str(g.name).str(g.material).f32(g.angle).raw(g.padding);
        b.record(body, g.length_delta);
    }
    for (Light const& l : lights) {
        Bytes body;
        body.str(l.name).f32s(l.values).raw(l.padding);
        b.record(body, l.length_delta);
    }
    b.u32(count(poly_count, polys.size()));
    for (Poly const& p : polys) {
        b.u32(count(p.first_count, p.indices.size()));
        for (std::uint32_t i : p.indices)
            b.u32(i);
        b.u32(count(p.second_count, p.indices.size()));
        for (auto const& corner : p.texcoords) {
            b.u32(static_cast<std::uint32_t>(corner.size()));
            for (TexCoord const& t : corner)
                b.i32(t.dimension).f32s(t.values);
        }
        b.str(p.group).str(p.material).i32(p.user_data);
    }
    return b.str();
}

inline void write_file(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace scene_bytes

#endif
