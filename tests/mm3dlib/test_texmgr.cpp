// The texture filter base's defaults and the texture manager.

#include "mm3dlib/texmgr.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "texture_fixture.h"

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
    // Through the base type the calls reach the inherited writeFile and canWrite, which the reader
    // does not override.
    TextureFilter& f = reader;
    Texture t;
    t.m_width = 3;
    EXPECT_EQ(f.writeFile(&t, "out.png"), Texture::ERROR_UNSUPPORTED_OPERATION);
    // Null arguments must give the same answer; 9 is the numeric value of the
    // unsupported-operation code.
    EXPECT_EQ(f.writeFile(nullptr, nullptr), 9);
    EXPECT_EQ(t.m_width, 3);
    EXPECT_EQ(t.m_data, nullptr);
    EXPECT_FALSE(f.canWrite("out.png"));
    EXPECT_FALSE(f.canWrite(nullptr));
}

}  // namespace

// ---- the texture manager, with scripted filters ---------------------------------

// The manager's pending rescale notice and its record that the notice was settled.
extern bool _doWarning;
extern bool _alreadyWarned;

namespace
{

// Gives each test cleared notice flags and a baseline count of images. The flags are globals that
// outlive a test, so a notice left pending by one would otherwise show up in the next.
class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _doWarning = false;
        _alreadyWarned = false;
        m_textures = Texture::s_allocated;
    }

    // A filter for the extension, registered with the manager.
    FakeTextureFilter* add(const std::string& extension,
                           Texture::Error_e result = Texture::ERROR_NONE)
    {
        // The manager takes ownership and deletes the filter on release. The returned pointer is
        // for changing the filter's script during the test and must be neither deleted nor used
        // after release().
        FakeTextureFilter* filter = new FakeTextureFilter(extension, result);
        manager()->registerTextureFilter(filter);
        return filter;
    }

    // Looked up at each use instead of being stored, because release() destroys the instance and
    // the next getInstance() makes a new one.
    static TextureManager* manager() { return TextureManager::getInstance(); }

    texture_fixture::ManagerReset m_reset;
    int m_textures = 0;  // live images before the test
};

TEST_F(TextureManagerTest, OneInstanceUntilReleased)
{
    TextureManager* first = TextureManager::getInstance();
    EXPECT_EQ(TextureManager::getInstance(), first);
    // The counter is static and keeps growing across tests, so only its change is compared.
    const int destroyed = FakeTextureFilter::s_destroyed;
    add("a");
    add("b");
    manager()->getTexture("x.a");
    manager()->getBlankTexture("blank");
    // One image read by a filter and one blank.
    EXPECT_EQ(Texture::s_allocated, m_textures + 2);

    TextureManager::release();
    EXPECT_EQ(FakeTextureFilter::s_destroyed, destroyed + 2);
    EXPECT_EQ(Texture::s_allocated, m_textures);
    TextureManager::release();  // none left: nothing happens
    // This call builds a fresh manager, which has none of the filters registered before the
    // release.
    EXPECT_TRUE(manager()->getAllReadTypes().empty());
}

TEST_F(TextureManagerTest, NullAndEmptyNames)
{
    FakeTextureFilter* filter = add("png");
    EXPECT_EQ(manager()->getTexture(nullptr), nullptr);

    // The empty name gives the shared blank image, without asking a filter even though one is
    // registered.
    Texture* blank = manager()->getTexture("");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(manager()->getTexture(""), blank);
    // The name passed is ignored once the blank exists: its m_name stays "blank".
    EXPECT_EQ(manager()->getBlankTexture("other"), blank);
    EXPECT_STREQ(blank->m_name, "blank");
    EXPECT_STREQ(blank->m_filename, "");
    EXPECT_FALSE(blank->m_isBad);
    EXPECT_EQ(blank->m_format, Texture::FORMAT_RGBA);
    EXPECT_EQ(blank->m_width, 2);
    EXPECT_EQ(blank->m_height, 2);
    EXPECT_EQ(blank->m_origWidth, 2);
    EXPECT_EQ(blank->m_origHeight, 2);
    // 2 x 2 pixels of 4 bytes make 16, all 255: opaque white.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(blank->m_data[i], 255) << i;
    EXPECT_TRUE(filter->m_reads.empty());
}

