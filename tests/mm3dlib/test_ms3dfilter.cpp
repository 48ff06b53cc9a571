// The MS3D filter: file-name checks, the reader on files built field by field and on files
// of other tools, and its refusals of short, corrupt and out-of-range files.

#include "mm3dlib/ms3dfilter.h"

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/mm3dfilter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/unprivileged.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/ms3d_fixture.h"
#include "tests/mm3dlib/texture_fixture.h"

using ms3d_fixture::File;

namespace
{

TEST(Ms3dFilter, ReadsAndWritesWhateverTheName)
{
    Ms3dFilter f;
    EXPECT_TRUE(f.canRead(nullptr));
    EXPECT_TRUE(f.canWrite(nullptr));
    EXPECT_TRUE(f.canRead("model.mm3d"));
    EXPECT_TRUE(f.canWrite("x"));
}

TEST(Ms3dFilter, SupportsNamesEndingInTheExtensionInAnyCase)
{
    struct Case { const char* name; bool supported; };
    const Case cases[] = {
        {"a.ms3d", true}, {"dir/B.MS3D", true}, {".Ms3D", true},
        {"ms3d", false},  {"a.ms3", false},     {"a.ms3d.bak", false},
        {"", false},      {nullptr, false},
    };
    Ms3dFilter f;
    for (const Case& c : cases)
        EXPECT_EQ(f.isSupported(c.name), c.supported) << (c.name ? c.name : "(null)");
}

TEST(Ms3dFilter, TypesAreOnePattern)
{
    Ms3dFilter f;
    const std::list<std::string> one(1, "*.ms3d");
    EXPECT_EQ(f.getReadTypes(), one);
    EXPECT_EQ(f.getWriteTypes(), one);
    EXPECT_EQ(std::string(Ms3dFilter::MAGIC_NUMBER), "MS3D000000");
}

// Reads files of a directory of the test's own into fresh models.
class Ms3dReadTest : public ::testing::Test
{
protected:
    // The folder of the test's files as the reader sees it: resolved, ending in '/'.
    std::string folder() const
    {
        char resolved[PATH_MAX];
        EXPECT_NE(realpath(m_dir.path("").c_str(), resolved), nullptr);
        return std::string(resolved) + "/";
    }

    Model::ModelError read(const std::string& bytes, ModelProbe& model,
                           const std::string& name = "model.ms3d")
    {
        ms3d_fixture::writeFile(m_dir.path(name), bytes);
        return m_filter.readFile(&model, m_dir.path(name).c_str());
    }

    Model::ModelError read(const File& file, ModelProbe& model)
    {
        return read(file.bytes(), model);
    }

    static bool empty(const ModelProbe& m)
    {
        return m.m_vertices.empty() && m.m_triangles.empty() && m.m_groups.empty() &&
               m.m_materials.empty() && m.m_joints.empty() && m.m_skelAnims.empty();
    }

