// The scene file: reading (Scene::load) and writing (Scene::save) of the binary .tg7 format.
#include "scene.h"

#include "light.h"
#include "material.h"
#include "poly.h"
#include "polygroup.h"
#include "serialize.h"
#include "texture.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tg7 {

// Seven bytes are six letters plus the closing zero. The reader compares and the writer copies the
// full array, so the zero is part of the file.
char const Scene::TG7_SCN_HEADER::TG7_MAGIC[7] = "TG7SCN";

namespace {

// Written into the header by FileWriter::write. The reader loads both numbers but bases no
// decision on them, so raising them does not by itself make older readers refuse a file.
uint const VERSION_MAJ = 0;
uint const VERSION_MIN = 9;

// Record lengths as the writer computes them: the fields after the length, strings by their bytes.
uint const TEXTURE_FIXED = 17;   // two string lengths, border, flag, target
// 4 for the name length, 4 for the slot count, 16 colour values of 4 bytes and 4 for shininess: 4
// + 4 + 64 + 4 = 76. The texture names in the slots come on top of this.
uint const MATERIAL_FIXED = 76;  // name length, slot count, four colours, shininess
uint const GROUP_FIXED = 12;     // two string lengths, angle
// The 24 values are four vectors of 4, two of 3 and two single spot values. With 4 bytes apiece
// and the name length, 4 + 96 = 100.
uint const LIGHT_FIXED = 100;    // name length, 24 floats
// The length at the head of a record does not count itself, so the minimum sizes below add it. The
// smallest texture record thus takes 4 + 17 = 21 bytes.
std::size_t const LENGTH_FIELD = 4;

// Smallest byte size of each record: a file whose count could not fit in what remains is malformed.
std::size_t const MIN_VERTEX_RECORD = 4;  // dimension 0
std::size_t const MIN_TEXTURE_RECORD = LENGTH_FIELD + TEXTURE_FIXED;
std::size_t const MIN_MATERIAL_RECORD = LENGTH_FIELD + MATERIAL_FIXED;
std::size_t const MIN_GROUP_RECORD = LENGTH_FIELD + GROUP_FIXED;
std::size_t const MIN_LIGHT_RECORD = LENGTH_FIELD + LIGHT_FIXED;
// Five fields of 4 bytes. Polygons carry no record length, so LENGTH_FIELD has no place in this
// sum.
std::size_t const MIN_POLY_RECORD = 20;   // no corners: two counts, two empty strings, user word
// The two parts lie apart in the file, with the indices in one run and the coordinate counts in a
// later one, but a corner still costs at least both.
std::size_t const MIN_CORNER = 8;         // an index and a texture-coordinate count
std::size_t const MIN_TEXCOORD = 4;       // a dimension of 0
std::size_t const MIN_SLOT_NAME = 4;      // an empty string

int const MAX_VERTEX_DIM = 3;
int const MAX_TEXCOORD_DIM = 4;           // s, t, r, q
// OpenGL names texture units GL_TEXTURE0 .. GL_TEXTURE31; no file may hold more per corner or material.
uint const MAX_TEXTURE_UNITS = 32;

// Appending to the full target path keeps the temporary file in the same folder, so the rename at
// the end of a save does not have to cross file systems.
std::string const TEMP_SUFFIX = ".tmp";

Scene::exFileError format_error()
{
    return Scene::exFileError(Scene::exFileError::FORMAT_ERROR);
}

// Turns an error code into the message kept by exFileError. The filename is used just for code 0;
// for a system error the text comes from strerror alone.
std::string error_text(int code, std::string const& filename)
{
    // Tested first because FORMAT_ERROR is this program's own code and must not reach strerror.
    if (code == Scene::exFileError::FORMAT_ERROR)
        return "Formatting error!";
    // Zero means the stream failed without errno being set. strerror(0) would describe success, so
    // a message of its own is built.
    if (code == 0)
        return "Cannot open file " + filename;
    // Copied into a string on return, since a later strerror call may overwrite the C library's
    // buffer.
    return std::strerror(code);
}

}  // namespace

// Inside the initializers, code names the parameter and not the member, so the message does not
// depend on the order in which the members are initialized.
Scene::exFileError::exFileError(int code) : code(code), message(error_text(code, ""))
{
}

Scene::exFileError::exFileError(int code, std::string const& filename)
    : code(code), message(error_text(code, filename))
{
}

