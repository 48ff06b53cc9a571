/*
 * Checks the camera in its two modes, orientation angles and look-at. The first tests need no
 * OpenGL and cover stored values, shifts and copies. The CameraGl tests call apply() on a known
 * matrix and then either send world points through it with to_eye() or read the matrix back. Since
 * apply() multiplies the current matrix, each camera needs a fresh identity before it, from
 * SetUp() or from an explicit glLoadIdentity().
 */
#include "tg7/src/camera.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "tests/common/headless_gl.h"

using tg7::Camera;
using tg7::Vertex3D;

namespace {

constexpr float tolerance = 1e-5f;  // rotations by 90 degrees leave rounding in the matrix

void expect_near(Vertex3D const& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x(), x, tolerance);
    EXPECT_NEAR(p.y(), y, tolerance);
    EXPECT_NEAR(p.z(), z, tolerance);
}

}  // namespace

TEST(Camera, ConstructorsSetModeAndDefaults)
{
    Camera const c;
    EXPECT_FALSE(c.using_look_at());
    EXPECT_EQ(c.get_position(), Vertex3D());
    EXPECT_EQ(c.get_target(), Vertex3D());
    EXPECT_EQ(c.get_orientation(), Vertex3D());
    EXPECT_EQ(c.get_up_vector(), Vertex3D(0, 1, 0));

    Camera const o(Vertex3D(1, 2, 3), Vertex3D(10, 20, 30));
    EXPECT_FALSE(o.using_look_at());
    EXPECT_EQ(o.get_position(), Vertex3D(1, 2, 3));
    EXPECT_EQ(o.get_orientation(), Vertex3D(10, 20, 30));
    EXPECT_EQ(o.get_target(), Vertex3D());
    EXPECT_EQ(o.get_up_vector(), Vertex3D(0, 1, 0));

    Camera const l(Vertex3D(1, 2, 3), Vertex3D(4, 5, 6), Vertex3D(0, 0, 1));
    EXPECT_TRUE(l.using_look_at());
    EXPECT_EQ(l.get_target(), Vertex3D(4, 5, 6));
    EXPECT_EQ(l.get_up_vector(), Vertex3D(0, 0, 1));
    EXPECT_EQ(l.get_orientation(), Vertex3D());
}

TEST(Camera, SettersAndShiftsKeepTheMode)
{
    Camera c(Vertex3D(1, 1, 1), Vertex3D(0, 0, 0), Vertex3D(0, 1, 0));
    c.shift_position(1, 2, 3);
    // The second shift shows that shifts add up: from (1, 1, 1), two steps of (1, 2, 3) reach (3,
    // 5, 7). The target does not move along.
    c.shift_position(1, 2, 3);
    EXPECT_EQ(c.get_position(), Vertex3D(3, 5, 7));
    EXPECT_EQ(c.get_target(), Vertex3D());
    c.shift_orientation(10, 0, -5);
    EXPECT_EQ(c.get_orientation(), Vertex3D(10, 0, -5));
    c.set_position(Vertex3D(9, 8, 7));
    c.set_target(Vertex3D(1, 2, 3));
    c.set_up_vector(Vertex3D(1, 0, 0));
    c.set_orientation(Vertex3D(4, 5, 6));
    EXPECT_TRUE(c.using_look_at());
    EXPECT_EQ(c.get_position(), Vertex3D(9, 8, 7));
    EXPECT_EQ(c.get_target(), Vertex3D(1, 2, 3));
    EXPECT_EQ(c.get_up_vector(), Vertex3D(1, 0, 0));
    EXPECT_EQ(c.get_orientation(), Vertex3D(4, 5, 6));

    // Shifting the copy must leave c as it was, which the position check below confirms.
    Camera copy(c);
    copy.shift_position(1, 0, 0);
    Camera assigned;
    assigned = c;
    EXPECT_EQ(c.get_position(), Vertex3D(9, 8, 7));
    EXPECT_EQ(assigned.get_target(), Vertex3D(1, 2, 3));
    EXPECT_TRUE(assigned.using_look_at());
}

// Each case applies a camera to an identity model-view matrix and maps world points to eye space.
class CameraGl : public GlTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the matrix calls need a current OpenGL context.
        GlTest::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { glLoadIdentity(); }

    // Takes the point by value, since transform() changes it in place; the result depends on the
    // matrix current at the time of the call.
    static Vertex3D to_eye(Vertex3D p)
    {
        p.transform();
        return p;
    }
};

