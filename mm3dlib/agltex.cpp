// The PNG texture filter on Allegro's bitmap loader.

#include "agltex.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

// Allegro's headers define macros that clash with C++ names: they stay in this file.
#include <allegro.h>

#include "log.h"

namespace
{
// Keep the file's own colour depth: no conversion on load.
const int LOAD_COLOR_CONVERSION = 0x3000000;

// The last occurrence of c in s, or null. Takes a char, so calls with a
// character constant pick it over the C library's rindex(const char*, int).
const char* rindex(const char* s, char c)
{
    const char* last = nullptr;
    for (; *s; ++s)
        if (*s == c)
            last = s;
    return last;
}

std::list<std::string> patterns(const std::list<std::string>& extensions)
{
    std::list<std::string> types;
    for (const std::string& ext : extensions)
        types.push_back("*." + ext);
    return types;
}

// Image name: the part of the file name after its last '/', cut at its last '.'.
char* imageName(const char* filename)
{
    const char* slash = rindex(filename, '/');
    const char* base = slash ? slash + 1 : filename;
    const char* dot = rindex(base, '.');
    return strndup(base, dot ? (size_t)(dot - base) : std::strlen(base));
}

// Copies the bitmap into bottom-up rows of packed bytes, `bytes` a pixel.
void copyPixels(BITMAP* bitmap, int bytes, unsigned char* data)
{
    const int w = bitmap->w;
    const int h = bitmap->h;
    unsigned char* out = data;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int c = getpixel(bitmap, x, h - 1 - y);
            if (bytes == 3)
            {
                *out++ = (unsigned char)getr16(c);
                *out++ = (unsigned char)getg16(c);
                *out++ = (unsigned char)getb16(c);
            }
            else
            {
                *out++ = (unsigned char)getr32(c);
                *out++ = (unsigned char)getg32(c);
                *out++ = (unsigned char)getb32(c);
                *out++ = (unsigned char)geta32(c);
            }
        }
    }
}
}  // namespace

AglTexTextureFilter::AglTexTextureFilter()
{
    m_readExtensions.push_back("PNG");
}

std::list<std::string> AglTexTextureFilter::getReadTypes()
{
    return patterns(m_readExtensions);
}

std::list<std::string> AglTexTextureFilter::getWriteTypes()
{
    return patterns(m_writeExtensions);
}

bool AglTexTextureFilter::canRead(const char* filename)
{
    if (!filename)
        return false;
    const size_t length = std::strlen(filename);
    for (const std::string& ext : m_readExtensions)
    {
        const std::string suffix = "." + ext;
        if (length >= suffix.size() &&
            strcasecmp(filename + length - suffix.size(), suffix.c_str()) == 0)
            return true;
    }
    return false;
}

Texture::Error_e AglTexTextureFilter::readFile(Texture* texture, const char* filename)
{
    if (!texture || !filename)
    {
        log_error("filename or texture is NULL\n");
        return Texture::ERROR_BAD_ARGUMENT;
    }

    set_color_conversion(LOAD_COLOR_CONVERSION);
    BITMAP* bitmap = load_bitmap(filename, nullptr);
    if (!bitmap)
    {
        log_error("Unable to load texture!!\n");
        return Texture::ERROR_UNKNOWN;
    }

    const int depth = bitmap_color_depth(bitmap);
    if (depth != 16 && depth != 32)
    {
        destroy_bitmap(bitmap);
        return Texture::ERROR_UNKNOWN;
    }
    const int bytes = depth == 16 ? 3 : 4;
    unsigned char* data =
        new (std::nothrow) unsigned char[(size_t)bitmap->w * bitmap->h * bytes];
    if (!data)
    {
        destroy_bitmap(bitmap);
        return Texture::ERROR_UNKNOWN;
    }
    copyPixels(bitmap, bytes, data);

    // The texture owns what it held before.
    delete[] texture->m_data;
    free(texture->m_filename);
    free(texture->m_name);

    texture->m_width = bitmap->w;
    texture->m_height = bitmap->h;
    texture->m_data = data;
    texture->m_format = depth == 16 ? Texture::FORMAT_RGB : Texture::FORMAT_RGBA;
    texture->m_filename = strdup(filename);
    texture->m_name = imageName(filename);

    destroy_bitmap(bitmap);
    return Texture::ERROR_NONE;
}
