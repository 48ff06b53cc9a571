/*
 * Sets up one off-screen OpenGL context through EGL and keeps it for the life of the process. The
 * first make_current() runs create(), which goes from display to config, pbuffer, context and
 * GLEW, stopping at the first step that fails. Failures leave their reason in error_text, which
 * last_error() hands out.
 */
#include "tests/common/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

namespace headless_gl {
namespace {

struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

std::string error_text;

bool fail(const std::string& why)
{
    error_text = why;
    return false;
}

// Has to run before any further EGL call, because eglGetError() reports on the latest call only
// and resets the error.
bool egl_fail(const std::string& why)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return fail(why + " (EGL error " + code + ")");
}

EGLDisplay surfaceless_display()
{
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display)
        return EGL_NO_DISPLAY;
    return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool create(Context& gl)
{
    gl.display = surfaceless_display();
    if (gl.display == EGL_NO_DISPLAY)
        return egl_fail("no surfaceless EGL display");
    if (!eglInitialize(gl.display, nullptr, nullptr))
        return egl_fail("eglInitialize failed");
    // Must precede eglCreateContext(), since EGL creates OpenGL ES contexts unless told otherwise.
    if (!eglBindAPI(EGL_OPENGL_API))
        return egl_fail("desktop OpenGL is not available through EGL");

    const EGLint config_attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // Finding no match is not an EGL error: the call succeeds with count 0, and the message then
    // shows 0x3000, EGL_SUCCESS.
    if (!eglChooseConfig(gl.display, config_attributes, &config, 1, &count) || count < 1)
        return egl_fail("no pbuffer config with depth and stencil");

    const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    gl.surface = eglCreatePbufferSurface(gl.display, config, surface_attributes);
    if (gl.surface == EGL_NO_SURFACE)
        return egl_fail("eglCreatePbufferSurface failed");

    gl.context = eglCreateContext(gl.display, config, EGL_NO_CONTEXT, nullptr);
    if (gl.context == EGL_NO_CONTEXT)
        return egl_fail("eglCreateContext failed");
    if (!eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context))
        return egl_fail("eglMakeCurrent failed");

    // Under EGL, GLEW loads the entry points and then reports that it found no GLX display.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
        return fail(std::string("glewInit: ") + reinterpret_cast<const char*>(glewGetErrorString(glew)));
    // As one GLEW error is tolerated above, two loaded pointers serve as evidence that loading
    // really happened.
    if (!glActiveTexture || !glCreateShader)
        return fail("OpenGL entry points missing after glewInit");
    return true;
}

}  // namespace

bool make_current()
{
    static Context gl;
    // Runs once, so a failed creation is never retried: later calls return false and error_text
    // keeps the first reason.
    static bool created = create(gl);
    if (!created)
        return false;
    if (eglGetCurrentContext() != gl.context &&
        !eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context))
        return egl_fail("eglMakeCurrent failed");
    error_text.clear();
    return true;
}

const char* last_error()
{
    // The pointer refers to error_text's own buffer, so a later make_current() can invalidate it.
    return error_text.c_str();
}

}  // namespace headless_gl
