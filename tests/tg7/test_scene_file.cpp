/*
 * Checks saving and loading of scene files from both directions. One half builds scenes through
 * the library, saves them and compares the loaded copy field by field; the other half composes
 * files byte by byte, spoils one thing and expects a particular exception. A failed load must
 * leave a scene that can still be saved, reloaded and cleared, and a failed save must leave the
 * old target file as it was. Loads run with a fake texture loader, so no image files are needed.
 * Some tests also make chosen memory requests fail, cap the file size or drop the user's rights to
 * reach the error paths.
 */
#include "tg7/src/scene.h"

#include "tg7/src/light.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/serialize.h"
#include "tg7/src/texture.h"

#include "tests/common/file_size_limit.h"
#include "tests/common/headless_gl.h"
#include "tests/common/link_cases.h"
#include "tests/common/unprivileged.h"
#include "tests/tg7/alloc_watch.h"
#include "tests/tg7/fake_texloader.h"
#include "tests/tg7/scene_builder.h"
#include "tests/tg7/scene_bytes.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using scene_bytes::FileImage;
using tg7::Scene;

std::string const FORMATTING_ERROR = "Formatting error!";

// Gives each test an empty folder, a fake texture loader and a fixed texture search path.
class SceneFileTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        fake_texloader::install();
        tg7::Texture::set_search_path("textures");
        // The process id keeps test processes that run side by side apart; the folder is removed
        // first in case an earlier process with the same id left one behind.
        dir = fs::temp_directory_path() / ("tg7_scene_file_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void TearDown() override
    {
        fs::remove_all(dir);
        // The search path and the loader are static and would otherwise carry over into the next
        // test.
        tg7::Texture::set_search_path("");
        tg7::Texture2D::set_texture_loader(nullptr);
    }

    std::string path(std::string const& name) const { return (dir / name).string(); }

    // Returns the path it wrote, so the call can stand directly as the argument of a load.
    std::string write(FileImage const& image, std::string const& name = "in.tg7") const
    {
        scene_bytes::write_file(path(name), image.bytes());
        return path(name);
    }

    fs::path dir;
};

// ---------------------------------------------------------------------------------------------
// The stream helpers and the header

TEST(SceneFileHelpers, ValuesAreWrittenLittleEndianAndReadBack)
{
    std::ostringstream out;
    tg7::serialize(out, 0x01020304u);
    tg7::serialize(out, -2);
    tg7::serialize(out, 1.5f);
    tg7::serialize(out, true);
    tg7::serialize_str(out, "ab");
    tg7::serialize_str(out, "");
    // Built separately from the library, so an error made alike by its writer and its reader still
    // shows.
    scene_bytes::Bytes expected;
    expected.u32(0x01020304u).i32(-2).f32(1.5f).boolean(true).str("ab").str("");
    ASSERT_EQ(out.str(), expected.str());

    std::istringstream in(out.str());
    unsigned int u = 0;
    int i = 0;
    float f = 0;
    bool b = false;
    // Starting from text shows that each read replaces what was there.
    std::string first = "old", second = "old";
    tg7::serialize(in, u);
    tg7::serialize(in, i);
    tg7::serialize(in, f);
    tg7::serialize(in, b);
    tg7::serialize_str(in, first);
    tg7::serialize_str(in, second);
    EXPECT_TRUE(in);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "");  // an empty string empties the destination
}

TEST(SceneFileHelpers, StreamStringReadsFailRatherThanTrustTheLength)
{
    struct Case {
        char const* name;
        std::string bytes;
        bool good;
        std::string result;
    };
    // A failed read marks the stream and leaves the destination alone. In the first row the length
    // 3 is given explicitly, since a plain literal would end at the NUL; the read succeeds, yet
    // the text stops there.
    std::vector<Case> const cases = {
        {"text up to a NUL", scene_bytes::Bytes().str(std::string("a\0b", 3)).str(), true, "a"},
        {"negative length", scene_bytes::Bytes().i32(-1).raw("abc").str(), false, "old"},
        {"longer than the stream", scene_bytes::Bytes().i32(10).raw("abc").str(), false, "old"},
        {"huge length", scene_bytes::Bytes().i32(0x7FFFFFFF).raw("abc").str(), false, "old"},
        {"no length", std::string("ab"), false, "old"},
    };
    for (Case const& c : cases) {
        std::istringstream in(c.bytes);
        std::string text = "old";
        tg7::serialize_str(in, text);
        EXPECT_EQ(bool(in), c.good) << c.name;
        EXPECT_EQ(text, c.result) << c.name;
    }
}

TEST(SceneFileHelpers, HeaderFieldsKeepTheirOrderAndALongerHeaderIsSkipped)
{
    Scene::TG7_SCN_HEADER header;
    std::memcpy(header.magic, Scene::TG7_SCN_HEADER::TG7_MAGIC, 7);
    header.header_length = 51;
    header.version_maj = 1;
    header.version_min = 2;
    header.num_verts = 3;
    header.num_polys = 4;
    header.num_groups = 5;
    header.num_materials = 6;
    header.num_textures = 7;
    header.num_lights = 8;
    header.sizeof_tg7_real = 9;
    std::ostringstream out;
    Scene::tg7_file_write_header(out, header);
    // Seven magic bytes and ten four-byte fields make 47. The length field says 51, which promises
    // four more bytes before the body.
    ASSERT_EQ(out.str().size(), 47u);
    scene_bytes::Bytes expected;
    expected.raw(std::string("TG7SCN\0", 7)).u32(51).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7).u32(8).u32(9);
    EXPECT_EQ(out.str(), expected.str());

    std::istringstream in(out.str() + "skipBODY");
    Scene::TG7_SCN_HEADER read;
    Scene::tg7_file_read_header(in, read);
    // The reader takes its 47 bytes, skips the four of "skip" and stops in front of "BODY".
    EXPECT_EQ(in.tellg(), 51);
    EXPECT_EQ(read.num_lights, 8u);
    EXPECT_EQ(read.sizeof_tg7_real, 9u);

    // One less than the fixed fields need, so the body would begin inside the header.
    header.header_length = 46;
    std::ostringstream short_header;
    Scene::tg7_file_write_header(short_header, header);
    std::istringstream short_in(short_header.str());
    EXPECT_THROW(Scene::tg7_file_read_header(short_in, read), Scene::exOpenFileError);
}

