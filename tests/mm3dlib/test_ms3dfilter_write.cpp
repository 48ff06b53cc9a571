// The MS3D writer: the edits that bring a model into the format's shape, the bytes it writes,
// its refusals and failures, and round trips through the reader.

#include "mm3dlib/ms3dfilter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/common/file_size_limit.h"
#include "tests/common/link_cases.h"
#include "tests/common/unprivileged.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/ms3d_fixture.h"
#include "tests/mm3dlib/texture_fixture.h"

using ms3d_fixture::File;

namespace
{
// Texture coordinates pass through 1 - t in single precision on the way out and back.
const float T_TOLERANCE = 2 * FLT_EPSILON;

class Ms3dWriteTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return m_dir.path(name); }

    // The folder of the test's files as the filter sees it: resolved, ending in '/'.
    std::string folder() const
    {
        char resolved[PATH_MAX];
        EXPECT_NE(realpath(m_dir.path("").c_str(), resolved), nullptr);
        return std::string(resolved) + "/";
    }

    Model::ModelError write(ModelProbe& model, const std::string& name = "out.ms3d")
    {
        return m_filter.writeFile(&model, path(name).c_str());
    }

    // Writes the model and parses what was written.
    File written(ModelProbe& model)
    {
        File f;
        EXPECT_EQ(write(model), Model::ERROR_NONE) << model.getFilterSpecificError();
        EXPECT_TRUE(ms3d_fixture::parse(ms3d_fixture::readFile(path("out.ms3d")), f));
        return f;
    }

    Model::ModelError readBack(ModelProbe& model, const std::string& name = "out.ms3d")
    {
        return m_filter.readFile(&model, path(name).c_str());
    }

    texture_fixture::TempDir m_dir;
    Ms3dFilter m_filter;
};

// The elements the file keeps are equal in both models (texture t within rounding).
void expectSameElements(const ModelProbe& a, const ModelProbe& b)
{
    ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
    for (size_t v = 0; v < a.m_vertices.size(); ++v)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((float)a.m_vertices[v]->m_coord[i], b.m_vertices[v]->m_coord[i]) << v;
        EXPECT_EQ(a.m_vertices[v]->m_jointIndex, b.m_vertices[v]->m_jointIndex) << v;
    }
    ASSERT_EQ(a.m_triangles.size(), b.m_triangles.size());
    for (size_t t = 0; t < a.m_triangles.size(); ++t)
    {
        const Model::Triangle* ta = a.m_triangles[t];
        const Model::Triangle* tb = b.m_triangles[t];
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ta->m_vertexIndices[i], tb->m_vertexIndices[i]) << t;
            EXPECT_EQ(ta->m_s[i], tb->m_s[i]) << t;
            EXPECT_NEAR(ta->m_t[i], tb->m_t[i], T_TOLERANCE) << t;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ((float)ta->m_smoothNormals[i][k], tb->m_smoothNormals[i][k]) << t;
        }
    }
    ASSERT_EQ(a.m_groups.size(), b.m_groups.size());
    for (size_t g = 0; g < a.m_groups.size(); ++g)
    {
        EXPECT_EQ(a.m_groups[g]->m_name, b.m_groups[g]->m_name);
        EXPECT_EQ(a.m_groups[g]->m_triangleIndices, b.m_groups[g]->m_triangleIndices) << g;
        EXPECT_EQ(a.m_groups[g]->m_materialIndex, b.m_groups[g]->m_materialIndex) << g;
    }
    ASSERT_EQ(a.m_materials.size(), b.m_materials.size());
    for (size_t m = 0; m < a.m_materials.size(); ++m)
    {
        const Model::Material* ma = a.m_materials[m];
        const Model::Material* mb = b.m_materials[m];
        EXPECT_EQ(ma->m_name, mb->m_name);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(ma->m_ambient[i], mb->m_ambient[i]);
            EXPECT_EQ(ma->m_diffuse[i], mb->m_diffuse[i]);
            EXPECT_EQ(ma->m_specular[i], mb->m_specular[i]);
            EXPECT_EQ(ma->m_emissive[i], mb->m_emissive[i]);
        }
        EXPECT_EQ(ma->m_shininess, mb->m_shininess);
        EXPECT_EQ(ma->m_filename, mb->m_filename);
        EXPECT_EQ(ma->m_alphaFilename, mb->m_alphaFilename);
    }
    ASSERT_EQ(a.m_joints.size(), b.m_joints.size());
    for (size_t j = 0; j < a.m_joints.size(); ++j)
    {
        EXPECT_EQ(a.m_joints[j]->m_name, b.m_joints[j]->m_name);
        EXPECT_EQ(a.m_joints[j]->m_parent, b.m_joints[j]->m_parent);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ((float)a.m_joints[j]->m_localRotation[i], b.m_joints[j]->m_localRotation[i]);
            EXPECT_EQ((float)a.m_joints[j]->m_localTranslation[i],
                      b.m_joints[j]->m_localTranslation[i]);
        }
    }
}

