/*
 * Creates and destroys decoded images and turns result codes into text. Whoever fills an image
 * hands over names from malloc and pixels from array new, because the destructor releases them
 * with free and array delete. Constructor and destructor together keep s_allocated at the number
 * of live images.
 */
#include "texture.h"

#include <cstdlib>

int Texture::s_allocated = 0;

Texture::Texture()
    : m_name(nullptr),
      m_filename(nullptr),
      m_isBad(false),
      m_height(0),
      m_width(0),
      m_format(FORMAT_RGBA),
      m_data(nullptr)
{
    ++s_allocated;
}

Texture::~Texture()
{
    free(m_name);
    free(m_filename);
    delete[] m_data;
    --s_allocated;
}

const char* Texture::errorToString(Texture::Error_e err)
{
    switch (err)
    {
    case ERROR_NONE:
        return "Success";
    case ERROR_NO_FILE:
        return "File does not exist";
    case ERROR_NO_ACCESS:
        return "Permission denied";
    case ERROR_FILE_OPEN:
        return "Could not open file";
    case ERROR_FILE_READ:
        return "Could not read from file";
    case ERROR_BAD_MAGIC:
        return "File is the wrong type or corrupted";
    case ERROR_UNSUPPORTED_VERSION:
        return "Unsupported version";
    case ERROR_BAD_DATA:
        return "File contains invalid data";
    case ERROR_UNEXPECTED_EOF:
        return "Unexpected end of file";
    case ERROR_UNSUPPORTED_OPERATION:
        return "This operation is not supported";
    case ERROR_BAD_ARGUMENT:
        return "Invalid argument (internal error, probably null pointer argument)";
    case ERROR_UNKNOWN:
        return "Unknown error";
    }
    // The switch has no default; a number that matches no enumerator ends up here.
    return "Invalid error code";
}