TEST(SceneFileErrors, EachExceptionKeepsItsOwnText)
{
    // Codes with no system text of their own share one buffer in the C library.
    std::string const first_text = std::strerror(12345);
    std::string const second_text = std::strerror(54321);
    Scene::exOpenFileError const first(12345, "a.tg7");
    Scene::exSaveFileError const second(54321, "b.tg7");
    // Both pointers are fetched before either text is compared. If the exceptions merely pointed
    // into the shared buffer, the first would now read as the second.
    char const* first_what = first.what();
    char const* second_what = second.what();
    EXPECT_EQ(first_what, first_text);
    EXPECT_EQ(second_what, second_text);
    EXPECT_EQ(first.get_code(), 12345);

    // Code 0 carries no system error, so the text has to name the file instead.
    Scene::exOpenFileError const no_errno(0, "scene.tg7");
    EXPECT_NE(std::string(no_errno.what()).find("scene.tg7"), std::string::npos) << no_errno.what();
    Scene::exFileError const format(Scene::exFileError::FORMAT_ERROR);
    EXPECT_STREQ(format.what(), "Formatting error!");
}

// ---------------------------------------------------------------------------------------------
// Comparing two scenes field by field

std::string name_of(tg7::SceneObject const* object)
{
    // Gives absent objects a common text, so two missing references compare equal and a single
    // missing one is readable in the failure message.
    return object ? object->get_name() : std::string("<none>");
}

// Compares exactly: the file stores the floats' own bytes, so nothing may be rounded on the way.
void expect_same_floats(float const* a, float const* b, int n, char const* what)
{
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(a[i], b[i]) << what << " component " << i;
}

void expect_same_vertices(Scene const& a, Scene const& b)
{
    ASSERT_EQ(a.num_verts(), b.num_verts());
    for (tg7::uint i = 0; i < a.num_verts(); ++i) {
        EXPECT_TRUE(a.get_vert(i) == b.get_vert(i)) << "vertex " << i;
        EXPECT_TRUE(a.get_normal(i) == b.get_normal(i)) << "normal " << i;
    }
}

void expect_same_textures(Scene const& a, Scene const& b)
{
    // Keeps the second iterator below from running past its end; walking both lists in step also
    // checks that the record order is kept.
    ASSERT_EQ(a.get_num_textures(), b.get_num_textures());
    auto ib = b.texture_list().begin();
    for (tg7::Texture const* ta : a.texture_list()) {
        tg7::Texture const* tb = *ib++;
        EXPECT_EQ(ta->get_name(), tb->get_name());
        EXPECT_EQ(ta->get_filename(), tb->get_filename());
        EXPECT_EQ(ta->get_border(), tb->get_border());
        EXPECT_EQ(ta->get_mipmapping(), tb->get_mipmapping());
        EXPECT_EQ(ta->get_target(), tb->get_target());
    }
}

void expect_same_materials(Scene const& a, Scene const& b)
{
    ASSERT_EQ(a.get_num_materials(), b.get_num_materials());
    auto ib = b.material_list().begin();
    for (tg7::Material const* ma : a.material_list()) {
        tg7::Material const* mb = *ib++;
        EXPECT_EQ(ma->get_name(), mb->get_name());
        ASSERT_EQ(ma->texture_count(), mb->texture_count());
        // References are compared by name, since each scene holds texture objects of its own.
        for (unsigned int i = 0; i < ma->texture_count(); ++i)
            EXPECT_EQ(name_of(ma->get_texture(i)), name_of(mb->get_texture(i))) << "slot " << i;
        expect_same_floats(ma->get_ambience(), mb->get_ambience(), 4, "ambient");
        expect_same_floats(ma->get_diffuse(), mb->get_diffuse(), 4, "diffuse");
        expect_same_floats(ma->get_specular(), mb->get_specular(), 4, "specular");
        expect_same_floats(ma->get_emissive(), mb->get_emissive(), 4, "emissive");
        EXPECT_EQ(ma->get_shininess(), mb->get_shininess());
    }
}

void expect_same_groups(Scene const& a, Scene const& b)
{
    ASSERT_EQ(a.get_num_groups(), b.get_num_groups());
    auto ib = b.group_list().begin();
    for (tg7::PolyGroup const* ga : a.group_list()) {
        tg7::PolyGroup const* gb = *ib++;
        EXPECT_EQ(ga->get_name(), gb->get_name());
        EXPECT_EQ(name_of(ga->get_material()), name_of(gb->get_material()));
        EXPECT_EQ(ga->get_max_smoothing_angle(), gb->get_max_smoothing_angle());
        // Only the number of members is compared here; which polygon belongs to which group is
        // checked by expect_same_poly.
        EXPECT_EQ(ga->poly_list().size(), gb->poly_list().size());
    }
}

void expect_same_lights(Scene const& a, Scene const& b)
{
    ASSERT_EQ(a.get_num_lights(), b.get_num_lights());
    auto ib = b.light_list().begin();
    for (tg7::Light const* la : a.light_list()) {
        tg7::Light const* lb = *ib++;
        EXPECT_EQ(la->get_name(), lb->get_name());
        float va[4], vb[4];
        // The getters fill va and vb, which are reused on every line. Spot direction and
        // attenuation have three components, so the fourth still holds an older value and is left
        // out.
        la->get_position(va), lb->get_position(vb), expect_same_floats(va, vb, 4, "position");
        la->get_ambience(va), lb->get_ambience(vb), expect_same_floats(va, vb, 4, "ambient");
        la->get_diffuse(va), lb->get_diffuse(vb), expect_same_floats(va, vb, 4, "diffuse");
        la->get_specular(va), lb->get_specular(vb), expect_same_floats(va, vb, 4, "specular");
        la->get_spot_direction(va), lb->get_spot_direction(vb), expect_same_floats(va, vb, 3, "spot");
        la->get_attenuation(va), lb->get_attenuation(vb), expect_same_floats(va, vb, 3, "attenuation");
        EXPECT_EQ(la->get_spot_exponent(), lb->get_spot_exponent());
        EXPECT_EQ(la->get_spot_cutoff(), lb->get_spot_cutoff());
    }
}

