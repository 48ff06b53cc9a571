#ifndef MM3D_TESTS_TEXTURE_FIXTURE_H
#define MM3D_TESTS_TEXTURE_FIXTURE_H

// Support for the texture manager, PNG filter and texture context tests:
// Allegro without a display, PNG files written with libpng into a directory
// of the test's own, a scriptable texture filter, and a guard that gives each
// test a fresh texture manager.

#include <string>
#include <vector>

#include "mm3dlib/texmgr.h"
#include "mm3dlib/texture.h"

namespace texture_fixture
{
// Installs Allegro with no system driver and registers loadpng's file type;
// once per process. Returns false when Allegro does not start.
bool startAllegro();

enum PngKind
{
    PNG_RGBA,  // 4 bytes a pixel
    PNG_RGB,   // 3 bytes a pixel
    PNG_GREY,  // 1 byte a pixel
};

int pngBytes(PngKind kind);

// Pixels whose bytes tell their place: pixel p, channel c holds p * 7 + c * 50 (mod 256).
// Rows run top first, as in a PNG file.
std::vector<unsigned char> numberedPixels(int width, int height, int bytes);

// The same pixels with the rows in the bottom-first order a decoded Texture keeps.
std::vector<unsigned char> bottomUp(const std::vector<unsigned char>& topFirst, int width,
                                    int height, int bytes);

// Writes an 8-bit PNG file; `pixels` holds its rows top first, tightly packed.
bool writePng(const std::string& path, int width, int height, PngKind kind,
              const std::vector<unsigned char>& pixels);

// A new directory for one test's files, removed with its contents at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const;  // a file name inside it

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    std::string m_dir;
};

// Releases the process-wide texture manager when made and when destroyed, so
// that a test sees no filter or image of another and leaves nothing behind.
class ManagerReset
{
public:
    ManagerReset() { TextureManager::release(); }
    ~ManagerReset() { TextureManager::release(); }
};
}  // namespace texture_fixture

// A filter that "reads" every file name ending in its extension without
// opening anything: the test sets what it answers. The manager owns it, so a
// test keeps a plain pointer while the manager lives.
class FakeTextureFilter : public TextureFilter
{
public:
    explicit FakeTextureFilter(const std::string& extension,
                               Texture::Error_e result = Texture::ERROR_NONE);
    ~FakeTextureFilter() override;

    std::list<std::string> getReadTypes() override { return m_types; }
    std::list<std::string> getWriteTypes() override { return {}; }
    bool canRead(const char* filename) override;
    // On success: an m_width x m_height image of m_format whose byte i is m_fill + i
    // (no pixels when m_pixels is false), file name as given, name m_imageName.
    // On failure: nothing, or with m_litter an RGB image and names left in the texture.
    Texture::Error_e readFile(Texture* texture, const char* filename) override;

    std::string m_extension;
    std::list<std::string> m_types;  // what getReadTypes answers, "*.<extension>" at first
    Texture::Error_e m_result;
    int m_width;
    int m_height;
    Texture::Format_e m_format;
    unsigned char m_fill;
    bool m_pixels;
    bool m_litter;
    std::string m_imageName;
    std::vector<std::string> m_reads;  // every name readFile was given

    static int s_destroyed;  // filters deleted so far
};

#endif // MM3D_TESTS_TEXTURE_FIXTURE_H
