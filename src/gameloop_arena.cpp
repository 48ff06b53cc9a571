// The arena of the current theme: its scene, sky textures and display lists, the floor-shadow
// matrices, the shooters, the first puck, the storm's lightning light and the winner texts.

#include "gameloop.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "extendedmodel.h"
#include "korvanade.h"
#include "marble.h"
#include "marbleshooter.h"
#include "mm3dlib/filtermgr.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

namespace {

struct ArenaFiles {
    char const* scene;
    char const* sky;
    GLenum sky_wrap_s;
    GLenum sky_wrap_t;
    char const* env;
};

ArenaFiles const STORM_FILES = {"data/scenes/korvanade_board.tg7", "storm_clouds.png", GL_REPEAT, GL_REPEAT,
                                "storm_clouds_env.png"};
ArenaFiles const ISLAND_FILES = {"data/scenes/korvanade_board_island.tg7", "palm_trees.png",
                                 GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, "palm_trees_env.png"};

char const INIT_ERROR[] = "Error during gameloop init:  ";
char const FLOOR_GROUP[] = "floor group";
char const LIGHTNING_NAME[] = "lightning";

float const SKY_RADIUS = 900.0f;
int const SKY_DETAIL = 32;  // slices and stacks

// The shooters' pivots and base angles: player 1 at the positive z end, player 2 opposite.
tg7::Vertex3D const SHOOTER_POS[2] = {tg7::Vertex3D(0.0f, 1.75f, 14.0f), tg7::Vertex3D(0.0f, 1.75f, -14.0f)};
float const SHOOTER_BASE_ANGLE[2] = {0.0f, 180.0f};

char const* const WINNER_TEXT_FILES[3] = {"data/models/winner_text_p1.mm3d", "data/models/winner_text_p2.mm3d",
                                          "data/models/winner_text_cpu.mm3d"};
float const WINNER_TEXT_SCALE = 0.5f;
float const WINNER_TEXT_ENV_COLOUR[4] = {1.0f, 1.0f, 1.0f, 0.15f};  // alpha: share of the environment image

typedef std::list<tg7::PolyGroup::PolyPosition> FloorPolys;

void hide_all(FloorPolys const& polys, bool hidden)
{
    for (tg7::PolyGroup::PolyPosition p : polys)
        (*p)->set_hidden(hidden);
}

}  // namespace

void gen_shadow_matrix(float lpx, float lpy, float lpz, float lpw, float a, float b, float c, float d,
                       float* mat)
{
    float const light[4] = {lpx, lpy, lpz, lpw};
    float const plane[4] = {a, b, c, d};
    float const dot = a * lpx + b * lpy + c * lpz + d * lpw;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            mat[4 * j + i] = (i == j ? dot : 0.0f) - light[i] * plane[j];
}

void load_scene_file(tg7::Scene& scene, char const* file, char const* error_text)
{
    try {
        scene.load(file);
    } catch (tg7::Texture::exBadTexFile const&) {
        throw;
    } catch (tg7::exGeneric const& e) {
        fatal_error("%s%s: %s\n", error_text, file, e.what());
    }
}

void GameLoop::init_scene()
{
    if (scene)
        shutdown(true);

    // Loading must not disturb the lights of the title screen.
    if (title)
        glPushAttrib(GL_LIGHTING_BIT);
    try {
        load_arena_files();
    } catch (tg7::exGeneric const& e) {
        fatal_error("%s%s\n", INIT_ERROR, e.what());
    }
    if (title)
        glPopAttrib();

    Marble::init(scene, Marble::MEDIUM, marble_size);
    compile_scene_lists();
    compile_sky_sphere();
    make_shadow_matrices();

    for (int i = 0; i < 2; ++i)
        marble_shooter[i] = new MarbleShooter(*this, SHOOTER_POS[i], SHOOTER_BASE_ANGLE[i]);
    marble_shooter[1]->set_ai(MarbleShooter::AI_KEEN);
    marble_shooter[1]->set_human(false);

    reset_puck(false);
    if (arena_theme == ARENA_STORM)
        add_lightning_light();
    load_winner_text_models();
}

void GameLoop::load_arena_files()
{
    ArenaFiles const& files = arena_theme == ARENA_ISLAND ? ISLAND_FILES : STORM_FILES;
    scene = new tg7::Scene();
    load_scene_file(*scene, files.scene, INIT_ERROR);
    sky_tex = new tg7::Texture2D(files.sky, 0, false, files.sky_wrap_s, files.sky_wrap_t);
    sky_tex_env = new tg7::Texture2D(files.env, 0, false, GL_REPEAT, GL_REPEAT);
}