TEST_F(TextureManagerTest, PlaceholderIsARedImageWithABlackCross)
{
    // Rows in storage order, with x for a black pixel and a dot for a red one.
    const char* const pattern[8] = {
        "........", "........", ".x...x..", "..x.x...",
        "...x....", "..x.x...", ".x...x..", "........",
    };
    Texture* bad = manager()->getDefaultTexture("wood.png");
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->m_isBad);
    EXPECT_STREQ(bad->m_name, "bad: wood.png");
    EXPECT_STREQ(bad->m_filename, "bad: wood.png");
    EXPECT_EQ(bad->m_format, Texture::FORMAT_RGBA);
    EXPECT_EQ(bad->m_width, 8);
    EXPECT_EQ(bad->m_height, 8);
    EXPECT_EQ(bad->m_origWidth, 8);
    EXPECT_EQ(bad->m_origHeight, 8);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
        {
            // Four bytes per pixel without row padding: row 2, column 1 starts at byte (2 * 8 + 1)
            // * 4 = 68.
            const unsigned char* px = bad->m_data + (row * 8 + col) * 4;
            const bool black = pattern[row][col] == 'x';
            EXPECT_EQ(px[0], black ? 0 : 255) << row << "," << col;
            EXPECT_EQ(px[1], 0) << row << "," << col;
            EXPECT_EQ(px[2], 0) << row << "," << col;
            EXPECT_EQ(px[3], 255) << row << "," << col;
        }

    // A new image every time; the cache then finds the newest under its "bad: " name.
    Texture* again = manager()->getDefaultTexture("wood.png");
    EXPECT_NE(again, bad);
    // No filter is registered here, so this answer can come only from the cache.
    EXPECT_EQ(manager()->getTexture("bad: wood.png"), again);
}

TEST_F(TextureManagerTest, LaterFiltersAreTriedFirst)
{
    // Both accept the same extension; the image names set below tell which one did the reading.
    FakeTextureFilter* early = add("png");
    FakeTextureFilter* late = add("png");
    early->m_imageName = "early";
    late->m_imageName = "late";

    Texture* image = manager()->getTexture("a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->m_name, "late");
    EXPECT_TRUE(early->m_reads.empty());

    // A failing filter hands the name on to the next one.
    late->m_result = Texture::ERROR_BAD_DATA;
    // A new file name is needed, since a.png is cached and would not reach the filters again.
    image = manager()->getTexture("b.png");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->m_name, "early");
    EXPECT_EQ(late->m_reads, std::vector<std::string>({"a.png", "b.png"}));
    // The success of the second filter replaces the error that the first one had just caused.
    EXPECT_EQ(manager()->getLastError(), Texture::ERROR_NONE);
}

TEST_F(TextureManagerTest, FailuresGiveNullAndKeepTheLastResult)
{
    FakeTextureFilter* first = add("png", Texture::ERROR_FILE_OPEN);
    add("png", Texture::ERROR_BAD_MAGIC);  // asked first
    EXPECT_EQ(manager()->getTexture("a.png"), nullptr);
    // Both filters were asked, and the one asked last decides the result: BAD_MAGIC was recorded
    // first, then FILE_OPEN replaced it.
    EXPECT_EQ(manager()->getLastError(), Texture::ERROR_FILE_OPEN);
    EXPECT_EQ(Texture::s_allocated, m_textures);

    // A name no filter accepts asks none and leaves the last result.
    first->m_result = Texture::ERROR_NONE;
    // Wrong extension, missing dot, shortened extension, and an extension that is not at the end.
    for (const char* name : {"a.jpg", "apng", "a.pn", "a.png.bak"})
        EXPECT_EQ(manager()->getTexture(name), nullptr) << name;
    EXPECT_EQ(first->m_reads.size(), 1u);
    EXPECT_EQ(manager()->getLastError(), Texture::ERROR_FILE_OPEN);
}

TEST_F(TextureManagerTest, CachesByExactFileName)
{
    FakeTextureFilter* filter = add("png");
    Texture* image = manager()->getTexture("dir/a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(manager()->getTexture("dir/a.png"), image);
    EXPECT_EQ(filter->m_reads.size(), 1u);

    // The fake must now accept the upper-case extension, or dir/A.PNG would reach no filter and
    // the cache rule would go untested.
    filter->m_extension = "PNG";
    Texture* upper = manager()->getTexture("dir/A.PNG");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, image);
    EXPECT_EQ(manager()->getTexture("dir/a.png"), image);
    // One read for each spelling; the repeated lookups added none.
    EXPECT_EQ(filter->m_reads.size(), 2u);
}

TEST_F(TextureManagerTest, NullFilterIsRefused)
{
    // Null is offered both before and after a real filter, so an entry stored at either end of the
    // list would be met by the lookups below.
    manager()->registerTextureFilter(nullptr);
    add("png");
    manager()->registerTextureFilter(nullptr);
    EXPECT_NE(manager()->getTexture("a.png"), nullptr);
    EXPECT_EQ(manager()->getTexture("a.jpg"), nullptr);
    EXPECT_EQ(manager()->getAllReadTypes(), std::list<std::string>({"*.png"}));
}

