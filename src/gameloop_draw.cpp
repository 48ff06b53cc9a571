// One frame of the title screen and the arena, and the text on the 640 by 480 overlay.

#include <GL/glew.h>
#include <allegro.h>
#include <alleggl.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "gameloop.h"
#include "korvanade.h"
#include "marble.h"
#include "marbleshooter.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"
#include "titlescreen.h"

namespace {

const float OVERLAY_W = 640.0f;
const float OVERLAY_H = 480.0f;

// The 640 by 480 overlay with its origin at the bottom left, depth testing off.
void open_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, OVERLAY_W, 0, OVERLAY_H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void close_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

void blend_alpha()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void GameLoop::draw()
{
    compose_frame();
    if (vsync_on)
        vsync();
    allegro_gl_flip();
}

// The frame in the back buffer: the title, the arena and the overlay texts, the title and the
// arena blended through the accumulation buffer while one fades into the other.
void GameLoop::compose_frame()
{
    const bool fading = game_alpha > 0.0f && game_alpha < 1.0f;
    if (fading)
        start_cross_fade();
    if (title)
        draw_title_pass(fading);
    if (game_alpha > 0.0f)
        draw_arena_pass();
    draw_overlay_texts();
    if (fading)
        end_cross_fade();
}

void GameLoop::start_cross_fade()
{
    glClear(GL_ACCUM_BUFFER_BIT);
}

// The title's share of the cross-fade is accumulated here, the arena's in end_cross_fade.
void GameLoop::draw_title_pass(bool fading)
{
    glDisable(GL_LIGHTING);
    title->draw();
    open_overlay();
    const bool save_lights = game_alpha > 0.0f;
    if (save_lights)
        glPushAttrib(GL_LIGHTING_BIT);
    title->draw2d();
    if (save_lights)
        glPopAttrib();
    close_overlay();
    if (fading)
        glAccum(GL_ACCUM, 1.0f - game_alpha);
}

void GameLoop::draw_arena_pass()
{
    glClear(GL_DEPTH_BUFFER_BIT | (stenciling_on ? GL_STENCIL_BUFFER_BIT : 0));
    glLoadIdentity();
    cam.apply();
    glEnable(GL_LIGHTING);

    draw_sky_and_flash();
    if (score_alpha != 0.0f)
        draw_scores();
    if (stenciling_on)
        mask_floor();

    const bool save_lights = game_alpha < 1.0f;
    if (save_lights) {
        glPushAttrib(GL_LIGHTING_BIT);
        relight_arena();
    }
    draw_reflection_and_scene();

    glPushAttrib(GL_TEXTURE_BIT);
    draw_shooters();
    if (shadows_on)
        draw_shadows();
    draw_bodies();
    if (game_state == WINNER)
        draw_winner_text();
    glPopAttrib();
    if (save_lights)
        glPopAttrib();
}

void GameLoop::draw_sky_and_flash()
{
    glCallList(sky_sphere_dl);
    if (lightning_flash == 0)
        return;
    // Brightens the sky; light 3 lights what follows. Unlit, so that the rectangle is white and
    // each colour d of the sky becomes 2d - d².
    open_overlay();
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR);
    glRectf(0.0f, 0.0f, OVERLAY_W, OVERLAY_H);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    close_overlay();
}

void GameLoop::draw_scores()
{
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    draw_score(0, static_cast<int>(p1_score), score_alpha);
    draw_score(1, static_cast<int>(p2_score), score_alpha);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

// Stencil 1 wherever the floor shows: the mirror image and the shadows stay inside it.
void GameLoop::mask_floor()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glCallList(board_floor_dl);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
}

// While the title still shows, its drawing has changed the lights: the arena's are sent again,
// light 3 only while a flash is lit.
void GameLoop::relight_arena()
{
    if (scene)
        scene->resend_lights();
    if (lightning_flash == 0)
        glDisable(GL_LIGHT3);
}

void GameLoop::draw_reflection_and_scene()
{
    if (!reflections_on) {
        glCallList(scene_dl);
        return;
    }
    draw_reflection();
    blend_alpha();
    // The scene's transparency comes from the lit colour, so the mirror image shows through the
    // floor.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glCallList(scene_dl);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
}

// The shooters with the arena's environment texture bound; the caller saves the texture state.
void GameLoop::draw_shooters()
{
    if (sky_tex_env)
        sky_tex_env->bind();
    marble_shooter[0]->draw();
    marble_shooter[1]->draw();
}