// The seven lists are one block; the scene, the floor alone (for the stencil mask) and the scene
// without its floor (for the mirror image) are compiled here.
void GameLoop::compile_scene_lists()
{
    GLint const first = static_cast<GLint>(glGenLists(7));
    scene_dl = first;
    scene_refl_dl = first + 1;
    board_floor_dl = first + 2;
    sky_sphere_dl = first + 3;
    p1_winner_text_dl = first + 4;
    p2_winner_text_dl = first + 5;
    cpu_winner_text_dl = first + 6;

    glNewList(scene_dl, GL_COMPILE);
    scene->render();
    glEndList();

    FloorPolys floor;
    if (tg7::PolyGroup const* group = scene->lookup_group(FLOOR_GROUP))
        floor = group->poly_list();
    else
        std::cerr << "Warning: the arena scene has no group \"" << FLOOR_GROUP
                  << "\"; the floor mask and the mirror image hold no floor\n";

    glNewList(board_floor_dl, GL_COMPILE);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    for (tg7::PolyGroup::PolyPosition p : floor)
        (*p)->draw();
    glPopAttrib();
    glEndList();

    hide_all(floor, true);
    glNewList(scene_refl_dl, GL_COMPILE);
    scene->render();
    glEndList();
    hide_all(floor, false);
}

void GameLoop::compile_sky_sphere()
{
    bool const island = arena_theme == ARENA_ISLAND;
    glNewList(sky_sphere_dl, GL_COMPILE);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    sky_tex->bind();
    glPushMatrix();
    if (island)
        glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // the sphere's poles onto the y axis
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    if (island) {
        glScalef(7.0f, 5.0f, 1.0f);
        glTranslatef(-0.3f, -0.3f, 0.0f);
    } else {
        glScalef(2.0f, 2.0f, 1.0f);
    }
    gluSphere(quadric, SKY_RADIUS, SKY_DETAIL, SKY_DETAIL);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEndList();
}

// One matrix per light of the scene file, made before the lightning light joins the scene.
void GameLoop::make_shadow_matrices()
{
    for (tg7::Light const* light : scene->light_list()) {
        float p[4];
        light->get_position(p);
        float* m = new float[16];
        gen_shadow_matrix(p[0], p[1], p[2], p[3], 0.0f, 1.0f, 0.0f, 0.0f, m);
        shadowers.push_back(m);
    }
}

// The storm's flash light: the scene lights it on its first free slot, the fourth; the flashes
// switch OpenGL light 3 on and off.
void GameLoop::add_lightning_light()
{
    tg7::Vertex3D direction(0.2f, 1.0f, 0.1f);
    direction.normalize();
    lightning = new tg7::Light(direction, 0.0f, tg7::Color(0.4f, 0.4f, 0.8f), tg7::Color(1.0f, 1.0f, 2.0f),
                               tg7::Color(1.0f, 1.0f, 1.0f));
    lightning->set_name(LIGHTNING_NAME);
    scene->add_light(lightning);
    glDisable(GL_LIGHT3);
}

// Each text is compiled with the environment-mapping setting of this moment: 15 % environment
// image over the lit colour on unit 0, the model's own texture on unit 1.
void GameLoop::load_winner_text_models()
{
    for (int i = 0; i < 3; ++i) {
        ExtendedModel text;
        if (FilterManager::getInstance()->readFile(&text, WINNER_TEXT_FILES[i]) != Model::ERROR_NONE)
            throw std::runtime_error("Error loading winner text models!");

        glNewList(p1_winner_text_dl + i, GL_COMPILE);
        glPushAttrib(GL_TEXTURE_BIT);
        if (env_mapping_on) {
            sky_tex_env->bind();
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, WINNER_TEXT_ENV_COLOUR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        }
        text.apply_material(0);
        bool const second_unit = env_mapping_on && glActiveTexture;
        if (second_unit)
            glActiveTexture(GL_TEXTURE1);
        glPushMatrix();
        glScalef(WINNER_TEXT_SCALE, WINNER_TEXT_SCALE, WINNER_TEXT_SCALE);
        text.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 1);
        glPopMatrix();
        if (second_unit)
            glActiveTexture(GL_TEXTURE0);
        glPopAttrib();
        glEndList();
    }
}
