/*
 * Checks that basename returns a path's last component, whichever slash separates it and however
 * long it is.
 */
#include "mm3dlib/basename.h"

#include <string>

#include <gtest/gtest.h>

TEST(BasenameTest, LastComponentWithEitherSeparator)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // Trailing separators are dropped; separators alone give one, and an empty path gives a dot.
    const Case cases[] = {
        {"a/b", "b"},
        {"a/b/", "b"},
        {"a\\b", "b"},
        {"C:\\x\\y.png", "y.png"},
        {"data/models//ball.mm3d//", "ball.mm3d"},
        {"name", "name"},
        {"/", "/"},
        {"\\\\", "\\"},
        {"", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basename(std::string(c.path)), c.expected) << c.path;
}

TEST(BasenameTest, LongComponentIsNotCut)
{
    const std::string name(1000, 'n');
    EXPECT_EQ(basename("dir/" + name), name);
}
