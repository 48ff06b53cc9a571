#ifndef KORVANADE_TESTS_HEADLESS_GL_H
#define KORVANADE_TESTS_HEADLESS_GL_H

#include <GL/glew.h>
#include <gtest/gtest.h>

// A headless OpenGL context for library tests: EGL on Mesa's software rasteriser with no X server.
namespace headless_gl {

constexpr int width = 64;   // size of the pbuffer that receives drawing
constexpr int height = 64;

// Makes the process's one context current, creating it and loading the GLEW entry points on first use.
// Returns false (with the reason in last_error()) when no context can be had.
bool make_current();

// Why the last make_current() failed, or "" after a success.
const char* last_error();

}  // namespace headless_gl

// Base fixture for tests that need a current OpenGL context. Each test starts with no
// OpenGL error pending, whatever the tests before it in the same process left behind.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(headless_gl::make_current()) << headless_gl::last_error();
        clear_gl_errors();
    }

    static void clear_gl_errors()
    {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

#endif