void expect_same_poly(tg7::Poly const& pa, tg7::Poly const& pb)
{
    ASSERT_EQ(pa.size(), pb.size());
    EXPECT_EQ(name_of(pa.get_group_assignment()), name_of(pb.get_group_assignment()));
    EXPECT_EQ(name_of(pa.get_material()), name_of(pb.get_material()));
    EXPECT_EQ(pa.get_user_data(), pb.get_user_data());
    for (tg7::uint i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa.get_vertex_assignment(i), pb.get_vertex_assignment(i));
        ASSERT_EQ(pa.get_num_texcoords(i), pb.get_num_texcoords(i));
        for (tg7::uint u = 0; u < pa.get_num_texcoords(i); ++u) {
            tg7::Vertex const& ea = pa.get_texcoord(i, u);
            tg7::Vertex const& eb = pb.get_texcoord(i, u);
            ASSERT_EQ(ea.dimension(), eb.dimension()) << "corner " << i << " unit " << u;
            for (int c = 0; c < ea.dimension(); ++c)
                EXPECT_EQ(ea[c], eb[c]) << "corner " << i << " unit " << u;
        }
    }
}

// A failed ASSERT ends only the helper it stands in, so the comparisons after it still run. Each
// helper therefore checks its own counts before it walks the lists.
void expect_same_scene(Scene const& a, Scene const& b)
{
    expect_same_vertices(a, b);
    expect_same_textures(a, b);
    expect_same_materials(a, b);
    expect_same_groups(a, b);
    expect_same_lights(a, b);
    ASSERT_EQ(a.size(), b.size());
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        expect_same_poly(**ia, **ib);
}

// ---------------------------------------------------------------------------------------------
// A scene with every kind of record, built through the library's own interface

float const RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
float const GREEN[4] = {0.0f, 1.0f, 0.0f, 0.5f};
float const BLUE[4] = {0.0f, 0.0f, 1.0f, 0.25f};
float const GREY[4] = {0.1f, 0.2f, 0.3f, 0.4f};

// The scene takes over the new polygon. It has to be in the scene's list before it joins the
// group, because a group takes a list position, not a pointer; a null group leaves it unassigned.
tg7::Poly* append_poly(Scene& scene, std::vector<tg7::uint> const& corners, tg7::PolyGroup* group)
{
    scene.push_back(new tg7::Poly(scene, corners));
    if (group)
        group->add(std::prev(scene.end()));
    return scene.back();
}

// Works from the bottom up: textures, then materials, groups and polygons, because each refers to
// objects made before it. A plain pointer is taken before release hands an object to the scene,
// for use in the later records.
void fill_every_record(Scene& scene)
{
    for (int i = 0; i < 5; ++i) {
        tg7::uint slot = scene.add_vert(tg7::Vertex3D(float(i), 0.5f * i, -1.25f * i));
        scene.get_normal(slot) = tg7::Vertex3D(0.0f, 1.0f / (i + 1), 0.0f);
    }
    scene.remove_vert(1, false);  // saving compacts the slots

    auto brick = std::make_unique<tg7::Texture2D>("brick.png", 0, true, GL_REPEAT, GL_REPEAT);
    brick->set_name("brick");
    tg7::Texture2D* brick_ptr = brick.get();
    scene.add_texture(brick.release());
    auto sky = std::make_unique<tg7::Texture2D>("sky.png", 1, false, GL_REPEAT, GL_REPEAT);
    sky->set_name("sky box");
    tg7::Texture2D* sky_ptr = sky.get();
    scene.add_texture(sky.release());

    // The gap between the two textures must come back as an empty slot of its own, with sky still
    // in slot 2. Each colour gets a different array, so two swapped fields would show.
    auto layered = std::make_unique<tg7::Material>(std::vector<tg7::Texture*>{brick_ptr, nullptr, sky_ptr},
                                                   RED, GREEN, BLUE, GREY, 12.5f, nullptr);
    layered->set_name("layered");
    tg7::Material* layered_ptr = layered.get();
    scene.add_material(layered.release());
    auto plain = std::make_unique<tg7::Material>(nullptr, GREY, BLUE, GREEN, RED, 3.0f, nullptr);
    plain->set_name("plain");
    scene.add_material(plain.release());

    auto walls = std::make_unique<tg7::PolyGroup>();
    walls->set_name("walls");
    walls->set_material(layered_ptr);
    walls->set_max_smoothing_angle(30.0f);
    tg7::PolyGroup* walls_ptr = walls.get();
    scene.add_group(walls.release());
    // Has neither a material nor a smoothing angle set, which covers a group record with an empty
    // reference.
    auto bare = std::make_unique<tg7::PolyGroup>();
    bare->set_name("bare");
    tg7::PolyGroup* bare_ptr = bare.get();
    scene.add_group(bare.release());

    float const position[4] = {1, 2, 3, 1};
    auto sun = std::make_unique<tg7::Light>(position, GREY, GREEN, BLUE);
    float const direction[3] = {0, -1, 0.5f};
    sun->set_spot_direction(direction);
    sun->set_spot_exponent(4.0f);
    sun->set_spot_cutoff(35.0f);
    sun->set_attenuation(1.0f, 0.25f, 0.125f);
    sun->set_name("sun");
    scene.add_light(sun.release());

    tg7::Poly* tri = append_poly(scene, {0, 2, 3}, walls_ptr);
    tri->set_material("plain");
    tri->get_user_data() = 5;
    // The three corners cover coordinates of two, three and four dimensions, the last as an extra
    // entry, so corner 2 has one more than it started with.
    tri->get_texcoord(0, 0) = tg7::Vertex2D(0.25f, 0.75f);
    tri->get_texcoords(1)[0] = tg7::Vertex3D(1, 2, 3);
    tri->get_texcoords(2).push_back(tg7::Vertex(4));
    // No group and a negative number, so the missing reference and the sign both have to survive.
    append_poly(scene, {4, 3, 2, 0}, nullptr)->get_user_data() = -7;
    append_poly(scene, {2, 3, 4}, bare_ptr);
    // Two corners are accepted, and both lose their coordinates so that a count of zero is written
    // too.
    tg7::Poly* empty_lists = append_poly(scene, {0, 2}, walls_ptr);
    empty_lists->get_texcoords(0).clear();
    empty_lists->get_texcoords(1).clear();
}

