/*
 * Stands in for a real image loader: load() logs the path, then either fails on demand or uploads
 * a small white texture and reports its size. The settings and the log share one record, which
 * install() resets before it registers load() with Texture2D, so fail_on() and report_no_mipmaps()
 * must come after install().
 */
#include "tests/tg7/fake_texloader.h"

#include <GL/glew.h>

#include "tg7/src/texture.h"

namespace fake_texloader {

namespace {

struct State {
    std::vector<std::string> paths;
    std::string failing_path;
    bool no_mipmaps = false;
    unsigned int last_name = 0;
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

void install()
{
    state() = State();
    tg7::Texture2D::set_texture_loader(&load);
}

std::vector<std::string> const& paths()
{
    return state().paths;
}

void fail_on(std::string const& path)
{
    state().failing_path = path;
}

void report_no_mipmaps(bool on)
{
    state().no_mipmaps = on;
}

unsigned int last_name()
{
    return state().last_name;
}

unsigned int load(std::string const& path, bool& mipmap, int& width, int& height, int& border)
{
    State& s = state();
    s.paths.push_back(path);
    // The path is already logged here, so a failed load shows up in paths() while last_name()
    // keeps its earlier value.
    if (!s.failing_path.empty() && path == s.failing_path)
        return 0;
    std::vector<unsigned char> const texels(IMAGE_WIDTH * IMAGE_HEIGHT * 4, 0xff);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, IMAGE_WIDTH, IMAGE_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    // The flag is only ever cleared; otherwise the caller's value stands.
    if (s.no_mipmaps)
        mipmap = false;
    width = IMAGE_WIDTH;
    height = IMAGE_HEIGHT;
    border = 0;
    s.last_name = name;
    return name;
}

}  // namespace fake_texloader