    texture_fixture::TempDir m_dir;
    Ms3dFilter m_filter;
};

TEST_F(Ms3dReadTest, ReadsEveryRecordOfTheSample)
{
    ModelProbe m;
    ASSERT_EQ(read(ms3d_fixture::sample(), m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_filename, folder() + "model.ms3d");
    EXPECT_TRUE(m.m_initialized);
    EXPECT_EQ(m.m_numFrames, 10);

    ASSERT_EQ(m.m_vertices.size(), 4u);
    EXPECT_EQ(m.m_vertices[3]->m_coord[0], 1.0);
    EXPECT_EQ(m.m_vertices[3]->m_coord[1], 1.0);
    EXPECT_EQ(m.m_vertices[0]->m_jointIndex, -1);
    EXPECT_EQ(m.m_vertices[2]->m_jointIndex, 1);

    ASSERT_EQ(m.m_triangles.size(), 2u);
    const Model::Triangle* t = m.m_triangles[1];
    EXPECT_EQ(t->m_vertexIndices[0], 1u);
    EXPECT_EQ(t->m_vertexIndices[1], 3u);
    EXPECT_EQ(t->m_vertexIndices[2], 2u);
    EXPECT_EQ(t->m_s[2], 0.5f);
    EXPECT_EQ(t->m_t[0], 0.75f);  // stored as 1 - t
    EXPECT_EQ(t->m_smoothNormals[2][2], 1.0);

    ASSERT_EQ(m.m_groups.size(), 2u);
    EXPECT_EQ(m.m_groups[1]->m_name, "tail");
    EXPECT_EQ(m.m_groups[1]->m_triangleIndices, std::vector<int>{1});
    EXPECT_EQ(m.m_groups[1]->m_materialIndex, 1);

    ASSERT_EQ(m.m_materials.size(), 2u);
    const Model::Material* mat = m.m_materials[1];
    EXPECT_EQ(mat->m_name, "eye");
    EXPECT_EQ(mat->m_type, 0);
    EXPECT_EQ(mat->m_ambient[2], 0.3f);
    EXPECT_EQ(mat->m_diffuse[3], 0.75f);
    EXPECT_EQ(mat->m_specular[0], 0.7f);
    EXPECT_EQ(mat->m_emissive[1], 0.1f);
    EXPECT_EQ(mat->m_shininess, 12.5f);
    EXPECT_EQ(mat->m_filename, folder() + "eye.png");
    EXPECT_EQ(mat->m_alphaFilename, folder() + "eye_a.png");
    EXPECT_EQ(m.m_materials[0]->m_filename, folder() + "skin.png");  // ".\skin.png"
    EXPECT_EQ(m.m_materials[0]->m_alphaFilename, "");

    ASSERT_EQ(m.m_joints.size(), 2u);
    EXPECT_EQ(m.m_joints[0]->m_name, "root");
    EXPECT_EQ(m.m_joints[0]->m_parent, -1);
    EXPECT_EQ(m.m_joints[1]->m_parent, 0);  // "ROOT" names "root"
    EXPECT_NEAR(m.m_joints[0]->m_localRotation[1], 0.2, 1e-7);
    EXPECT_EQ(m.m_joints[1]->m_localTranslation[1], 1.0);
    // The joints are set up: the arm stands one unit above the root.
    double at[3];
    ASSERT_TRUE(m.getBoneJointCoords(1, at));
    EXPECT_NEAR(std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]), 1.0, 1e-6);
}

TEST_F(Ms3dReadTest, KeyframesLandOnTheirNearestFrame)
{
    File f = ms3d_fixture::sample();
    f.joints[0].rotations.push_back({11.0f / 30, {0, 0, 0}});     // past the last frame
    f.joints[0].translations.push_back({5.4f / 30, {1, 1, 1}});   // nearest: frame 4
    f.joints[0].translations.push_back({0.4f / 30, {2, 2, 2}});   // before the first frame
    f.joints[0].translations.push_back({0.0f, {3, 3, 3}});
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    ASSERT_EQ(m.getAnimCount(Model::ANIMMODE_SKELETAL), 1u);
    EXPECT_EQ(m.getAnimName(Model::ANIMMODE_SKELETAL, 0), std::string("Keyframe"));
    EXPECT_EQ(m.getAnimFPS(Model::ANIMMODE_SKELETAL, 0), 30.0);
    EXPECT_EQ(m.getAnimFrameCount(Model::ANIMMODE_SKELETAL, 0), 10u);

    const struct
    {
        unsigned joint;
        unsigned frame;
        bool rotation;
        double x;
    } expected[] = {
        {0, 1, true, 1}, {0, 3, true, 4}, {0, 2, false, 7}, {0, 4, false, 1}, {1, 9, false, 0},
    };
    unsigned found = 0;
    for (unsigned j = 0; j < 2; ++j)
        found += m.m_skelAnims[0]->m_keyframesByJoint[j].size();
    EXPECT_EQ(found, 5u);
    for (const auto& e : expected)
    {
        double x = -1, y, z;
        EXPECT_TRUE(m.getSkelAnimKeyframe(0, e.frame, e.joint, e.rotation, x, y, z))
            << e.joint << " at " << e.frame;
        EXPECT_EQ(x, e.x) << e.joint << " at " << e.frame;
    }
}