TEST_F(CameraGl, DefaultCameraLeavesTheMatrixUnchanged)
{
    Camera().apply();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // OpenGL returns the 4x4 matrix as 16 values in a row, so the diagonal sits at 0, 5, 10 and
    // 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(CameraGl, OrientationModeRotatesByMinusTheAnglesThenTranslates)
{
    Camera(Vertex3D(0, 0, 10), Vertex3D(0, 90, 0)).apply();
    // The translation by (0, 0, -10) is applied to points first, then the rotation by -90 about y.
    expect_near(to_eye(Vertex3D(0, 0, 0)), 10, 0, 0);
    // The camera's own position must land on the eye-space origin whatever its angles, as the
    // translation has already brought it to zero.
    expect_near(to_eye(Vertex3D(0, 0, 10)), 0, 0, 0);
    expect_near(to_eye(Vertex3D(1, 0, 10)), 0, 0, 1);
}

TEST_F(CameraGl, OrientationModeRotatesAboutXThenYThenZ)
{
    // The matrix is Rx(-ax) * Ry(-ay) * Rz(-az), so points see the z rotation first. Each pair of
    // axes gives a different image of (1, 0, 0) when the two rotations are swapped.
    struct Case {
        Vertex3D angles;
        Vertex3D image;
    };
    // First case traced: the z rotation by -90 takes (1, 0, 0) to (0, -1, 0), then the x rotation
    // by -90 takes that to (0, 0, 1). Swapped, the x rotation would leave the point alone and the
    // result would be (0, -1, 0).
    Case const cases[] = {
        {Vertex3D(90, 0, 90), Vertex3D(0, 0, 1)},
        {Vertex3D(0, 90, 90), Vertex3D(0, -1, 0)},
        {Vertex3D(90, 90, 0), Vertex3D(0, 1, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.x() << "," << c.angles.y() << "," << c.angles.z());
        glLoadIdentity();
        Camera(Vertex3D(), c.angles).apply();
        expect_near(to_eye(Vertex3D(1, 0, 0)), c.image.x(), c.image.y(), c.image.z());
    }
    glLoadIdentity();
    Camera(Vertex3D(), Vertex3D(90, 0, 90)).apply();
    // A second point under the same angles: z takes (0, 1, 0) to (1, 0, 0), which lies on the x
    // axis and so is not moved by the x rotation.
    expect_near(to_eye(Vertex3D(0, 1, 0)), 1, 0, 0);
}

TEST_F(CameraGl, LookAtMode)
{
    Camera(Vertex3D(0, 0, 10), Vertex3D(0, 0, 0), Vertex3D(0, 1, 0)).apply();
    // Eye space looks down -z, so a target 10 units ahead lands at z = -10.
    expect_near(to_eye(Vertex3D(0, 0, 0)), 0, 0, -10);
    expect_near(to_eye(Vertex3D(1, 2, 0)), 1, 2, -10);

    glLoadIdentity();
    // Looking along +x with z as up: the target lies straight ahead at -5, and the world z axis
    // becomes the eye's y axis.
    Camera(Vertex3D(0, 0, 0), Vertex3D(5, 0, 0), Vertex3D(0, 0, 1)).apply();
    expect_near(to_eye(Vertex3D(5, 0, 0)), 0, 0, -5);
    expect_near(to_eye(Vertex3D(0, 0, 1)), 0, 1, 0);
}

TEST_F(CameraGl, SwitchingToLookAtWithoutTargetLooksAtTheOrigin)
{
    // The 45 degree angle is there to be ignored. If it still applied, the origin would land near
    // (-3.54, 0, -3.54) and not at (0, 0, -5).
    Camera c(Vertex3D(5, 0, 0), Vertex3D(0, 45, 0));
    c.use_look_at(true);
    c.apply();
    expect_near(to_eye(Vertex3D(0, 0, 0)), 0, 0, -5);
    expect_near(to_eye(Vertex3D(5, 1, 0)), 0, 1, 0);
}

TEST_F(CameraGl, ApplyOnlyMultipliesTheCurrentMatrix)
{
    // The projection matrix is made current on purpose, to show that apply() works on whichever
    // matrix is selected and does not switch to model-view.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(0, 0, -1);
    GLint depth_before = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth_before);

    Camera(Vertex3D(1, 2, 3), Vertex3D()).apply();

    GLint mode = 0, depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_EQ(depth, depth_before);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], -1);
    EXPECT_FLOAT_EQ(m[13], -2);
    // Elements 12 to 14 hold the translation. The earlier -1 and the camera's -3 add up to -4; had
    // apply() loaded a new matrix, this would be -3.
    EXPECT_FLOAT_EQ(m[14], -4);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 0);
    // Clears the projection matrix while it is still selected, then selects model-view again, so
    // that TearDown() resets the right one.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