char const* Scene::exFileError::what() const noexcept
{
    // The pointer leads into the message member and is good no longer than the exception object
    // itself.
    return message.c_str();
}

// ---------------------------------------------------------------------------------------------
// Reading

void Scene::tg7_file_read_header(std::istream& in, TG7_SCN_HEADER& header)
{
    in.read(header.magic, sizeof header.magic);
    // The order here is the order in the file and must match the list in tg7_file_write_header.
    // Swapping two entries in one place alone would exchange their values without an error, as
    // they share one type.
    uint* fields[] = {&header.header_length, &header.version_maj, &header.version_min,
                      &header.num_verts, &header.num_polys, &header.num_groups,
                      &header.num_materials, &header.num_textures, &header.num_lights,
                      &header.sizeof_tg7_real};
    for (uint* field : fields)
        serialize(in, *field);
    // A short read in the steps above shows up here, before a field is relied on. A header_length
    // below the known size would place the start of the body inside the fields just read.
    if (!in || header.header_length < TG7_SCN_HEADER::HEADER_LENGTH)
        throw exOpenFileError(exFileError::FORMAT_ERROR);
    // A header longer than the known one is accepted, and its extra bytes are skipped. Seeking
    // past the end of a file need not fail, so read_file compares header_length with the file size
    // as well.
    in.seekg(header.header_length, std::ios::beg);
    if (!in)
        throw exOpenFileError(exFileError::FORMAT_ERROR);
}

// Builds a scene from the body of a file, record by record. Every count and length is checked
// against the bytes that remain before anything is allocated; every name that refers to another
// record must name one that was read.
class Scene::FileReader {
public:
    FileReader(Scene& scene, char const* data, std::size_t size) : scene(scene), in(data, size) {}

    // The order is that of FileWriter::write, and later records look up earlier ones by name or
    // index: materials need textures, groups need materials, and polygons need vertices, groups
    // and materials. The polygon count is taken from the body, not from header.num_polys.
    void read_body(TG7_SCN_HEADER const& header)
    {
        read_vertices(header.num_verts);
        read_textures(header.num_textures);
        read_materials(header.num_materials);
        read_groups(header.num_groups);
        read_lights(header.num_lights);
        read_polys();
    }

private:
    // A count from the header, checked against the body's bytes.
    uint checked(uint count, std::size_t min_record) const
    {
        // Dividing avoids the overflow that count * min_record could run into. With 50 bytes left
        // and a minimum of 21, 50 / 21 = 2, so a count of 3 is refused.
        if (count > in.remaining() / min_record)
            throw format_error();
        return count;
    }

    // The next record, framed by its u32 length: a reader that ends where the record ends.
    ByteReader next_record() { return in.sub_reader(in.read_u32()); }

    void read_vertices(uint count);
    void read_textures(uint count);
    void read_texture(ByteReader& rec);
    void read_materials(uint count);
    void read_material(ByteReader& rec);
    void read_groups(uint count);
    void read_group(ByteReader& rec);
    void read_lights(uint count);
    void read_light(ByteReader& rec);
    void read_polys();
    void read_poly();
    void read_texcoords(std::vector<Vertex>& entries);

    // The object found for the last name looked up: the polygons of a group follow one another,
    // so most lookups repeat the one before.
    template <class T>
    struct LastLookup {
        std::string name;
        // Null means that nothing is cached yet or that the last lookup failed.
        T* found = nullptr;

        template <class Lookup>
        T* find(std::string const& wanted, Lookup lookup)
        {
            // A failed lookup is not cached, so the same name is looked up again next time. Group
            // and material records are read before the first polygon, so later records do not
            // outdate a cached pointer.
            if (found == nullptr || wanted != name) {
                found = lookup(wanted);
                name = wanted;
            }
            return found;
        }
    };

    Scene& scene;
    ByteReader in;
    // Kept as a member so that its storage is reused from one polygon to the next.
    std::vector<uint> indices;  // the corners of the poly being read
    LastLookup<PolyGroup> last_group;
    LastLookup<Material> last_material;
};

