// The MM3D filter: its file names, the reader's checks of outside files, the
// writer's layout and failures, and round trips between them.

#include "mm3dlib/mm3dfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/file_size_limit.h"
#include "tests/common/link_cases.h"
#include "tests/common/unprivileged.h"
#include "tests/mm3dlib/mm3d_builder.h"
#include "tests/mm3dlib/model_fixture.h"

namespace fs = std::filesystem;
using namespace mm3d_bytes;
using model_fixture::frameAnims;
using model_fixture::groups;
using model_fixture::joints;
using model_fixture::materials;
using model_fixture::skelAnims;
using model_fixture::triangles;
using model_fixture::vertices;

namespace
{

// Gives each test a new folder and one filter. The helpers take names inside that folder; write()
// and read() hand back the filter's result code, while the text of a failure stays with the model
// and is fetched from it by getFilterSpecificError().
class Mm3dFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/mm3dfilter_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash is needed: path() and the expected texture names are made by plain
        // concatenation with dir.
        dir = std::string(pattern) + "/";
    }

    void TearDown() override { fs::remove_all(dir); }

    // A plain join, so the name may lead through subfolders such as "sticky/theirs.mm3d", and
    // nothing is created or checked here.
    std::string path(const std::string& name) const { return dir + name; }

    Model::ModelError write(Model& m, const std::string& name)
    {
        return filter.writeFile(&m, path(name).c_str());
    }

    Model::ModelError read(Model& m, const std::string& name)
    {
        return filter.readFile(&m, path(name).c_str());
    }

    // Writes the bytes to a file and reads it into the model. The file is made anew each time:
    // emptying a file to write it again makes some file systems flush it at once.
    Model::ModelError readBytes(Model& m, const std::string& bytes)
    {
        // The result is ignored on purpose, since on the first call of a test there is no file to
        // remove.
        std::remove(path("in.mm3d").c_str());
        writeFile(path("in.mm3d"), bytes);
        return read(m, "in.mm3d");
    }

    // The file the writer makes of a model.
    std::string written(Model& m)
    {
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed
        // write the caller still gets whatever readFile returns, so its own checks may fail as
        // well.
        EXPECT_EQ(write(m, "out.mm3d"), Model::ERROR_NONE) << m.getFilterSpecificError();
        return readFile(path("out.mm3d"));
    }

    Mm3dFilter filter;
    std::string dir;
};

// A uniform vertex block with indices 0 and 1. A record takes 14 bytes, two of flags and three
// floats of four, so in files built on this block index 2 is the first missing vertex.
std::string twoVertices()
{
    return block({vertex(0, 0, 0), vertex(1, 2, 3)}, 14);
}

// One triangle that names only vertices 0 and 1, which makes it valid together with twoVertices().
// Its record also takes 14 bytes: two of flags and three indices of four.
std::string oneTriangle()
{
    return block({triangle(0, 1, 1)}, 14);
}

// ---------------------------------------------------------------------------------------------
// File names

TEST(Mm3dFilterNames, SupportsNamesEndingInTheExtensionInAnyCase)
{
    struct Case
    {
        const char* name;
        bool supported;
    };
    const Case cases[] = {
        {".mm3d", true}, {"data/models/ball_gun.mm3d", true}, {"A.MM3D", true},
        {"b.Mm3D", true}, {"mm3d", false}, {"a.mm3", false}, {"a.mm3d.bak", false},
        {"", false}, {nullptr, false},
    };
    Mm3dFilter f;
    // The message picks a substitute for the null name, because a null character pointer must not
    // be streamed as a string.
    for (const Case& c : cases)
        EXPECT_EQ(f.isSupported(c.name), c.supported) << (c.name ? c.name : "(null)");
    // canRead and canWrite do not judge by the name: null is accepted, and so is another extension
    // below. Only isSupported looks at the ending.
    EXPECT_TRUE(f.canRead(nullptr));
    EXPECT_TRUE(f.canWrite(nullptr));
    EXPECT_TRUE(f.canRead("x.ms3d"));
    const std::list<std::string> one(1, "*.mm3d");
    EXPECT_EQ(f.getReadTypes(), one);
    EXPECT_EQ(f.getWriteTypes(), one);
    // Exactly eight bytes are taken, so the comparison does not depend on a NUL following them.
    EXPECT_EQ(std::string(Mm3dFilter::MAGIC, 8), magic());
}

// ---------------------------------------------------------------------------------------------
// Round trips

TEST_F(Mm3dFilterTest, EveryBlockReadsBackAndWritesTheSameBytes)
{
    Model original;
    mm3d_model::everyBlock(original, dir, true);
    ASSERT_EQ(write(original, "a.mm3d"), Model::ERROR_NONE);

    Model copy;
    ASSERT_EQ(read(copy, "a.mm3d"), Model::ERROR_NONE);
    // The models are compared by content first, then the second file by bytes, which also shows
    // differences in order, flags or padding that a comparison of models could miss.
    mm3d_model::expectSame(original, copy);
    // The reader gives a texture its full path by joining the relative path in the file to the
    // folder of the model file, so dir comes back in front.
    EXPECT_EQ(materials(copy)[1]->m_filename, dir + "tex/skin.png");
    EXPECT_EQ(materials(copy)[4]->m_filename, "");

    ASSERT_EQ(write(copy, "b.mm3d"), Model::ERROR_NONE);
    EXPECT_EQ(readFile(path("a.mm3d")), readFile(path("b.mm3d")));
}

TEST_F(Mm3dFilterTest, ReadingSetsTheFullNameAndBindsTheJoints)
{
    Model original;
    mm3d_model::everyBlock(original, dir, false);
    ASSERT_EQ(write(original, "a.mm3d"), Model::ERROR_NONE);
    ModelProbe copy;
    // The extra "./" must vanish from the stored name: the reader keeps the normalized full path
    // and not the text it was given.
    ASSERT_EQ(filter.readFile(&copy, (dir + "./a.mm3d").c_str()), Model::ERROR_NONE);
    EXPECT_EQ(copy.m_filename, dir + "a.mm3d");
    EXPECT_TRUE(copy.m_validJoints);
    // The hand is two units above the root's origin, turned with it.
    double hand[3];
    // Both models work out the joint's place from local rotations and translations, hence the
    // small tolerance. The copy can only agree if reading has bound its joints.
    ASSERT_TRUE(copy.getBoneJointCoords(2, hand));
    double expected[3];
    ASSERT_TRUE(original.getBoneJointCoords(2, expected));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(hand[k], expected[k], 1e-6);
}

TEST_F(Mm3dFilterTest, ReadingWithUndoOnRecordsNothingAndKeepsUndoOn)
{
    Model original;
    mm3d_model::everyBlock(original, dir, false);
    ASSERT_EQ(write(original, "a.mm3d"), Model::ERROR_NONE);
    ModelProbe copy;
    // Undo is switched on before the read, so the reader has to suspend recording and then restore
    // the setting.
    copy.setUndoEnabled(true);
    ASSERT_EQ(read(copy, "a.mm3d"), Model::ERROR_NONE);
    EXPECT_TRUE(copy.m_undoEnabled);
    // Closing the operation would turn anything recorded during the read into an undo step, so
    // canUndo() staying false shows that nothing was.
    copy.operationComplete("load");
    EXPECT_FALSE(copy.canUndo());
}

// ---------------------------------------------------------------------------------------------
// Writer layout

TEST_F(Mm3dFilterTest, EmptyModelIsTheHeaderAndTheEndOfFileEntry)
{
    Model m;
    const std::string bytes = written(m);
    // 18 bytes are the 12 of the header and one table entry of six, a two-byte type and a
    // four-byte offset.
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 8), magic());
    // The bytes after the magic are the major version, the minor version, a zero and the number of
    // table entries. The end-of-file entry is counted, so an empty model has 1.
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[9], 3);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(readU16(bytes, 12), END_OF_FILE);
    // The offset of the end-of-file entry is the length of the whole file, which lets the reader
    // notice missing or extra bytes.
    EXPECT_EQ(readU32(bytes, 14), 18u);
}