TEST_F(TextureManagerTest, FailedReadLeavesNothingForTheNextFilter)
{
    // Registered first and therefore asked second, after the messy one has failed.
    add("png");
    FakeTextureFilter* messy = add("png", Texture::ERROR_BAD_DATA);
    messy->m_litter = true;  // leaves pixels, names and the bad flag in its image

    Texture* image = manager()->getTexture("a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->m_isBad);
    // Name, format and flag come from the successful read, not from what the failed one left
    // behind.
    EXPECT_STREQ(image->m_name, "fake");
    EXPECT_EQ(image->m_format, Texture::FORMAT_RGBA);
    // One image more than the baseline: nothing from the failed attempt is still alive.
    EXPECT_EQ(Texture::s_allocated, m_textures + 1);

    // When every filter fails, the litter goes with the image.
    messy->m_extension = "tga";
    // Only the messy filter accepts tga, so there is no second filter to rescue this read.
    EXPECT_EQ(manager()->getTexture("b.tga"), nullptr);
    EXPECT_EQ(Texture::s_allocated, m_textures + 1);
}

TEST_F(TextureManagerTest, SidesAreScaledToPowersOfTwo)
{
    struct Case { int w, h, newW, newH; bool scaled; };
    // A side goes to a nearby power of two: 100 to 128, 60 to 64, and 3, midway between 2 and 4,
    // down to 2.
    const Case cases[] = {
        {100, 60, 128, 64, true}, {3, 5, 2, 4, true}, {64, 32, 64, 32, false}, {1, 1, 1, 1, false},
    };
    FakeTextureFilter* filter = add("png");
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Cleared for each case, as a scaled image before it would leave the flag set.
        _doWarning = false;
        filter->m_width = c.w;
        filter->m_height = c.h;
        filter->m_fill = (unsigned char)(n + 1);
        // Each case needs its own file name, or the cache would return the first image. The
        // increment here also makes n equal to the fill value set just above, which the pixel
        // check relies on.
        Texture* image = manager()->getTexture(("image" + std::to_string(n++) + ".png").c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_width, c.newW);
        EXPECT_EQ(image->m_height, c.newH);
        EXPECT_EQ(image->m_origWidth, c.w);
        EXPECT_EQ(image->m_origHeight, c.h);
        ASSERT_NE(image->m_data, nullptr);
        EXPECT_EQ(image->m_data[0], n);  // the first pixel samples the first one read
        EXPECT_EQ(_doWarning, c.scaled);
    }

    // The notice stays pending until the warning step settles it.
    manager()->getTexture("image0.png");
    // Set by hand, because the last case, 1x1, needed no scaling and left the flag false.
    _doWarning = true;
    texture_manager_do_warning();
    EXPECT_FALSE(_doWarning);
    EXPECT_TRUE(_alreadyWarned);
    // With nothing pending, the second call must not record a warning as given.
    _alreadyWarned = false;
    texture_manager_do_warning();
    EXPECT_FALSE(_alreadyWarned);
}

TEST_F(TextureManagerTest, ImageThatCannotBeScaledIsNotHandedOut)
{
    FakeTextureFilter* good = add("png");
    FakeTextureFilter* hollow = add("png");
    // A side of 3 forces a rescale, and without pixels that rescale fails. This filter was
    // registered last, so it is asked first.
    hollow->m_width = 3;
    hollow->m_height = 3;
    hollow->m_pixels = false;  // reports success without pixels: nothing to resample

    Texture* image = manager()->getTexture("a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->m_name, "fake");
    EXPECT_EQ(good->m_reads.size(), 1u);
    EXPECT_NE(image->m_data, nullptr);
    // A rescale that failed raises no notice.
    EXPECT_FALSE(_doWarning);
    EXPECT_EQ(Texture::s_allocated, m_textures + 1);

    // Leaves the hollow filter as the only one that accepts png.
    good->m_extension = "tga";
    EXPECT_EQ(manager()->getTexture("b.png"), nullptr);
    // The filter itself reported success, so the error must come from the manager's failed
    // rescale.
    EXPECT_EQ(manager()->getLastError(), Texture::ERROR_UNKNOWN);
    EXPECT_EQ(Texture::s_allocated, m_textures + 1);
}

TEST_F(TextureManagerTest, AllTypesWithoutRepeats)
{
    FakeTextureFilter* first = add("png");
    FakeTextureFilter* second = add("tga");
    first->m_types = {"*.PNG", "*.bmp"};
    second->m_types = {"*.tga", "*.PNG", "*.tga"};
    // The newest filter's types lead, and a repeated type keeps its first place: the second *.tga
    // and the first filter's *.PNG are dropped.
    EXPECT_EQ(manager()->getAllReadTypes(),
              std::list<std::string>({"*.tga", "*.PNG", "*.bmp"}));
    EXPECT_TRUE(manager()->getAllWritesTypes().empty());
}

}  // namespace