// Every keyframe of skeletal animation 0, in the model's own order.
struct KeyRow
{
    unsigned joint;
    unsigned frame;
    bool rotation;
    double values[3];
};

std::vector<KeyRow> keyframes(const ModelProbe& m)
{
    std::vector<KeyRow> rows;
    if (m.m_skelAnims.empty())
        return rows;
    const Model::SkelAnim* anim = m.m_skelAnims[0];
    for (unsigned j = 0; j < anim->m_keyframesByJoint.size(); ++j)
        for (const Model::Keyframe* k : anim->m_keyframesByJoint[j])
            rows.push_back({j, k->m_frame, k->m_isRotation,
                            {k->m_values[0], k->m_values[1], k->m_values[2]}});
    return rows;
}

TEST_F(Ms3dWriteTest, WritesTheFieldsOfEveryRecord)
{
    ms3d_fixture::writeFile(path("in.ms3d"), ms3d_fixture::sample().bytes());
    ModelProbe m;
    ASSERT_EQ(m_filter.readFile(&m, path("in.ms3d").c_str()), Model::ERROR_NONE);
    m.m_materials[1]->m_filename = folder() + "tex/eye.png";
    m.m_materials[1]->m_name = std::string(40, 'n');
    m.m_groups[0]->m_name = std::string(32, 'g');
    const File f = written(m);

    EXPECT_EQ(f.magic, "MS3D000000");
    EXPECT_EQ(f.version, 4);
    // The groups shared vertices 1 and 2: the tail has copies of its own.
    ASSERT_EQ(f.vertices.size(), 6u);
    EXPECT_EQ(f.vertices[0].flags, 1);
    EXPECT_EQ(f.vertices[1].references, 1);
    EXPECT_EQ(f.vertices[1].joint, 0);
    ASSERT_EQ(f.triangles.size(), 2u);
    EXPECT_EQ(f.triangles[1].flags, 1);
    EXPECT_EQ(f.triangles[1].smoothing, 0);
    EXPECT_EQ(f.triangles[0].group, 0);
    EXPECT_EQ(f.triangles[1].group, 1);
    EXPECT_EQ(f.triangles[1].t[2], 0.25f);  // 1 - the model's 0.75
    EXPECT_EQ(f.triangles[1].s[0], 0.5f);
    EXPECT_EQ(f.triangles[1].normals[1][2], 1.0f);
    ASSERT_EQ(f.groups.size(), 2u);
    EXPECT_EQ(f.groups[0].name, std::string(32, 'g'));  // fills the field without a NUL
    EXPECT_EQ(f.groups[1].triangles, std::vector<uint16_t>{1});
    EXPECT_EQ(f.groups[1].material, 1);
    ASSERT_EQ(f.materials.size(), 2u);
    EXPECT_EQ(f.materials[1].name, std::string(31, 'n'));  // byte 31 is 0
    EXPECT_EQ(f.materials[1].texture, ".\\tex\\eye.png");
    EXPECT_EQ(f.materials[1].alpha, ".\\eye_a.png");
    EXPECT_EQ(f.materials[0].texture, ".\\skin.png");
    EXPECT_EQ(f.materials[1].transparency, 1.0f);
    EXPECT_EQ(f.materials[1].mode, 0);
    EXPECT_EQ(f.materials[1].shininess, 12.5f);
    EXPECT_EQ(f.materials[1].diffuse[3], 0.75f);
    EXPECT_EQ(f.framesPerSecond, 30.0f);
    EXPECT_EQ(f.currentTime, 1.0f);
    EXPECT_EQ(f.totalFrames, 10);
    ASSERT_EQ(f.joints.size(), 2u);
    EXPECT_EQ(f.joints[1].flags, 8);
    EXPECT_EQ(f.joints[1].name, "arm");
    EXPECT_EQ(f.joints[1].parent, "root");
    EXPECT_EQ(f.joints[0].parent, "");
    EXPECT_EQ(f.joints[1].position[1], 1.0f);
    ASSERT_EQ(f.joints[0].rotations.size(), 2u);
    ASSERT_EQ(f.joints[0].translations.size(), 1u);
    EXPECT_EQ(f.joints[0].rotations[1].time, (float)(4.0 / 30.0));
    EXPECT_EQ(f.joints[0].rotations[1].values[2], 6.0f);
    EXPECT_EQ(f.joints[1].translations[0].time, (float)(10.0 / 30.0));
}

