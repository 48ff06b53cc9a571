/*
 * Exercises the PORT_ wrappers from outside, with a happy path and bad input for most of them. The
 * tests share no state, so they can run in any order. The path tests work on text alone, while the
 * folder test makes a temporary directory, runs the calls on it in sequence and removes it at the
 * end. Failure is reported in different ways: false, a null pointer or a non-zero code, depending
 * on the wrapper.
 */
#include "mm3dlib/mm3dport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(PortTest, GetenvGivesTheDriveRootForEveryName)
{
    for (const char* name : {"HOME", "PATH", "MM3D_NO_SUCH_VARIABLE", ""})
        EXPECT_STREQ(PORT_getenv(name), "C:/") << name;
    EXPECT_STREQ(PORT_getenv(nullptr), "C:/");
}

TEST(PortTest, RealpathResolvesByText)
{
    const std::string cwd = std::filesystem::current_path().string();
    struct Case
    {
        std::string path, expected;
    };
    // A ".." removes the part before it but cannot climb above the root or the drive. In
    // "C:/a/../../b" the first ".." removes "a", the second has nothing left to remove, and "C:/b"
    // remains.
    const Case cases[] = {
        {"/a/b/../c/./d.png", "/a/c/d.png"},
        {"\\a\\b\\..\\c.png", "/a/c.png"},
        {"/../../x", "/x"},
        {"C:/a/../../b", "C:/b"},
        {"C:\\a\\b", "C:/a/b"},
        {"/", "/"},
        {"rel/x.png", cwd + "/rel/x.png"},
        {"./y", cwd + "/y"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        ASSERT_TRUE(PORT_realpath(c.path, out)) << c.path;
        EXPECT_EQ(out, c.expected) << c.path;
    }
    std::string out;
    EXPECT_FALSE(PORT_realpath(std::string(), out));
}

TEST(PortTest, RealpathIntoABufferChecksItsSize)
{
    char buf[8];
    EXPECT_STREQ(PORT_realpath("/a/b", buf, sizeof buf), "/a/b");
    EXPECT_STREQ(PORT_realpath("/abcdef", buf, sizeof buf), "/abcdef");  // 7 + terminator
    // Eight characters need nine bytes with the terminator, so the call refuses the path instead
    // of cutting it short.
    EXPECT_EQ(PORT_realpath("/abcdefg", buf, sizeof buf), nullptr);
    EXPECT_EQ(PORT_realpath(nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(PORT_realpath("/a", nullptr, 8), nullptr);
    EXPECT_EQ(PORT_realpath("/a", buf, 0), nullptr);
}

TEST(PortTest, TimeWrappers)
{
    struct tm t;
    std::memset(&t, 0, sizeof t);
    ASSERT_EQ(PORT_localtime_r(time_t(0), &t), &t);
    EXPECT_GE(t.tm_year, 69);  // 1970 in UTC, or the last evening of 1969 west of it
    EXPECT_EQ(PORT_localtime_r(time_t(0), nullptr), nullptr);

    struct tm known;
    std::memset(&known, 0, sizeof known);
    known.tm_year = 73;
    known.tm_mon = 8;
    known.tm_mday = 16;
    known.tm_hour = 1;
    known.tm_min = 3;
    known.tm_sec = 52;
    known.tm_wday = 0;
    char buf[64];
    EXPECT_STREQ(PORT_asctime_r(&known, buf, sizeof buf), "Sun Sep 16 01:03:52 1973\n");
    EXPECT_EQ(PORT_asctime_r(&known, buf, 10), nullptr);
    EXPECT_EQ(PORT_asctime_r(nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(PORT_asctime_r(&known, nullptr, 64), nullptr);

    known.tm_mon = 40;  // out of range fields do not index past the name tables
    known.tm_wday = -2;
    EXPECT_STREQ(PORT_asctime_r(&known, buf, sizeof buf), "??? ??? 16 01:03:52 1973\n");
}

TEST(PortTest, FolderOperations)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/mm3d_port_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    EXPECT_EQ(PORT_mkdir((dir + "/sub").c_str(), 0), 0);
    EXPECT_NE(PORT_mkdir((dir + "/sub").c_str(), 0), 0);  // exists already
    EXPECT_NE(PORT_mkdir(nullptr, 0), 0);

    struct stat st;
    EXPECT_EQ(PORT_lstat((dir + "/sub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_NE(PORT_lstat((dir + "/none").c_str(), &st), 0);
    EXPECT_NE(PORT_lstat(nullptr, &st), 0);

    std::vector<std::string> names;
    EXPECT_EQ(PORT_listDirectory(dir.c_str(), names), 0);
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "sub"}));
    names.clear();
    // The error comes back as the errno value itself, not as -1.
    EXPECT_EQ(PORT_listDirectory((dir + "/none").c_str(), names), ENOENT);
    EXPECT_TRUE(names.empty());

    std::string cwd;
    ASSERT_TRUE(PORT_getcwd(cwd));
    EXPECT_EQ(cwd, std::filesystem::current_path().string());

    // The call reports success although it makes no link, so callers cannot take 0 as proof that
    // one exists.
    EXPECT_EQ(PORT_symlink("a", (dir + "/link").c_str()), 0);
    EXPECT_NE(PORT_lstat((dir + "/link").c_str(), &st), 0);  // nothing was created

    std::filesystem::remove_all(dir);
}