// ---------------------------------------------------------------------------------------------
// Writing and reading back

TEST_F(SceneFileTest, EmptySceneIsTheHeaderAndAPolyCount)
{
    Scene scene;
    scene.save(path("empty.tg7"));
    std::string const bytes = scene_bytes::read_file(path("empty.tg7"));
    // The 47-byte header and the four-byte polygon count.
    EXPECT_EQ(bytes.size(), 51u);
    EXPECT_EQ(bytes, FileImage().bytes());
}

TEST_F(SceneFileTest, EveryRecordKindSurvivesWriteAndRead)
{
    Scene original;
    fill_every_record(original);
    original.save(path("a.tg7"));
    EXPECT_EQ(original.num_verts(), 4u);  // compacted by the save

    Scene loaded(path("a.tg7"));
    // The save has already compacted the original, so both scenes number their vertices alike by
    // now.
    expect_same_scene(original, loaded);
    EXPECT_EQ(loaded.get_vert(1).x(), 2.0f);  // vertex 2 moved into the emptied slot

    // Writing what was read gives the same bytes again.
    loaded.save(path("b.tg7"));
    EXPECT_EQ(scene_bytes::read_file(path("a.tg7")), scene_bytes::read_file(path("b.tg7")));
    // A save goes through a file with this suffix beside the target, which must not stay behind.
    EXPECT_FALSE(fs::exists(path("a.tg7.tmp")));
}

TEST_F(SceneFileTest, SharedSmallSceneSurvivesWriteAndRead)
{
    scene_builder::SmallScene small = scene_builder::make_small_scene();
    small.scene->save(path("small.tg7"));
    Scene loaded(path("small.tg7"));
    expect_same_scene(*small.scene, loaded);
}

// Starts from bytes the library did not write: a field order that reader and writer got wrong in
// the same way would pass a plain round trip but not this.
TEST_F(SceneFileTest, WriterLaysOutEveryFieldAsTheByteBuilderDoes)
{
    FileImage const image = scene_bytes::small_scene();
    Scene scene(write(image));
    ASSERT_EQ(fake_texloader::paths(), std::vector<std::string>{"textures/tex.png"});
    scene.save(path("out.tg7"));
    EXPECT_EQ(scene_bytes::read_file(path("out.tg7")), image.bytes());
}

TEST_F(SceneFileTest, LoadingASecondFileLeavesNothingOfTheFirst)
{
    Scene scene;
    fill_every_record(scene);
    scene.save(path("full.tg7"));
    // Holds a single vertex and no other record, so whatever else is found after the load would
    // come from the first file.
    FileImage other;
    other.vertices = {scene_bytes::Vertex{}};
    scene.load(write(other));
    EXPECT_EQ(scene.num_verts(), 1u);
    EXPECT_EQ(scene.get_num_textures() + scene.get_num_materials() + scene.get_num_groups() +
                  scene.get_num_lights(),
              0u);
    EXPECT_TRUE(scene.empty());
}

// ---------------------------------------------------------------------------------------------
// What the reader accepts that the writer does not write

TEST_F(SceneFileTest, ReaderSkipsLongerHeadersAndRecordsAndIgnoresTheHeaderPolyCount)
{
    FileImage image = scene_bytes::small_scene();
    // The 47 fixed bytes plus the four of "PAD!".
    image.header_length = 51;
    image.header_padding = "PAD!";
    // The body has its own count, which is 1 here; the reader must go by that one.
    image.num_polys = 99;
    // Padding makes a record longer than its known fields, so the reader has to move on by the
    // record's length to find the next one.
    image.textures[0].padding = "xx";
    image.materials[0].padding = "xxx";
    image.groups[0].padding = "x";
    image.lights[0].padding = "xxxx";
    Scene scene(write(image));
    EXPECT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene.get_num_lights(), 1u);
    ASSERT_NE(scene.lookup_group("grp"), nullptr);
    EXPECT_EQ(scene.front()->get_group_assignment(), scene.lookup_group("grp"));
}

TEST_F(SceneFileTest, ShortVertexRecordsLeaveTheMissingComponentsZero)
{
    FileImage image;
    // The first vertex stores x and y for its position and its normal, the second stores nothing;
    // whatever a record leaves out has to read as 0.
    image.vertices = {scene_bytes::Vertex{2, {1, 2}, {3, 4}}, scene_bytes::Vertex{0, {}, {}}};
    Scene scene(write(image));
    EXPECT_TRUE(scene.get_vert(0) == tg7::Vertex3D(1, 2, 0));
    EXPECT_TRUE(scene.get_normal(0) == tg7::Vertex3D(3, 4, 0));
    EXPECT_TRUE(scene.get_vert(1) == tg7::Vertex3D(0, 0, 0));
}

TEST_F(SceneFileTest, MaterialWithoutSlotsGetsOneEmptySlotAndIsWrittenSo)
{
    FileImage image;
    image.materials = {scene_bytes::Material{}};
    image.materials[0].slots.clear();
    Scene scene(write(image));
    ASSERT_EQ(scene.lookup_material("mat")->texture_count(), 1u);
    scene.save(path("out.tg7"));
    // The file written differs from the one read: the slot count went from 0 to 1, with an empty
    // name. The expected image is changed to match.
    image.materials[0].slots = {""};
    EXPECT_EQ(scene_bytes::read_file(path("out.tg7")), image.bytes());
}

TEST_F(SceneFileTest, StringsEndAtANulByteAndFileNamesLoseTheirFolders)
{
    FileImage image;
    image.textures = {scene_bytes::Texture{}};
    // The length is given because the literal holds a NUL: four letters, the NUL and six more make
    // 11.
    image.textures[0].name = std::string("wall\0hidden", 11);
    // Both kinds of slash separate folders, and only the part after the last one is joined to the
    // search path.
    image.textures[0].file = "../../secret\\dir/wall.png";
    Scene scene(write(image));
    ASSERT_NE(scene.lookup_texture("wall"), nullptr);
    EXPECT_EQ(scene.lookup_texture("wall")->get_filename(), "wall.png");
    EXPECT_EQ(fake_texloader::paths(), std::vector<std::string>{"textures/wall.png"});
}