// Vertices, triangles, one group and two materials, the textured one second or first.
void texturedModel(Model& m, const std::string& folder, bool textureFirst)
{
    model_fixture::appendVertex(m, 0, 0, 0);
    model_fixture::appendVertex(m, 1, 0, 0);
    model_fixture::appendVertex(m, 0, 1, 0);
    model_fixture::appendTriangle(m, 0, 1, 2);
    model_fixture::appendGroup(m, {0});
    for (int i = 0; i < 2; ++i)
    {
        Model::Material* mat = Model::Material::get();
        // Picks the textured material for either order. With textureFirst true, i = 0 gives true
        // == true; with it false, i = 1 gives false == false. Exactly one of the two is textured
        // in both cases.
        const bool textured = (i == 0) == textureFirst;
        mat->m_name = textured ? "skin" : "paint";
        mat->m_type = textured ? 0 : 1;
        mat->m_filename = textured ? folder + "skin.png" : "";
        // Each colour has four floats, and c + 4 is one past its last.
        for (float* c : {mat->m_ambient, mat->m_diffuse, mat->m_specular, mat->m_emissive})
            std::fill(c, c + 4, 0.5f);
        mat->m_shininess = 1.0f;
        materials(m).push_back(mat);
    }
}

TEST_F(Mm3dFilterTest, BlocksFollowTheTableInWritingOrder)
{
    Model m;
    texturedModel(m, dir, false);
    const std::string bytes = written(m);
    const std::vector<TableEntry> t = table(bytes);
    // Blocks of fixed-size records carry the UNIFORM bit and state one size for all records.
    // Groups, materials and textures hold strings, so each of their elements has its own size. No
    // joint or animation blocks appear, as the model has none.
    const uint16_t expected[] = {VERTICES | UNIFORM, TRIANGLES | UNIFORM, GROUPS, MATERIALS,
                                 EXT_TEXTURES, TEXCOORDS | UNIFORM, SMOOTH_ANGLES | UNIFORM,
                                 END_OF_FILE};
    // This has to stop the test on a mismatch, because the loop below indexes expected by the size
    // of t.
    ASSERT_EQ(t.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < t.size(); ++i)
    {
        EXPECT_EQ(t[i].type, expected[i]) << i;
        if (i > 0)
        {
            EXPECT_GT(t[i].offset, t[i - 1].offset) << i;
        }
    }
    // The first block starts right behind the table. With eight entries that is 12 + 48 = 60.
    EXPECT_EQ(t[0].offset, 12u + 6 * t.size());
    EXPECT_EQ(t.back().offset, bytes.size());

    // Material records: size, flags, texture-index field, name...
    const uint32_t mats = blockOffset(bytes, MATERIALS);
    EXPECT_EQ(readU32(bytes, mats + 2), 2u);
    // The fixed 75 bytes are two of flags, four of texture index, 17 floats for the four colours
    // and the shininess (68), and the NUL of the name. The name's characters come on top; the size
    // field itself is not counted.
    EXPECT_EQ(readU32(bytes, mats + 6), 75u + 5);   // "paint"
    // An untextured material is marked by 0xf in its flags; the textured one further down has 0
    // there.
    EXPECT_EQ(readU16(bytes, mats + 10), 0xfu);
    EXPECT_EQ(readU32(bytes, mats + 12), 0u);
    // Steps over the block header (flags and count, six bytes), the first element's size field
    // (four) and its 80 bytes, and so lands on the size field of the second element. Its flags are
    // then at +4 and its texture index at +6.
    const uint32_t second = mats + 6 + 4 + 75 + 5;
    EXPECT_EQ(readU16(bytes, second + 4), 0u);
    EXPECT_EQ(readU32(bytes, second + 6), 0u);
    const uint32_t ext = blockOffset(bytes, EXT_TEXTURES);
    EXPECT_EQ(readU32(bytes, ext + 2), 1u);
    // Two bytes of flags, the ten characters of the path and its NUL make 13.
    EXPECT_EQ(readU32(bytes, ext + 6), 3u + 10);
    // The path starts 12 bytes into the block, after the header (6), the element size (4) and the
    // flags (2). It is stored relative to the model's folder, with a leading dot and backslashes.
    EXPECT_EQ(bytes.substr(ext + 12, 11), std::string(".\\skin.png") + '\0');

    Model copy;
    ASSERT_EQ(read(copy, "out.mm3d"), Model::ERROR_NONE);
    // Reading turns the backslashes into slashes and puts the folder back in front, so the copy
    // has the same name as the original.
    EXPECT_EQ(materials(copy)[1]->m_filename, dir + "skin.png");
}

TEST_F(Mm3dFilterTest, TextureIndexFieldCountsTheTexturedMaterialsBefore)
{
    Model m;
    texturedModel(m, dir, true);
    const std::string bytes = written(m);
    const uint32_t mats = blockOffset(bytes, MATERIALS);
    // The same step as in the test above, with four characters for the first name instead of five.
    const uint32_t second = mats + 6 + 4 + 75 + 4;   // after "skin"
    EXPECT_EQ(readU16(bytes, mats + 10), 0u);
    EXPECT_EQ(readU32(bytes, mats + 12), 0u);
    EXPECT_EQ(readU16(bytes, second + 4), 0xfu);
    // The field is filled for untextured materials too. One textured material stands before this
    // one, so it holds 1, although the flags say that no texture is used.
    EXPECT_EQ(readU32(bytes, second + 6), 1u);
    EXPECT_EQ(readU32(bytes, blockOffset(bytes, EXT_TEXTURES) + 2), 1u);
}

TEST_F(Mm3dFilterTest, OptionalBlocksFollowWhatTheModelHas)
{
    // Materials without triangles: texture coordinates with count 0.
    Model materialsOnly;
    texturedModel(materialsOnly, dir, false);
    // Groups hold triangle indices, so they go before the triangles. Each object is released
    // before its list is cleared, as clearing drops only the pointers.
    model_fixture::groups(materialsOnly)[0]->release();
    groups(materialsOnly).clear();
    for (Model::Triangle* t : triangles(materialsOnly))
        t->release();
    triangles(materialsOnly).clear();
    std::string bytes = written(materialsOnly);
    // blockOffset gives 0 for a block that is not in the table; no real block can start there,
    // since the header does. The check must stop the test, or the next line would read the header
    // as a block.
    ASSERT_NE(blockOffset(bytes, TEXCOORDS), 0u);
    EXPECT_EQ(readU32(bytes, blockOffset(bytes, TEXCOORDS) + 2), 0u);
    EXPECT_EQ(blockOffset(bytes, TRIANGLES), 0u);
    // Smooth angles depend on the groups, which were removed above, and not on the materials.
    EXPECT_EQ(blockOffset(bytes, SMOOTH_ANGLES), 0u);

    // Triangles without materials: no material blocks.
    Model plain;
    model_fixture::appendVertex(plain, 0, 0, 0);
    // All three corners are vertex 0. The writer needs only valid indices, not a triangle with an
    // area.
    model_fixture::appendTriangle(plain, 0, 0, 0);
    bytes = written(plain);
    for (uint16_t code : {MATERIALS, EXT_TEXTURES, TEXCOORDS, JOINTS, JOINT_VERTICES, CANVAS})
        EXPECT_EQ(blockOffset(bytes, code), 0u) << std::hex << code;

    // Joints with every vertex unbound: joint vertices with count 0.
    const double zero[3] = {0, 0, 0};
    // The joint is added to the same model, whose vertex was never bound to it. So the presence of
    // a joint alone brings the joint vertices block into the file.
    model_fixture::appendJoint(plain, -1, zero, zero);
    bytes = written(plain);
    ASSERT_NE(blockOffset(bytes, JOINT_VERTICES), 0u);
    EXPECT_EQ(readU32(bytes, blockOffset(bytes, JOINT_VERTICES) + 2), 0u);
}

TEST_F(Mm3dFilterTest, JointNamesAndTexturePathsAreCut)
{
    Model m;
    const double zero[3] = {0, 0, 0};
    model_fixture::appendJoint(m, -1, zero, zero);
    // The name field is 40 bytes with its NUL, so 39 of the 50 characters can stay.
    joints(m)[0]->m_name = std::string(50, 'j');
    Model::Material* mat = Model::Material::get();
    mat->m_type = 0;
    // The name without its folder has 300 characters. The stored path is ".\\" and 256 of them,
    // 258 in all, so the cut applies to the part after the prefix.
    mat->m_filename = dir + std::string(300, 't');
    materials(m).push_back(mat);
    const std::string bytes = written(m);

    // A uniform block has one header of ten bytes: flags (2), count (4) and record size (4). The
    // name then follows the two flag bytes of the joint.
    const uint32_t joint = blockOffset(bytes, JOINTS) + 10;
    EXPECT_EQ(bytes.substr(joint + 2, 40), std::string(39, 'j') + '\0');
    const uint32_t ext = blockOffset(bytes, EXT_TEXTURES);
    EXPECT_EQ(readU32(bytes, ext + 6), 3u + 258);
    // 259 bytes are the 258 of the path and the NUL, which is written even when the path has been
    // cut.
    EXPECT_EQ(bytes.substr(ext + 12, 259), (".\\" + std::string(256, 't')) + '\0');

    Model copy;
    ASSERT_EQ(read(copy, "out.mm3d"), Model::ERROR_NONE);
    EXPECT_EQ(joints(copy)[0]->m_name, std::string(39, 'j'));
}