// Every body once per arena light, flattened onto the floor, in see-through black.
void GameLoop::draw_shadows()
{
    glColor4f(0.0f, 0.0f, 0.0f, 0.2f);
    glDisable(GL_LIGHTING);
    blend_alpha();
    glDepthMask(GL_FALSE);
    glPolygonOffset(-10.0f, -10.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    if (stenciling_on)
        glEnable(GL_STENCIL_TEST);
    for (float const* m : shadowers) {
        glPushMatrix();
        glMultMatrixf(m);
        for (Marble* body : marbles)
            body->draw(true);
        glPopMatrix();
    }
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (stenciling_on)
        glDisable(GL_STENCIL_TEST);
}

void GameLoop::draw_bodies()
{
    if (marbles.empty())
        return;
    marbles.front()->setup_env();
    for (Marble* body : marbles)
        body->draw(false);
}

void GameLoop::draw_overlay_texts()
{
    open_overlay();
    if (show_fps_flag && glfont)
        draw_frame_rate();
    if (game_alpha > 0.0f && show_pressure_text != 0)
        draw_pressure_text();
    close_overlay();
}

void GameLoop::draw_frame_rate()
{
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    allegro_gl_printf(glfont, 0, 10, 0, makecol(255, 255, 255), "Fps: %d", fps.load());
    glDisable(GL_BLEND);
}

// Red glyphs that blink with the pulse, at the end of the side under pressure: player 2's at the
// top, player 1's at the bottom.
void GameLoop::draw_pressure_text()
{
    const float pulse = 0.5f + 0.5f * std::sin(ptext_t);
    const GLfloat colour[4] = {1.0f, 0.0f, 0.0f, pulse};
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
    glEnable(GL_BLEND);
    draw_text_center("Pressure!", 320.0f, show_pressure_text == 2 ? 430.0f : 50.0f, 4, FT_MAIN);
    glPopAttrib();
}

// The arena's share of the cross-fade, then the sum: (1 - game_alpha) x title + game_alpha x arena.
void GameLoop::end_cross_fade()
{
    glAccum(GL_ACCUM, game_alpha);
    glAccum(GL_RETURN, 1.0f);
}

// The mirror image under the floor: everything above it, mirrored in y, drawn only where the
// floor shows (the stencil function left by the floor mask).
void GameLoop::draw_reflection()
{
    static const GLdouble plane_eq[4] = {0.0, 1.0, 0.0, 0.0};

    glPushMatrix();
    glScalef(1.0f, -1.0f, 1.0f);
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_CLIP_PLANE0);
    glClipPlane(GL_CLIP_PLANE0, plane_eq);

    glCallList(sky_sphere_dl);
    if (sky_tex_env)
        sky_tex_env->bind();
    if (!marbles.empty()) {
        marbles.front()->setup_env();
        for (Marble* body : marbles)
            body->draw(false);
    }
    marble_shooter[0]->draw();
    marble_shooter[1]->draw();
    if (game_state == WINNER)
        draw_winner_text();
    glCallList(scene_refl_dl);

    glPopAttrib();
    glPopMatrix();
}

void GameLoop::draw_score(int player, int score, float alpha)
{
    static const float outline[8][2] = {{-0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, -0.1f},
                                        {0.0f, 0.1f},   {0.1f, 0.0f},  {0.0f, -0.1f}, {-0.1f, 0.0f}};
    const std::string text = std::to_string(score);

    glPushMatrix();
    if (player == 0)
        glTranslatef(-15.0f, 0.0f, 10.0f);
    else
        glTranslatef(15.0f, 0.0f, -10.0f);
    glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
    glScalef(0.1f, 0.1f, 1.0f);

    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    for (auto const& o : outline)
        freetype::print(main_font, o[0], o[1], 0.0f, "%s", text.c_str());
    if (player == 0)
        glColor4f(0.1f, 0.1f, 1.0f, alpha);
    else
        glColor4f(1.0f, 0.1f, 0.1f, alpha);
    freetype::print(main_font, 0.0f, 0.0f, 0.0f, "%s", text.c_str());

    glPopMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void GameLoop::draw_winner_text()
{
    glPushMatrix();
    glTranslatef(0.0f, 5.0f, 0.0f);
    glRotatef(static_cast<float>(logic_time), 0.0f, 1.0f, 0.0f);
    if (p1_score == game_point_count)
        glCallList(p1_winner_text_dl);
    else if (marble_shooter[1]->is_human())
        glCallList(p2_winner_text_dl);
    else
        glCallList(cpu_winner_text_dl);
    glPopMatrix();
}

// Shadow copies, darker and more opaque nearer the text, one unit right and down each. The text's
// colour is read and set again rather than pushed: printing pushes the current colour itself, and
// Mesa's software drivers restore a colour pushed around that nested push wrongly.
void GameLoop::draw_text(std::string const& text, float x, float y, float z, int shadow, FontType ft)
{
    const freetype::font_data& font = ft == FT_MAIN ? main_font : normal_font;
    if (shadow != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < shadow; ++i) {
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f - static_cast<float>(i) / (shadow + 1));
            freetype::print(font, x + i, y - i, z, "%s", text.c_str());
        }
        glColor4fv(colour);
    }
    freetype::print(font, x, y, z, "%s", text.c_str());
    glDisable(GL_BLEND);
}

void GameLoop::draw_text_center(std::string const& text, float x, float y, int shadow, FontType ft)
{
    draw_text(text, x - 0.5f * text_length(text, ft), y, 0.0f, shadow, ft);
}

int GameLoop::text_length(std::string const& text, FontType ft)
{
    return freetype::string_length(ft == FT_MAIN ? main_font : normal_font, text.c_str());
}

int GameLoop::text_drawn_width(std::string const& text, FontType ft)
{
    return freetype::drawn_width(ft == FT_MAIN ? main_font : normal_font, text.c_str());
}

void GameLoop::tex_rect(float x, float y, float w, float h)
{
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + w, y + h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x, y + h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x, y);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + w, y);
    glEnd();
}

void GameLoop::screen_shot(std::string const& filename)
{
    allegro_gl_set_allegro_mode();
    BITMAP* bmp = create_bitmap(SCREEN_W, SCREEN_H);
    bool saved = false;
    if (bmp) {
        blit(screen, bmp, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        saved = save_bitmap(filename.c_str(), bmp, nullptr) == 0;
        destroy_bitmap(bmp);
    }
    allegro_gl_unset_allegro_mode();
    if (!saved)
        throw std::runtime_error("Error saving screenshot");
}
