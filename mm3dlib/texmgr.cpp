// The texture filter base and the texture manager.

#include "texmgr.h"

#include <cstdlib>
#include <cstring>

#include "log.h"
#include "texscale.h"

// An image was rescaled since the last warning step; the warning step has run
// after a rescale. Not static, so that tests can watch them.
bool _doWarning = false;
bool _alreadyWarned = false;

// Turns a pending rescale notice into a settled one. getTexture sets _doWarning whenever it stores
// a scaled image, so several rescales before one call settle together; _alreadyWarned is never
// cleared here.
void texture_manager_do_warning()
{
    if (_doWarning)
    {
        _alreadyWarned = true;
        _doWarning = false;
    }
}

// ---- filter base -----------------------------------------------------------------

TextureFilter::TextureFilter()
{
}

TextureFilter::~TextureFilter()
{
}

Texture::Error_e TextureFilter::writeFile(Texture*, const char*)
{
    return Texture::ERROR_UNSUPPORTED_OPERATION;
}

bool TextureFilter::canWrite(const char*)
{
    return false;
}

// ---- manager -----------------------------------------------------------------------

namespace
{
const int BLANK_SIZE = 2;
const int DEFAULT_SIZE = 8;
const int RGBA_BYTES = 4;

// The black cells of the placeholder's X, as (row, column).
const int DEFAULT_CROSS[][2] = {
    {2, 1}, {2, 5}, {3, 2}, {3, 4}, {4, 3}, {5, 2}, {5, 4}, {6, 1}, {6, 5},
};

// An image without a file name matches nothing. The comparison is exact, so two spellings of one
// path count as two images.
bool sameFilename(const Texture* texture, const char* filename)
{
    return texture->m_filename && std::strcmp(texture->m_filename, filename) == 0;
}

// A square RGBA image of the given side with every byte `fill`; both sizes
// before scaling are the side.
Texture* newSquareImage(int side, unsigned char fill)
{
    Texture* texture = new Texture();
    texture->m_width = side;
    texture->m_height = side;
    texture->m_origWidth = side;
    texture->m_origHeight = side;
    texture->m_format = Texture::FORMAT_RGBA;
    const size_t bytes = (size_t)side * side * RGBA_BYTES;
    texture->m_data = new unsigned char[bytes];
    std::memset(texture->m_data, fill, bytes);
    return texture;
}

// Appends the patterns that `types` of each filter gives, leaving out repeats.
std::list<std::string> collectTypes(const TextureManager::TextureFilterList& filters,
                                    std::list<std::string> (TextureFilter::*types)())
{
    // Patterns keep the order of first appearance, so those of the filter registered last come
    // first.
    std::list<std::string> all;
    for (TextureFilter* filter : filters)
    {
        const std::list<std::string> own = (filter->*types)();
        for (const std::string& pattern : own)
        {
            bool seen = false;
            for (const std::string& have : all)
                seen = seen || have == pattern;
            if (!seen)
                all.push_back(pattern);
        }
    }
    return all;
}
}  // namespace

TextureManager* TextureManager::s_instance = nullptr;

TextureManager::TextureManager()
    : m_lastError(Texture::ERROR_NONE),
      m_defaultTexture(nullptr)
{
}

TextureManager::~TextureManager()
{
    log_debug("TextureManager releasing %d textures and %d filters\n", (int)m_textures.size(),
              (int)m_filters.size());
    for (Texture* texture : m_textures)
        delete texture;
    m_textures.clear();
    for (TextureFilter* filter : m_filters)
        delete filter;
    m_filters.clear();
}

TextureManager* TextureManager::getInstance()
{
    if (!s_instance)
        s_instance = new TextureManager();
    return s_instance;
}

void TextureManager::release()
{
    // Every image handed out dies with the manager, so no caller may keep such a pointer. Without
    // an instance this does nothing. A later getInstance() builds a manager with no filters, which
    // then have to be registered anew.
    delete s_instance;
    s_instance = nullptr;
}

void TextureManager::registerTextureFilter(TextureFilter* filter)
{
    // In front, the newest filter is asked first and can take over a file type from an older one.
    // The destructor deletes each entry, so a filter object must be registered only once.
    if (filter)
        m_filters.push_front(filter);
}

