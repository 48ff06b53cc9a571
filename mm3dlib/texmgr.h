#ifndef MM3D_TEXMGR_H
#define MM3D_TEXMGR_H

// Texture image readers and writers, and the process-wide manager that reads,
// scales and caches the images named by model materials.

#include <list>
#include <string>

#include "texture.h"

// The interface of texture image readers and writers.
class TextureFilter
{
public:
    TextureFilter();
    virtual ~TextureFilter();

    virtual std::list<std::string> getReadTypes() = 0;   // "*.ext" patterns it reads
    virtual std::list<std::string> getWriteTypes() = 0;  // "*.ext" patterns it writes

    // Decodes the named file into the texture.
    virtual Texture::Error_e readFile(Texture* texture, const char* filename) = 0;
    // Writing is not supported unless a filter says otherwise; touches nothing.
    virtual Texture::Error_e writeFile(Texture* texture, const char* filename);

    virtual bool canRead(const char* filename) = 0;  // whether it reads a file of that name
    virtual bool canWrite(const char* filename);      // false unless a filter says otherwise

    TextureFilter(const TextureFilter&) = delete;
    TextureFilter& operator=(const TextureFilter&) = delete;
};

// The registry of texture filters and the cache of every image it hands out.
// Images stay valid until the manager is released; the same file name gives
// the same image.
class TextureManager
{
public:
    typedef std::list<TextureFilter*> TextureFilterList;
    typedef std::list<Texture*> TextureList;

    static TextureManager* getInstance();  // created on first use
    static void release();                 // deletes the instance with its images and filters

    // Puts the filter in front of the others and takes it over; a null filter is ignored.
    void registerTextureFilter(TextureFilter* filter);

    // The image of a file name, read by the first filter that can; null for a
    // null name or when no filter reads the file. The empty name gives the blank image.
    Texture* getTexture(const char* filename);
    Texture* getBlankTexture(const char* name);    // 2 x 2 opaque white, made once
    Texture* getDefaultTexture(const char* name);  // a new 8 x 8 placeholder marked bad

    Texture::Error_e getLastError() const;  // result of the last filter read attempted

    std::list<std::string> getAllReadTypes();    // every filter's read patterns, once each
    std::list<std::string> getAllWritesTypes();  // every filter's write patterns, once each

    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

protected:
    TextureManager();
    ~TextureManager();

    static TextureManager* s_instance;

    TextureFilterList m_filters;  // the last registered first; owned
    TextureList m_textures;       // the newest first; owned
    Texture::Error_e m_lastError;
    Texture* m_defaultTexture;    // kept for the layout; unused
};

// Settles the pending notice about images that were rescaled to powers of
// two; shows and prints nothing.
void texture_manager_do_warning();

#endif // MM3D_TEXMGR_H