TEST_F(Mm3dFilterTest, StringsKeepTheFormatsLengthAndTheFieldsAfterThem)
{
    Model m;
    model_fixture::appendVertex(m, 0, 0, 0);
    model_fixture::appendTriangle(m, 0, 0, 0);
    model_fixture::appendGroup(m, {0});
    groups(m)[0]->m_name = std::string(1500, 'g');
    groups(m)[0]->m_materialIndex = -1;
    const std::string bytes = written(m);
    Model copy;
    ASSERT_EQ(read(copy, "out.mm3d"), Model::ERROR_NONE);
    // The limit is 1023 characters and a NUL. The writer must already have cut the name, because
    // writing the copy with its 1023 characters gives the same bytes below.
    EXPECT_EQ(groups(copy)[0]->m_name, std::string(1023, 'g'));
    // The triangle list lies behind the name in the record, so a wrong step over the string would
    // show here.
    EXPECT_EQ(groups(copy)[0]->m_triangleIndices, std::vector<int>{0});
    ASSERT_EQ(write(copy, "again.mm3d"), Model::ERROR_NONE);
    EXPECT_EQ(readFile(path("again.mm3d")), bytes);

    // A longer string in a file: 1023 characters are kept and the next field follows its NUL.
    const std::string file = mm3d_bytes::file(
        {{VERTICES | UNIFORM, block({vertex(0, 0, 0)}, 14)},
         {TRIANGLES | UNIFORM, block({triangle(0, 0, 0)}, 14)},
         {GROUPS, block({group(std::string(2000, 'x'), {0})})}});
    Model longName;
    // Here the long string comes from the file and not from the writer, so the reader has to drop
    // characters 1024 to 2000 and still go past them to the NUL.
    ASSERT_EQ(readBytes(longName, file), Model::ERROR_NONE);
    EXPECT_EQ(groups(longName)[0]->m_name, std::string(1023, 'x'));
    EXPECT_EQ(groups(longName)[0]->m_triangleIndices, std::vector<int>{0});
}

TEST_F(Mm3dFilterTest, KeptBlocksAreWrittenBackMarked)
{
    // Three blocks are added and two are written: the one of type 0 is left out. The third data
    // byte is the number of blocks present before, 0, 1 or 2, and tells the two of equal type
    // apart.
    Model m;
    for (uint16_t type : {0x0500, 0x0000, 0x0500})
    {
        Model::FormatData* d = new Model::FormatData();
        d->m_offsetType = type;
        d->m_length = 3;
        d->m_data = new unsigned char[3]{1, 2, (unsigned char)m.getFormatDataCount()};
        m.addFormatData(d);
    }
    const std::string bytes = written(m);
    const std::vector<TableEntry> t = table(bytes);
    // Two kept blocks and the end-of-file entry.
    ASSERT_EQ(t.size(), 3u);
    // The writer sets 0x4000 in the type, so 0x0500 becomes 0x4500.
    EXPECT_EQ(t[0].type, 0x4500);
    EXPECT_EQ(t[1].type, 0x4500);
    EXPECT_NE(t[0].offset, t[1].offset);
    // The length is given because the data ends in a zero byte, where a string built from the
    // literal alone would stop.
    EXPECT_EQ(bytes.substr(t[0].offset, 3), std::string("\x01\x02\x00", 3));
    EXPECT_EQ(bytes.substr(t[1].offset, 3), std::string("\x01\x02\x02", 3));

    Model copy;
    ASSERT_EQ(read(copy, "out.mm3d"), Model::ERROR_NONE);
    ASSERT_EQ(copy.getFormatDataCount(), 2u);
    for (unsigned i = 0; i < 2; ++i)
    {
        // The mark stays in the type when the block is read. Writing again leaves 0x4500 as it is,
        // which is why the second file can match the first byte for byte.
        EXPECT_EQ(copy.getFormatData(i)->m_offsetType, 0x4500);
        EXPECT_EQ(copy.getFormatData(i)->m_length, 3u);
    }
    EXPECT_EQ(copy.getFormatData(1)->m_data[2], 2);
    ASSERT_EQ(write(copy, "again.mm3d"), Model::ERROR_NONE);
    EXPECT_EQ(readFile(path("again.mm3d")), bytes);
}

TEST_F(Mm3dFilterTest, FrameAnimationsHoldOnePositionPerVertexAndFrame)
{
    Model m;
    // Every vertex gets its own position, so a coordinate read from the wrong place is unlikely to
    // match. Vertex 9 has y = 18.
    for (int v = 0; v < 10; ++v)
        model_fixture::appendVertex(m, v, 2 * v, 0.5);
    model_fixture::appendFrameAnim(m, "walk", 3, 12.0);
    // A frame list that does not reach every vertex stands for the base positions.
    Model::FrameAnimVertexList* last = frameAnims(m)[0]->m_frames[2];
    // The vertices past the fourth are released before the list shrinks, since resize drops only
    // the pointers.
    for (size_t v = 4; v < last->size(); ++v)
        (*last)[v]->release();
    last->resize(4);
    (*frameAnims(m)[0]->m_frames[1])[9]->m_coord[2] = 7.0;

    const std::string bytes = written(m);
    const uint32_t anims = blockOffset(bytes, FRAME_ANIMS);
    EXPECT_EQ(readU32(bytes, anims + 2), 1u);
    // 11 bytes are the flags (2), the NUL of the name, the rate (4) and the frame count (4). The
    // name has 4 characters, and three frames of ten vertices with three floats each take 3 * 10 *
    // 12 = 360.
    EXPECT_EQ(readU32(bytes, anims + 6), 11u + 4 + 360);
    // Skips the block header and element size (10), the flags (2), "walk" with its NUL (5) and the
    // rate (4), and so points at the frame count. The positions begin four bytes later.
    const uint32_t frames = anims + 10 + 2 + 5 + 4;
    EXPECT_EQ(readU32(bytes, frames), 3u);
    // Frames follow each other whole, each with ten positions. For frame 2, vertex 9, y the float
    // index is 3 * 29 + 1 = 88, so the value lies 352 bytes behind the frame count.
    auto coord = [&](unsigned f, unsigned v, unsigned k) {
        float c;
        // Copied and not read through a float pointer, as nothing aligns the value within the
        // string.
        std::memcpy(&c, bytes.data() + frames + 4 + 4 * (3 * (10 * f + v) + k), 4);
        return c;
    };
    EXPECT_EQ(coord(1, 9, 2), 7.0f);
    // Frame 2 has entries for only four vertices, so the base position of vertex 9 is expected,
    // and the frame still has its full size.
    EXPECT_EQ(coord(2, 9, 1), 18.0f);
    // This is the last block of the file and nothing is padded after it.
    EXPECT_EQ(frames + 4 + 360, bytes.size());
}

TEST_F(Mm3dFilterTest, SkeletalKeyframesAreWrittenFrameByFrameAndJointByJoint)
{
    Model m;
    const double zero[3] = {0, 0, 0};
    model_fixture::appendJoint(m, -1, zero, zero);
    model_fixture::appendJoint(m, 0, zero, zero);
    model_fixture::appendSkelAnim(m, "go", 2, 24.0);
    // The numbers after the model are animation, joint and frame, and the flag is true for a
    // rotation. The keyframes are added in another order than the file must have, so the test
    // shows that the writer sorts them.
    model_fixture::appendKeyframe(m, 0, 1, 0, true, 1, 2, 3);
    model_fixture::appendKeyframe(m, 0, 1, 0, false, 4, 5, 6);
    model_fixture::appendKeyframe(m, 0, 0, 1, true, 7, 8, 9);
    // A keyframe at or past the frame count is not written.
    skelAnims(m)[0]->m_frameCount = 3;
    model_fixture::appendKeyframe(m, 0, 0, 2, true, 0, 0, 0);
    skelAnims(m)[0]->m_frameCount = 2;

    const std::string bytes = written(m);
    const uint32_t anims = blockOffset(bytes, SKEL_ANIMS);
    // 11 fixed bytes and the two letters of the name, then a keyframe count of four bytes for each
    // of the two frames (8) and three keyframes of 17 bytes (51). The keyframe of frame 2 has no
    // share in it.
    EXPECT_EQ(readU32(bytes, anims + 6), 11u + 2 + 8 + 51);
    uint32_t at = anims + 10 + 2 + 3;
    float fps;
    std::memcpy(&fps, bytes.data() + at, 4);
    EXPECT_EQ(fps, 24.0f);
    EXPECT_EQ(readU32(bytes, at + 4), 2u);
    at += 8;
    struct Expected
    {
        uint32_t joint;
        unsigned kind;
        float x;
    };
    // Each entry is joint, kind and x. Kind 0 is a rotation and 1 a translation. In frame 0 joint
    // 1 has its translation before its rotation, although they were added the other way round.
    const std::vector<std::vector<Expected>> frames = {{{1, 1, 4}, {1, 0, 1}}, {{0, 0, 7}}};
    for (const std::vector<Expected>& frame : frames)
    {
        ASSERT_EQ(readU32(bytes, at), frame.size());
        at += 4;
        for (const Expected& k : frame)
        {
            EXPECT_EQ(readU32(bytes, at), k.joint);
            EXPECT_EQ((unsigned char)bytes[at + 4], k.kind);
            float x;
            std::memcpy(&x, bytes.data() + at + 5, 4);
            EXPECT_EQ(x, k.x);
            // A keyframe is a joint index (4), a kind (1) and three floats (12).
            at += 17;
        }
    }
    // Ending exactly at the end of the file proves that no further frame or keyframe was written.
    EXPECT_EQ(at, bytes.size());
}

