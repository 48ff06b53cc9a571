/*
 * Table-driven checks that dirname returns the folder of a path with one trailing separator, or
 * "." when the path names no folder.
 */
#include "mm3dlib/dirname.h"

#include <string>

#include <gtest/gtest.h>

TEST(DirnameTest, FolderEndsInOneSeparator)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"data/models/ball.mm3d", "data/models/"},
        {"a//b", "a/"},
        {"a/b/", "a/"},
        {"C:\\x\\y.png", "C:\\x\\"},
        {"/home/u/m.mm3d", "/home/u/"},
        {"a", "."},
        {"a/", "."},
        {"", "."},
        {"/a", "/"},
        {"//a", "/"},
        {"\\a", "\\"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dirname(std::string(c.path)), c.expected) << c.path;
}

TEST(DirnameTest, LongFolderIsNotCut)
{
    // At 601 characters, a folder built in a short fixed-size buffer would come back truncated and
    // fail the comparison.
    const std::string folder = std::string(600, 'd') + "/";
    EXPECT_EQ(dirname(folder + "file.png"), folder);
}