TEST_F(Ms3dReadTest, WithoutFramesTheKeyframesAreDropped)
{
    for (int32_t frames : {0, -5})
    {
        File f = ms3d_fixture::sample();
        f.totalFrames = frames;
        ModelProbe m;
        ASSERT_EQ(read(f, m), Model::ERROR_NONE);
        EXPECT_TRUE(m.m_skelAnims.empty());
        EXPECT_EQ(m.m_numFrames, frames);
        EXPECT_EQ(m.m_joints.size(), 2u);
    }
}

TEST_F(Ms3dReadTest, KeepsFieldsToTheirWidth)
{
    File f = ms3d_fixture::sample();
    f.groups[0].name = std::string(32, 'g');       // fills the field, no NUL
    f.materials[0].name = std::string(32, 'm');
    f.joints[0].name = std::string(32, 'j');
    f.joints[1].parent = std::string(32, 'J');
    f.materials[1].texture = std::string(128, 't');
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_groups[0]->m_name, std::string(31, 'g'));
    EXPECT_EQ(m.m_materials[0]->m_name, std::string(32, 'm'));
    EXPECT_EQ(m.m_joints[0]->m_name, std::string(32, 'j'));
    EXPECT_EQ(m.m_joints[1]->m_parent, 0);
    EXPECT_EQ(m.m_materials[1]->m_filename, folder() + std::string(128, 't'));
}

TEST_F(Ms3dReadTest, IgnoresWhatFollowsTheJointsAndAcceptsVersionThree)
{
    File f = ms3d_fixture::sample();
    f.version = 3;
    f.trailing = std::string(50, '\x7f');
    ModelProbe m;
    EXPECT_EQ(read(f, m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_joints.size(), 2u);
}

TEST_F(Ms3dReadTest, DeletesMaterialsWithoutTexture)
{
    File f = ms3d_fixture::sample();
    f.materials.push_back(f.materials[0]);
    f.materials.push_back(f.materials[1]);
    f.materials[0].name = "zero";
    f.materials[1].name = "one";
    f.materials[1].texture = "";
    f.materials[2].name = "two";
    f.materials[2].texture = "";
    f.materials[3].name = "three";
    f.groups = {{"a", {0}, 1}, {"b", {1}, 2}, {"c", {}, 3}, {"d", {}, 0}, {"e", {}, -1}};
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    ASSERT_EQ(m.m_materials.size(), 2u);
    EXPECT_EQ(m.m_materials[0]->m_name, "zero");
    EXPECT_EQ(m.m_materials[1]->m_name, "three");
    const int expected[] = {-1, -1, 1, 0, -1};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(m.m_groups[g]->m_materialIndex, expected[g]) << "group " << g;
}

TEST_F(Ms3dReadTest, FindsTexturesOfAnotherMachineInTheModelsFolder)
{
    ms3d_fixture::writeFile(m_dir.path("Hull.PNG"), "x");
    File f = ms3d_fixture::sample();
    f.materials[0].texture = "C:\\Models\\Ship\\hull.png";    // spelled as the folder's entry
    f.materials[1].texture = "D:\\elsewhere\\Missing.png";    // no entry: as written
    f.materials[1].alpha = "sub\\..\\alpha.png";              // only leading ".." resolve
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_materials[0]->m_filename, folder() + "Hull.PNG");
    EXPECT_EQ(m.m_materials[1]->m_filename, folder() + "Missing.png");
    EXPECT_EQ(m.m_materials[1]->m_alphaFilename, folder() + "sub/../alpha.png");
}