// ---------------------------------------------------------------------------------------------
// Reader: arguments and refused files

TEST_F(Mm3dFilterTest, ArgumentsAndOpenFailures)
{
    ModelProbe m;
    EXPECT_EQ(filter.readFile(&m, nullptr), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(filter.readFile(&m, ""), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(read(m, "missing.mm3d"), Model::ERROR_NO_FILE);
    fs::create_directory(path("folder.mm3d"));
    // A folder gets past the lookup that fails for the missing file, so it has a different code.
    EXPECT_EQ(read(m, "folder.mm3d"), Model::ERROR_BAD_DATA);
    // When no file could be opened for reading, the model gets no name. Files refused for their
    // content do leave their name, as a later test checks.
    EXPECT_EQ(m.m_filename, "");
    EXPECT_TRUE(mm3d_model::isEmpty(m));
    // A FIFO without a writer is refused at once instead of waiting for one.
    ASSERT_EQ(mkfifo(path("fifo.mm3d").c_str(), 0600), 0);
    EXPECT_EQ(read(m, "fifo.mm3d"), Model::ERROR_FILE_READ);
    EXPECT_TRUE(mm3d_model::isEmpty(m));
}

TEST_F(Mm3dFilterTest, AModelThatIsNotEmptyIsRefusedAndLeftAsItWas)
{
    Model original;
    mm3d_model::everyBlock(original, dir, false);
    ASSERT_EQ(write(original, "a.mm3d"), Model::ERROR_NONE);

    // Each function adds one item of a single kind, so each kind is shown to make a model count as
    // not empty by itself.
    const std::vector<std::function<void(Model&)>> fill = {
        [](Model& m) { model_fixture::appendVertex(m, 0, 0, 0); },
        [](Model& m) { m.addColorMaterial("red"); },
        [](Model& m) { m.addFormatData(new Model::FormatData()); },
        [](Model& m) { m.insertPoint(0, Model::Point::get()); },
    };
    for (size_t i = 0; i < fill.size(); ++i)
    {
        ModelProbe m;
        fill[i](m);
        EXPECT_EQ(read(m, "a.mm3d"), Model::ERROR_BAD_ARGUMENT) << i;
        EXPECT_EQ(m.m_filename, "") << i;
        // A sum of 1 means that the item added before is still there and that nothing of the file
        // has joined it.
        EXPECT_TRUE(vertices(m).size() + materials(m).size() + m.getFormatDataCount() +
                        m.m_points.size() == 1)
            << i;
    }
}

// One file the reader must refuse: a label for the failure message, the whole content and the
// expected code.
struct Refusal
{
    const char* what;
    std::string bytes;
    Model::ModelError result;
};

// Data reaching past the end of the file gives ERROR_UNEXPECTED_EOF, values that contradict the
// format or each other give ERROR_BAD_DATA. The count 0x40000000 is chosen because four bytes for
// each item make 2^32, which is 0 in 32 bits, so a check that multiplies in 32 bits would let it
// pass. The empty frame cap applies to the sum over the animations: each of the two in that case
// stays below it.
std::vector<Refusal> refusals()
{
    // Eleven bytes, without the entry count. Used alone it is one byte short of a header; the
    // other cases add the count and the table themselves.
    const std::string header = magic() + u8(1) + u8(3) + u8(0);
    const std::string empty = file({});
    std::string wrongMagic = empty;
    // Only the last of the eight magic bytes is changed, so a comparison that stops early would
    // accept the file.
    wrongMagic[7] = 'E';
    std::string major2 = empty;
    major2[8] = 2;
    // Makes a file with a single end-of-file entry, whose stated offset can differ from the real
    // length, which is reached with zero bytes. So (100, 120) has 20 bytes too many and (100, 80)
    // has 20 too few.
    const auto eofAt = [&](uint32_t offset, size_t length) {
        std::string f = header + u8(1) + u16(END_OF_FILE) + u32(offset);
        f.resize(length, '\0');
        return f;
    };
    // Puts two valid vertices in front, so that the refusal comes from the blocks added by the
    // case. The list is taken by value because it is changed.
    const auto withVertices = [](std::vector<Entry> more) {
        more.insert(more.begin(), {VERTICES | UNIFORM, twoVertices()});
        return file(more);
    };
    // A joint record has 70 bytes: flags (2), name (40), parent (4) and six floats for rotation
    // and translation (24).
    const auto joints = [](std::vector<std::string> list) {
        return Entry{JOINTS | UNIFORM, block(list, 70)};
    };
    // The cases made by this and the next function differ only in the rate, so a refusal can be
    // traced to it.
    const auto skel = [](float fps) {
        return file({{SKEL_ANIMS, block({skelAnim("a", fps, {{}})})}});
    };
    const auto frames = [](float fps) {
        return file({{FRAME_ANIMS, block({frameAnim("a", fps, 1, {})})}});
    };
    // Every ordered comparison with NaN is false, so a test for a rate of 0 or less would not
    // catch it, and it needs a case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::string vertexCount = withVertices({});
    // The count follows the two flag bytes of the block. 1000 records of 14 bytes would need
    // 14000, far more than the file has.
    putU32(vertexCount, blockOffset(vertexCount, VERTICES) + 2, 1000);

    return {
        {"shorter than the header", header, Model::ERROR_UNEXPECTED_EOF},
        {"last magic byte", wrongMagic, Model::ERROR_BAD_DATA},
        {"major version 2", major2, Model::ERROR_UNSUPPORTED_VERSION},
        {"table past the end", header + u8(3) + u16(END_OF_FILE) + u32(18), Model::ERROR_UNEXPECTED_EOF},
        {"offsets out of order",
         header + u8(2) + u16(VERTICES) + u32(30) + u16(TRIANGLES) + u32(20) + std::string(20, '\0'),
         Model::ERROR_BAD_DATA},
        {"end of file before the end", eofAt(100, 120), Model::ERROR_BAD_DATA},
        {"end of file past the end", eofAt(100, 80), Model::ERROR_UNEXPECTED_EOF},
        {"block past the end", header + u8(1) + u16(VERTICES | UNIFORM) + u32(1000),
         Model::ERROR_UNEXPECTED_EOF},
        {"unknown block past the end", header + u8(1) + u16(0x0500) + u32(1000),
         Model::ERROR_UNEXPECTED_EOF},
        {"vertex count past the end", vertexCount, Model::ERROR_UNEXPECTED_EOF},
        {"uniform size below the record", file({{VERTICES | UNIFORM, block({vertex(0, 0, 0) + "\0"}, 13)}}),
         Model::ERROR_BAD_DATA},
        {"element size below the record",
         file({{VERTICES, u16(0) + u32(1) + u32(13) + vertex(0, 0, 0)}}), Model::ERROR_BAD_DATA},
        {"element size past the end", file({{VERTICES, u16(0) + u32(1) + u32(15) + vertex(0, 0, 0)}}),
         Model::ERROR_UNEXPECTED_EOF},
        {"group triangle count past the end",
         file({{GROUPS, u16(0) + u32(1) + u32(0) + u16(0) + str("g") + u32(0x40000000)}}),
         Model::ERROR_UNEXPECTED_EOF},
        {"string without its end", file({{GROUPS, u16(0) + u32(1) + u32(0) + u16(0) + "name"}}),
         Model::ERROR_UNEXPECTED_EOF},
        {"triangle of a missing vertex",
         withVertices({{TRIANGLES | UNIFORM, block({triangle(0, 1, 2)}, 14)}}), Model::ERROR_BAD_DATA},
        {"group of a missing triangle",
         withVertices({{TRIANGLES | UNIFORM, oneTriangle()},
                       {GROUPS, block({group("g", {0, 0xFFFFFFFFu})})}}),
         Model::ERROR_BAD_DATA},
        {"group of a missing material",
         withVertices({{TRIANGLES | UNIFORM, oneTriangle()},
                       {GROUPS, block({group("g", {0}, 5)})},
                       {MATERIALS, block({material("a", 0xf), material("b", 0xf)})}}),
         Model::ERROR_BAD_DATA},
        {"vertex bound to a missing joint",
         withVertices({joints({joint("a", -1), joint("b", 0)}),
                       {JOINT_VERTICES | UNIFORM, block({jointVertex(0, 0), jointVertex(1, 3)}, 8)}}),
         Model::ERROR_BAD_DATA},
        {"missing vertex bound to a joint",
         withVertices({joints({joint("a", -1)}),
                       {JOINT_VERTICES | UNIFORM, block({jointVertex(2, 0)}, 8)}}),
         Model::ERROR_BAD_DATA},
        {"missing parent", file({joints({joint("a", -1), joint("b", 2)})}), Model::ERROR_BAD_DATA},
        {"own parent", file({joints({joint("a", 0)})}), Model::ERROR_BAD_DATA},
        {"parent cycle", file({joints({joint("r", -1), joint("a", 2), joint("b", 1)})}),
         Model::ERROR_BAD_DATA},
        {"skeletal rate 0", skel(0), Model::ERROR_BAD_DATA},
        {"skeletal rate below 0", skel(-10), Model::ERROR_BAD_DATA},
        {"skeletal rate not a number", skel(nan), Model::ERROR_BAD_DATA},
        {"skeletal rate infinite", skel(inf), Model::ERROR_BAD_DATA},
        {"frame rate 0", frames(0), Model::ERROR_BAD_DATA},
        {"frame rate not a number", frames(nan), Model::ERROR_BAD_DATA},
        {"skeletal frames past the end",
         file({{SKEL_ANIMS, u16(0) + u32(1) + u32(0) + u16(0) + str("a") + f32(10) + u32(0x40000000)}}),
         Model::ERROR_UNEXPECTED_EOF},
        {"frames past the end",
         withVertices({{FRAME_ANIMS, block({frameAnim("a", 10, 1000, {})})}}),
         Model::ERROR_UNEXPECTED_EOF},
        {"more empty frames than the cap",
         file({{FRAME_ANIMS, block({frameAnim("a", 10, Mm3dFilter::MAX_EMPTY_FRAMES / 2, {}),
                                    frameAnim("b", 10, Mm3dFilter::MAX_EMPTY_FRAMES / 2 + 1, {})})}}),
         Model::ERROR_BAD_DATA},
        {"keyframe count past the end",
         withVertices({joints({joint("a", -1)}),
                       {SKEL_ANIMS, u16(0) + u32(1) + u32(0) + u16(0) + str("a") + f32(10) + u32(1) +
                                        u32(1000)}}),
         Model::ERROR_UNEXPECTED_EOF},
    };
}

// Each file could be opened, so the model keeps its name even though nothing else of the read may
// remain in it. A new model for each case is needed, as the reader takes only empty ones.
TEST_F(Mm3dFilterTest, RefusedFilesLeaveTheModelEmptyWithItsName)
{
    for (const Refusal& r : refusals())
    {
        ModelProbe m;
        EXPECT_EQ(readBytes(m, r.bytes), r.result) << r.what;
        EXPECT_TRUE(mm3d_model::isEmpty(m)) << r.what;
        EXPECT_EQ(m.m_filename, path("in.mm3d")) << r.what;
    }
}

TEST_F(Mm3dFilterTest, AFailedReadPutsTheBackgroundsBack)
{
    Model original;
    mm3d_model::everyBlock(original, dir, false);
    std::string bytes = written(original);
    // The group's material index, the last field of the groups block, names a missing material.
    const uint32_t groupsAt = blockOffset(bytes, GROUPS);
    // The block header has six bytes, so this is the size field of the first group.
    const uint32_t firstGroup = groupsAt + 6;
    // The record starts four bytes after its size field. Adding the size gives its end, and the
    // last four bytes before that are the material index.
    putU32(bytes, firstGroup + 4 + readU32(bytes, firstGroup) - 4, 9);
    Model m;
    // A background does not make the model count as not empty: the read below ends in
    // ERROR_BAD_DATA and not in ERROR_BAD_ARGUMENT.
    m.setBackgroundImage(1, "mine.png");
    EXPECT_EQ(readBytes(m, bytes), Model::ERROR_BAD_DATA);
    // Image 0 was unset and image 1 was set before the read, and both have to return to that
    // state, not just the one in use.
    EXPECT_STREQ(m.getBackgroundImage(0), "");
    EXPECT_STREQ(m.getBackgroundImage(1), "mine.png");
    EXPECT_EQ(vertices(m).size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Reader: the forms a file may take

TEST_F(Mm3dFilterTest, ReadsAnyMinorVersionAndEitherFormOfFixedRecords)
{
    // The stated record size is 18, the 14 bytes of a vertex and four of padding. The reader must
    // step by the stated size and ignore the rest of each record.
    const std::string padded = u16(0) + u32(2) + u32(18) + vertex(1, 2, 3) + "pad!" +
                               vertex(4, 5, 6, 3) + "pad!";
    const std::string variable = block({vertex(1, 2, 3), vertex(4, 5, 6, 3)});
    // Every element has its own size here, and the second one is two bytes longer than a vertex.
    const std::string larger = u16(0) + u32(2) + u32(14) + vertex(1, 2, 3) + u32(16) +
                               vertex(4, 5, 6, 3) + "xy";
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"minor 7", file({{VERTICES | UNIFORM, block({vertex(1, 2, 3), vertex(4, 5, 6, 3)}, 14)}},
                         true, 7)},
        {"uniform size 18", file({{VERTICES | UNIFORM, padded}})},
        {"variable", file({{VERTICES, variable}})},
        {"variable, one element larger", file({{VERTICES, larger}})},
    };
    for (const auto& c : cases)
    {
        Model m;
        ASSERT_EQ(readBytes(m, c.file), Model::ERROR_NONE) << c.what;
        ASSERT_EQ(vertices(m).size(), 2u) << c.what;
        // The second vertex is the one to look at, because its place depends on how far the reader
        // stepped over the first.
        const Model::Vertex* v = vertices(m)[1];
        EXPECT_EQ(v->m_coord[0], 4.0) << c.what;
        EXPECT_EQ(v->m_coord[2], 6.0) << c.what;
        // The flags value 3 given to this vertex stands for hidden and selected together; the
        // first vertex has no flags and stays visible.
        EXPECT_FALSE(v->m_visible) << c.what;
        EXPECT_TRUE(v->m_selected) << c.what;
        EXPECT_EQ(v->m_jointIndex, -1) << c.what;
        EXPECT_TRUE(vertices(m)[0]->m_visible) << c.what;
    }
}

TEST_F(Mm3dFilterTest, FieldBlocksIgnoreTheirElementSizes)
{
    // The sizes 999 and 0 are both wrong. Groups are read field by field, each field starting
    // where the last one ended, so neither size moves the reader.
    const std::string groupsBlock = u16(0) + u32(2) + u32(999) + group("one", {0}, -1, 7) +
                                    u32(0) + group("two", {0, 0}, 0, 9);
    Model m;
    ASSERT_EQ(readBytes(m, file({{VERTICES | UNIFORM, twoVertices()},
                                 {TRIANGLES | UNIFORM, oneTriangle()},
                                 {GROUPS, groupsBlock},
                                 {MATERIALS, block({material("m", 0xf)})}})),
              Model::ERROR_NONE);
    ASSERT_EQ(groups(m).size(), 2u);
    EXPECT_EQ(groups(m)[0]->m_name, "one");
    EXPECT_EQ(groups(m)[0]->m_materialIndex, -1);
    EXPECT_EQ(groups(m)[0]->m_smooth, 7);
    // A triangle named twice in a group is kept twice.
    EXPECT_EQ(groups(m)[1]->m_triangleIndices, (std::vector<int>{0, 0}));
    EXPECT_EQ(groups(m)[1]->m_materialIndex, 0);
}

TEST_F(Mm3dFilterTest, SmoothAnglesAreCappedAndOutOfRangeOnesIgnored)
{
    const std::string three = block({group("a", {}), group("b", {}), group("c", {})});
    Model m;
    // The record is five bytes, a group index of four and an angle of one. An angle of 200
    // therefore fits the field but not the range, and group 7 does not exist.
    ASSERT_EQ(readBytes(m, file({{GROUPS, three},
                                 {SMOOTH_ANGLES | UNIFORM,
                                  block({smoothAngle(0, 200), smoothAngle(1, 30), smoothAngle(7, 5)},
                                        5)}})),
              Model::ERROR_NONE);
    EXPECT_EQ(groups(m)[0]->m_angle, 180);
    EXPECT_EQ(groups(m)[1]->m_angle, 30);
    // No record names the third group, so this is the angle a group has without one.
    EXPECT_EQ(groups(m)[2]->m_angle, 180);
}

TEST_F(Mm3dFilterTest, MaterialKindsTexturesAndClamps)
{
    Model m;
    // The textures stand before the materials that point to them. The low four bits of the flags
    // give the kind and 0 means textured; 0x10 clamps s and 0x20 clamps t. Texture 9 does not
    // exist, so that material stays textured but gets an empty file name.
    ASSERT_EQ(readBytes(m, file({{EXT_TEXTURES, block({externalTexture("..\\tex\\a.png"),
                                                       externalTexture(""),
                                                       externalTexture("C:\\abs\\b.png")})},
                                 {MATERIALS, block({material("t0", 0x10, 0), material("t1", 0x20, 1),
                                                    material("t2", 0x30, 2), material("t9", 0, 9),
                                                    material("c3", 3), material("cd", 0xd),
                                                    material("ce", 0xe), material("cf", 0xf)})}})),
              Model::ERROR_NONE);
    // dir ends in a slash, so the first parent_path only strips that and the second goes up a
    // folder. "..\\tex\\a.png" thus becomes /tmp/tex/a.png.
    const std::string parent = fs::path(dir).parent_path().parent_path().string() + "/";
    // The kinds 3 and 0xf both give type 1, while 0xd gives 2 and 0xe gives 3. An absolute path
    // keeps its drive and only has its backslashes turned.
    const struct
    {
        int type;
        const char* file;
        bool sClamp, tClamp;
    } expected[] = {
        {0, "tex/a.png", true, false}, {0, "", false, true}, {0, "C:/abs/b.png", true, true},
        {0, "", false, false},         {1, "", false, false}, {2, "", false, false},
        {3, "", false, false},         {1, "", false, false},
    };
    ASSERT_EQ(materials(m).size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        const Model::Material* mat = materials(m)[i];
        EXPECT_EQ(mat->m_type, expected[i].type) << i;
        std::string file = expected[i].file;
        // Only the first path climbs out of the model's folder, and its full form is known only at
        // run time.
        if (i == 0)
            file = parent + file;
        EXPECT_EQ(mat->m_filename, file) << i;
        EXPECT_EQ(mat->m_sClamp, expected[i].sClamp) << i;
        EXPECT_EQ(mat->m_tClamp, expected[i].tClamp) << i;
        // The floats of the test material rise in steps of 0.125 in file order. Ambient has
        // numbers 0 to 3 and diffuse 4 to 7, so diffuse[2] is number 6; the shininess after the
        // four colours is number 16.
        EXPECT_EQ(mat->m_diffuse[2], 0.125f * 6) << i;
        EXPECT_EQ(mat->m_shininess, 0.125f * 16) << i;
        // The type is part of the loop condition, so textured materials are not checked here at
        // all.
        for (int k = 0; mat->m_type != 0 && k < 16; ++k)
            EXPECT_EQ(mat->m_color[k / 4][k % 4], 255) << i;
    }
}

TEST_F(Mm3dFilterTest, TextureCoordinatesOfMissingTrianglesAreIgnored)
{
    Model m;
    // A record has 30 bytes: flags (2), triangle index (4) and six floats (24). There are only
    // triangles 0 and 1, so the record for triangle 2 must be passed over without an error.
    ASSERT_EQ(readBytes(m, file({{VERTICES | UNIFORM, twoVertices()},
                                 {TRIANGLES | UNIFORM, block({triangle(0, 1, 1), triangle(1, 0, 0)}, 14)},
                                 {TEXCOORDS | UNIFORM, block({texCoords(1, 0.5f, 0.125f),
                                                              texCoords(2, 9, 9)}, 30)}})),
              Model::ERROR_NONE);
    const Model::Triangle* first = triangles(m)[0];
    // No record names triangle 0, so these are the coordinates a triangle has by default.
    EXPECT_EQ(first->m_s[0], 0.0f);
    EXPECT_EQ(first->m_s[2], 1.0f);
    EXPECT_EQ(first->m_t[0], 1.0f);
    const Model::Triangle* second = triangles(m)[1];
    EXPECT_EQ(second->m_s[0], 0.5f);
    EXPECT_EQ(second->m_s[2], 1.0f);
    EXPECT_EQ(second->m_t[0], 0.125f);
    EXPECT_EQ(second->m_t[2], 0.75f);
}

TEST_F(Mm3dFilterTest, JointsAcceptAParentAfterThemAndAFullNameField)
{
    std::string fullName = joint("x", 1);
    // Fills all 40 bytes of the name, which start after the two flag bytes, and so leaves no NUL.
    // The reader must stop at the field's end and not run on into the parent index.
    std::memset(&fullName[2], 'n', 40);
    Model m;
    ASSERT_EQ(readBytes(m, file({{JOINTS | UNIFORM, block({fullName, joint("root", -1)}, 70)}})),
              Model::ERROR_NONE);
    ASSERT_EQ(joints(m).size(), 2u);
    EXPECT_EQ(joints(m)[0]->m_name, std::string(39, 'n'));
    // The parent comes later in the file, so parents can only be checked once all joints have been
    // read.
    EXPECT_EQ(joints(m)[0]->m_parent, 1);
    EXPECT_EQ(joints(m)[1]->m_name, "root");
    EXPECT_EQ(joints(m)[1]->m_localRotation[1], 0.5);
    EXPECT_EQ(joints(m)[1]->m_localTranslation[2], 2.5);
}

TEST_F(Mm3dFilterTest, UnknownBlocksAreKeptAndKnownSkippedOnesDropped)
{
    const std::string unknown = "opaque bytes";
    const std::string f = file({{VERTICES | UNIFORM, twoVertices()},
                                {0x8500, unknown},
                                {META, "meta data"},
                                {0x0777, ""}},
                               false);
    // The end-of-file entry is left out above; the last entry is the unknown one of no bytes.
    Model m;
    ASSERT_EQ(readBytes(m, f), Model::ERROR_NONE);
    // Two blocks are kept, those of type 0x8500 and 0x0777. The META block is a type the reader
    // knows but does not load, so it is dropped and not kept as unknown.
    ASSERT_EQ(m.getFormatDataCount(), 2u);
    const Model::FormatData* kept = m.getFormatData(0);
    EXPECT_EQ(kept->m_offsetType, 0x8500);
    // A kept block has no length of its own in the file; its bytes run to the offset of the next
    // entry.
    ASSERT_EQ(kept->m_length, unknown.size());
    EXPECT_EQ(std::string((const char*)kept->m_data, kept->m_length), unknown);
    EXPECT_EQ(kept->m_formatName, "");
    EXPECT_EQ(m.getFormatData(1)->m_offsetType, 0x0777);
    // The last block starts at the end of the file, and with no end-of-file entry its length has
    // to come from the file size.
    EXPECT_EQ(m.getFormatData(1)->m_length, 0u);
    EXPECT_EQ(vertices(m).size(), 2u);

    // Between the vertices and the end of the file, the kept bytes run up to the end entry.
    Model n;
    ASSERT_EQ(readBytes(n, file({{VERTICES | UNIFORM, twoVertices()}, {0x0500, unknown}})),
              Model::ERROR_NONE);
    ASSERT_EQ(n.getFormatDataCount(), 1u);
    EXPECT_EQ(n.getFormatData(0)->m_length, unknown.size());
}

TEST_F(Mm3dFilterTest, SkeletalAnimationsKeepTheKeyframesOfTheirJoints)
{
    // Each keyframe is joint, kind and three values. The second frame has none but still counts,
    // so the animation has three frames.
    const std::vector<std::vector<Keyframe>> frames = {
        {{1, 1, 1, 2, 3}, {0, 0, 0.5f, 0, 0}},
        {},
        {{5, 0, 9, 9, 9}, {0, 2, 4, 5, 6}},
    };
    Model m;
    ASSERT_EQ(readBytes(m, file({{JOINTS | UNIFORM, block({joint("a", -1), joint("b", 0)}, 70)},
                                 {SKEL_ANIMS, block({skelAnim("walk", 20, frames)})}})),
              Model::ERROR_NONE);
    ASSERT_EQ(m.getAnimCount(Model::ANIMMODE_SKELETAL), 1u);
    EXPECT_STREQ(m.getAnimName(Model::ANIMMODE_SKELETAL, 0), "walk");
    EXPECT_EQ(m.getAnimFPS(Model::ANIMMODE_SKELETAL, 0), 20.0);
    EXPECT_EQ(m.getAnimFrameCount(Model::ANIMMODE_SKELETAL, 0), 3u);
    double x, y, z;
    ASSERT_TRUE(m.getSkelAnimKeyframe(0, 0, 1, false, x, y, z));
    EXPECT_EQ(y, 2.0);
    ASSERT_TRUE(m.getSkelAnimKeyframe(0, 0, 0, true, x, y, z));
    EXPECT_EQ(x, 0.5);
    // A kind other than 0 is a translation; the keyframe of joint 5 is dropped.
    ASSERT_TRUE(m.getSkelAnimKeyframe(0, 2, 0, false, x, y, z));
    EXPECT_EQ(z, 6.0);
    // Joint 0 has one keyframe from frame 0 and one from frame 2. The one for joint 5 was read
    // past and not given to any other joint.
    EXPECT_EQ(skelAnims(m)[0]->m_keyframesByJoint[0].size(), 2u);
    // The time is the frame divided by the rate: 2 / 20 = 0.1.
    EXPECT_EQ(skelAnims(m)[0]->m_keyframesByJoint[0][1]->m_time, 0.1);
    EXPECT_EQ(skelAnims(m)[0]->m_keyframesByJoint[1].size(), 1u);
}

TEST_F(Mm3dFilterTest, FrameAnimationsWithoutVerticesHoldEmptyFrames)
{
    Model m;
    ASSERT_EQ(readBytes(m, file({{FRAME_ANIMS, block({frameAnim("still", 4, 2, {})})}})),
              Model::ERROR_NONE);
    ASSERT_EQ(m.getAnimCount(Model::ANIMMODE_FRAME), 1u);
    EXPECT_EQ(m.getAnimFrameCount(Model::ANIMMODE_FRAME, 0), 2u);
    EXPECT_EQ(m.getAnimFPS(Model::ANIMMODE_FRAME, 0), 4.0);
    const std::string bytes = written(m);
    // Only the 11 fixed bytes and the five letters of "still" are left; without vertices the two
    // frames take no space.
    EXPECT_EQ(readU32(bytes, blockOffset(bytes, FRAME_ANIMS) + 6), 11u + 5);

    Model n;
    // With two vertices a frame needs six floats. The second three belong to vertex 1, which is
    // the one checked below.
    ASSERT_EQ(readBytes(n, file({{VERTICES | UNIFORM, twoVertices()},
                                 {FRAME_ANIMS, block({frameAnim("move", 4, 1, {1, 1, 1, 2, 2, 2})})}})),
              Model::ERROR_NONE);
    double c[3];
    ASSERT_TRUE(n.getFrameAnimVertexCoords(0, 0, 1, c[0], c[1], c[2]));
    EXPECT_EQ(c[0], 2.0);
}

// ---------------------------------------------------------------------------------------------
// Reader: damaged files

TEST_F(Mm3dFilterTest, EveryTruncationIsRefused)
{
    Model original;
    mm3d_model::everyBlock(original, dir, true);
    const std::string bytes = written(original);
    // Starts with a file of no bytes and ends one byte short of the whole. Even that last cut is
    // noticed, because the end-of-file entry states the full length.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        Model m;
        EXPECT_NE(readBytes(m, bytes.substr(0, length)), Model::ERROR_NONE) << length;
        EXPECT_TRUE(mm3d_model::isEmpty(m)) << length;
    }
}

// Every byte of the file, and every four bytes from each position, set to values that
// make counts, offsets and sizes small, large or off by one: the read either refuses the
// file and leaves the model empty or gives a model whose every index is valid.
TEST_F(Mm3dFilterTest, CorruptedCountsOffsetsAndSizesAreRefusedOrReadSafely)
{
    Model original;
    mm3d_model::everyBlock(original, dir, true);
    const std::string bytes = written(original);
    // The local read hides the helper of the same name in this test, so files are read through
    // readBytes.
    size_t refused = 0, read = 0;
    auto attempt = [&](const std::string& damaged, size_t at) {
        // A new model is needed for each attempt, since the reader refuses one that already holds
        // something.
        Model m;
        if (readBytes(m, damaged) == Model::ERROR_NONE)
        {
            ++read;
            // A file that was accepted must also give a model the writer can handle, so any index
            // left out of range would show in one of the two checks.
            mm3d_model::expectConsistent(m);
            std::remove(path("back.mm3d").c_str());
            EXPECT_EQ(write(m, "back.mm3d"), Model::ERROR_NONE) << at;
        }
        else
        {
            ++refused;
            EXPECT_TRUE(mm3d_model::isEmpty(m)) << at;
        }
    };
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        const unsigned char was = bytes[at];
        // The last two values may leave the byte range: 0xFF + 1 becomes 0x00 and 0 - 1 becomes
        // 0xFF when cast to a byte below.
        for (unsigned value : {0x00u, 0xFFu, 0x80u, was + 1u, was - 1u})
        {
            std::string damaged = bytes;
            damaged[at] = (char)value;
            // Several values can equal the byte already there, and then the file is not damaged
            // and needs no read.
            if (damaged != bytes)
                attempt(damaged, at);
        }
        // The last three positions have no four bytes left to overwrite.
        if (at + 4 <= bytes.size())
            for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00000000u})
            {
                std::string damaged = bytes;
                putU32(damaged, at, value);
                if (damaged != bytes)
                    attempt(damaged, at);
            }
    }
    // Both counts must be above zero, or the sweep would have tested only one of the two outcomes.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(read, 0u);
}