TEST_F(SceneFileTest, AnEmptyNameIsEmptyAndNeverThePreviousRecordsName)
{
    FileImage image;
    image.textures = {scene_bytes::Texture{}};
    image.lights = {scene_bytes::Light{}};
    // The texture record before it is named "tex", so a reader that reused its name buffer would
    // register the light under that name.
    image.lights[0].name = "";
    Scene scene;
    try {
        scene.load(write(image));
        FAIL() << "a light without a name was registered";
    } catch (Scene::exInvalidInsertion const& e) {
        // The refusal comes from registering the light, not from the file format, so it is no
        // exFileError; the texture read earlier stays in the scene.
        EXPECT_EQ(e.r, Scene::exInvalidInsertion::INVALID_ID);
    }
    EXPECT_EQ(scene.get_num_textures(), 1u);
    EXPECT_EQ(scene.lookup_light("tex"), nullptr);
}

TEST_F(SceneFileTest, PolyMaterialThatMatchesNothingLeavesThePolyWithout)
{
    FileImage image = scene_bytes::small_scene();
    // Unlike an unknown group or an unknown group material, this does not refuse the file.
    image.polys[0].material = "nowhere";
    Scene scene(write(image));
    EXPECT_EQ(scene.front()->get_material(), nullptr);
}

TEST_F(SceneFileTest, MissingFileGivesTheSystemText)
{
    Scene scene;
    try {
        scene.load(path("missing.tg7"));
        FAIL() << "no exception";
    } catch (Scene::exOpenFileError const& e) {
        EXPECT_EQ(e.get_code(), ENOENT);
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    }
}

TEST_F(SceneFileTest, AFolderIsAnOpenErrorWithTheSystemText)
{
    Scene scene;
    try {
        // On Linux a folder can be opened for reading and fails only at the first read, yet the
        // caller must still get an open error with this code.
        scene.load(dir.string());
        FAIL() << "no exception";
    } catch (Scene::exOpenFileError const& e) {
        EXPECT_EQ(e.get_code(), EISDIR);
        EXPECT_STREQ(e.what(), std::strerror(EISDIR));
    }
}

// ---------------------------------------------------------------------------------------------
// Malformed files: every one is refused with the exception the format names, without a request
// for memory that a count or length of the file sized, and leaves a scene that can be written, read
// back, cleared and destroyed (the sanitizer build checks that nothing leaks).

enum class Refusal { FORMAT, OPEN_FORMAT, VERTEX_INDEX, GROUP_MATERIAL };

// One way to spoil a file: mutate changes a whole, loadable image, and refusal says which
// exception must follow.
struct Malformed {
    char const* name;
    std::function<void(FileImage&)> mutate;
    Refusal refusal;
};

// No file here holds a kilobyte of records, so no request near this size is made for one.
std::size_t const LARGEST_REQUEST = 1 << 20;

// The exception a load ended with, if any.
std::exception_ptr load_failure(Scene& scene, std::string const& file)
{
    try {
        scene.load(file);
    } catch (...) {
        // Holds on to the exception so the caller can stop its allocation watch before looking at
        // it.
        return std::current_exception();
    }
    return nullptr;
}

// What a failed load leaves behind is a whole scene: it can be written and read back unchanged.
void expect_sane(Scene& scene, std::string const& file)
{
    // Saved under a name of its own, so the file under test stays as it was.
    std::string const left = file + ".left.tg7";
    scene.save(left);
    Scene again(left);
    expect_same_scene(scene, again);
    std::remove(left.c_str());
}

// Loads a file that must fail, then checks the memory requests, the kind of exception and the
// scene left behind. It ends by clearing the scene, so one scene can serve a whole series of
// files.
void expect_refused(Scene& scene, std::string const& file, Refusal refusal, std::string const& label)
{
    SCOPED_TRACE(label);
    alloc_watch::Watch watch(LARGEST_REQUEST);
    std::exception_ptr const failure = load_failure(scene, file);
    // Stopped before the first check, so that the test framework's own allocations are not
    // counted.
    watch.stop();
    EXPECT_EQ(watch.refused_large(), 0u) << "a request of " << watch.largest() << " bytes";
    // Returns early because rethrowing a null exception pointer is undefined.
    if (!failure) {
        ADD_FAILURE() << "loaded";
        return;
    }
    try {
        // The particular handlers stand before std::exception, which would otherwise catch those
        // derived from it. OPEN_FORMAT further requires the open error type, since exFileError is
        // also the base of that one.
        std::rethrow_exception(failure);
    } catch (Scene::exFileError const& e) {
        EXPECT_TRUE(refusal == Refusal::FORMAT || refusal == Refusal::OPEN_FORMAT);
        EXPECT_EQ(e.get_code(), Scene::exFileError::FORMAT_ERROR);
        EXPECT_EQ(std::string(e.what()), FORMATTING_ERROR);
        if (refusal == Refusal::OPEN_FORMAT) {
            EXPECT_NE(dynamic_cast<Scene::exOpenFileError const*>(&e), nullptr);
        }
    } catch (tg7::Vertex::exInvalidIndex const&) {
        EXPECT_EQ(refusal, Refusal::VERTEX_INDEX);
    } catch (tg7::PolyGroup::exInvalidMaterial const&) {
        EXPECT_EQ(refusal, Refusal::GROUP_MATERIAL);
    } catch (std::exception const& e) {
        ADD_FAILURE() << "refused with " << e.what();
    }
    expect_sane(scene, file);
    scene.clear();
}

// The largest value a 32-bit count can hold, far more than these files have bytes for.
std::uint32_t const HUGE_COUNT = 0xFFFFFFFFu;

