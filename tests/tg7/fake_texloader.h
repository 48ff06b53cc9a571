#ifndef KORVANADE_TESTS_TG7_FAKE_TEXLOADER_H
#define KORVANADE_TESTS_TG7_FAKE_TEXLOADER_H

#include <string>
#include <vector>

// A texture loader for tests. install() makes it tg7's loader; every call records the
// path it was given and makes a real OpenGL texture of IMAGE_WIDTH x IMAGE_HEIGHT
// texels (level 0 only) in the current context, so wrap and filter settings can be read back.
namespace fake_texloader {

constexpr int IMAGE_WIDTH = 4;
constexpr int IMAGE_HEIGHT = 2;

void install();                                // installs the loader and forgets earlier calls and settings
std::vector<std::string> const& paths();       // every path asked for, in order
void fail_on(std::string const& path);         // loading exactly this path returns 0
void report_no_mipmaps(bool on);               // clear the mipmap flag as a loader that made none
unsigned int last_name();                      // the name returned by the latest successful call

unsigned int load(std::string const& path, bool& mipmap, int& width, int& height, int& border);

}  // namespace fake_texloader

#endif
