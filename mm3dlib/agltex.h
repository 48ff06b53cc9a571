#ifndef MM3D_AGLTEX_H
#define MM3D_AGLTEX_H

// The PNG texture filter: reads images through Allegro's bitmap loader, so
// Allegro must be installed and its PNG file type registered before a read.

#include <list>
#include <string>

#include "texmgr.h"
#include "texture.h"

class AglTexTextureFilter : public TextureFilter
{
public:
    AglTexTextureFilter();  // makes no Allegro call

    std::list<std::string> getReadTypes() override;   // "*.PNG"
    std::list<std::string> getWriteTypes() override;  // none

    // Decodes a 16-bit bitmap as RGB, a 32-bit one as RGBA, bottom row first;
    // refuses other depths with ERROR_UNKNOWN and leaves the texture alone.
    Texture::Error_e readFile(Texture* texture, const char* filename) override;

    // True when the name ends in a dot and a read extension, in any letter case.
    bool canRead(const char* filename) override;

protected:
    std::list<std::string> m_readExtensions;   // without the dot
    std::list<std::string> m_writeExtensions;
};

#endif // MM3D_AGLTEX_H
