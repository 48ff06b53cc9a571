// The PNG texture filter, run on Allegro's bitmap loader with loadpng.

#include "mm3dlib/agltex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <allegro.h>

#include "mm3dlib/texmgr.h"
#include "mm3dlib/texture.h"
#include "texture_fixture.h"

using texture_fixture::PngKind;

// The manager's pending rescale notice.
extern bool _doWarning;

namespace
{

// A fatal failure in SetUp makes GoogleTest skip the test body, so no test decodes an image
// without Allegro.
class AglTexTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(texture_fixture::startAllegro()); }

    // Writes numbered pixels as a PNG file in the test's directory; returns its path.
    std::string png(const std::string& name, int width, int height, PngKind kind)
    {
        const std::string path = m_dir.path(name);
        const int bytes = texture_fixture::pngBytes(kind);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(texture_fixture::writePng(path, width, height, kind,
                                              texture_fixture::numberedPixels(width, height,
                                                                              bytes)));
        return path;
    }

    AglTexTextureFilter m_filter;
    texture_fixture::TempDir m_dir;
};

// What a refused read must leave alone.
void expectUntouched(const Texture& t)
{
    EXPECT_EQ(t.m_name, nullptr);
    EXPECT_EQ(t.m_filename, nullptr);
    EXPECT_EQ(t.m_data, nullptr);
    EXPECT_EQ(t.m_width, 0);
    EXPECT_EQ(t.m_height, 0);
    EXPECT_EQ(t.m_format, Texture::FORMAT_RGBA);
}

// Uses no fixture, since nothing here decodes an image.
TEST(AglTexFilter, ReadsPngAndWritesNothing)
{
    AglTexTextureFilter filter;
    EXPECT_EQ(filter.getReadTypes(), std::list<std::string>({"*.PNG"}));
    EXPECT_TRUE(filter.getWriteTypes().empty());
    Texture t;
    EXPECT_EQ(filter.writeFile(&t, "out.png"), Texture::ERROR_UNSUPPORTED_OPERATION);
    EXPECT_FALSE(filter.canWrite("out.png"));
}

TEST(AglTexFilter, CanReadNamesEndingInDotPng)
{
    // The dot is part of the match, so "png" and "apng" fail while a bare ".png" passes. Case does
    // not matter, and a null name gives false.
    struct Case { const char* name; bool reads; };
    const Case cases[] = {
        {"a.png", true},     {"A.PNG", true},     {"dir/x.Png", true}, {".png", true},
        {"a.b.pNg", true},   {"png", false},      {"apng", false},     {"a.jpg", false},
        {"a.png.bak", false}, {"a.pn", false},    {"", false},         {nullptr, false},
    };
    AglTexTextureFilter filter;
    for (const Case& c : cases)
        EXPECT_EQ(filter.canRead(c.name), c.reads) << (c.name ? c.name : "(null)");
}

// Each argument is null in turn while the other is valid, so both checks are exercised.
TEST_F(AglTexTest, NullArgumentsAreRefused)
{
    Texture t;
    EXPECT_EQ(m_filter.readFile(nullptr, "a.png"), Texture::ERROR_BAD_ARGUMENT);
    EXPECT_EQ(m_filter.readFile(&t, nullptr), Texture::ERROR_BAD_ARGUMENT);
    expectUntouched(t);
}

TEST_F(AglTexTest, MissingOrBrokenFileIsUnknownError)
{
    // The name ends in .png, so the file gets as far as the decoder and is refused for its
    // content.
    const std::string broken = m_dir.path("broken.png");
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    // Closing flushes the text to disk before the filter opens the file.
    std::fclose(f);

    for (const std::string& name : {m_dir.path("missing.png"), broken})
    {
        // A new Texture for each file, so one refusal cannot hide changes made by the other.
        Texture t;
        EXPECT_EQ(m_filter.readFile(&t, name.c_str()), Texture::ERROR_UNKNOWN) << name;
        expectUntouched(t);
    }
}