TEST_F(Ms3dReadTest, RefusesBadArgumentsAndModelsThatAreNotEmpty)
{
    ModelProbe m;
    ms3d_fixture::writeFile(m_dir.path("a.ms3d"), ms3d_fixture::sample().bytes());
    EXPECT_EQ(m_filter.readFile(nullptr, m_dir.path("a.ms3d").c_str()),
              Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(m_filter.readFile(&m, nullptr), Model::ERROR_BAD_ARGUMENT);

    model_fixture::appendVertex(m, 1, 2, 3);
    EXPECT_EQ(m_filter.readFile(&m, m_dir.path("a.ms3d").c_str()), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(m.m_vertices.size(), 1u);
    EXPECT_EQ(m.m_filename, "");
}

TEST_F(Ms3dReadTest, OpenAndReadFailures)
{
    ModelProbe m;
    EXPECT_EQ(m_filter.readFile(&m, m_dir.path("missing.ms3d").c_str()), Model::ERROR_NO_FILE);
    EXPECT_EQ(m_filter.readFile(&m, m_dir.path("").c_str()), Model::ERROR_FILE_READ);  // a folder
    EXPECT_EQ(m_filter.readFile(&m, "/dev/null"), Model::ERROR_FILE_READ);
    // A FIFO without a writer is refused at once instead of waiting for one.
    const std::string fifo = m_dir.path("fifo.ms3d");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(m_filter.readFile(&m, fifo.c_str()), Model::ERROR_FILE_READ);
    EXPECT_EQ(read("", m), Model::ERROR_FILE_READ);
    EXPECT_EQ(m.m_filename, folder() + "model.ms3d");  // set before the content is read
    EXPECT_TRUE(empty(m));
}

TEST_F(Ms3dReadTest, AFileThatMayNotBeReadIsRefused)
{
    chmod(m_dir.path("").c_str(), 0777);
    ms3d_fixture::writeFile(m_dir.path("secret.ms3d"), ms3d_fixture::sample().bytes());
    chmod(m_dir.path("secret.ms3d").c_str(), 0200);
    std::string text;
    const int result = asUnprivileged(
        [&](std::string&) {
            ModelProbe m;
            return (int)m_filter.readFile(&m, m_dir.path("secret.ms3d").c_str());
        },
        text);
    EXPECT_EQ(result, Model::ERROR_NO_ACCESS);
}

TEST_F(Ms3dReadTest, HeaderChecks)
{
    const std::string good = ms3d_fixture::sample().bytes();
    std::string badMagic = good;
    badMagic[9] = '1';
    std::string version2 = good, version5 = good;
    version2[10] = 2;
    version5[10] = 5;
    const struct
    {
        const char* what;
        std::string bytes;
        Model::ModelError result;
    } cases[] = {
        {"15 bytes", good.substr(0, 15), Model::ERROR_UNEXPECTED_EOF},
        {"one byte", good.substr(0, 1), Model::ERROR_UNEXPECTED_EOF},
        {"last magic character", badMagic, Model::ERROR_BAD_MAGIC},
        {"version 2", version2, Model::ERROR_UNSUPPORTED_VERSION},
        {"version 5", version5, Model::ERROR_UNSUPPORTED_VERSION},
    };
    for (const auto& c : cases)
    {
        ModelProbe m;
        EXPECT_EQ(read(c.bytes, m), c.result) << c.what;
        EXPECT_TRUE(empty(m)) << c.what;
    }
}

// Every prefix of a file cut before its last joint's end is refused, and leaves nothing.
TEST_F(Ms3dReadTest, EveryTruncationIsRefused)
{
    const std::string good = ms3d_fixture::sample().bytes();
    for (size_t size = 1; size < good.size(); ++size)
    {
        ModelProbe m;
        const Model::ModelError result = read(good.substr(0, size), m);
        EXPECT_EQ(result, Model::ERROR_UNEXPECTED_EOF) << size << " bytes";
        EXPECT_TRUE(empty(m)) << size << " bytes";
    }
}

TEST_F(Ms3dReadTest, TriangleSectionMustHoldItsCountAndTheGroupCount)
{
    File f;
    f.vertices = {{{0, 0, 0}, -1}};
    std::string bytes = f.bytes();
    const size_t triangleCount = 14 + 2 + 15;
    bytes = bytes.substr(0, triangleCount);
    bytes += std::string("\x0a\x00", 2) + std::string(701, '\0');  // 10 triangles, one byte short
    ModelProbe m;
    EXPECT_EQ(read(bytes, m), Model::ERROR_UNEXPECTED_EOF);
    EXPECT_TRUE(empty(m));
}

// Counts read from the file that its bytes cannot hold are refused before anything is made.
TEST_F(Ms3dReadTest, CountsBeyondTheFileAreRefused)
{
    const std::string good = ms3d_fixture::sample().bytes();
    const size_t vertexCount = 14;
    const size_t triangleCount = vertexCount + 2 + 4 * 15;
    const size_t groupCount = triangleCount + 2 + 2 * 70;
    const size_t firstGroupTriangles = groupCount + 2 + 1 + 32;
    const size_t materialCount = groupCount + 2 + 2 * (1 + 32 + 2 + 2 + 1);
    const size_t jointCount = materialCount + 2 + 2 * 361 + 12;
    const size_t firstJointRotations = jointCount + 2 + 89;
    const size_t offsets[] = {vertexCount,   triangleCount, groupCount,         firstGroupTriangles,
                              materialCount, jointCount,    firstJointRotations};
    for (size_t at : offsets)
    {
        std::string bytes = good;
        bytes[at] = '\xff';
        bytes[at + 1] = '\xff';
        ModelProbe m;
        EXPECT_EQ(read(bytes, m), Model::ERROR_UNEXPECTED_EOF) << "count at " << at;
        EXPECT_TRUE(empty(m)) << "count at " << at;
    }
}

// Every index the file holds must name an element of the file; a refused file leaves nothing.
TEST_F(Ms3dReadTest, IndicesOutOfRangeAreRefused)
{
    const struct
    {
        const char* what;
        std::function<void(File&)> corrupt;
    } cases[] = {
        {"triangle corner", [](File& f) { f.triangles[1].corners[2] = 4; }},
        {"group triangle", [](File& f) { f.groups[1].triangles = {0, 2}; }},
        {"group material", [](File& f) { f.groups[0].material = 2; }},
        {"vertex joint", [](File& f) { f.vertices[3].joint = 2; }},
        {"unknown parent", [](File& f) { f.joints[1].parent = "rooty"; }},
        {"own parent", [](File& f) { f.joints[0].parent = "ROOT"; }},
        {"parent cycle", [](File& f) { f.joints[0].parent = "arm"; }},
        {"rate zero", [](File& f) { f.framesPerSecond = 0.0f; }},
        {"rate below zero", [](File& f) { f.framesPerSecond = -30.0f; }},
        {"rate not a number", [](File& f) { f.framesPerSecond = NAN; }},
        {"rate infinite", [](File& f) { f.framesPerSecond = INFINITY; }},
        {"keyframe time infinite", [](File& f) { f.joints[1].translations[0].time = INFINITY; }},
        {"keyframe time not a number", [](File& f) { f.joints[0].rotations[1].time = NAN; }},
    };
    for (const auto& c : cases)
    {
        File f = ms3d_fixture::sample();
        c.corrupt(f);
        ModelProbe m;
        EXPECT_EQ(read(f, m), Model::ERROR_BAD_DATA) << c.what;
        EXPECT_TRUE(empty(m)) << c.what;
    }
}

TEST_F(Ms3dReadTest, IndicesThatNameNothingOnPurposeAreAccepted)
{
    File f = ms3d_fixture::sample();
    f.groups[0].material = -1;
    f.vertices[0].joint = -1;
    f.joints[0].parent = "";
    f.joints[1].parent = "";
    f.framesPerSecond = NAN;  // no animation: the rate is not used
    f.totalFrames = 0;
    f.joints[0].rotations[0].time = NAN;
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_groups[0]->m_materialIndex, -1);
    EXPECT_EQ(m.m_joints[1]->m_parent, -1);
    EXPECT_TRUE(m.m_skelAnims.empty());
}

TEST_F(Ms3dReadTest, ParentsMayFollowTheirChildren)
{
    File f = ms3d_fixture::sample();
    f.joints[0].parent = "Arm";
    f.joints[1].parent = "";
    ModelProbe m;
    ASSERT_EQ(read(f, m), Model::ERROR_NONE);
    EXPECT_EQ(m.m_joints[0]->m_parent, 1);
    EXPECT_EQ(m.m_joints[1]->m_parent, -1);
}

// As the game registers them: the registry hands ".ms3d" names to this filter, and a loaded
// model records nothing of its load but records the edits after it.
TEST_F(Ms3dReadTest, ReadsAndWritesThroughTheRegistry)
{
    FilterManager::release();
    FilterManager* registry = FilterManager::getInstance();
    registry->registerFilter(new Mm3dFilter());
    registry->registerFilter(new Ms3dFilter());
    ms3d_fixture::writeFile(m_dir.path("a.MS3D"), ms3d_fixture::sample().bytes());
    ModelProbe m;
    ASSERT_EQ(registry->readFile(&m, m_dir.path("a.MS3D").c_str()), Model::ERROR_NONE);
    EXPECT_EQ(m.m_joints.size(), 2u);
    EXPECT_EQ(m.getAnimCount(Model::ANIMMODE_SKELETAL), 1u);
    EXPECT_TRUE(m.m_undoEnabled);
    EXPECT_FALSE(m.canUndo());
    EXPECT_EQ(registry->writeFile(&m, m_dir.path("b.ms3d").c_str()), Model::ERROR_NONE);
    EXPECT_TRUE(m.canUndo());  // the writer's edits
    FilterManager::release();
}

// ---- files of other tools ----------------------------------------------------------------

struct OutsideFile
{
    const char* name;
    unsigned vertices;
    unsigned triangles;
    unsigned groups;
    unsigned materials;  // those with a texture; the others are deleted
    const char* firstGroup;
    int firstGroupMaterial;
};

// What the files of other tools hold.
const OutsideFile OUTSIDE_FILES[] = {
    {"twospheres.ms3d", 124, 240, 2, 0, "Sphere01", -1},
    {"twospheres_withmats.ms3d", 124, 240, 2, 0, "Sphere01", -1},  // both without texture
    {"jeep1.ms3d", 1190, 2032, 7, 1, "frw", 0},
    {"Wuson.ms3d", 2117, 3732, 1, 0, "default", -1},
};

TEST(Ms3dOutsideFiles, ReadWithTheCountsTheyHold)
{
    for (const OutsideFile& c : OUTSIDE_FILES)
    {
        ModelProbe m;
        Ms3dFilter f;
        ASSERT_EQ(f.readFile(&m, ms3d_fixture::outsideFile(c.name).c_str()), Model::ERROR_NONE)
            << c.name;
        EXPECT_EQ(m.m_vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.m_triangles.size(), c.triangles) << c.name;
        ASSERT_EQ(m.m_groups.size(), c.groups) << c.name;
        EXPECT_EQ(m.m_materials.size(), c.materials) << c.name;
        EXPECT_EQ(m.m_groups[0]->m_name, c.firstGroup) << c.name;
        EXPECT_EQ(m.m_groups[0]->m_materialIndex, c.firstGroupMaterial) << c.name;
        EXPECT_TRUE(m.m_joints.empty()) << c.name;
    }
}

TEST(Ms3dOutsideFiles, WindowsStyleTexturePathNamesTheFileBesideTheModel)
{
    ModelProbe m;
    Ms3dFilter f;
    ASSERT_EQ(f.readFile(&m, ms3d_fixture::outsideFile("jeep1.ms3d").c_str()), Model::ERROR_NONE);
    ASSERT_EQ(m.m_materials.size(), 1u);  // ".\jeep1.jpg"
    EXPECT_EQ(m.m_materials[0]->m_name, "Material01");
    EXPECT_EQ(m.m_materials[0]->m_filename, "/usr/share/assimp/models/MS3D/jeep1.jpg");
    EXPECT_EQ(m.m_materials[0]->m_alphaFilename, "");
}

}  // namespace