// Each row leaves the rest of the file intact, so there is one cause for the refusal. A
// length_delta moves the stored record length away from the true one: negative cuts into the
// fields, positive reaches past the end. Corner index 3 is the first one out of range, since the
// small scene has vertices 0 to 2.
std::vector<Malformed> const malformed_files = {
    {"magic", [](FileImage& f) { f.magic = std::string("TG7SCNX", 7); }, Refusal::OPEN_FORMAT},
    {"real size", [](FileImage& f) { f.sizeof_real = 8; }, Refusal::OPEN_FORMAT},
    {"header length below 47", [](FileImage& f) { f.header_length = 46; }, Refusal::OPEN_FORMAT},
    {"header length past the end", [](FileImage& f) { f.header_length = 100000; }, Refusal::OPEN_FORMAT},
    {"vertex count", [](FileImage& f) { f.num_verts = HUGE_COUNT; }, Refusal::FORMAT},
    {"texture count", [](FileImage& f) { f.num_textures = HUGE_COUNT; }, Refusal::FORMAT},
    {"material count", [](FileImage& f) { f.num_materials = HUGE_COUNT; }, Refusal::FORMAT},
    {"group count", [](FileImage& f) { f.num_groups = HUGE_COUNT; }, Refusal::FORMAT},
    {"light count", [](FileImage& f) { f.num_lights = HUGE_COUNT; }, Refusal::FORMAT},
    {"poly count", [](FileImage& f) { f.poly_count = HUGE_COUNT; }, Refusal::FORMAT},
    {"vertex dimension 4", [](FileImage& f) { f.vertices[1] = {4, {1, 2, 3, 4}, {1, 2, 3, 4}}; },
     Refusal::VERTEX_INDEX},
    {"negative vertex dimension", [](FileImage& f) { f.vertices[1].dimension = -1; },
     Refusal::VERTEX_INDEX},
    {"texture target", [](FileImage& f) { f.textures[0].target = 0x806F; }, Refusal::FORMAT},
    {"texture without file name", [](FileImage& f) { f.textures[0].file = ""; }, Refusal::FORMAT},
    {"texture file name of folders only", [](FileImage& f) { f.textures[0].file = "dir/"; },
     Refusal::FORMAT},
    {"negative string length", [](FileImage& f) { f.textures[0].name_length = -5; }, Refusal::FORMAT},
    {"string longer than its record", [](FileImage& f) { f.textures[0].name_length = 100; },
     Refusal::FORMAT},
    {"huge string length", [](FileImage& f) { f.textures[0].name_length = 0x7FFFFFFF; },
     Refusal::FORMAT},
    {"record longer than the file", [](FileImage& f) { f.textures[0].length_delta = 1000; },
     Refusal::FORMAT},
    {"texture record shorter than its fields", [](FileImage& f) { f.textures[0].length_delta = -1; },
     Refusal::FORMAT},
    {"material record shorter than its fields",
     [](FileImage& f) { f.materials[0].length_delta = -4; }, Refusal::FORMAT},
    {"group record shorter than its fields", [](FileImage& f) { f.groups[0].length_delta = -4; },
     Refusal::FORMAT},
    {"light record shorter than its fields", [](FileImage& f) { f.lights[0].length_delta = -1; },
     Refusal::FORMAT},
    {"slot count", [](FileImage& f) { f.materials[0].slot_count = HUGE_COUNT; }, Refusal::FORMAT},
    {"more slots than texture units",
     [](FileImage& f) { f.materials[0].slots = std::vector<std::string>(33, ""); }, Refusal::FORMAT},
    {"slot names no texture", [](FileImage& f) { f.materials[0].slots = {"nowhere"}; },
     Refusal::FORMAT},
    {"group names no material", [](FileImage& f) { f.groups[0].material = "nowhere"; },
     Refusal::GROUP_MATERIAL},
    {"corner count", [](FileImage& f) { f.polys[0].first_count = HUGE_COUNT; }, Refusal::FORMAT},
    {"second corner count differs", [](FileImage& f) { f.polys[0].second_count = 2; },
     Refusal::FORMAT},
    {"corner names no vertex", [](FileImage& f) { f.polys[0].indices[2] = 3; }, Refusal::FORMAT},
    {"corner index far out", [](FileImage& f) { f.polys[0].indices[0] = HUGE_COUNT; }, Refusal::FORMAT},
    {"texture coordinate count",
     [](FileImage& f) { f.polys[0].texcoords[0] = std::vector<scene_bytes::TexCoord>(33); },
     Refusal::FORMAT},
    {"texture coordinate dimension 5",
     [](FileImage& f) { f.polys[0].texcoords[1][0] = {5, {1, 2, 3, 4, 5}}; }, Refusal::FORMAT},
    {"negative texture coordinate dimension",
     [](FileImage& f) { f.polys[0].texcoords[1][0] = {-1, {}}; }, Refusal::FORMAT},
    {"poly names no group", [](FileImage& f) { f.polys[0].group = "nowhere"; }, Refusal::FORMAT},
};

TEST_F(SceneFileTest, MalformedFilesAreRefused)
{
    // Shared by all rows, so a failed load that left something harmful behind would disturb the
    // rows after it.
    Scene scene;
    for (Malformed const& m : malformed_files) {
        FileImage image = scene_bytes::small_scene();
        m.mutate(image);
        expect_refused(scene, write(image), m.refusal, m.name);
    }
}

TEST_F(SceneFileTest, EveryTruncationIsAFormatError)
{
    std::string const bytes = scene_bytes::small_scene().bytes();
    Scene scene;
    // Leaves out the full length, which would load. A cut below 47 falls inside the header and
    // gives an open error; at 47 the header is whole and the missing body is a plain format error.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        scene_bytes::write_file(path("cut.tg7"), bytes.substr(0, length));
        expect_refused(scene, path("cut.tg7"), length < 47 ? Refusal::OPEN_FORMAT : Refusal::FORMAT,
                       "cut at " + std::to_string(length));
    }
}

TEST_F(SceneFileTest, RecordsBeforeAFaultStayRegistered)
{
    // The second texture is a copy with a new name and a bad target, so the first one has been
    // registered by the time the load fails.
    FileImage image = scene_bytes::small_scene();
    image.textures.push_back(image.textures[0]);
    image.textures[1].name = "second";
    image.textures[1].target = 0x806F;  // GL_TEXTURE_3D
    Scene scene;
    expect_refused(scene, write(image), Refusal::FORMAT, "3-D texture");
    // expect_refused clears the scene; load again and look before clearing.
    try {
        // The exception was already checked above; this load only serves to leave its remains in
        // the scene.
        scene.load(write(image));
    } catch (Scene::exFileError const&) {
    }
    EXPECT_EQ(scene.get_num_textures(), 1u);
    // Vertices are read before textures, so all three are there.
    EXPECT_EQ(scene.num_verts(), 3u);
}

