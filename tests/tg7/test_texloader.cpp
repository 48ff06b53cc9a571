/*
 * Tests the PNG texture loader from file to texture. A test encodes pixels with libpng, writes the
 * bytes to a temporary file, loads it and compares texture level 0 with the expected RGBA values.
 * The fixture's load sets the output fields to marker values first, which a successful load must
 * replace and a failed one must leave alone. The texture name stays in the fixture for reading
 * back and for clean-up, so a test that loads several textures must delete each before the next.
 */
#include "tg7/src/texloaders2d/texloader2d_internal.h"

#include "tests/common/headless_gl.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A PNG file in memory, written with libpng's simplified API.
std::vector<unsigned char> encode_png(png_uint_32 width, png_uint_32 height, png_uint_32 format,
                                      std::vector<unsigned char> const& pixels,
                                      std::vector<unsigned char> const& colormap = {})
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // The colour map holds three bytes per entry, so {10, 20, 30, 40, 50, 60} gives 2 entries.
    // Without a map the count is 0.
    image.colormap_entries = png_uint_32(colormap.size() / 3);
    png_alloc_size_t size = 0;
    // Writing takes two passes: this one only finds the size needed, the next one fills the
    // buffer. This is a macro that takes the addresses of image and size itself.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0,
                                                colormap.empty() ? nullptr : colormap.data()));
    std::vector<unsigned char> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    // The write call has set size to the number of bytes written, so any spare room is cut off.
    bytes.resize(size);
    return bytes;
}

// Write callback for libpng. The io pointer is the vector that was passed to png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Does nothing but must exist: with a null pointer libpng would use its own flush, which takes the
// io pointer for a FILE.
void no_flush(png_structp)
{
}

