/*
 * Checks the life of a texture object and the texts of its error codes. A static counter rises on
 * construction and falls on destruction, so the tests compare it with a value taken beforehand
 * instead of a fixed number.
 */
#include "mm3dlib/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

TEST(Texture, StartsEmptyAndCountsLiveObjects)
{
    const int before = Texture::s_allocated;
    Texture* tex = new Texture;
    EXPECT_EQ(Texture::s_allocated, before + 1);
    EXPECT_EQ(tex->m_name, nullptr);
    EXPECT_EQ(tex->m_filename, nullptr);
    EXPECT_FALSE(tex->m_isBad);
    EXPECT_EQ(tex->m_width, 0);
    EXPECT_EQ(tex->m_height, 0);
    EXPECT_EQ(tex->m_format, Texture::FORMAT_RGBA);
    EXPECT_EQ(tex->m_data, nullptr);
    delete tex;  // nothing set: frees nothing, still lowers the count
    EXPECT_EQ(Texture::s_allocated, before);
}

TEST(Texture, DestructorFreesNamesAndPixels)
{
    const int before = Texture::s_allocated;
    Texture* tex = new Texture;
    // The allocators matter, since the destructor must release each field in the matching way:
    // strdup memory comes from malloc, the pixels from new[]. Code that fills these fields has to
    // allocate them likewise.
    tex->m_name = strdup("wood");
    tex->m_filename = strdup("data/wood.png");
    tex->m_data = new unsigned char[16];
    delete tex;  // the sanitizer build reports any leak or mismatched delete
    EXPECT_EQ(Texture::s_allocated, before);
}

TEST(Texture, ErrorTexts)
{
    struct Case { int code; const char* text; };
    // Codes 0 to 11 have texts of their own; 12 and -1 lie just outside on either side and must
    // still give a text, not null.
    const Case cases[] = {
        {0, "Success"},
        {1, "File does not exist"},
        {2, "Permission denied"},
        {3, "Could not open file"},
        {4, "Could not read from file"},
        {5, "File is the wrong type or corrupted"},
        {6, "Unsupported version"},
        {7, "File contains invalid data"},
        {8, "Unexpected end of file"},
        {9, "This operation is not supported"},
        {10, "Invalid argument (internal error, probably null pointer argument)"},
        {11, "Unknown error"},
        {12, "Invalid error code"},
        {-1, "Invalid error code"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(Texture::errorToString(static_cast<Texture::Error_e>(c.code)), c.text);
    }
}

}  // namespace
