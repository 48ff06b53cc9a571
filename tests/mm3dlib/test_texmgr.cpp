// The texture filter base's defaults.

#include "mm3dlib/texmgr.h"

#include <gtest/gtest.h>

namespace
{

// A reader that overrides only what the interface leaves open.
class ReadOnlyFilter : public TextureFilter
{
public:
    std::list<std::string> getReadTypes() override { return {"*.PNG"}; }
    std::list<std::string> getWriteTypes() override { return {}; }
    Texture::Error_e readFile(Texture*, const char*) override { return Texture::ERROR_NONE; }
    bool canRead(const char*) override { return true; }
};

TEST(TextureFilter, WritingIsUnsupportedByDefault)
{
    ReadOnlyFilter reader;
    TextureFilter& f = reader;
    Texture t;
    t.m_width = 3;
    EXPECT_EQ(f.writeFile(&t, "out.png"), Texture::ERROR_UNSUPPORTED_OPERATION);
    EXPECT_EQ(f.writeFile(nullptr, nullptr), 9);
    EXPECT_EQ(t.m_width, 3);
    EXPECT_EQ(t.m_data, nullptr);
    EXPECT_FALSE(f.canWrite("out.png"));
    EXPECT_FALSE(f.canWrite(nullptr));
}

}  // namespace