// An Adam7-interlaced 8-bit RGB PNG, which the simplified API does not write.
std::vector<unsigned char> encode_interlaced_rgb(png_uint_32 width, png_uint_32 height,
                                                 std::vector<unsigned char> pixels)
{
    std::vector<unsigned char> bytes;
    // There are no error handlers and no setjmp, so an error inside libpng aborts the test
    // program.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, append_bytes, no_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(pixels.data() + y * width * 3);
    // Runs all the interlace passes itself, which is why it needs pointers to every row at once.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

class TexLoader : public GlTest {
protected:
    void TearDown() override
    {
        for (std::string const& path : files)
            std::remove(path.c_str());
        if (name != 0)
            glDeleteTextures(1, &name);
    }

    std::string write_file(std::vector<unsigned char> const& bytes)
    {
        std::string const path = ::testing::TempDir() + "texloader_"
            + std::to_string(getpid()) + "_" + std::to_string(files.size()) + ".png";
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            // An empty vector may have a null data pointer, so nothing is written, but the empty
            // file still exists as a test case.
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        files.push_back(path);
        return path;
    }

    // Loads path; the outputs start at values the loader must overwrite on success.
    unsigned int load(std::string const& path, bool want_mipmaps)
    {
        mipmap = want_mipmaps;
        width = height = -1;
        border = 7;
        name = tg7::texloader2d_internal(path, mipmap, width, height, border);
        return name;
    }

    std::vector<unsigned char> read_back_level0() const
    {
        // Needs a successful load before it, since the size comes from the width and height the
        // loader reported.
        std::vector<unsigned char> texels(std::size_t(width) * height * 4);
        // The texture stays bound afterwards, and a caller may go on to query its parameters.
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    std::vector<std::string> files;
    GLuint name = 0;
    bool mipmap = false;
    int width = 0;
    int height = 0;
    int border = 0;
};

// Image rows top to bottom; OpenGL's level 0 keeps the same row order.
std::vector<unsigned char> const rgba_3x2 = {
    255, 0,   0,   255, 0,  255, 0,  128, 0,   0,   255, 0,
    10,  20,  30,  40,  50, 60,  70, 80,  90,  100, 110, 255,
};

// One image of two pixels, given in the bytes that libpng expects for the format, and the RGBA
// texels it must become.
struct FormatCase {
    char const* label;
    png_uint_32 format;
    std::vector<unsigned char> pixels;   // 2x1 image in the format
    std::vector<unsigned char> colormap; // RGB entries for colour-mapped images
    std::vector<unsigned char> expected; // 2x1 RGBA
};

} // namespace

TEST_F(TexLoader, LoadsRgbaImageIntoNewTexture)
{
    ASSERT_NE(load(write_file(encode_png(3, 2, PNG_FORMAT_RGBA, rgba_3x2)), false), 0u);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(border, 0);
    EXPECT_FALSE(mipmap);
    // The image has a pixel with alpha 0 and blue 255, so a loader that multiplied colours by
    // alpha would be noticed.
    EXPECT_EQ(read_back_level0(), rgba_3x2);

    GLint min_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    // OpenGL's default filter uses mipmaps, and a texture without them would then be incomplete
    // and not usable for drawing.
    EXPECT_EQ(min_filter, GL_LINEAR); // complete without mipmaps
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexLoader, ConvertsEveryColourTypeToRgba)
{
    // Formats without alpha must come out with 255, and grey is copied to all three colours. In
    // the palette case the indices {1, 0} pick the second entry first, giving 40, 50, 60. The
    // 16-bit case uses only the lowest and highest values, which stay the same under either byte
    // order and any gamma curve.
    std::vector<FormatCase> const cases = {
        {"rgb", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"grey", PNG_FORMAT_GRAY, {9, 200}, {}, {9, 9, 9, 255, 200, 200, 200, 255}},
        {"grey+alpha", PNG_FORMAT_GA, {9, 0, 200, 77}, {}, {9, 9, 9, 0, 200, 200, 200, 77}},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {1, 0}, {10, 20, 30, 40, 50, 60},
         {40, 50, 60, 255, 10, 20, 30, 255}},
        {"16-bit rgba", PNG_FORMAT_LINEAR_RGB_ALPHA,
         {0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         {}, {0, 0, 0, 255, 255, 255, 255, 255}},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(load(write_file(encode_png(2, 1, c.format, c.pixels, c.colormap)), false), 0u);
        EXPECT_EQ(read_back_level0(), c.expected);
        glDeleteTextures(1, &name);
        // Set to 0 so that TearDown does not delete the name again if the next round fails.
        name = 0;
    }
}

TEST_F(TexLoader, DecodesInterlacedImages)
{
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> expected;
    // Gives 15 different pixels, so one put in the wrong place by an interlace pass is noticed.
    // The size 5x3 also leaves the third Adam7 pass empty, because that pass starts at row 4,
    // counted from 0.
    for (unsigned char i = 0; i < 5 * 3; ++i) {
        unsigned char const pixel[3] = {i, static_cast<unsigned char>(100 + i),
                                        static_cast<unsigned char>(200 + i % 50)};
        rgb.insert(rgb.end(), pixel, pixel + 3);
        expected.insert(expected.end(), pixel, pixel + 3);
        expected.push_back(255);
    }
    ASSERT_NE(load(write_file(encode_interlaced_rgb(5, 3, rgb)), false), 0u);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(read_back_level0(), expected);
}

TEST_F(TexLoader, BuildsMipmapsWhenAsked)
{
    std::vector<unsigned char> const pixels(4 * 4 * 4, 100);
    ASSERT_NE(load(write_file(encode_png(4, 4, PNG_FORMAT_RGBA, pixels)), true), 0u);
    EXPECT_TRUE(mipmap);
    EXPECT_EQ(width, 4);
    GLint smallest = 0;
    // Level sizes run 4, 2, 1, so level 2 is the last and has width 1; a missing level would
    // report 0. The query relies on the loader leaving the new texture bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(smallest, 1);
}

TEST_F(TexLoader, ReportsTheImageSizeOfAMipmappedOddSizedImage)
{
    // Neither 3 wide nor square, the image must be reported with its own size, whatever is done to
    // build the smaller levels.
    ASSERT_NE(load(write_file(encode_png(3, 2, PNG_FORMAT_RGBA, rgba_3x2)), true), 0u);
    EXPECT_TRUE(mipmap);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST_F(TexLoader, FailsWithoutTextureOnBadFiles)
{
    std::vector<unsigned char> const good = encode_png(3, 2, PNG_FORMAT_RGBA, rgba_3x2);
    std::vector<unsigned char> corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x5a; // breaks a chunk's CRC or its data

    struct BadCase {
        char const* label;
        std::string path;
    };
    // The cuts fall at chosen places. 8 bytes are just the PNG signature; 20 bytes add the length
    // and type of the first chunk and its width, but not its height. Cutting 20 bytes from the end
    // removes the 12-byte IEND chunk and part of the chunk before it.
    std::vector<BadCase> const cases = {
        {"missing", ::testing::TempDir() + "no_such_texture.png"},
        {"folder", ::testing::TempDir()},
        {"empty", write_file({})},
        {"not png", write_file({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'})},
        {"signature only", write_file({good.begin(), good.begin() + 8})},
        {"truncated header", write_file({good.begin(), good.begin() + 20})},
        {"truncated data", write_file({good.begin(), good.begin() + long(good.size()) - 20})},
        {"corrupt", write_file(corrupt)},
    };
    for (BadCase const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(load(c.path, true), 0u);
        EXPECT_EQ(width, -1); // outputs untouched
        EXPECT_EQ(border, 7);
        // Still the value that load passed in, as the loader must not clear the request when it
        // fails.
        EXPECT_TRUE(mipmap);
    }
}

TEST_F(TexLoader, RefusesImageWiderThanTheLimit)
{
    // A well-formed header for a 100000 x 1 image, with no pixel data at all.
    png_image image{};
    std::vector<unsigned char> const row(100000 * 4, 0);
    image.version = PNG_IMAGE_VERSION;
    image.width = 100000;
    // One row keeps the pixel buffer at 100000 * 4 = 400000 bytes, although the width is far
    // beyond what the loader takes.
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, row.data(), 0, nullptr));
    std::vector<unsigned char> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, row.data(), 0, nullptr));
    // PNG itself allows this width, so the refusal has to come from the loader's own limit.
    EXPECT_EQ(load(write_file(bytes), false), 0u);
}
