/*
 * Checks the path helpers, the directory lookups and normalize3. Functions that work on text alone
 * run through plain tables, while those that read a directory use a fixture that makes a new
 * folder for each test. Relative and absolute paths are also tested as a pair: the output of
 * getRelativePath, given to getAbsolutePath with the same folder, must return the original path.
 */
#include "mm3dlib/misc.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mm3dlib/log.h"

namespace
{

// A temporary folder holding a few empty files; removed again at the end of the test.
class TempFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/mm3d_misc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The mixed upper and lower case lets the tests see whether a lookup ignores case and
        // returns the spelling on disk.
        for (const char* name : {"tex1.png", "Texture.png", "Hull.PNG", "other.txt"})
            std::ofstream(m_dir + "/" + name).put('x');
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string m_dir;
};

}  // namespace

TEST(MiscTest, SeparatorsAndAbsolutePaths)
{
    char s[] = "a/b\\c/d";
    replaceSlash(s);
    EXPECT_STREQ(s, "a\\b\\c\\d");
    replaceBackslash(s);
    EXPECT_STREQ(s, "a/b/c/d");
    replaceSlash(static_cast<char*>(nullptr));
    replaceBackslash(static_cast<char*>(nullptr));
    std::string str = "x\\y\\z";
    replaceBackslash(str);
    EXPECT_EQ(str, "x/y/z");

    // A drive letter and colon are enough without a slash, whereas a single leading backslash does
    // not count as absolute.
    EXPECT_TRUE(pathIsAbsolute("c:x"));
    EXPECT_TRUE(pathIsAbsolute("/x"));
    EXPECT_FALSE(pathIsAbsolute("\\x"));
    EXPECT_FALSE(pathIsAbsolute("x/y"));
    EXPECT_FALSE(pathIsAbsolute(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(pathIsAbsolute(""));
}

TEST(MiscTest, FileNameAndFolderOfAPath)
{
    EXPECT_EQ(getFilePathFromPath("data/models/ball.mm3d"), "data/models/");
    EXPECT_EQ(getFileNameFromPath("data\\models\\ball.mm3d"), "ball.mm3d");
    EXPECT_EQ(getFilePathFromPath(static_cast<const char*>(nullptr)), ".");
    EXPECT_EQ(getFileNameFromPath(static_cast<const char*>(nullptr)), ".");
}

TEST(MiscTest, ReplaceExtensionLooksAtTheLastComponentOnly)
{
    struct Case
    {
        const char* file;
        const char* expected;
    };
    // The dot in "dir.old/model" belongs to the folder, so the extension is appended there. In
    // "a.b/c.d.ms3d" only the text after the last dot is replaced.
    const Case cases[] = {
        {"model.ms3d", "model.mm3d"},
        {"dir.old/model", "dir.old/model.mm3d"},
        {"dir.old\\model", "dir.old\\model.mm3d"},
        {"a.b/c.d.ms3d", "a.b/c.d.mm3d"},
        {"model", "model.mm3d"},
        {"model.", "model.mm3d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceExtension(c.file, "mm3d"), c.expected) << c.file;
    EXPECT_EQ(replaceExtension(nullptr, "mm3d"), "");
}

TEST(MiscTest, RelativePath)
{
    struct Case
    {
        const char* dir;
        const char* path;
        const char* expected;
    };
    // Whole folder names are compared, not characters: "/ab/x" and "/abc/d.png" share the text
    // "/ab" but no folder, so the result climbs two levels, out of x and out of ab. A trailing
    // slash on the folder adds no level.
    const Case cases[] = {
        {"C:/models/ship", "C:/models/tex/hull.png", "./../tex/hull.png"},
        {"C:/models/ship/", "C:/models/tex/hull.png", "./../tex/hull.png"},
        {"C:/models/ship", "C:/models/ship/hull.png", "./hull.png"},
        {"/a/b", "/c/d.png", "./../../c/d.png"},
        {"/ab/x", "/abc/d.png", "./../../abc/d.png"},
        {"C:/models", "tex/hull.png", "tex/hull.png"},      // not absolute: unchanged
        {"C:/models/ship", "D:/tex/hull.png", "D:/tex/hull.png"},  // no common folder
        {"/models", "C:/tex/hull.png", "C:/tex/hull.png"},
        {"", "/x/y.png", "/x/y.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getRelativePath(c.dir, c.path), c.expected) << c.dir << " + " << c.path;
    EXPECT_EQ(getRelativePath(nullptr, "/x"), "");
    EXPECT_EQ(getRelativePath("/x", nullptr), "");
}

TEST(MiscTest, AbsolutePathNeverClimbsAboveTheRoot)
{
    struct Case
    {
        const char* dir;
        const char* path;
        const char* expected;
    };
    // Each leading ".." removes one folder: "C:/a/b" with "../../c.png" loses b, then a. At the
    // root any further ".." is dropped. A relative folder has no root, so "models/ship" with three
    // ".." uses up two and keeps the third in front of the result.
    const Case cases[] = {
        {"C:/models/ship/", "./../tex/hull.png", "C:/models/tex/hull.png"},
        {"C:/models/ship", "hull.png", "C:/models/ship/hull.png"},
        {"C:/a/b", "../../c.png", "C:/c.png"},
        {"C:/a/b", "../../../c.png", "C:/c.png"},
        {"C:/a", "../../c.png", "C:/c.png"},
        {"/a/b", "../../../../c.png", "/c.png"},
        {"/a", "./.././c.png", "/c.png"},
        {"/a", "x/../c.png", "/a/x/../c.png"},  // only leading parts are resolved
        {"models/ship", "../../../c.png", "../c.png"},
        {"/a", "/b/c.png", "/b/c.png"},         // absolute: unchanged
        {"", "c.png", "c.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAbsolutePath(c.dir, c.path), c.expected) << c.dir << " + " << c.path;
    EXPECT_EQ(getAbsolutePath(nullptr, "x"), "");
    EXPECT_EQ(getAbsolutePath("/x", nullptr), "");

    // A round trip through the relative form gives the absolute path back.
    const std::string rel = getRelativePath("/home/u/models/ship", "/home/u/tex/a/hull.png");
    // The relative form climbs out of ship and models to the shared folder "/home/u", then goes
    // down through tex and a.
    EXPECT_EQ(getAbsolutePath("/home/u/models/ship", rel), "/home/u/tex/a/hull.png");
}

// The path functions report their results and failures through the log, which is silent by default.
TEST(MiscTest, PathFunctionsLogTheirResults)
{
    log_enable_debug(true);
    log_enable_error(true);
    testing::internal::CaptureStderr();
    getRelativePath("C:/models/ship", "C:/models/tex/hull.png");
    getAbsolutePath("C:/models/ship/", "./../tex/hull.png");
    // The folder cannot be opened, and the system's message for that is what the log reports.
    fixAbsolutePath("/no/such/folder", "C:/x/hull.png");
    const std::string out = testing::internal::GetCapturedStderr();
    // The switches keep their state between tests, so they go off here, and the calls below show
    // the same functions silent.
    log_enable_debug(false);
    log_enable_error(false);
    EXPECT_EQ(out, "debug:   relative path is ./../tex/hull.png\n"
                   "debug:   absolute path is C:/models/tex/hull.png\n"
                   "error:   /no/such/folder: No such file or directory\n");

    testing::internal::CaptureStderr();
    getRelativePath("C:/models/ship", "C:/models/tex/hull.png");
    fixAbsolutePath("/no/such/folder", "C:/x/hull.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TempFolder, FixPathsByDirectoryEntries)
{
    const char* dir = m_dir.c_str();
    // The folder part of the absolute path is dropped and the bare name is looked up in dir,
    // ignoring case. A match returns the spelling on disk, and without one the name comes back as
    // given.
    EXPECT_EQ(fixAbsolutePath(dir, "C:/elsewhere/TEXTURE.PNG"), "Texture.png");
    EXPECT_EQ(fixAbsolutePath(dir, "/elsewhere/missing.png"), "missing.png");
    // A relative path is returned whole, even though a file matching its name exists in the
    // folder.
    EXPECT_EQ(fixAbsolutePath(dir, "relative/TEXTURE.PNG"), "relative/TEXTURE.PNG");
    EXPECT_EQ(fixAbsolutePath(dir, "C:/elsewhere/"), "C:/elsewhere/");
    EXPECT_EQ(fixAbsolutePath("/no/such/folder", "C:/x/hull.png"), "hull.png");
    EXPECT_EQ(fixAbsolutePath(nullptr, "/x/y"), "");

    EXPECT_EQ(fixFileCase(dir, "hull.png"), "Hull.PNG");
    EXPECT_EQ(fixFileCase(dir, "nothing.png"), "nothing.png");
    EXPECT_EQ(fixFileCase("/no/such/folder", "hull.png"), "hull.png");
    EXPECT_EQ(fixFileCase(nullptr, "hull.png"), "hull.png");
    EXPECT_EQ(fixFileCase(dir, nullptr), "");

    EXPECT_TRUE(file_exists((m_dir + "/other.txt").c_str()));
    EXPECT_FALSE(file_exists((m_dir + "/nothing").c_str()));
    EXPECT_FALSE(file_exists(nullptr));
}

TEST_F(TempFolder, FileListMatchesPrefixRegardlessOfCaseInByteOrder)
{
    std::list<std::string> list;
    getFileList(list, m_dir.c_str(), "TEX");
    // In byte order upper-case letters come before lower-case ones, so "Texture.png" precedes
    // "tex1.png".
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
              (std::vector<std::string>{"Texture.png", "tex1.png"}));

    getFileList(list, m_dir.c_str(), "tex");
    // The second call adds its two matches to the two already there, so a caller who wants a new
    // list has to clear it.
    EXPECT_EQ(list.size(), 4u);  // appended, not replaced

    std::list<std::string> all;
    getFileList(all, m_dir.c_str(), "");
    EXPECT_EQ(all.size(), 6u);  // "." and ".." included
    EXPECT_EQ(all.front(), ".");

    std::list<std::string> none;
    getFileList(none, "/no/such/folder", "");
    EXPECT_TRUE(none.empty());
}

TEST_F(TempFolder, NormalizePathSplitsTheFullPath)
{
    std::string full, dir, base;
    // The folder "sub" does not exist, so the ".." has to be resolved from the text; resolving it
    // on disk would fail.
    normalizePath((m_dir + "/sub/../Hull.PNG").c_str(), full, dir, base);
    EXPECT_EQ(full, m_dir + "/Hull.PNG");
    EXPECT_EQ(dir, m_dir + "/");
    EXPECT_EQ(base, "Hull.PNG");

    normalizePath((m_dir + "\\models\\ball.mm3d").c_str(), full, dir, base);
    EXPECT_EQ(full, m_dir + "/models/ball.mm3d");
    EXPECT_EQ(dir, m_dir + "/models/");
    EXPECT_EQ(base, "ball.mm3d");

    // Relative paths are completed from the current directory, so the expected value is read here
    // and not assumed.
    const std::string cwd = std::filesystem::current_path().string();
    normalizePath("data/ball.mm3d", full, dir, base);
    EXPECT_EQ(full, cwd + "/data/ball.mm3d");
    EXPECT_EQ(dir, cwd + "/data/");

    // With an empty second argument the path is completed from the current directory; an absolute
    // path, as in the next check, accepts null there.
    EXPECT_EQ(normalizePath("data/./ball.mm3d", ""), cwd + "/data/ball.mm3d");
    EXPECT_EQ(normalizePath("/a/../b", nullptr), "/b");
}

TEST(MiscTest, Normalize3LeavesZeroAndNullAlone)
{
    double v[3] = {3.0, 0.0, 4.0};
    normalize3(v);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);

    double zero[3] = {0.0, 0.0, 0.0};
    // The length is 0, and dividing by it would turn the components into NaN.
    normalize3(zero);
    for (double c : zero)
        EXPECT_EQ(c, 0.0);
    float fz[3] = {0.0f, 0.0f, 0.0f};
    normalize3(fz);
    EXPECT_EQ(fz[1], 0.0f);
    normalize3(static_cast<double*>(nullptr));
}
