// The MS3D filter's file-name checks.

#include "mm3dlib/ms3dfilter.h"

#include <gtest/gtest.h>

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

}  // namespace