// ---------------------------------------------------------------------------------------------
// Writer: refusals and failures

TEST_F(Mm3dFilterTest, WriterRefusesWhatTheFormatCannotHoldAndLeavesTheFileAlone)
{
    // Adds the given number of empty kept blocks, each of which takes one table entry. With the
    // end-of-file entry, 255 of them make 256, one more than the single count byte of the header
    // can hold.
    const auto kept = [](Model& m, unsigned blocks) {
        for (unsigned i = 0; i < blocks; ++i)
        {
            Model::FormatData* d = new Model::FormatData();
            d->m_offsetType = 0x0500;
            m.addFormatData(d);
        }
    };
    const struct
    {
        const char* what;
        std::function<void(Model&)> build;
        const char* text;
    } cases[] = {
        {"256 table entries", [&](Model& m) { kept(m, 255); }, "at most 255"},
        {"skeletal rate 0", [](Model& m) { model_fixture::appendSkelAnim(m, "still", 1, 0.0); },
         "\"still\""},
        {"frame rate not a number",
         [](Model& m) {
             model_fixture::appendFrameAnim(m, "odd", 1, std::nan(""));
         },
         "\"odd\""},
        {"empty frames past the cap",
         [](Model& m) { model_fixture::appendFrameAnim(m, "long", Mm3dFilter::MAX_EMPTY_FRAMES + 1, 10); },
         "without vertices"},
    };
    for (const auto& c : cases)
    {
        // The old file is set up again for each case, so the check that it was left alone does not
        // rest on the case before.
        writeFile(path("old.mm3d"), "old content");
        Model m;
        c.build(m);
        EXPECT_EQ(write(m, "old.mm3d"), Model::ERROR_FILTER_SPECIFIC) << c.what;
        // The text must name what is at fault: the limit, or the animation by its quoted name.
        EXPECT_NE(std::string(m.getFilterSpecificError()).find(c.text), std::string::npos)
            << c.what << ": " << m.getFilterSpecificError();
        EXPECT_STREQ(Model::errorToString(Model::ERROR_FILTER_SPECIFIC, &m),
                     m.getFilterSpecificError());
        EXPECT_EQ(readFile(path("old.mm3d")), "old content") << c.what;
        // These refusals must leave no temporary file beside the target either.
        EXPECT_FALSE(fs::exists(path("old.mm3d.tmp"))) << c.what;
    }

    // 255 entries still fit.
    Model full;
    // 254 blocks and the end-of-file entry make 255, the largest count the header can state.
    kept(full, 254);
    ASSERT_EQ(write(full, "full.mm3d"), Model::ERROR_NONE);
    Model copy;
    ASSERT_EQ(read(copy, "full.mm3d"), Model::ERROR_NONE);
    EXPECT_EQ(copy.getFormatDataCount(), 254u);

    Model m;
    EXPECT_EQ(filter.writeFile(&m, nullptr), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(filter.writeFile(&m, ""), Model::ERROR_BAD_ARGUMENT);
}

TEST_F(Mm3dFilterTest, OpenFailuresKeepTheirCodes)
{
    Model m;
    mm3d_model::everyBlock(m, dir, false);
    EXPECT_EQ(write(m, "no/such/folder/out.mm3d"), Model::ERROR_NO_FILE);
    // The writer does not create the missing folders on the way to the file.
    EXPECT_FALSE(fs::exists(path("no")));

    // The folder has content, so its survival shows that the writer neither removed nor replaced
    // it.
    fs::create_directories(path("folder.mm3d/inside"));
    EXPECT_EQ(write(m, "folder.mm3d"), Model::ERROR_BAD_DATA);
    EXPECT_TRUE(fs::is_directory(path("folder.mm3d/inside")));
    EXPECT_FALSE(fs::exists(path("folder.mm3d.tmp")));
}

TEST_F(Mm3dFilterTest, AReplacedFileKeepsItsPermissions)
{
    Model m;
    writeFile(path("old.mm3d"), "old content");
    // An ordinary new file would not usually get read and write for the owner and only read for
    // the group, so these permissions must have been taken from the old file.
    fs::permissions(path("old.mm3d"), fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
    ASSERT_EQ(write(m, "old.mm3d"), Model::ERROR_NONE);
    // The model is empty, and 18 bytes is the length of such a file, so the content was indeed
    // replaced.
    EXPECT_EQ(readFile(path("old.mm3d")).size(), 18u);
    EXPECT_EQ(fs::status(path("old.mm3d")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Mm3dFilterTest, AFailedWriteGivesItsReasonAndKeepsTheOldFile)
{
    Model m;
    mm3d_model::everyBlock(m, dir, false);
    writeFile(path("old.mm3d"), "old content");
    Model::ModelError result;
    {
        // The limit lasts only to the closing brace, so the checks and the test's own output run
        // without it. The 64 bytes are fewer than this model needs, so the write fails partway.
        FileSizeLimit limit(64);
        result = write(m, "old.mm3d");
    }
    EXPECT_EQ(result, Model::ERROR_FILTER_SPECIFIC);
    const std::string text = m.getFilterSpecificError();
    // The message names the temporary file, as that was the one being written when the limit was
    // hit; the target had not been touched yet.
    EXPECT_NE(text.find(path("old.mm3d.tmp")), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    EXPECT_EQ(readFile(path("old.mm3d")), "old content");
    EXPECT_FALSE(fs::exists(path("old.mm3d.tmp")));

    // The temporary file cannot be made where a folder stands.
    fs::create_directory(path("old.mm3d.tmp"));
    EXPECT_EQ(write(m, "old.mm3d"), Model::ERROR_FILTER_SPECIFIC);
    EXPECT_NE(std::string(m.getFilterSpecificError()).find(std::strerror(EISDIR)),
              std::string::npos);
    EXPECT_EQ(readFile(path("old.mm3d")), "old content");
    // The folder in the way is not the writer's own, so cleaning up after the failure must not
    // remove it.
    EXPECT_TRUE(fs::is_directory(path("old.mm3d.tmp")));
}

// A link is written through: the file it leads to takes the bytes and the links stay. Paths in
// the file stay relative to the folder of the name given, so the model reads back through it.
TEST_F(Mm3dFilterTest, WritesThroughSymbolicLinks)
{
    for (const link_cases::Case& c : link_cases::cases())
    {
        SCOPED_TRACE(c.what);
        link_cases::Folder folder(c);
        Model m;
        // The model's texture paths are built on the folder that holds the link, because that is
        // the folder the writer makes them relative to.
        mm3d_model::everyBlock(m, folder.path(""), false);
        const auto before = folder.snapshot();
        const Model::ModelError result = filter.writeFile(&m, folder.path("out").c_str());
        if (c.error != 0)
        {
            // A link that fails with ENOENT counts as a missing file; any other error of following
            // it counts as a failed open.
            EXPECT_EQ(result, c.error == ENOENT ? Model::ERROR_NO_FILE : Model::ERROR_FILE_OPEN);
            // An empty set means that the failed write changed nothing in the folder.
            EXPECT_EQ(folder.changed(before), std::set<std::string>());
            continue;
        }
        ASSERT_EQ(result, Model::ERROR_NONE) << m.getFilterSpecificError();
        // Only the file at the end of the links may differ. A link replaced by a regular file
        // would show up here as a further change.
        EXPECT_EQ(folder.changed(before), std::set<std::string>{c.reaches});
        Model copy;
        ASSERT_EQ(filter.readFile(&copy, folder.path("out").c_str()), Model::ERROR_NONE);
        mm3d_model::expectSame(m, copy);
    }
}

// The temporary file goes beside the file the link leads to.
TEST_F(Mm3dFilterTest, TheTemporaryFileOfALinkedTargetIsMadeBesideIt)
{
    const link_cases::Case c = {"relative link", {{"out", "store/real"}}, "store/real", 0};
    link_cases::Folder folder(c);
    // A folder under the name of the temporary file makes the write fail, and the message then
    // shows where the writer tried to put it.
    fs::create_directory(folder.path("store/real.tmp"));
    Model m;
    EXPECT_EQ(filter.writeFile(&m, folder.path("out").c_str()), Model::ERROR_FILTER_SPECIFIC);
    EXPECT_NE(std::string(m.getFilterSpecificError()).find(folder.path("store/real.tmp")),
              std::string::npos)
        << m.getFilterSpecificError();
    EXPECT_EQ(readFile(folder.path("store/real")), link_cases::OLD_CONTENT);
    EXPECT_TRUE(fs::is_symlink(folder.path("out")));
}

TEST_F(Mm3dFilterTest, PermissionFailuresLeaveTheOldFileAndNoTemporaryFile)
{
    // Builds the model and writes it without root's rights, because root passes the permission
    // checks this test relies on. The error text is handed out through the string, since the model
    // exists only inside the call.
    const auto writeAs = [&](const std::string& name, std::string& text) {
        return asUnprivileged(
            [&](std::string& out) {
                Model m;
                mm3d_model::everyBlock(m, dir, false);
                const int result = write(m, name);
                out = m.getFilterSpecificError();
                return result;
            },
            text);
    };
    std::string text;
    // mkdtemp makes the folder accessible to its owner only, so it is opened for the other user to
    // enter and to create files in.
    chmod(dir.c_str(), 0777);

    // A read-only file.
    writeFile(path("locked.mm3d"), "old content");
    // Done after the content is written, as the mode would stop an ordinary user from writing it.
    chmod(path("locked.mm3d").c_str(), 0444);
    EXPECT_EQ(writeAs("locked.mm3d", text), Model::ERROR_NO_ACCESS);
    EXPECT_EQ(readFile(path("locked.mm3d")), "old content");
    EXPECT_FALSE(fs::exists(path("locked.mm3d.tmp")));

    // A new file in a read-only folder.
    fs::create_directory(path("shut"));
    chmod(path("shut").c_str(), 0555);
    EXPECT_EQ(writeAs("shut/new.mm3d", text), Model::ERROR_NO_ACCESS);
    EXPECT_TRUE(fs::is_empty(path("shut")));
    // The same through a dangling link.
    ASSERT_EQ(symlink("shut/new.mm3d", path("to_shut.mm3d").c_str()), 0);
    EXPECT_EQ(writeAs("to_shut.mm3d", text), Model::ERROR_NO_ACCESS);
    EXPECT_TRUE(fs::is_empty(path("shut")));
    EXPECT_TRUE(fs::is_symlink(path("to_shut.mm3d")));

    // A file of another user in a sticky folder: writable, but it cannot be replaced.
    if (geteuid() != 0)
        GTEST_SKIP() << "the rename failure needs a file of another user";
    fs::create_directory(path("sticky"));
    // In a sticky folder everyone can create files, but only the owner of a file or of the folder,
    // or root, can rename over or remove one. The temporary file can therefore be made and filled,
    // and the write fails at the last step, the rename.
    chmod(path("sticky").c_str(), 01777);
    writeFile(path("sticky/theirs.mm3d"), "old content");
    chmod(path("sticky/theirs.mm3d").c_str(), 0666);
    EXPECT_EQ(writeAs("sticky/theirs.mm3d", text), Model::ERROR_FILTER_SPECIFIC);
    // At this step the message names the target in quotes and not the temporary file.
    EXPECT_NE(text.find("\"" + path("sticky/theirs.mm3d") + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EPERM)), std::string::npos) << text;
    EXPECT_EQ(readFile(path("sticky/theirs.mm3d")), "old content");
    // The temporary file belongs to the user who wrote it, so the sticky bit does not stop it from
    // being removed after the failure.
    EXPECT_FALSE(fs::exists(path("sticky/theirs.mm3d.tmp")));
}

}  // namespace
