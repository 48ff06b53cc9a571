// The generator's PNG files: written whole or not at all, read back exactly.

#include "tools/make_data/image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using make_data::Image;
using make_data::Rgba;

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes its unique suffix over the six X's, so the name must sit in a writable
        // array.
        char pattern[] = "/tmp/korvanade_png_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so both possible leftovers go first; removing a name
        // that isn't there merely fails.
        for (char const* name : {"/a.png", "/a.png.part"})
            std::remove((folder + name).c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder;
};

TEST_F(PngFiles, an_image_comes_back_exactly_as_written)
{
    Image image(5, 3);
    // Red, green and alpha each run from 0 to 1, alpha reaching (4 + 2) / 6 = 1 in the last
    // corner, so swapped channels or axes show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.set(x, y, Rgba(x / 4.0f, y / 2.0f, 0.5f, (x + y) / 6.0f));
    ASSERT_TRUE(make_data::write_png(image, folder + "/a.png"));
    Image back;
    ASSERT_TRUE(make_data::read_png(folder + "/a.png", back));
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    // All 60 channel values are compared, after the size asserts, since a smaller image would be
    // read past its end.
    EXPECT_TRUE(std::equal(image.data(), image.data() + 5 * 3 * 4, back.data()));
    make_data::PngInfo info;
    ASSERT_TRUE(make_data::read_png_info(folder + "/a.png", info));
    EXPECT_EQ(info.color_type, 6);
    EXPECT_EQ(info.bit_depth, 8);
    struct stat st;
    EXPECT_NE(::stat((folder + "/a.png.part").c_str(), &st), 0) << "no temporary file is left";
}

TEST_F(PngFiles, a_failed_write_reports_failure_and_leaves_nothing)
{
    // The subfolder is never created, so the file can't be opened there.
    EXPECT_FALSE(make_data::write_png(Image(2, 2), folder + "/missing/a.png"));
    EXPECT_FALSE(make_data::write_png(Image(), folder + "/a.png")) << "an empty image is no PNG";
    struct stat st;
    EXPECT_NE(::stat((folder + "/a.png").c_str(), &st), 0);
    Image none;
    EXPECT_FALSE(make_data::read_png(folder + "/a.png", none));
}

}  // namespace