TEST_F(Ms3dWriteTest, ModelWithoutAnimationWritesTheDefaultRate)
{
    ModelProbe m;
    model_fixture::appendVertex(m, 0, 0, 0);
    const File f = written(m);
    EXPECT_EQ(f.framesPerSecond, 30.0f);
    EXPECT_EQ(f.currentTime, 1.0f);
    EXPECT_EQ(f.totalFrames, 0);
    EXPECT_EQ(f.vertices.size(), 1u);
    EXPECT_TRUE(f.groups.empty());  // no triangle needed a group
}

TEST_F(Ms3dWriteTest, AnimationsAreLaidEndToEnd)
{
    ModelProbe m;
    model_fixture::appendJoint(m, -1, std::vector<double>(3, 0.0).data(),
                               std::vector<double>(3, 0.0).data());
    model_fixture::appendSkelAnim(m, "first", 10, 20.0);
    model_fixture::appendSkelAnim(m, "second", 5, 5.0);
    model_fixture::appendKeyframe(m, 0, 0, 4, true, 0.5, 0, 0);
    model_fixture::appendKeyframe(m, 1, 0, 2, true, 1, 2, 3);
    model_fixture::appendKeyframe(m, 1, 0, 2, false, 4, 5, 6);
    const File f = written(m);
    EXPECT_EQ(f.totalFrames, 15);
    EXPECT_EQ(f.framesPerSecond, 20.0f);  // the first animation's rate
    ASSERT_EQ(f.joints[0].rotations.size(), 2u);
    EXPECT_EQ(f.joints[0].rotations[0].time, (float)(5.0 / 20.0));
    EXPECT_EQ(f.joints[0].rotations[1].time, (float)(13.0 / 20.0));
    ASSERT_EQ(f.joints[0].translations.size(), 1u);
    EXPECT_EQ(f.joints[0].translations[0].time, (float)(13.0 / 20.0));

    ModelProbe back;
    ASSERT_EQ(readBack(back), Model::ERROR_NONE);
    ASSERT_EQ(back.m_skelAnims.size(), 1u);
    EXPECT_EQ(back.getAnimName(Model::ANIMMODE_SKELETAL, 0), std::string("Keyframe"));
    EXPECT_EQ(back.getAnimFrameCount(Model::ANIMMODE_SKELETAL, 0), 15u);
    EXPECT_TRUE(back.hasSkelAnimKeyframe(0, 4, 0, true));
    double x, y, z;
    ASSERT_TRUE(back.getSkelAnimKeyframe(0, 12, 0, false, x, y, z));
    EXPECT_EQ(z, 6.0);
}

