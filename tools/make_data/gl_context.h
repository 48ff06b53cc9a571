#ifndef MAKE_DATA_GL_CONTEXT_H
#define MAKE_DATA_GL_CONTEXT_H

#include <GL/glew.h>

#include <string>

#include "tools/make_data/image.h"

namespace make_data {

// Makes the process's one OpenGL context current: EGL on Mesa's surfaceless platform, so no
// display server is needed. The scene library asks OpenGL while it builds scenes and textures,
// so the generator needs it too. Returns false with the reason in error.
bool make_gl_current(std::string& error);

// An offscreen framebuffer with colour, depth and stencil, bound while the object lives.
class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(RenderTarget const&) = delete;
    RenderTarget& operator=(RenderTarget const&) = delete;

    bool ok() const { return complete; }
    int width() const { return w; }
    int height() const { return h; }
    Image read() const;   // the colour buffer as shown (opaque), top row first

private:
    int w, h;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth_stencil = 0;
    bool complete = false;
};

} // namespace make_data

#endif