// Looks in the cache, then lets each filter that accepts the name try in turn until one yields a
// usable image. Nothing here stores the file name in the image: a later call finds it in the cache
// only if readFile set m_filename to the same string.
Texture* TextureManager::getTexture(const char* filename)
{
    if (!filename)
        return nullptr;
    for (Texture* texture : m_textures)
    {
        if (sameFilename(texture, filename))
        {
            log_debug("cached image %s\n", filename);
            return texture;
        }
    }
    // No filter is asked about the empty name. The blank image is itself cached under that name,
    // so later requests are answered by the loop above.
    if (filename[0] == '\0')
        return getBlankTexture("blank");

    // Each filter reads into an image of its own, so that what a failing
    // filter left behind neither leaks nor reaches the next one.
    for (TextureFilter* filter : m_filters)
    {
        if (!filter->canRead(filename))
            continue;
        Texture* texture = new Texture();
        const Texture::Error_e result = filter->readFile(texture, filename);
        if (result != Texture::ERROR_NONE)
        {
            // A later filter that succeeds resets this to ERROR_NONE; one that fails overwrites
            // it.
            m_lastError = result;
            log_error("filter could not read file: %d\n", result);
            delete texture;
            continue;
        }
        m_lastError = Texture::ERROR_NONE;
        log_debug("read from image file %s\n", filename);
        // Saved first because texture_scale_auto overwrites width and height: a 100 x 60 file
        // keeps 100 x 60 here and becomes 128 x 64.
        texture->m_origWidth = texture->m_width;
        texture->m_origHeight = texture->m_height;
        if (texture_scale_need_scale(texture->m_width, texture->m_height))
        {
            unsigned char* scaled = texture_scale_auto(texture->m_data, texture->m_format,
                                                       texture->m_width, texture->m_height);
            if (!scaled)
            {
                // Out of memory, or pixels missing: not an image that can be used.
                m_lastError = Texture::ERROR_UNKNOWN;
                log_error("could not scale image %s\n", filename);
                delete texture;
                continue;
            }
            _doWarning = true;
            // The scaler leaves its source alone, so the old pixels are freed here, once the new
            // buffer exists.
            delete[] texture->m_data;
            texture->m_data = scaled;
        }
        m_textures.push_front(texture);
        return texture;
    }
    return nullptr;
}

// The empty file name is the cache key, so the name given on the first call sticks and later ones
// are ignored.
Texture* TextureManager::getBlankTexture(const char* name)
{
    for (Texture* texture : m_textures)
    {
        if (sameFilename(texture, ""))
        {
            log_debug("cached image (blank)\n");
            return texture;
        }
    }
    Texture* texture = newSquareImage(BLANK_SIZE, 255);
    texture->m_name = strdup(name ? name : "");
    texture->m_filename = strdup("");
    m_textures.push_front(texture);
    return texture;
}

// Each call adds another image, even for the same name. The prefix in m_filename keeps getTexture
// from matching it under the real name, so the filters are asked again next time.
Texture* TextureManager::getDefaultTexture(const char* name)
{
    Texture* texture = newSquareImage(DEFAULT_SIZE, 0);
    texture->m_isBad = true;
    for (int p = 0; p < DEFAULT_SIZE * DEFAULT_SIZE; ++p)
    {
        texture->m_data[p * RGBA_BYTES + 0] = 255;  // red, opaque
        texture->m_data[p * RGBA_BYTES + 3] = 255;
    }
    // Clearing red leaves the bytes 0, 0, 0, 255. Cell (2, 1) is pixel 2 * 8 + 1 = 17, which
    // starts at byte 68.
    for (const int* cell : DEFAULT_CROSS)
        texture->m_data[(cell[0] * DEFAULT_SIZE + cell[1]) * RGBA_BYTES] = 0;  // black

    const std::string badName = std::string("bad: ") + (name ? name : "");
    texture->m_name = strdup(badName.c_str());
    texture->m_filename = strdup(badName.c_str());
    m_textures.push_front(texture);
    return texture;
}

// Cache hits and names that no filter accepts leave this value as it was, so it describes a file
// only right after a read of that file.
Texture::Error_e TextureManager::getLastError() const
{
    return m_lastError;
}

std::list<std::string> TextureManager::getAllReadTypes()
{
    log_debug("have %d filters\n", (int)m_filters.size());
    return collectTypes(m_filters, &TextureFilter::getReadTypes);
}

std::list<std::string> TextureManager::getAllWritesTypes()
{
    return collectTypes(m_filters, &TextureFilter::getWriteTypes);
}