// Whatever the rate, a written keyframe reads back at its own frame.
TEST_F(Ms3dWriteTest, KeyframesReadBackAtTheirFrames)
{
    const double rates[] = {30.0, 24.0, 7.0, 1000.0, 0.3};
    for (double rate : rates)
    {
        ModelProbe m;
        const double zero[3] = {0, 0, 0};
        model_fixture::appendJoint(m, -1, zero, zero);
        model_fixture::appendSkelAnim(m, "a", 3000, rate);
        for (unsigned frame = 0; frame < 3000; frame += 7)
            model_fixture::appendKeyframe(m, 0, 0, frame, frame % 2 == 0, frame, 0, 0);
        ASSERT_EQ(write(m), Model::ERROR_NONE);
        ModelProbe back;
        ASSERT_EQ(readBack(back), Model::ERROR_NONE);
        const std::vector<KeyRow> before = keyframes(m), after = keyframes(back);
        ASSERT_EQ(before.size(), after.size()) << rate;
        for (size_t k = 0; k < before.size(); ++k)
        {
            EXPECT_EQ(before[k].frame, after[k].frame) << rate;
            EXPECT_EQ(before[k].rotation, after[k].rotation) << rate;
            EXPECT_EQ(before[k].values[0], after[k].values[0]) << rate;
        }
    }
}

