/*
 * Sets up OpenGL without a window and provides an offscreen framebuffer to draw into.
 * make_gl_current has to succeed before a RenderTarget is built, because the constructor calls
 * entry points that glewInit loads. A target binds itself on construction, the caller draws, and
 * read() copies the colours out as an Image.
 */
#include "tools/make_data/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace make_data {

namespace {

std::string egl_error(char const* what)
{
    // eglGetError also resets the stored error, so call this straight after the EGL call that
    // failed.
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

bool create_context(std::string& error)
{
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = egl_error("no surfaceless EGL display");
        return false;
    }
    // EGL's default API is OpenGL ES; without this call eglCreateContext would make an ES context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = egl_error("desktop OpenGL is not available through EGL");
        return false;
    }
    EGLint const config_attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, leaving count at 0, so both are tested.
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count < 1) {
        error = egl_error("no pbuffer config with depth and stencil");
        return false;
    }
    // The pbuffer only anchors the context; drawing goes to framebuffer objects of any size.
    EGLint const surface_attributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, surface, surface, context)) {
        error = egl_error("no current EGL context");
        return false;
    }
    // Under EGL, GLEW loads the entry points and then reports that it found no GLX display.
    glewExperimental = GL_TRUE;
    // glewInit looks up functions through the current context, so it must come after
    // eglMakeCurrent.
    GLenum const glew = glewInit();
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("glewInit: ") + reinterpret_cast<char const*>(glewGetErrorString(glew));
        return false;
    }
    if (glGenFramebuffers == nullptr || glActiveTexture == nullptr) {
        error = "OpenGL has no framebuffer objects or texture units";
        return false;
    }
    return true;
}

} // namespace

bool make_gl_current(std::string& error)
{
    static std::string creation_error;
    // The static initialiser runs create_context once; later calls return the same result and
    // message, so a failure is not retried. EGL binds a context to the calling thread, so OpenGL
    // work belongs on the thread that called first.
    static bool const created = create_context(creation_error);
    error = creation_error;
    return created;
}

RenderTarget::RenderTarget(int width, int height) : w(width), h(height)
{
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_stencil);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The viewport starts at the 16 × 16 size of the pbuffer, so without this line drawing would
    // fill just a corner of a larger target.
    glViewport(0, 0, w, h);
}

RenderTarget::~RenderTarget()
{
    // Goes back to the default framebuffer, not to a target that was bound earlier.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth_stencil);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
}

Image RenderTarget::read() const
{
    Image bottom_up(w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads whichever framebuffer is bound, so this target must still be the bound one.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    // What the screen shows: the frame's colours, opaque.
    for (std::size_t i = 3; i < std::size_t(w) * h * 4; i += 4)
        bottom_up.data()[i] = 255;
    // OpenGL returns the bottom row first, while Image keeps the top row first.
    return bottom_up.flipped_vertically();
}

} // namespace make_data
