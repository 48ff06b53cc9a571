// What the title screen draws each frame: the 3D pass (sky sphere, 3D title, intro scene or its
// flying pieces) and the overlay pass (grid, root menu, notice, start prompt, open window). Every
// animation reads logic_time or the title screen's own counters, so drawing changes nothing.

#include "titlescreen.h"

#include "gameloop.h"
#include "korvanade.h"
#include "menu.h"
#include "rootmenu.h"

#include "mm3dlib/model.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <GL/glew.h>
#include <allegro.h>
#include <alleggl.h>

#include <cmath>
#include <cstdint>

namespace {

const float SKY_RADIUS = 20.0f;
const int SKY_SLICES = 32;
const float TITLE_ANGLE_RATE = 10.0f;  // the 3D title turns ten times as fast as the sky
const unsigned int TITLE_TEXTURE_CONTEXT = 1;
const int PIECES_OPAQUE_UNTIL = 59;    // updates since start before the pieces fade
const float PIECES_FADE_START = 60.0f;
const float PIECES_FADE_UPDATES = 120.0f;
const float GRID_DEPTH = -0.99f;
const int GRID_SPACING = 10;           // overlay units between grid lines
const float GRID_RATE = 0.3f;          // grid offset per logic tick, in overlay units
const char* const NOTICE = "2026 Korvanade team";

}  // namespace

// Gives every polygon's corners vertices of their own, so that the pieces can fly apart.
void TitleScreen::split_scene_polys()
{
    for (tg7::Poly* poly : *scene)
        for (tg7::uint corner = 0; corner < poly->size(); ++corner) {
            const tg7::Vertex3D copy = (*poly)[corner];
            (*poly)(corner) = scene->add_vert(copy);
        }
}

void TitleScreen::draw()
{
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    draw_sky();
    if (shatter_time >= 0)
        draw_title();
    glPushMatrix();
    cam.apply();
    if (shatter_time < 0)
        scene->render();
    else
        draw_shatter();
    glPopMatrix();
}

// A textured sphere around the eye, turning 0.1 degrees per logic tick.
void TitleScreen::draw_sky()
{
    const float a = logic_time * 0.1f;
    sky_tex->bind();
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glRotatef(a, 0.0f, 1.0f, 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(1.0f, 0.3f, 0.0f);
    glScalef(2.0f, 2.0f, 1.0f);
    gluSphere(quadric, SKY_RADIUS, SKY_SLICES, SKY_SLICES);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(GL_TRUE);
}

// The lit 3D title, with its own materials, or with the sky's environment map added when the
// game's environment mapping is on.
void TitleScreen::draw_title()
{
    const float a = logic_time * 0.1f;
    glPushAttrib(GL_TEXTURE_BIT);
    glEnable(GL_LIGHTING);
    light->send_to(GL_LIGHT0, tg7::Light::POSITION);
    const bool env_mapping = parent.cref_env_mapping_on;
    if (env_mapping) {
        sky_tex_env->bind();
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    }
    glPushMatrix();
    glTranslatef(0.0f, 15.0f, -80.0f);
    glRotatef(TITLE_ANGLE_RATE * a, 0.0f, 1.0f, 0.0f);
    const unsigned int options =
        env_mapping ? Model::DRAWOPT_SMOOTH : Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH;
    title_text->draw(options, TITLE_TEXTURE_CONTEXT);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glPopAttrib();
}

// Each piece turns about its own centre and drifts away from the camera, faster as time goes on,
// and fades out from update 60 to update 180 after start.
void TitleScreen::draw_shatter()
{
    glPushAttrib(GL_TEXTURE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    const float alpha = shatter_time <= PIECES_OPAQUE_UNTIL
                            ? 1.0f
                            : 1.0f - (shatter_time - PIECES_FADE_START) / PIECES_FADE_UPDATES;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glDepthMask(GL_FALSE);
    scene_tex->bind();
    const tg7::Vertex3D eye = cam.get_position();
    std::size_t i = 0;
    for (tg7::Poly* poly : *scene) {
        const tg7::Vertex3D& c = poly->get_center();
        const tg7::Vertex3D d = c - eye;
        const tg7::Vertex3D& angles = piece_rot[i++].first;
        const float s = 0.1f * std::fabs(angles.x());
        glPushMatrix();
        glTranslatef(0.3f * s * d.x(), 0.3f * s * d.y(), -3.0f * s);
        glTranslatef(c.x(), c.y(), c.z());
        glRotatef(0.5f * angles.z(), 1.0f, 0.0f, 0.0f);
        glRotatef(0.5f * angles.y(), 0.0f, 1.0f, 0.0f);
        glRotatef(0.5f * angles.x(), 0.0f, 0.0f, 1.0f);
        glTranslatef(-c.x(), -c.y(), -c.z());
        poly->draw();
        glPopMatrix();
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

void TitleScreen::draw2d()
{
    if (grid_alpha > 0.0f)
        draw_grid_effect();
    if (grid_alpha == grid_alpha_limit) {
        root_menu->draw();
        parent.draw_text(NOTICE, 515.0f, 8.0f, 0.0f, 2, GameLoop::FT_NORMAL);
    }
    if (shatter_time < 0 && show_blink_text)
        draw_start_prompt();
    if (menu)
        menu->draw();
}

// In the platform library's converted font, added onto the picture below it.
void TitleScreen::draw_start_prompt()
{
    if (!glfont)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glPushMatrix();
    glTranslatef(210.0f, 60.0f, 0.0f);
    glScalef(2.5f, 2.5f, 1.0f);
    allegro_gl_printf(glfont, 0.0f, 0.0f, 0.0f, makecol(255, 255, 255), "Press start!");
    glPopMatrix();
    glDisable(GL_BLEND);
}

// A dark green sheet with a 10-unit grid whose vertical lines move left and horizontal lines move
// up, one unit about every 3.3 updates: at most 65 vertical and 49 horizontal lines.
void TitleScreen::draw_grid_effect()
{
    const float t = logic_time * GRID_RATE;
    Menu::begin_overlay_lines(1.5f);

    glColor4f(0.0f, 0.5f, 0.0f, grid_alpha);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, GRID_DEPTH);
    glRectf(0.0f, 0.0f, 640.0f, 480.0f);
    glPopMatrix();

    glColor4f(0.0f, 1.0f, 0.0f, grid_alpha);
    const int o = static_cast<int>(static_cast<std::uint32_t>(std::trunc(t)) % std::uint32_t(GRID_SPACING));
    glBegin(GL_LINES);
    for (int x = 640 - o; x >= 0; x -= GRID_SPACING) {
        glVertex3f(x, 0.0f, GRID_DEPTH);
        glVertex3f(x, 480.0f, GRID_DEPTH);
    }
    for (int y = o; y <= 480; y += GRID_SPACING) {
        glVertex3f(0.0f, y, GRID_DEPTH);
        glVertex3f(640.0f, y, GRID_DEPTH);
    }
    glEnd();
    Menu::end_overlay_lines();
}
