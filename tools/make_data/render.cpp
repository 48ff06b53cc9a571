/*
 * Draws single arena and title frames offscreen and returns them as images. Both kinds go through
 * one helper that makes the target, sets the base state, clears, runs a drawing callback and reads
 * the pixels back. In an arena frame the sky comes first, then the optional floor mirror, the
 * scene and the models, and each step relies on OpenGL state left by the one before. A separate
 * projector repeats the play camera's matrices to tell where arena points land on screen.
 */
#include "tools/make_data/render.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "tools/make_data/gl_context.h"
#include "tools/make_data/world.h"

#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <memory>

namespace make_data {

namespace {

// The base state the game sets after each video mode: black clear colour, depth test, smooth
// shading, a 45° perspective, separate specular colour and sphere-map texture generation.
void base_state(int width, int height)
{
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(world::FOV_Y, double(width) / double(height), world::NEAR_PLANE, world::FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glColor4f(1, 1, 1, 1);
}

// Owns one GLU quadric for the length of a frame. Its normals face inwards because the eye is
// inside the sphere, and it generates the texture coordinates that the texture matrix then scales.
struct Quadric {
    GLUquadric* q = gluNewQuadric();
    Quadric()
    {
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricTexture(q, GL_TRUE);
        gluQuadricOrientation(q, GLU_INSIDE);
    }
    ~Quadric() { gluDeleteQuadric(q); }
};

// The arena's sky sphere as the game compiles it.
void draw_arena_sky(tg7::Texture& sky, Theme theme, GLUquadric* quadric)
{
    // Without depth writes the sphere can't hide anything drawn later, whatever its radius.
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    sky.bind();
    glPushMatrix();
    if (theme == Theme::ISLAND)
        glRotatef(45, 0, 1, 0);
    glRotatef(-90, 1, 0, 0);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    if (theme == Theme::STORM) {
        glScalef(2, 2, 1);
    } else {
        // The translation applies first, so t becomes 5 * (t - 0.3): the picture's height fills t
        // from 0.3 to 0.5, the horizon, and clamping repeats its edge rows beyond. Across, s runs
        // from -2.1 to 4.9, whose mirrored repeats read columns 0.1 and 0.9; these meet without a
        // seam if the picture is symmetric, as palm_trees_upright paints it.
        glScalef(7, 5, 1);
        glTranslatef(-0.3f, -0.3f, 0);
    }
    gluSphere(quadric, world::ARENA_SKY_RADIUS, 32, 32);
    // The matrix mode is still GL_TEXTURE here, so this pops the texture matrix; the modelview
    // matrix can be popped only after the mode is switched back.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

std::list<tg7::Poly*> floor_polys(tg7::Scene& scene)
{
    // The group stores positions in the scene's polygon list, and the pointers taken from them are
    // borrowed. Without a floor group the list is empty, no stencil pixel is marked and the mirror
    // image stays invisible.
    std::list<tg7::Poly*> polys;
    if (tg7::PolyGroup* floor = scene.lookup_group(FLOOR_GROUP))
        for (auto position : floor->poly_list())
            polys.push_back(*position);
    return polys;
}

// Marks the visible floor in the stencil buffer, then draws the mirror image of the sky and the
// scene without its floor inside it, clipped to what lies above the floor.
void draw_reflection(tg7::Scene& scene, tg7::Texture& sky, Theme theme, GLUquadric* quadric,
                     std::function<void()> const& models)
{
    std::list<tg7::Poly*> const floor = floor_polys(scene);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // With the depth test off, OpenGL writes no depth either, so marking the floor doesn't block
    // the mirror image that is drawn below it.
    glDisable(GL_DEPTH_TEST);
    for (tg7::Poly* p : floor)
        p->draw();
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);

    static GLdouble const plane[4] = {0, 1, 0, 0};
    glPushMatrix();
    glScalef(1, -1, 1);
    // Saves the enable flags while the stencil test is off, so the matching pop switches off both
    // that test and the clip plane.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    glEnable(GL_STENCIL_TEST);
    // OpenGL transforms the plane by the current modelview matrix. Set after the flip, it keeps y
    // >= 0 in the scene's own coordinates, which appears below the floor on screen.
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    draw_arena_sky(sky, theme, quadric);
    if (models)
        models();
    // The floor lies on the mirror plane and would cover the reflection, so it is hidden for this
    // pass only.
    for (tg7::Poly* p : floor)
        p->set_hidden(true);
    scene.render();
    for (tg7::Poly* p : floor)
        p->set_hidden(false);
    glPopAttrib();
    glPopMatrix();

    // The scene over the mirror: its colour textured as usual, its transparency the lit alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
}

constexpr float ORIGIN[3] = {0, 0, 0};

void play_camera(float const eye[3] = world::PLAY_EYE, float const centre[3] = ORIGIN)
{
    // Replaces the current modelview matrix instead of multiplying it. The view must not run
    // straight up or down, since the up vector is the y axis.
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0, 1, 0);
}

// Draws one frame into an offscreen target of the size, from the game's base state, and returns
// what it shows; the OpenGL state is restored afterwards. Empty when no target can be made.
template <class Draw>
Image frame_of(int width, int height, Draw draw)
{
    RenderTarget target(width, height);
    if (!target.ok())
        return Image();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    base_state(width, height);
    Quadric quadric;
    // Has to follow base_state, which sets the clear colour. The cleared stencil is what
    // draw_reflection's floor marks stand out against.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    draw(quadric.q);
    glFinish();
    Image image = target.read();
    glPopAttrib();
    return image;
}

} // namespace

Image render_arena(tg7::Scene& scene, Theme theme, tg7::Texture& sky, ArenaFrame const& frame)
{
    return frame_of(frame.width, frame.height, [&](GLUquadric* quadric) {
        play_camera(frame.eye, frame.centre);
        glEnable(GL_LIGHTING);
        // Light positions are transformed by the modelview matrix in force when they are sent, so
        // the camera has to be set first.
        scene.resend_lights();
        draw_arena_sky(sky, theme, quadric);
        if (frame.scene) {
            if (frame.reflections)
                draw_reflection(scene, sky, theme, quadric, frame.models);
            scene.render();
            // Undoes the blending and texture combining that draw_reflection leaves on for the
            // scene, so that the models are drawn without them.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_BLEND);
            if (frame.models)
                frame.models();
        }
    });
}

Image render_title(tg7::Scene& intro, tg7::Texture& sky, TitleFrame const& frame)
{
    return frame_of(frame.width, frame.height, [&](GLUquadric* quadric) {
        glDisable(GL_LIGHTING);
        glLoadIdentity();
        // The sky sphere around the eye, at the turning angle of the first tick.
        sky.bind();
        glDepthMask(GL_FALSE);
        glPushMatrix();
        glRotatef(0, 0, 1, 0);
        glRotatef(-90, 1, 0, 0);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        // Here the scaling applies first, unlike in the arena: s becomes 2s + 1 and t becomes 2t +
        // 0.3, so t = 0.5 reads 1.3, which repeats as 0.3.
        glTranslatef(1.0f, 0.3f, 0);
        glScalef(2, 2, 1);
        gluSphere(quadric, world::TITLE_SKY_RADIUS, 32, 32);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glDepthMask(GL_TRUE);
        if (frame.models)
            frame.models();
        if (frame.scene) {
            // The intro camera: no rotation, then the eye's position.
            glPushMatrix();
            // Moving the world by the negated eye position stands in for a camera. The models
            // above are drawn before this shift, so their coordinates are relative to the eye.
            glTranslatef(-world::TITLE_EYE[0], -world::TITLE_EYE[1], -world::TITLE_EYE[2]);
            intro.render();
            glPopMatrix();
        }
    });
}

// Needs a current OpenGL context, but only here: the matrices are copied out and the stacks
// restored, so later projections are plain arithmetic. Results match frames of the same size that
// keep the default camera.
PlayProjection::PlayProjection(int width, int height) : viewport{0, 0, width, height}
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(world::FOV_Y, double(width) / double(height), world::NEAR_PLANE, world::FAR_PLANE);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    play_camera();
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glPopMatrix();
}

ScreenPoint PlayProjection::operator()(float x, float y, float z) const
{
    GLdouble sx = 0, sy = 0, sz = 0;
    gluProject(x, y, z, model, projection, viewport, &sx, &sy, &sz);
    // GLU counts y from the bottom, so at height 600 a y of 450 becomes 150. The flag only tests
    // depth between the near and far planes, so a point beside the screen passes too. If
    // gluProject fails, sz stays 0 and the flag is false.
    return ScreenPoint{float(sx), float(viewport[3] - sy), sz > 0 && sz < 1};
}

// The caller receives a newly allocated texture. The wrap modes belong with the texture matrix in
// draw_arena_sky, so change the two together.
tg7::Texture* load_arena_sky(std::string const& file, Theme theme)
{
    if (theme == Theme::STORM)
        return new tg7::Texture2D(file, 0, false, GL_REPEAT, GL_REPEAT);
    return new tg7::Texture2D(file, 0, false, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE);
}

tg7::Texture* load_title_sky(std::string const& file)
{
    return new tg7::Texture2D(file, 0, false, GL_REPEAT, GL_REPEAT);
}

} // namespace make_data
