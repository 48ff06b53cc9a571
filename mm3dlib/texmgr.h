#ifndef MM3D_TEXMGR_H
#define MM3D_TEXMGR_H

// The interface of texture image readers and writers.

#include <list>
#include <string>

#include "texture.h"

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

#endif // MM3D_TEXMGR_H