// A vertex is its dimension d, then d position values, then d normal values. The order of the
// vertices matters, because polygons refer to them by index.
void Scene::FileReader::read_vertices(uint count)
{
    for (uint k = checked(count, MIN_VERTEX_RECORD); k > 0; --k) {
        int d = in.read_i32();
        // Must come before the loops, which use values up to d - 1 as subscripts. With d = 5 they
        // would write past the three components.
        if (d < 0 || d > MAX_VERTEX_DIM)
            throw Vertex::exInvalidIndex();
        Vertex3D position;
        Vertex3D normal;
        // For d below 3 the remaining components keep what the default constructor gave them.
        for (int i = 0; i < d; ++i)
            position[i] = in.read_real();
        for (int i = 0; i < d; ++i)
            normal[i] = in.read_real();
        // The vertex is added first, because the result of add_vert is what selects the normal to
        // be set.
        scene.get_normal(scene.add_vert(position)) = normal;
    }
}

void Scene::FileReader::read_textures(uint count)
{
    for (uint k = checked(count, MIN_TEXTURE_RECORD); k > 0; --k) {
        ByteReader rec = next_record();
        read_texture(rec);
    }
}

// Fields are taken in the order write_texture puts them. The wrap modes are not part of the
// record, so both are set to GL_REPEAT on loading.
void Scene::FileReader::read_texture(ByteReader& rec)
{
    std::string name = rec.read_str();
    std::string file = rec.read_str();
    int border = rec.read_i32();
    bool mipmapping = rec.read_bool();
    uint target = rec.read_u32();
    // The object built below is a Texture2D, so a record for another target has nothing to become.
    if (target != GL_TEXTURE_2D)
        throw format_error();
    // The writer stores base names only; a name with folders must not reach outside the search path.
    file = filename_base(file);
    // Tested after the folders are stripped, so a path that has no base name is refused too.
    // FileWriter::check likewise refuses a texture without a filename.
    if (file.empty())
        throw format_error();
    std::unique_ptr<Texture2D> texture(new Texture2D(file, border, mipmapping, GL_REPEAT, GL_REPEAT));
    // Named before it joins the scene, because read_material finds textures by this name.
    texture->set_name(name);
    scene.add_texture(texture.get());
    // Released after add_texture has returned. If adding throws, the unique_ptr still deletes the
    // texture; the other record readers follow the same pattern.
    texture.release();
}

void Scene::FileReader::read_materials(uint count)
{
    for (uint k = checked(count, MIN_MATERIAL_RECORD); k > 0; --k) {
        ByteReader rec = next_record();
        read_material(rec);
    }
}

void Scene::FileReader::read_material(ByteReader& rec)
{
    std::string name = rec.read_str();
    // The count is first held against the bytes left, 4 for a name, and then against the 32 units.
    // The names themselves come after the colours and shininess.
    uint slots = rec.read_count(MIN_SLOT_NAME);
    if (slots > MAX_TEXTURE_UNITS)
        throw format_error();
    // Ambient, diffuse, specular, emissive, in the order write_material stores them and the
    // constructor below receives them.
    real colours[4][4];
    for (auto& colour : colours)
        rec.read_reals(colour, colour + 4);
    real shininess = rec.read_real();
    // Slots start out null and keep their position. The names "a", "" and "b" give a texture, a
    // null and a texture, so "b" stays on unit 2.
    std::vector<Texture*> textures(slots, nullptr);
    for (Texture*& slot : textures) {
        std::string texture_name = rec.read_str();
        if (texture_name.empty())
            continue;
        slot = scene.lookup_texture(texture_name);
        // A name that is given must belong to a texture read earlier in this file; an empty one
        // just leaves the slot null.
        if (!slot)
            throw format_error();
    }
    std::unique_ptr<Material> material(
        new Material(textures, colours[0], colours[1], colours[2], colours[3], shininess, nullptr));
    material->set_name(name);
    scene.add_material(material.get());
    material.release();
}

void Scene::FileReader::read_groups(uint count)
{
    for (uint k = checked(count, MIN_GROUP_RECORD); k > 0; --k) {
        ByteReader rec = next_record();
        read_group(rec);
    }
}

// The material name is resolved against the scene, so read_materials must have run. An empty name
// leaves the group without a call to set_material.
void Scene::FileReader::read_group(ByteReader& rec)
{
    std::string name = rec.read_str();
    std::string material_name = rec.read_str();
    real angle = rec.read_real();
    std::unique_ptr<PolyGroup> group(new PolyGroup());
    group->set_name(name);
    if (!material_name.empty())
        group->set_material(&scene, material_name);
    group->set_max_smoothing_angle(angle);
    scene.add_group(group.get());
    group.release();
}

void Scene::FileReader::read_lights(uint count)
{
    for (uint k = checked(count, MIN_LIGHT_RECORD); k > 0; --k) {
        ByteReader rec = next_record();
        read_light(rec);
    }
}

