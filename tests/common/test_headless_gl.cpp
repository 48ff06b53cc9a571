/*
 * Checks that the GlTest fixture supplies a context in which fixed-function drawing and shader
 * calls both work. The first test reads limits and an extension, the second draws and reads a
 * pixel back, and the third creates and deletes a shader object. Each test sets up what it needs
 * itself.
 */
#include "tests/common/headless_gl.h"

#include <array>
#include <cstring>

using HeadlessGl = GlTest;

TEST_F(HeadlessGl, IsACompatibilityContextWithFixedFunctionLimits)
{
    GLint lights = 0, units = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    EXPECT_GE(lights, 8);
    EXPECT_GE(units, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NE(glewGetExtension("GL_ARB_multitexture"), GL_FALSE);
}

TEST_F(HeadlessGl, ImmediateModeDrawingReachesThePbuffer)
{
    glViewport(0, 0, headless_gl::width, headless_gl::height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    // With both matrices at identity these are clip-space corners, so the quad fills the viewport
    // and the centre pixel must be red.
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();

    std::array<unsigned char, 4> pixel{};
    glReadPixels(headless_gl::width / 2, headless_gl::height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
}

TEST_F(HeadlessGl, ShaderEntryPointsWork)
{
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    ASSERT_NE(shader, 0u);
    glDeleteShader(shader);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