TEST_F(SceneFileTest, AnAllocationFailingAnywhereInALoadIsAFormatError)
{
    std::string const file = write(scene_bytes::small_scene());
    // An upper limit, so a load that never gets through fails the test instead of looping without
    // end.
    std::size_t const MAX_REQUESTS = 10000;
    // The n-th request of the load fails, for n = 1, 2, ... until the load needs fewer than n.
    for (std::size_t n = 1; n <= MAX_REQUESTS; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        // A new scene each round, so that request n falls at the same step of the load as in every
        // other round.
        Scene scene;
        // The size limit is set so high that it has no effect; only the n-th request is refused.
        alloc_watch::Watch watch(SIZE_MAX, n);
        std::exception_ptr const failure = load_failure(scene, file);
        watch.stop();
        // The load finished with fewer than n requests, so nothing was refused and it must have
        // succeeded. The check on n shows that at least one failure was tried before.
        if (!watch.failed_nth()) {
            EXPECT_EQ(failure, nullptr);
            EXPECT_GT(n, 1u);
            return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (Scene::exFileError const& e) {
            // Running out of memory must reach the caller as a format error, not as
            // std::bad_alloc.
            EXPECT_EQ(e.get_code(), Scene::exFileError::FORMAT_ERROR);
        } catch (std::exception const& e) {
            ADD_FAILURE() << "refused with " << e.what();
        }
        // Runs after the watch has stopped, so saving and reloading have all the memory they need.
        expect_sane(scene, file);
    }
    ADD_FAILURE() << "the load never completed";
}

// The vertex arrays grow past their first ARRAY_GROW_SIZE slots during this load; wherever the
// allocation fails, the scene that is left takes further vertices (the sanitizer build sees a
// write past either array).
TEST_F(SceneFileTest, AnAllocationFailingWhileTheVertexArraysGrowLeavesThemUsable)
{
    FileImage image = scene_bytes::small_scene();
    // Stops at ARRAY_GROW_SIZE + 1 vertices, the fewest that need a second block.
    while (image.vertices.size() <= Scene::ARRAY_GROW_SIZE)
        image.vertices.push_back(image.vertices.back());
    std::string const file = write(image);

    // Counted in a first load where nothing fails; the rounds below then refuse each of these
    // requests in turn.
    std::size_t requests = 0;
    {
        Scene scene;
        alloc_watch::Watch watch(SIZE_MAX);
        ASSERT_EQ(load_failure(scene, file), nullptr);
        requests = watch.requests();
    }
    for (std::size_t n = 1; n <= requests; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        Scene scene;
        {
            // The inner block ends the watch before the vertices are added, so those additions are
            // not refused.
            alloc_watch::Watch watch(SIZE_MAX, n);
            // The outcome does not matter here, only the state of the arrays it leaves.
            load_failure(scene, file);
        }
        uint const before = scene.num_verts();
        // One more than a block, so the additions cross a block border whatever count the failed
        // load left.
        for (uint i = 0; i <= Scene::ARRAY_GROW_SIZE; ++i) {
            uint const index = scene.add_vert(tg7::Vertex3D(1, 2, 3));
            ASSERT_EQ(index, before + i);
            // Writes to the normals as well: if just one of the two arrays had grown, this or the
            // append would run past the shorter one.
            scene.get_normal(index) = tg7::Vertex3D(0, 1, 0);
        }
        EXPECT_EQ(scene.get_vert(scene.num_verts() - 1), tg7::Vertex3D(1, 2, 3));
    }
}

// ---------------------------------------------------------------------------------------------
// Failed saves

TEST_F(SceneFileTest, SaveThatCannotCreateItsFileThrowsAndKeepsTheOldFile)
{
    Scene scene;
    fill_every_record(scene);
    try {
        // The folders on the way do not exist, and a save does not create them.
        scene.save(path("no/such/folder/out.tg7"));
        FAIL() << "no exception";
    } catch (Scene::exSaveFileError const& e) {
        EXPECT_EQ(e.get_code(), ENOENT);
    }

    scene_bytes::write_file(path("old.tg7"), "old content");
    fs::create_directory(path("old.tg7.tmp"));  // the file beside the target cannot be made
    EXPECT_THROW(scene.save(path("old.tg7")), Scene::exSaveFileError);
    EXPECT_EQ(scene_bytes::read_file(path("old.tg7")), "old content");
}

TEST_F(SceneFileTest, SaveThatCannotCompleteItsFileThrowsAndKeepsTheOldFile)
{
    Scene scene;
    fill_every_record(scene);
    scene_bytes::write_file(path("old.tg7"), "old content");
    // Kept for a check after the block, when the size limit no longer applies to anything the test
    // writes.
    int code = 0;
    {
        // 64 bytes hold the 47 of the header and little more, so the save starts well and fails
        // part of the way through.
        FileSizeLimit limit(64);
        try {
            scene.save(path("old.tg7"));
        } catch (Scene::exSaveFileError const& e) {
            code = e.get_code();
        }
    }
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(scene_bytes::read_file(path("old.tg7")), "old content");
    EXPECT_FALSE(fs::exists(path("old.tg7.tmp")));

    // A folder in the target's place: the finished file cannot be renamed over it.
    fs::create_directories(path("folder.tg7/inside"));
    // The data is complete by now and the last step fails, so the temporary file has to be removed
    // on this path too.
    EXPECT_THROW(scene.save(path("folder.tg7")), Scene::exSaveFileError);
    EXPECT_TRUE(fs::is_directory(path("folder.tg7/inside")));
    EXPECT_FALSE(fs::exists(path("folder.tg7.tmp")));
}

// Through a link the save writes the file the links lead to and keeps the links; a path that
// opening would refuse gives the error opening gives, and nothing is written.
TEST_F(SceneFileTest, SaveWritesThroughSymbolicLinks)
{
    Scene scene;
    fill_every_record(scene);
    scene.save(path("plain.tg7"));
    std::string const bytes = scene_bytes::read_file(path("plain.tg7"));
    for (link_cases::Case const& c : link_cases::cases()) {
        SCOPED_TRACE(c.what);
        link_cases::Folder folder(c);
        auto const before = folder.snapshot();
        // Stays 0 when the save succeeds, so a single comparison with the expected error covers
        // both outcomes.
        int code = 0;
        try {
            scene.save(folder.path("out"));
        } catch (Scene::exSaveFileError const& e) {
            code = e.get_code();
        }
        EXPECT_EQ(code, c.error);
        if (c.error != 0) {
            // Not even a temporary file may remain in the folder after a refusal.
            EXPECT_EQ(folder.changed(before), std::set<std::string>());
            continue;
        }
        // Only the file at the end of the links may differ; a replaced link or a leftover file
        // would appear in this set.
        EXPECT_EQ(folder.changed(before), std::set<std::string>{c.reaches});
        EXPECT_EQ(scene_bytes::read_file(folder.path(c.reaches)), bytes);
    }
}

// As a user whom file permissions bind: a file that may not be written is refused before the
// temporary file is made, and a file that is replaced keeps its mode.
TEST_F(SceneFileTest, SaveKeepsToTheTargetsPermissions)
{
    Scene scene;
    fill_every_record(scene);
    // Lets the unprivileged user create files in the test folder; without this every save would
    // fail for the folder and not for its target.
    fs::permissions(dir, fs::perms::all);
    // Gives the error code of the save, or 0 if it went through. Permissions do not bind root, so
    // the save has to run as another user for them to matter.
    auto const save_as = [&](std::string const& name) {
        std::string text;
        return asUnprivileged(
            [&](std::string&) {
                try {
                    scene.save(path(name));
                } catch (Scene::exSaveFileError const& e) {
                    return e.get_code();
                }
                return 0;
            },
            text);
    };

    scene_bytes::write_file(path("locked.tg7"), "old content");
    // The folder is writable, so renaming a new file over this one would succeed in spite of its
    // mode; the refusal has to come from a check of the target itself.
    ASSERT_EQ(chmod(path("locked.tg7").c_str(), 0444), 0);
    // The link names its target relative to its own folder, and the save has to resolve it that
    // way.
    ASSERT_EQ(symlink("locked.tg7", path("link.tg7").c_str()), 0);
    for (char const* name : {"locked.tg7", "link.tg7"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(save_as(name), EACCES);
        EXPECT_EQ(scene_bytes::read_file(path("locked.tg7")), "old content");
        EXPECT_FALSE(fs::exists(path("locked.tg7.tmp")));
        EXPECT_TRUE(fs::is_symlink(path("link.tg7")));
    }

    // A dangling link into a folder that may not be written.
    fs::create_directory(path("shut"));
    // Entries can be looked up in it but not created, so the link's target cannot come into being.
    ASSERT_EQ(chmod(path("shut").c_str(), 0555), 0);
    ASSERT_EQ(symlink("shut/new.tg7", path("to_shut.tg7").c_str()), 0);
    EXPECT_EQ(save_as("to_shut.tg7"), EACCES);
    EXPECT_TRUE(fs::is_empty(path("shut")));

    // A mode that no new file gets: the group may not even read it.
    scene_bytes::write_file(path("shared.tg7"), "old content");
    // Others may read and write, so the unprivileged user can save here; the odd mode shows
    // whether the replacement took it over.
    ASSERT_EQ(chmod(path("shared.tg7").c_str(), 0606), 0);
    EXPECT_EQ(save_as("shared.tg7"), 0);
    EXPECT_NE(scene_bytes::read_file(path("shared.tg7")), "old content");
    struct stat st;
    ASSERT_EQ(stat(path("shared.tg7").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0606u);
}

TEST_F(SceneFileTest, SaveRefusesWhatCouldNotBeReadBack)
{
    struct Case {
        char const* name;
        std::function<void(Scene&)> spoil;
    };
    // This texture and the material below belong to no scene. They are declared outside the loop
    // because each spoiled scene refers to them for as long as it lives.
    tg7::Texture2D stray("stray.png", 0, false, GL_REPEAT, GL_REPEAT);
    tg7::Material loose(nullptr, RED, RED, RED, RED, 1.0f, nullptr);
    // Each entry damages a complete scene in one respect. In the first, the removal takes the
    // polygons that use vertex 4 with it, so the front one, with corners 0, 2, 3, is then pointed
    // at the empty slot.
    std::vector<Case> const cases = {
        {"corner on an emptied slot",
         [](Scene& s) { s.remove_vert(4, true); s.front()->set_vertex_assignment(0, 4); }},
        {"texture without file name",
         [](Scene& s) {
             GLuint name = 0;
             // This only reserves a name; binding it below makes it a texture. An object wrapped
             // around such a name has no file to write into the record.
             glGenTextures(1, &name);
             glBindTexture(GL_TEXTURE_2D, name);
             auto adopted = std::make_unique<tg7::Texture2D>(name);
             adopted->set_name("adopted");
             s.add_texture(adopted.release());
         }},
        {"slot with a texture of no scene",
         [&stray](Scene& s) { s.lookup_material("plain")->set_texture(&stray); }},
        {"poly with a material of no scene", [&loose](Scene& s) { s.front()->set_material(&loose); }},
        {"group with a material of no scene",
         [&loose](Scene& s) { s.lookup_group("bare")->set_material(&loose); }},
        {"more slots than texture units",
         [](Scene& s) {
             auto wide = std::make_unique<tg7::Material>(std::vector<tg7::Texture*>(33, nullptr), RED, RED,
                                                         RED, RED, 1.0f, nullptr);
             wide->set_name("wide");
             s.add_material(wide.release());
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        fill_every_record(scene);
        c.spoil(scene);
        // The scene still has its hole at slot 1, so a save that got as far as compacting would
        // lower this count.
        tg7::uint const verts_before = scene.num_verts();
        scene_bytes::write_file(path("keep.tg7"), "kept");
        // Not a save error: the fault is in the scene and must be found before the target file is
        // touched.
        EXPECT_THROW(scene.save(path("keep.tg7")), tg7::exInternalError);
        EXPECT_EQ(scene_bytes::read_file(path("keep.tg7")), "kept");
        EXPECT_EQ(scene.num_verts(), verts_before);  // not compacted either
    }
}

}  // namespace