// The 24 values carry no tags, so the order of these reads must stay the same as the order of the
// writes in write_light.
void Scene::FileReader::read_light(ByteReader& rec)
{
    std::string name = rec.read_str();
    real position[4], ambient[4], diffuse[4], specular[4], spot_direction[3], attenuation[3];
    rec.read_reals(position, position + 4);
    rec.read_reals(ambient, ambient + 4);
    rec.read_reals(diffuse, diffuse + 4);
    rec.read_reals(specular, specular + 4);
    rec.read_reals(spot_direction, spot_direction + 3);
    real spot_exponent = rec.read_real();
    real spot_cutoff = rec.read_real();
    rec.read_reals(attenuation, attenuation + 3);
    std::unique_ptr<Light> light(new Light(position, ambient, diffuse, specular));
    light->set_attenuation(attenuation[0], attenuation[1], attenuation[2]);
    light->set_spot_direction(spot_direction);
    light->set_spot_exponent(spot_exponent);
    light->set_spot_cutoff(spot_cutoff);
    light->set_name(name);
    scene.add_light(light.get());
    light.release();
}

void Scene::FileReader::read_polys()
{
    // This count stands in the body right before the polygons.
    for (uint k = in.read_count(MIN_POLY_RECORD); k > 0; --k)
        read_poly();
}

// Reads the texture coordinates of one corner into entries, which may already hold some.
// Afterwards entries has exactly count elements, with the dimensions given in the file.
void Scene::FileReader::read_texcoords(std::vector<Vertex>& entries)
{
    uint const count = in.read_count(MIN_TEXCOORD);
    if (count > MAX_TEXTURE_UNITS)
        throw format_error();
    // Surplus entries go first, so the loop below can only reuse, replace or append.
    if (entries.size() > count)
        entries.erase(entries.begin() + count, entries.end());
    for (uint u = 0; u < count; ++u) {
        int const e = in.read_i32();
        // Bounds the read into values, which has room for four numbers.
        if (e < 0 || e > MAX_TEXCOORD_DIM)
            throw format_error();
        real values[MAX_TEXCOORD_DIM];
        in.read_reals(values, values + e);
        // Entries the polygon already holds are reused when their dimension fits.
        if (u == entries.size())
            entries.emplace_back(e);
        else if (entries[u].dimension() != e)
            entries[u] = Vertex(e);
        // By now the entry has dimension e. For e = 0 nothing was read into values, so there is
        // nothing to copy.
        if (e > 0)
            entries[u] = values;
    }
}

// Polygons have no record length to resynchronise on, so a count or field read wrongly here would
// shift the polygons that follow.
void Scene::FileReader::read_poly()
{
    uint const n = in.read_count(MIN_CORNER);
    indices.resize(n);
    for (uint& index : indices) {
        index = in.read_u32();
        // An index must be in range and its slot must hold a vertex; the range test comes first so
        // that slot_filled is asked about existing slots.
        if (index >= scene.num_verts() || !scene.slot_filled(index))
            throw format_error();
    }
    // The corner count is stored a second time ahead of the texture coordinates, and the two must
    // agree.
    if (in.read_u32() != n)
        throw format_error();
    std::unique_ptr<Poly> poly(new Poly(scene, indices.data(), indices.data() + n, Poly::NoTexcoords()));
    // The file holds one coordinate list for a corner, so texc must have n elements here, or the
    // names below would be read from the wrong place.
    for (std::vector<Vertex>& corner : poly->texc)
        read_texcoords(corner);
    std::string const group_name = in.read_str();
    std::string const material_name = in.read_str();
    poly->get_user_data() = in.read_i32();

    PolyGroup* group = nullptr;
    if (!group_name.empty()) {
        group = last_group.find(group_name, [this](std::string const& name) { return scene.lookup_group(name); });
        if (!group)
            throw format_error();
    }
    if (!material_name.empty())
        poly->set_material(last_material.find(material_name, [this](std::string const& name) {
            return scene.lookup_material(name);
        }));
    // The polygon joins the scene before its group, because group->add takes an iterator into the
    // scene, and std::prev(scene.end()) is the polygon just appended.
    scene.push_back(poly.get());
    poly.release();
    if (group)
        group->add(std::prev(scene.end()));
}