TEST_F(Ms3dWriteTest, TrianglesOutsideEveryGroupGoToUngrouped)
{
    ModelProbe m;
    model_fixture::appendVertex(m, 0, 0, 0);
    model_fixture::appendVertex(m, 1, 0, 0);
    model_fixture::appendVertex(m, 0, 1, 0);
    model_fixture::appendVertex(m, 1, 1, 0);
    model_fixture::appendTriangle(m, 0, 1, 2);
    model_fixture::appendTriangle(m, 1, 3, 2);
    model_fixture::appendTriangle(m, 0, 2, 3);
    model_fixture::appendGroup(m, {1});
    const File f = written(m);
    ASSERT_EQ(f.groups.size(), 2u);
    EXPECT_EQ(f.groups[1].name, "Ungrouped");
    EXPECT_EQ(f.groups[1].triangles, (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(f.triangles[0].group, 1);
    EXPECT_EQ(f.triangles[1].group, 0);
    EXPECT_EQ(f.triangles[2].group, 1);
    // The model keeps the new group; the ungrouped triangles share their welded corners
    // again, the grouped one has corners of its own.
    ASSERT_EQ(m.m_groups.size(), 2u);
    EXPECT_EQ(m.m_groups[1]->m_name, "Ungrouped");
    EXPECT_EQ(m.m_vertices.size(), 4u + 3u);
    EXPECT_EQ(m.getSelectedVertexCount(), 0u);
    EXPECT_EQ(m.getSelectedTriangleCount(), 0u);
}

TEST_F(Ms3dWriteTest, TheEditsAreOneUndoStep)
{
    ModelProbe m;
    model_fixture::build(m);
    m.setUndoEnabled(true);
    ASSERT_EQ(write(m), Model::ERROR_NONE);
    EXPECT_EQ(m.getUndoOpName(), std::string("Changes for save"));
    const size_t vertices = m.m_vertices.size();
    m.undo();
    EXPECT_EQ(m.m_vertices.size(), 4u);
    m.redo();
    EXPECT_EQ(m.m_vertices.size(), vertices);
}

TEST_F(Ms3dWriteTest, ColourMaterialIsWrittenWithoutTextureAndReadBackDeleted)
{
    ModelProbe m;
    model_fixture::build(m);  // two colour materials, no file names
    const File f = written(m);
    ASSERT_EQ(f.materials.size(), 2u);
    EXPECT_EQ(f.materials[0].texture, "");
    EXPECT_EQ(f.materials[0].alpha, "");
    ModelProbe back;
    ASSERT_EQ(readBack(back), Model::ERROR_NONE);
    EXPECT_TRUE(back.m_materials.empty());
    EXPECT_EQ(back.m_groups[0]->m_materialIndex, -1);
}

TEST_F(Ms3dWriteTest, JointNamesMustStayApartInTheFile)
{
    const struct
    {
        const char* first;
        const char* second;
        bool collide;
    } cases[] = {
        {"arm", "arm", true},
        {"Arm", "aRM", true},  // parents are found ignoring case
        {"a_long_joint_name_of_31_chars_x1", "a_long_joint_name_of_31_chars_x2", true},
        {"a_long_joint_name_of_30_chars1", "a_long_joint_name_of_30_chars2", false},
        {"arm", "arms", false},
    };
    for (const auto& c : cases)
    {
        ModelProbe m;
        const double zero[3] = {0, 0, 0};
        model_fixture::appendJoint(m, -1, zero, zero);
        model_fixture::appendJoint(m, 0, zero, zero);
        m.m_joints[0]->m_name = c.first;
        m.m_joints[1]->m_name = c.second;
        model_fixture::appendTriangle(m, 0, 0, 0);  // ungrouped: the writer would add a group
        std::filesystem::remove(path("out.ms3d"));
        const Model::ModelError result = write(m);
        if (c.collide)
        {
            EXPECT_EQ(result, Model::ERROR_FILTER_SPECIFIC) << c.first;
            EXPECT_EQ(Model::errorToString(result, &m),
                      std::string("Bone joints must have unique names."));
            EXPECT_FALSE(std::filesystem::exists(path("out.ms3d"))) << c.first;
            EXPECT_TRUE(m.m_groups.empty()) << c.first;  // the model is not edited
        }
        else
        {
            EXPECT_EQ(result, Model::ERROR_NONE) << c.first;
        }
    }
}

TEST_F(Ms3dWriteTest, BadArgumentsAndTargetsThatCannotBeOpened)
{
    ModelProbe m;
    model_fixture::build(m);
    EXPECT_EQ(m_filter.writeFile(nullptr, path("a.ms3d").c_str()), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(m_filter.writeFile(&m, nullptr), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(m_filter.writeFile(&m, ""), Model::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(write(m, "no_such_folder/a.ms3d"), Model::ERROR_NO_FILE);
    std::filesystem::create_directory(path("folder.ms3d"));
    EXPECT_EQ(write(m, "folder.ms3d"), Model::ERROR_FILE_OPEN);
    // Nothing was edited for a file that could not be opened.
    EXPECT_EQ(m.m_vertices.size(), 4u);
}

TEST_F(Ms3dWriteTest, AFailedWriteKeepsTheOldFile)
{
    ModelProbe m;
    model_fixture::build(m);
    ms3d_fixture::writeFile(path("out.ms3d"), "old content");
    Model::ModelError result;
    {
        FileSizeLimit limit(64);
        result = write(m);
    }
    EXPECT_EQ(result, Model::ERROR_FILTER_SPECIFIC);
    const std::string text = m.getFilterSpecificError();
    EXPECT_NE(text.find("out.ms3d"), std::string::npos) << text;
    EXPECT_NE(text.find("File too large"), std::string::npos) << text;
    EXPECT_EQ(ms3d_fixture::readFile(path("out.ms3d")), "old content");
    EXPECT_FALSE(std::filesystem::exists(path("out.ms3d.tmp")));
}

// A link is written through: the file it leads to takes the bytes and the links stay; texture
// paths stay relative to the folder of the name given. A target that cannot be opened leaves the
// model unedited.
TEST_F(Ms3dWriteTest, WritesThroughSymbolicLinks)
{
    for (const link_cases::Case& c : link_cases::cases())
    {
        SCOPED_TRACE(c.what);
        link_cases::Folder folder(c);
        ModelProbe m;
        model_fixture::build(m);
        for (Model::Material* material : m.m_materials)
            material->m_filename = folder.path("tex/" + material->m_name + ".png");
        const auto before = folder.snapshot();
        const Model::ModelError result = m_filter.writeFile(&m, folder.path("out").c_str());
        if (c.error != 0)
        {
            EXPECT_EQ(result, c.error == ENOENT ? Model::ERROR_NO_FILE : Model::ERROR_FILE_OPEN);
            EXPECT_EQ(folder.changed(before), std::set<std::string>());
            EXPECT_EQ(m.m_vertices.size(), 4u);
            continue;
        }
        ASSERT_EQ(result, Model::ERROR_NONE) << m.getFilterSpecificError();
        EXPECT_EQ(folder.changed(before), std::set<std::string>{c.reaches});
        ModelProbe back;
        ASSERT_EQ(m_filter.readFile(&back, folder.path("out").c_str()), Model::ERROR_NONE);
        expectSameElements(m, back);
    }
}

// Where the temporary file cannot be made the write fails before the model is shaped: no
// "Ungrouped" group and no split vertices are left behind.
TEST_F(Ms3dWriteTest, AWriteThatCannotStartLeavesTheModelUnedited)
{
    ModelProbe m;
    model_fixture::build(m);
    model_fixture::appendTriangle(m, 0, 2, 3);  // in no group
    ms3d_fixture::writeFile(path("out.ms3d"), "old content");
    std::filesystem::create_directory(path("out.ms3d.tmp"));
    EXPECT_EQ(write(m), Model::ERROR_FILTER_SPECIFIC);
    const std::string text = m.getFilterSpecificError();
    EXPECT_NE(text.find(path("out.ms3d.tmp")), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EISDIR)), std::string::npos) << text;
    EXPECT_EQ(m.m_groups.size(), 2u);
    EXPECT_EQ(m.m_vertices.size(), 4u);
    EXPECT_EQ(ms3d_fixture::readFile(path("out.ms3d")), "old content");
}

TEST_F(Ms3dWriteTest, PermissionFailuresLeaveTheOldFileAndNoTemporaryFile)
{
    const auto writeAs = [&](const std::string& name, std::string& text) {
        return asUnprivileged(
            [&](std::string& out) {
                ModelProbe m;
                model_fixture::build(m);
                const int result = write(m, name);
                out = m.getFilterSpecificError();
                return result;
            },
            text);
    };
    std::string text;
    chmod(path("").c_str(), 0777);

    ms3d_fixture::writeFile(path("locked.ms3d"), "old content");
    chmod(path("locked.ms3d").c_str(), 0444);
    EXPECT_EQ(writeAs("locked.ms3d", text), Model::ERROR_NO_ACCESS);
    EXPECT_EQ(ms3d_fixture::readFile(path("locked.ms3d")), "old content");
    EXPECT_FALSE(std::filesystem::exists(path("locked.ms3d.tmp")));

    std::filesystem::create_directory(path("shut"));
    chmod(path("shut").c_str(), 0555);
    EXPECT_EQ(writeAs("shut/new.ms3d", text), Model::ERROR_NO_ACCESS);
    EXPECT_TRUE(std::filesystem::is_empty(path("shut")));

    // A file of another user in a sticky folder: writable, but it cannot be replaced.
    if (geteuid() != 0)
        GTEST_SKIP() << "the rename failure needs a file of another user";
    std::filesystem::create_directory(path("sticky"));
    chmod(path("sticky").c_str(), 01777);
    ms3d_fixture::writeFile(path("sticky/theirs.ms3d"), "old content");
    chmod(path("sticky/theirs.ms3d").c_str(), 0666);
    EXPECT_EQ(writeAs("sticky/theirs.ms3d", text), Model::ERROR_FILTER_SPECIFIC);
    EXPECT_NE(text.find(path("sticky/theirs.ms3d")), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EPERM)), std::string::npos) << text;
    EXPECT_EQ(ms3d_fixture::readFile(path("sticky/theirs.ms3d")), "old content");
    EXPECT_FALSE(std::filesystem::exists(path("sticky/theirs.ms3d.tmp")));
}

// A model whose counts the format's fields cannot hold is refused after the writer's edits and
// before a byte is written.
TEST_F(Ms3dWriteTest, CountsTheFieldsCannotHoldAreRefused)
{
    const double zero[3] = {0, 0, 0};
    const struct
    {
        const char* limit;
        std::function<void(ModelProbe&)> build;
    } cases[] = {
        {"65535 vertices",
         [](ModelProbe& m) {
             for (int v = 0; v < 65536; ++v)
                 model_fixture::appendVertex(m, v, 0, 0);
         }},
        {"128 bone joints",
         [&](ModelProbe& m) {
             for (int j = 0; j < 129; ++j)
             {
                 model_fixture::appendJoint(m, -1, zero, zero);
                 m.m_joints.back()->m_name = "j" + std::to_string(j);
             }
         }},
        {"128 materials",
         [](ModelProbe& m) {
             for (int i = 0; i < 129; ++i)
                 m.addColorMaterial("c");
         }},
        {"256 groups",
         [](ModelProbe& m) {
             for (int g = 0; g < 257; ++g)
                 model_fixture::appendGroup(m, {});
         }},
        {"65535 rotation and 65535 translation keyframes",
         [&](ModelProbe& m) {
             model_fixture::appendJoint(m, -1, zero, zero);
             model_fixture::appendSkelAnim(m, "long", 65536, 30.0);
             for (unsigned f = 0; f < 65536; ++f)
                 model_fixture::appendKeyframe(m, 0, 0, f, false, 0, 0, 0);
         }},
        {"too long for an MS3D file at its frame rate",
         [&](ModelProbe& m) {
             model_fixture::appendJoint(m, -1, zero, zero);
             model_fixture::appendSkelAnim(m, "slow", 3, 1e-40);
             model_fixture::appendKeyframe(m, 0, 0, 2, true, 0, 0, 0);
         }},
    };
    for (const auto& c : cases)
    {
        ModelProbe m;
        c.build(m);
        ms3d_fixture::writeFile(path("out.ms3d"), "old content");
        EXPECT_EQ(write(m), Model::ERROR_FILTER_SPECIFIC) << c.limit;
        const std::string text = m.getFilterSpecificError();
        EXPECT_NE(text.find(c.limit), std::string::npos) << text;
        EXPECT_EQ(ms3d_fixture::readFile(path("out.ms3d")), "old content") << c.limit;
    }
}

// A written file read back gives the model as the writer's edits left it, and every prefix of
// the file is refused.
TEST_F(Ms3dWriteTest, RoundTripOfTheSample)
{
    ms3d_fixture::writeFile(path("in.ms3d"), ms3d_fixture::sample().bytes());
    ModelProbe m;
    ASSERT_EQ(m_filter.readFile(&m, path("in.ms3d").c_str()), Model::ERROR_NONE);
    ASSERT_EQ(write(m), Model::ERROR_NONE);
    ModelProbe back;
    ASSERT_EQ(readBack(back), Model::ERROR_NONE);
    expectSameElements(m, back);
    const std::vector<KeyRow> before = keyframes(m), after = keyframes(back);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k)
    {
        EXPECT_EQ(before[k].joint, after[k].joint);
        EXPECT_EQ(before[k].frame, after[k].frame);
        EXPECT_EQ(before[k].rotation, after[k].rotation);
        EXPECT_EQ(before[k].values[1], after[k].values[1]);
    }

    const std::string bytes = ms3d_fixture::readFile(path("out.ms3d"));
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        ms3d_fixture::writeFile(path("cut.ms3d"), bytes.substr(0, size));
        ModelProbe cut;
        EXPECT_NE(readBack(cut, "cut.ms3d"), Model::ERROR_NONE) << size;
        EXPECT_TRUE(cut.m_vertices.empty() && cut.m_joints.empty()) << size;
    }
}

TEST_F(Ms3dWriteTest, RoundTripOfFilesOfOtherTools)
{
    for (const char* name : {"twospheres.ms3d", "twospheres_withmats.ms3d", "jeep1.ms3d"})
    {
        ModelProbe m;
        ASSERT_EQ(m_filter.readFile(&m, ms3d_fixture::outsideFile(name).c_str()),
                  Model::ERROR_NONE)
            << name;
        const size_t triangles = m.m_triangles.size();
        ASSERT_EQ(write(m), Model::ERROR_NONE) << name;
        EXPECT_EQ(m.m_triangles.size(), triangles) << name;
        ModelProbe back;
        ASSERT_EQ(readBack(back), Model::ERROR_NONE) << name;
        expectSameElements(m, back);
    }
}

}  // namespace