TEST_F(AglTexTest, RgbaImageIsStoredBottomUp)
{
    const std::string path = png("wood.grain.png", 3, 2, texture_fixture::PNG_RGBA);
    Texture t;
    ASSERT_EQ(m_filter.readFile(&t, path.c_str()), Texture::ERROR_NONE);
    EXPECT_EQ(t.m_format, Texture::FORMAT_RGBA);
    EXPECT_EQ(t.m_width, 3);
    EXPECT_EQ(t.m_height, 2);
    EXPECT_FALSE(t.m_isBad);
    // A row is 3 * 4 = 12 bytes, so the stored data starts with the source's bytes 12 to 23, its
    // bottom row, followed by bytes 0 to 11.
    const std::vector<unsigned char> expected =
        texture_fixture::bottomUp(texture_fixture::numberedPixels(3, 2, 4), 3, 2, 4);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(t.m_data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(t.m_data, t.m_data + expected.size()), expected);
}

TEST_F(AglTexTest, NamesComeFromTheFileName)
{
    struct Case { const char* file; const char* name; };
    // Only the last extension is cut, so "wood.grain.png" keeps its first dot. For ".png" the name
    // must be an empty string, not null, which EXPECT_STREQ tells apart.
    const Case cases[] = {
        {"wood.grain.png", "wood.grain"}, {"plain.PNG", "plain"}, {".png", ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = png(c.file, 2, 2, texture_fixture::PNG_RGBA);
        Texture t;
        ASSERT_EQ(m_filter.readFile(&t, path.c_str()), Texture::ERROR_NONE) << c.file;
        EXPECT_STREQ(t.m_name, c.name);
        // The std::string operand makes this compare characters, not pointers.
        EXPECT_EQ(t.m_filename, path);
    }
}

TEST_F(AglTexTest, DotsInTheDirectoryDoNotCutTheName)
{
    const std::string dir = m_dir.path("set.v2");
    // The directory must exist before png writes into it.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string path = png("set.v2/bark.png", 2, 2, texture_fixture::PNG_RGBA);
    Texture t;
    ASSERT_EQ(m_filter.readFile(&t, path.c_str()), Texture::ERROR_NONE);
    // A cut at the path's first dot, or a name that kept the directory, would fail here.
    EXPECT_STREQ(t.m_name, "bark");
    EXPECT_EQ(t.m_filename, path);
}

TEST_F(AglTexTest, DepthsOtherThan16Or32AreRefused)
{
    struct Case { const char* file; PngKind kind; };
    // Both files are valid PNGs, so the refusal comes from the bitmap's depth, with the same error
    // code as a broken file.
    const Case cases[] = {
        {"rgb.png", texture_fixture::PNG_RGB},    // a 24-bit bitmap
        {"grey.png", texture_fixture::PNG_GREY},  // an 8-bit bitmap
    };
    for (const Case& c : cases)
    {
        const std::string path = png(c.file, 4, 4, c.kind);
        Texture t;
        EXPECT_EQ(m_filter.readFile(&t, path.c_str()), Texture::ERROR_UNKNOWN) << c.file;
        expectUntouched(t);
    }
}

// A 2 x 2 hicolour bitmap for files ending in ".t16": red, green (top row),
// blue, white (bottom row).
BITMAP* loadHicolour(AL_CONST char*, RGB*)
{
    // The depth is given outright, so the bitmap has 16 bits whatever Allegro's current colour
    // depth is. A null bitmap is passed on as a failed load.
    BITMAP* bitmap = create_bitmap_ex(16, 2, 2);
    if (bitmap)
    {
        putpixel(bitmap, 0, 0, makecol16(255, 0, 0));
        putpixel(bitmap, 1, 0, makecol16(0, 255, 0));
        putpixel(bitmap, 0, 1, makecol16(0, 0, 255));
        putpixel(bitmap, 1, 1, makecol16(255, 255, 255));
    }
    return bitmap;
}

TEST_F(AglTexTest, HicolourBitmapBecomesRgb)
{
    // Ties the extension to the loader in Allegro's global table; the null means there is no
    // function for saving.
    register_bitmap_file_type("t16", loadHicolour, nullptr);
    Texture t;
    ASSERT_EQ(m_filter.readFile(&t, "dir/hi.t16"), Texture::ERROR_NONE);
    EXPECT_EQ(t.m_format, Texture::FORMAT_RGB);
    EXPECT_EQ(t.m_width, 2);
    EXPECT_EQ(t.m_height, 2);
    EXPECT_STREQ(t.m_name, "hi");
    EXPECT_STREQ(t.m_filename, "dir/hi.t16");
    // Three bytes per pixel with the bottom row first: blue, white, then red, green. Rows are 6
    // bytes with no padding, and full 5- and 6-bit components must widen to 255.
    const unsigned char expected[] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    ASSERT_NE(t.m_data, nullptr);
    EXPECT_EQ(std::memcmp(t.m_data, expected, sizeof expected), 0);
}

TEST_F(AglTexTest, SecondReadReplacesTheFirstImage)
{
    // The second image is smaller, 8 bytes after 64, so a size or name left over from the first
    // read shows up.
    const std::string big = png("big.png", 4, 4, texture_fixture::PNG_RGBA);
    const std::string small = png("small.png", 1, 2, texture_fixture::PNG_RGBA);
    Texture t;
    ASSERT_EQ(m_filter.readFile(&t, big.c_str()), Texture::ERROR_NONE);
    ASSERT_EQ(m_filter.readFile(&t, small.c_str()), Texture::ERROR_NONE);
    EXPECT_EQ(t.m_width, 1);
    EXPECT_EQ(t.m_height, 2);
    EXPECT_STREQ(t.m_name, "small");
    EXPECT_EQ(t.m_filename, small);
}

// ---- through the texture manager ----------------------------------------------------

class AglTexManagerTest : public AglTexTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base must be called by name to start
        // Allegro.
        AglTexTest::SetUp();
        manager()->registerTextureFilter(new AglTexTextureFilter());
        // The flag is a global that outlives a test; cleared here, it shows only what this test's
        // loads did.
        _doWarning = false;
    }

    static TextureManager* manager() { return TextureManager::getInstance(); }

    texture_fixture::ManagerReset m_reset;
};