namespace {

// The whole file, or an exOpenFileError with the C library's error number.
std::vector<char> read_file(std::string const& filename, Scene::TG7_SCN_HEADER& header,
                            std::size_t& body_start)
{
    // Cleared so that a value left by an earlier call is not taken for the reason this open
    // failed.
    errno = 0;
    std::ifstream in(filename.c_str(), std::ios::binary);
    int const open_errno = errno;
    if (!in.good())
        throw Scene::exOpenFileError(open_errno, filename);
    in.seekg(0, std::ios::end);
    std::streamoff const size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure. EIO stands in when no error number was set, as code 0 would
    // produce the message for a file that cannot be opened.
    if (size < 0 || !in)
        throw Scene::exOpenFileError(errno ? errno : EIO, filename);

    // Cleared again, so that a nonzero value in the handler stems from reading the header.
    errno = 0;
    try {
        Scene::tg7_file_read_header(in, header);
    } catch (Scene::exOpenFileError const&) {
        int const read_errno = errno;  // a read error (a folder, say) rather than a short file
        if (read_errno != 0)
            throw Scene::exOpenFileError(read_errno, filename);
        throw;
    }
    // Numbers are stored in the size of real, so a file written with another size cannot be read.
    // The last test also keeps the subtraction below from wrapping.
    if (std::memcmp(header.magic, Scene::TG7_SCN_HEADER::TG7_MAGIC, sizeof header.magic) != 0 ||
        header.sizeof_tg7_real != sizeof(real) || header.header_length > size)
        throw Scene::exOpenFileError(Scene::exFileError::FORMAT_ERROR);

    body_start = header.header_length;
    // A 1000-byte file with a header_length of 60 leaves 940 bytes of body. The stream already
    // stands at that offset, since tg7_file_read_header seeks there.
    std::vector<char> body(static_cast<std::size_t>(size) - body_start);
    if (!body.empty() && !in.read(body.data(), static_cast<std::streamsize>(body.size())))
        throw format_error();
    return body;
}

}  // namespace

// Delegating to Scene() first means the object counts as constructed before load runs. If load
// throws, the destructor runs and cleans up what was read so far.
Scene::Scene(std::string const& filename) : Scene()
{
    load(filename);
}

