/*
 * Supplies what texture tests need: Allegro started without a display, PNG files with known
 * pixels, a directory that is removed again, and a filter with scripted answers. Pixels from
 * numberedPixels() go through writePng() into a TempDir path, and bottomUp() turns the same pixels
 * into the row order to compare a decoded image with. FakeTextureFilter opens no file; it fills
 * the Texture from its own fields and logs the names it was given.
 */
#include "texture_fixture.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <png.h>

#include <allegro.h>
#include <loadpng.h>

namespace texture_fixture
{
bool startAllegro()
{
    // The lambda runs at the first call only, and its result, a failure included, is what later
    // calls return.
    static const bool started = [] {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return false;
        register_png_file_type();
        return true;
    }();
    return started;
}

int pngBytes(PngKind kind)
{
    return kind == PNG_RGBA ? 4 : kind == PNG_RGB ? 3 : 1;
}

std::vector<unsigned char> numberedPixels(int width, int height, int bytes)
{
    // Casting the width first makes the whole product a size_t, so it is not computed in int.
    std::vector<unsigned char> pixels((size_t)width * height * bytes);
    // With 4 bytes a pixel, byte 9 is channel 1 of pixel 2 and holds 2 * 7 + 50 = 64.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)((i / bytes) * 7 + (i % bytes) * 50);
    return pixels;
}

std::vector<unsigned char> bottomUp(const std::vector<unsigned char>& topFirst, int width,
                                    int height, int bytes)
{
    // The input must hold height full rows. With height 3, output row 0 is taken from row 2 and
    // row 1 stays in the middle.
    const size_t row = (size_t)width * bytes;
    std::vector<unsigned char> flipped(topFirst.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[y * row], &topFirst[(height - 1 - y) * row], row);
    return flipped;
}

namespace
{
// The pixels are borrowed from the caller's vector, so this is valid only during writePng().
struct PngImage
{
    int width;
    int height;
    int colorType;
    size_t rowBytes;
    const unsigned char* pixels;
};

// libpng reports errors by longjmp: nothing here is changed after the setjmp.
bool encodePng(png_structp png, png_infop info, std::FILE* file, const PngImage* image)
{
    // After an error libpng jumps back here; the caller owns the png structs and the file and
    // frees them in either case.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, image->width, image->height, 8, image->colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->height; ++y)
        png_write_row(png, image->pixels + y * image->rowBytes);
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

bool writePng(const std::string& path, int width, int height, PngKind kind,
              const std::vector<unsigned char>& pixels)
{
    const int bytes = pngBytes(kind);
    // Checked before the file is opened, so a wrong pixel count leaves no file behind. A 2 x 2 RGB
    // image needs 12 bytes.
    if (pixels.size() != (size_t)width * height * bytes)
        return false;
    const PngImage image = {width, height,
                            kind == PNG_RGBA  ? PNG_COLOR_TYPE_RGB_ALPHA
                            : kind == PNG_RGB ? PNG_COLOR_TYPE_RGB
                                              : PNG_COLOR_TYPE_GRAY,
                            (size_t)width * bytes, pixels.data()};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info also covers a failed png struct, so nothing is encoded when either could not be
    // created.
    const bool written = info && encodePng(png, info, file, &image);
    png_destroy_write_struct(&png, &info);
    // fclose() stands first so that it runs even when encoding failed, and an error while flushing
    // counts as a failed write.
    return std::fclose(file) == 0 && written;
}

TempDir::TempDir()
{
    // mkdtemp() replaces the X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "mm3d_textures_XXXXXX").string();
    if (mkdtemp(&pattern[0]))
        m_dir = pattern;
}

TempDir::~TempDir()
{
    if (!m_dir.empty())
    {
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

std::string TempDir::path(const std::string& name) const
{
    return m_dir + "/" + name;
}
}  // namespace texture_fixture

int FakeTextureFilter::s_destroyed = 0;

// By default a read succeeds with a 4 x 4 RGBA image, 64 bytes running from 0x80 to 0xBF.
FakeTextureFilter::FakeTextureFilter(const std::string& extension, Texture::Error_e result)
    : m_extension(extension),
      m_types{"*." + extension},
      m_result(result),
      m_width(4),
      m_height(4),
      m_format(Texture::FORMAT_RGBA),
      m_fill(0x80),
      m_pixels(true),
      m_litter(false),
      m_imageName("fake")
{
}

FakeTextureFilter::~FakeTextureFilter()
{
    ++s_destroyed;
}

bool FakeTextureFilter::canRead(const char* filename)
{
    const std::string suffix = "." + m_extension;
    const size_t length = filename ? std::strlen(filename) : 0;
    // The length test comes first so that the pointer never moves before the start of a short
    // name. A null name counts as length 0 and is refused.
    return length >= suffix.size() && suffix == filename + length - suffix.size();
}

Texture::Error_e FakeTextureFilter::readFile(Texture* texture, const char* filename)
{
    // Logged before the result is looked at, so failed reads are in the list too.
    m_reads.push_back(filename);
    if (m_result != Texture::ERROR_NONE)
    {
        if (m_litter)
        {
            texture->m_width = 3;
            texture->m_height = 3;
            texture->m_format = Texture::FORMAT_RGB;
            // 3 x 3 pixels of 3 bytes make 27, matching the size and format set above.
            texture->m_data = new unsigned char[27]();
            texture->m_name = strdup("litter");
            texture->m_filename = strdup(filename);
            texture->m_isBad = true;
        }
        return m_result;
    }
    texture->m_width = m_width;
    texture->m_height = m_height;
    texture->m_format = m_format;
    const size_t bytes = (size_t)m_width * m_height * (m_format == Texture::FORMAT_RGB ? 3 : 4);
    // Without pixels the size and format are still set, and m_data is left untouched.
    if (m_pixels)
    {
        texture->m_data = new unsigned char[bytes];
        for (size_t i = 0; i < bytes; ++i)
            texture->m_data[i] = (unsigned char)(m_fill + i);
    }
    texture->m_filename = strdup(filename);
    texture->m_name = strdup(m_imageName.c_str());
    return Texture::ERROR_NONE;
}