TEST_F(AglTexManagerTest, OddSizedImageIsScaledAndCached)
{
    const std::string path = png("odd.png", 100, 60, texture_fixture::PNG_RGBA);
    Texture* image = manager()->getTexture(path.c_str());
    ASSERT_NE(image, nullptr);
    // Each side goes up to the next power of two by itself, 100 to 128 and 60 to 64, while the
    // original size is kept alongside.
    EXPECT_EQ(image->m_width, 128);
    EXPECT_EQ(image->m_height, 64);
    EXPECT_EQ(image->m_origWidth, 100);
    EXPECT_EQ(image->m_origHeight, 60);
    EXPECT_EQ(image->m_format, Texture::FORMAT_RGBA);
    EXPECT_STREQ(image->m_name, "odd");
    EXPECT_TRUE(_doWarning);

    // Decoded once: the file is no longer needed.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(manager()->getTexture(path.c_str()), image);
}

TEST_F(AglTexManagerTest, RgbFileGivesNoImage)
{
    const std::string path = png("flat.png", 8, 8, texture_fixture::PNG_RGB);
    // Taken just before the load, so an equal count afterwards shows that the refused Texture was
    // freed.
    const int live = Texture::s_allocated;
    EXPECT_EQ(manager()->getTexture(path.c_str()), nullptr);
    EXPECT_EQ(manager()->getLastError(), Texture::ERROR_UNKNOWN);
    EXPECT_EQ(Texture::s_allocated, live);
}

TEST_F(AglTexManagerTest, PowerOfTwoImageIsKeptAsRead)
{
    // Both sides are powers of two though they differ, so neither is scaled and the rescale notice
    // stays off.
    const std::string path = png("square.png", 4, 2, texture_fixture::PNG_RGBA);
    Texture* image = manager()->getTexture(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_width, 4);
    EXPECT_EQ(image->m_height, 2);
    EXPECT_FALSE(_doWarning);
    // Scaling would change these 32 bytes; they must match the source exactly, apart from the
    // flipped rows.
    const std::vector<unsigned char> expected =
        texture_fixture::bottomUp(texture_fixture::numberedPixels(4, 2, 4), 4, 2, 4);
    EXPECT_EQ(std::vector<unsigned char>(image->m_data, image->m_data + expected.size()),
              expected);
}

}  // namespace