void Scene::load(std::string const& filename)
{
    // The old contents go before the file is even opened. A failed load does not bring them back,
    // and records read before the failure stay in the scene.
    clear();
    try {
        TG7_SCN_HEADER header;
        std::size_t body_start = 0;
        std::vector<char> body = read_file(filename, header, body_start);
        // The reader works on the bytes of body, which stays alive until read_body has returned.
        FileReader(*this, body.data(), body.size()).read_body(header);
    } catch (ByteReader::exOutOfData const&) {
        // A body that ends in the middle of a field is reported as a malformed file, not as an
        // exception of the byte reader.
        throw format_error();
    } catch (std::bad_alloc const&) {
        // Real memory shortage is reported the same way, as the two cases cannot be told apart
        // here.
        throw format_error();
    } catch (std::length_error const&) {
        throw format_error();
    } catch (std::out_of_range const&) {
        throw format_error();
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void Scene::tg7_file_write_header(std::ostream& out, TG7_SCN_HEADER const& header)
{
    out.write(header.magic, sizeof header.magic);
    uint const fields[] = {header.header_length, header.version_maj, header.version_min,
                           header.num_verts, header.num_polys, header.num_groups,
                           header.num_materials, header.num_textures, header.num_lights,
                           header.sizeof_tg7_real};
    // The 10 must equal the number of entries in the list above and in the reader's list.
    serialize(out, fields, fields + 10);
}

// Writes a whole scene. Whatever the reader would refuse or drop (an empty vertex slot, a texture
// without file, a reference to an object of no scene) is refused before a byte is written.
class Scene::FileWriter {
public:
    explicit FileWriter(Scene const& scene) : scene(scene) {}

    void check() const;             // throws exInternalError for a scene that cannot be stored
    void write(std::ostream& out) const;

private:
    void check_poly(Poly const& poly) const;
    void check_material(Material const& material) const;

    void write_vertices(std::ostream& out) const;
    void write_texture(std::ostream& out, Texture const& texture) const;
    void write_material(std::ostream& out, Material const& material) const;
    void write_group(std::ostream& out, PolyGroup const& group) const;
    void write_light(std::ostream& out, Light const& light) const;
    void write_poly(std::ostream& out, Poly const& poly) const;

    Scene const& scene;
};

// A material stores its textures by name, and the reader looks those names up among the textures
// of the same file. A texture owned by another scene would not be there; a null slot is fine and
// becomes an empty name.
void Scene::FileWriter::check_material(Material const& material) const
{
    if (material.texture_count() > MAX_TEXTURE_UNITS)
        throw exInternalError();
    for (uint i = 0; i < material.texture_count(); ++i) {
        Texture const* texture = material.get_texture(i);
        if (texture && texture->get_owner() != &scene)
            throw exInternalError();
    }
}

// Refuses corners on empty vertex slots, groups and materials of another scene, and texture
// coordinates beyond the limits that read_texcoords enforces.
void Scene::FileWriter::check_poly(Poly const& poly) const
{
    for (uint i = 0; i < poly.size(); ++i)
        if (!scene.slot_filled(poly.get_vertex_assignment(i)))
            throw exInternalError();
    PolyGroup const* group = poly.get_group_assignment();
    if (group && group->get_owner() != &scene)
        throw exInternalError();
    Material const* material = poly.get_material();
    if (material && material->get_owner() != &scene)
        throw exInternalError();
    for (uint i = 0; i < poly.size(); ++i) {
        uint count = poly.get_num_texcoords(i);
        if (count > MAX_TEXTURE_UNITS)
            throw exInternalError();
        for (uint u = 0; u < count; ++u)
            if (poly.get_texcoord(i, u).dimension() > MAX_TEXCOORD_DIM)
                throw exInternalError();
    }
}

// Runs before save touches the disk. Vertex slots are checked through the polygons that use them;
// an empty slot used by none is met in write_vertices.
void Scene::FileWriter::check() const
{
    for (Texture const* texture : scene.textures)
        if (texture->get_filename().empty() || texture->get_target() != GL_TEXTURE_2D)
            throw exInternalError();
    for (Material const* material : scene.materials)
        check_material(*material);
    for (PolyGroup const* group : scene.groups) {
        Material const* material = group->get_material();
        if (material && material->get_owner() != &scene)
            throw exInternalError();
    }
    for (Poly const* poly : scene)
        check_poly(*poly);
}

// The record order must match read_body, and the header counts must match the number of records
// written after it.
void Scene::FileWriter::write(std::ostream& out) const
{
    TG7_SCN_HEADER header;
    std::memcpy(header.magic, TG7_SCN_HEADER::TG7_MAGIC, sizeof header.magic);
    header.header_length = TG7_SCN_HEADER::HEADER_LENGTH;
    header.version_maj = VERSION_MAJ;
    header.version_min = VERSION_MIN;
    header.num_verts = scene.num_verts();
    header.num_polys = static_cast<uint>(scene.size());
    header.num_groups = scene.get_num_groups();
    header.num_materials = scene.get_num_materials();
    header.num_textures = scene.get_num_textures();
    header.num_lights = scene.get_num_lights();
    header.sizeof_tg7_real = sizeof(real);
    tg7_file_write_header(out, header);

    write_vertices(out);
    for (Texture const* texture : scene.textures)
        write_texture(out, *texture);
    for (Material const* material : scene.materials)
        write_material(out, *material);
    for (PolyGroup const* group : scene.groups)
        write_group(out, *group);
    for (Light const* light : scene.lights)
        write_light(out, *light);
    // Repeated here because read_polys takes its count from this place.
    serialize(out, header.num_polys);
    for (Poly const* poly : scene)
        write_poly(out, *poly);
}

void Scene::FileWriter::write_vertices(std::ostream& out) const
{
    for (uint i = 0; i < scene.num_verts(); ++i) {
        // The header is already out at this point, so the stream is left incomplete; save then
        // removes the temporary file.
        if (!scene.slot_filled(i))
            throw exInternalError();
        Vertex3D const& vertex = *scene.verts[i];
        Vertex3D const& normal = *scene.normals[i];
        // The normal is written with the dimension of its vertex, because the reader uses one d
        // for both. For d = 3 and 4-byte values that makes 4 + 12 + 12 = 28 bytes.
        int d = vertex.dimension();
        serialize(out, d);
        for (int c = 0; c < d; ++c)
            serialize(out, vertex[c]);
        for (int c = 0; c < d; ++c)
            serialize(out, normal[c]);
    }
}

void Scene::FileWriter::write_texture(std::ostream& out, Texture const& texture) const
{
    std::string const& name = texture.get_name();
    std::string const& file = texture.get_filename();
    // The length goes out before the fields, so it has to be computed and must equal the bytes
    // that follow. The name "wood" with the file "wood.png" gives 17 + 4 + 8 = 29.
    serialize(out, static_cast<uint>(TEXTURE_FIXED + name.size() + file.size()));
    serialize_str(out, name);
    serialize_str(out, file);
    serialize(out, texture.get_border());
    serialize(out, texture.get_mipmapping());
    serialize(out, static_cast<uint>(texture.get_target()));
}

void Scene::FileWriter::write_material(std::ostream& out, Material const& material) const
{
    // The slot names are collected first, because the length in front of the record depends on
    // them.
    std::vector<std::string> slot_names;
    std::size_t length = MATERIAL_FIXED + material.get_name().size();
    for (uint i = 0; i < material.texture_count(); ++i) {
        Texture const* texture = material.get_texture(i);
        slot_names.push_back(texture ? texture->get_name() : std::string());
        // Adds the 4-byte length of the string and its text. A material "oak" with the slots "a"
        // and null comes to 76 + 3 + 5 + 4 = 88.
        length += 4 + slot_names.back().size();
    }
    serialize(out, static_cast<uint>(length));
    serialize_str(out, material.get_name());
    serialize(out, static_cast<uint>(slot_names.size()));
    serialize(out, material.get_ambience(), material.get_ambience() + 4);
    serialize(out, material.get_diffuse(), material.get_diffuse() + 4);
    serialize(out, material.get_specular(), material.get_specular() + 4);
    serialize(out, material.get_emissive(), material.get_emissive() + 4);
    serialize(out, material.get_shininess());
    for (std::string const& slot_name : slot_names)
        serialize_str(out, slot_name);
}

void Scene::FileWriter::write_group(std::ostream& out, PolyGroup const& group) const
{
    Material const* material = group.get_material();
    std::string const material_name = material ? material->get_name() : std::string();
    // A group "g1" with the material "oak" gives 12 + 2 + 3 = 17.
    serialize(out, static_cast<uint>(GROUP_FIXED + group.get_name().size() + material_name.size()));
    serialize_str(out, group.get_name());
    serialize_str(out, material_name);
    serialize(out, group.get_max_smoothing_angle());
}

// The values are copied out into arrays and written in the order in which read_light expects them.
void Scene::FileWriter::write_light(std::ostream& out, Light const& light) const
{
    real position[4], ambient[4], diffuse[4], specular[4], spot_direction[3], attenuation[3];
    light.get_position(position);
    light.get_ambience(ambient);
    light.get_diffuse(diffuse);
    light.get_specular(specular);
    light.get_spot_direction(spot_direction);
    light.get_attenuation(attenuation);
    serialize(out, static_cast<uint>(LIGHT_FIXED + light.get_name().size()));
    serialize_str(out, light.get_name());
    serialize(out, position, position + 4);
    serialize(out, ambient, ambient + 4);
    serialize(out, diffuse, diffuse + 4);
    serialize(out, specular, specular + 4);
    serialize(out, spot_direction, spot_direction + 3);
    serialize(out, light.get_spot_exponent());
    serialize(out, light.get_spot_cutoff());
    serialize(out, attenuation, attenuation + 3);
}

// Written without a length in front, so read_poly depends on the counts alone to find the end.
void Scene::FileWriter::write_poly(std::ostream& out, Poly const& poly) const
{
    uint const n = poly.size();
    serialize(out, n);
    for (uint i = 0; i < n; ++i)
        serialize(out, poly.get_vertex_assignment(i));
    // The second corner count, which read_poly compares with the first.
    serialize(out, n);
    for (uint i = 0; i < n; ++i) {
        uint const count = poly.get_num_texcoords(i);
        serialize(out, count);
        for (uint u = 0; u < count; ++u) {
            Vertex const& entry = poly.get_texcoord(i, u);
            int const e = entry.dimension();
            serialize(out, e);
            for (int c = 0; c < e; ++c)
                serialize(out, entry[c]);
        }
    }
    PolyGroup const* group = poly.get_group_assignment();
    Material const* material = poly.get_material();
    // References are stored as names, and an empty name stands for no group or no material.
    serialize_str(out, group ? group->get_name() : std::string());
    serialize_str(out, material ? material->get_name() : std::string());
    serialize(out, poly.get_user_data());
}

namespace {

// Gives a nonzero code even when a stream failed without setting errno. It must be called before
// other calls can change errno.
int write_errno()
{
    return errno ? errno : EIO;
}

// The file that opening path would reach, following symbolic links as open(2) does: a relative
// target is taken from the folder of the link that holds it, joined as text (".." is left to the
// system), and a 41st link gives ELOOP. A path that names nothing resolves to itself. Returns 0,
// or the errno that open(2) would give.
int follow_links(std::string const& path, std::string& resolved)
{
    int const max_links = 40;  // the system's own limit for one open
    resolved = path;
    for (int links = 0;; ++links) {
        struct stat st;
        // lstat looks at the link itself, where stat would follow it. A missing path is no
        // failure: it may be a new file, or the target of a link that does not exist yet.
        if (lstat(resolved.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (links == max_links)
            return ELOOP;
        char target[PATH_MAX];
        ssize_t const length = readlink(resolved.c_str(), target, sizeof target);
        if (length < 0)
            return errno;
        // readlink cuts a long target short without an error, so a completely filled buffer may
        // hold just part of it and is refused.
        if (length == static_cast<ssize_t>(sizeof target))
            return ENAMETOOLONG;
        // readlink adds no closing zero, so the string is built from the returned length.
        std::string const text(target, static_cast<std::size_t>(length));
        std::size_t const slash = resolved.rfind('/');
        // An absolute target, or a link without a folder part, replaces the path outright.
        // Otherwise the folder is kept: "/data/link.tg7" leading to "v2/a.tg7" becomes
        // "/data/v2/a.tg7".
        if (text[0] == '/' || slash == std::string::npos)
            resolved = text;
        else
            resolved = resolved.substr(0, slash + 1) + text;
    }
}

// The file a save replaces: filename with its links followed. An existing file that may not be
// written is refused as opening it would be.
std::string save_target(std::string const& filename)
{
    std::string target;
    int const failure = follow_links(filename, target);
    if (failure != 0)
        throw Scene::exSaveFileError(failure, filename);
    // Renaming needs write permission on the folder and not on the file, so without this test a
    // read-only file would be replaced. ENOENT passes, as a new file is about to be made.
    if (access(target.c_str(), W_OK) != 0 && errno != ENOENT)
        throw Scene::exSaveFileError(errno, filename);
    return target;
}

// The new file takes the mode of the one it replaces.
void keep_mode(std::string const& target, std::string const& temp)
{
    struct stat st;
    // If the target does not exist yet, stat fails and the temporary file keeps the mode it was
    // created with.
    if (stat(target.c_str(), &st) == 0)
        chmod(temp.c_str(), st.st_mode & 07777);
}

}  // namespace

void Scene::save(std::string const& filename)
{
    FileWriter writer(*this);
    // Comes first, so a scene that cannot be stored is refused before rebuild runs or a file is
    // created.
    writer.check();
    // Precedes the write, so the counts and records are taken from the scene as rebuild leaves it.
    rebuild();

    // Written to a file beside the target and renamed over it once complete, so a failed save
    // leaves an existing file as it was. Through a link, the file it leads to is replaced and
    // the link stays.
    std::string const target = save_target(filename);
    std::string const temp = target + TEMP_SUFFIX;
    errno = 0;
    std::ofstream out(temp.c_str(), std::ios::binary | std::ios::trunc);
    if (!out.good()) {
        int const open_errno = errno;
        // Reports the temporary name, since that is the file that could not be opened; the later
        // failures report the name the caller gave.
        throw exSaveFileError(open_errno, temp);
    }
    // Done once the stream is open, so a mode without write permission does not stop the writing
    // below.
    keep_mode(target, temp);
    try {
        writer.write(out);
    } catch (...) {
        // Closed before removal, and the exception from the writer is then passed on unchanged.
        out.close();
        std::remove(temp.c_str());
        throw;
    }
    // Pushes out buffered bytes, so that a failure such as a full disk shows in the stream state
    // before the rename.
    out.flush();
    bool written = out.good();
    out.close();
    // Closing can fail as well, and such a failure must also prevent the rename.
    written = written && !out.fail();
    // The rename is tried only after a complete write, and it puts the new file in place of the
    // old in a single step.
    if (!written || std::rename(temp.c_str(), target.c_str()) != 0) {
        // Saved before std::remove, which may itself change errno.
        int const failure = write_errno();
        std::remove(temp.c_str());
        throw exSaveFileError(failure, filename);
    }
}

}  // namespace tg7
