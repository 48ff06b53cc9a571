#include "tools/make_data/models_preview.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"
#include "tg7/src/material.h"
#include "tg7/src/scene.h"
#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"
#include "tools/make_data/arena.h"
#include "tools/make_data/image.h"
#include "tools/make_data/intro.h"
#include "tools/make_data/render.h"
#include "tools/make_data/world.h"

namespace make_data {
namespace {

// The game's constants for drawing its models.
constexpr float PUCK_SCALE = 0.12474808f;          // the star model to the puck's size
constexpr float PUCK_SPHERE_LIFT = 0.25f;          // the middle sphere above the puck's centre
constexpr float PUCK_SPHERE_RADIUS = 0.3f;         // a normal marble drawn 1.5 times its size
constexpr float WINNER_TEXT_HEIGHT = 5;            // the winner text's place over the field centre
constexpr float WINNER_TEXT_SCALE = 0.5f;
constexpr float TITLE_PLACE[3] = {0, 15, -80};     // the 3D title in the title screen's eye space
constexpr unsigned TEXTURE_CONTEXT = 1;            // the context the game compiles its models in

// The marbles' material, which the middle sphere of the puck is drawn in.
tg7::Material& marble_material()
{
    static float const ambient[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
    static float const specular[4] = {1, 1, 1, 1}, emission[4] = {0, 0, 0, 1};
    static tg7::Material material(nullptr, ambient, diffuse, specular, emission, 84, nullptr);
    return material;
}

struct Models {
    Model gun, puck, title;
    Model winner[3];   // player 1, player 2, the computer
};

bool read(Model& model, std::string const& path, std::string& error)
{
    Mm3dFilter filter;
    Model::ModelError const result = filter.readFile(&model, path.c_str());
    if (result == Model::ERROR_NONE)
        return true;
    error = "cannot read " + path + ": " + Model::errorToString(result, &model);
    return false;
}

bool read_all(DataFolders const& data, Models& m, std::string& error)
{
    std::string const folder = data.models() + "/";
    if (!read(m.gun, folder + "ball_gun.mm3d", error) || !read(m.puck, folder + "star_puck.mm3d", error) ||
        !read(m.title, folder + "korvanade_text.mm3d", error) ||
        !read(m.winner[0], folder + "winner_text_p1.mm3d", error) ||
        !read(m.winner[1], folder + "winner_text_p2.mm3d", error) ||
        !read(m.winner[2], folder + "winner_text_cpu.mm3d", error))
        return false;
    m.puck.rescale(PUCK_SCALE);
    return true;
}

void sphere_mapping_on()
{
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

// A shooter as the game draws it: the arena's environment map bound on unit 0 and blended
// towards the theme's colour by it, the model drawn with unit 1 active.
void draw_shooter(Model& gun, Theme theme, tg7::Texture& env, float z, float base_angle, float angle)
{
    float const storm[4] = {1, 0.2f, 0.2f, 1}, island[4] = {0.5f, 0, 0, 1};
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    env.bind();
    glEnable(GL_LIGHTING);
    sphere_mapping_on();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, theme == Theme::STORM ? storm : island);
    glPushMatrix();
    glTranslatef(0, world::SHOOTER_Y, z);
    glRotatef(angle + 90 + base_angle, 0, 1, 0);
    glActiveTexture(GL_TEXTURE1);
    gun.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, TEXTURE_CONTEXT);
    glActiveTexture(GL_TEXTURE0);
    glPopMatrix();
    glPopAttrib();
}

// The puck as the game draws it: the bodies' environment set-up, the star with its own
// material, then the middle sphere with the environment map from unit 0.
void draw_puck(Model& star, Theme theme, tg7::Texture& env, float x, float z, float spin, GLUquadric* quadric)
{
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    sphere_mapping_on();
    if (theme == Theme::ISLAND) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE0);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    marble_material().apply();
    env.bind();
    glPushMatrix();
    glTranslatef(x, 0, z);
    glRotatef(spin, 0, 1, 0);
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT);
    star.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, TEXTURE_CONTEXT);
    glPopAttrib();
    glPopMatrix();
    glEnable(GL_RESCALE_NORMAL);
    glPushMatrix();
    glTranslatef(x, PUCK_SPHERE_LIFT, z);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    gluSphere(quadric, PUCK_SPHERE_RADIUS, 24, 16);
    glActiveTexture(GL_TEXTURE0);
    glPopMatrix();
    glPopAttrib();
}

// Sends the model's first material to the front faces, as the game does before a winner text.
void apply_first_material(Model const& model)
{
    float colour[4], shininess = 0;
    if (model.getTextureAmbient(0, colour))
        glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    if (model.getTextureDiffuse(0, colour))
        glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    if (model.getTextureSpecular(0, colour))
        glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
    if (model.getTextureEmissive(0, colour))
        glMaterialfv(GL_FRONT, GL_EMISSION, colour);
    if (model.getTextureShininess(0, shininess))
        glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// A winner text as the game compiles it: 15 % environment map over 85 % lit colour, the
// model's first material sent first, drawn at half size with unit 1 active. Normal rescaling
// is on, as the puck's drawing leaves it.
void draw_winner_text(Model& text, tg7::Texture& env, float spin)
{
    float const mix[4] = {1, 1, 1, 0.15f};
    glPushMatrix();
    glTranslatef(0, WINNER_TEXT_HEIGHT, 0);
    glRotatef(spin, 0, 1, 0);
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_RESCALE_NORMAL);
    env.bind();
    sphere_mapping_on();
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, mix);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    apply_first_material(text);
    glActiveTexture(GL_TEXTURE1);
    glPushMatrix();
    glScalef(WINNER_TEXT_SCALE, WINNER_TEXT_SCALE, WINNER_TEXT_SCALE);
    text.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, TEXTURE_CONTEXT);
    glPopMatrix();
    glActiveTexture(GL_TEXTURE0);
    glPopAttrib();
    glPopMatrix();
}

// The 3D title as the title screen draws it, lit by the default light from the eye: with the
// environment map, in the default material with the map added on top; without it, in its own
// materials.
void draw_title(Model& title, tg7::Texture* env, float spin)
{
    float const light[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    for (GLenum l : {GL_LIGHT1, GL_LIGHT2, GL_LIGHT3})
        glDisable(l);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    if (env != nullptr) {
        env->bind();
        sphere_mapping_on();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    }
    glTranslatef(TITLE_PLACE[0], TITLE_PLACE[1], TITLE_PLACE[2]);
    glRotatef(spin, 0, 1, 0);
    title.draw(env != nullptr ? Model::DRAWOPT_SMOOTH : Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH,
               TEXTURE_CONTEXT);
    glPopMatrix();
    glPopAttrib();
}

Image side_by_side(std::vector<Image> const& images)
{
    int width = 0, height = 0;
    for (Image const& i : images) {
        width += i.width();
        height = std::max(height, i.height());
    }
    Image sheet(width, height);
    int left = 0;
    for (Image const& i : images) {
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                sheet.set(left + x, y, i.get(x, y));
        left += i.width();
    }
    return sheet;
}

struct Look {
    float eye[3], centre[3];
};

constexpr int NO_MODELS = -2, NO_WINNER = -1;

// The arena with both guns, the second turned, the puck and a winner text (0 to 2), or without
// the winner text or any model.
Image arena_with_models(tg7::Scene& scene, Theme theme, tg7::Texture& sky, tg7::Texture& env, Models& m,
                        Look const* look, int winner, int width, int height, bool reflections)
{
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    ArenaFrame frame;
    frame.width = width;
    frame.height = height;
    frame.reflections = reflections;
    if (look != nullptr)
        for (int k = 0; k < 3; ++k) {
            frame.eye[k] = look->eye[k];
            frame.centre[k] = look->centre[k];
        }
    if (winner != NO_MODELS)
        frame.models = [&] {
            draw_shooter(m.gun, theme, env, world::SHOOTER_Z, 0, PREVIEW_GUN_ANGLES[0]);
            draw_shooter(m.gun, theme, env, -world::SHOOTER_Z, 180, PREVIEW_GUN_ANGLES[1]);
            draw_puck(m.puck, theme, env, PREVIEW_PUCK_X, PREVIEW_PUCK_Z, 20, quadric);
            if (winner >= 0)
                draw_winner_text(m.winner[winner], env, 20);
        };
    Image image = render_arena(scene, theme, sky, frame);
    gluDeleteQuadric(quadric);
    return image;
}

bool save(Image const& image, std::string const& path, std::string& error)
{
    if (write_png(image, path))
        return true;
    error = "cannot write " + path;
    return false;
}

// An arena's scene with its sky and environment map, read as the game reads them.
struct Arena {
    Arena(DataFolders const& data, Theme theme)
        : scene(data.scenes() + "/" + arena_file(theme)), sky(load_arena_sky(sky_file(theme), theme)),
          env(new tg7::Texture2D(sky_env_file(theme), 0, false, GL_REPEAT, GL_REPEAT))
    {
    }
    tg7::Scene scene;
    std::unique_ptr<tg7::Texture> sky, env;
};

void use_data_textures(DataFolders const& data)
{
    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    tg7::Texture::set_search_path(data.textures());
}

bool arena_previews(DataFolders const& data, Theme theme, Models& m, std::string const& folder, std::string& error)
{
    std::string const name = theme == Theme::STORM ? "storm" : "island";
    Arena arena(data, theme);
    tg7::Scene& scene = arena.scene;
    tg7::Texture* const sky = arena.sky.get();
    tg7::Texture* const env = arena.env.get();

    if (!save(arena_with_models(scene, theme, *sky, *env, m, nullptr, theme == Theme::STORM ? 0 : 2, 800, 600, true),
              folder + "/models_arena_" + name + ".png", error))
        return false;
    Look const gun_looks[] = {{{2.5f, 7, 20}, {0, 2.5f, 13}},
                              {{6, 3.5f, 12.5f}, {0, 2.2f, 12}},
                              {{-2.5f, 4, 6}, {0, 2.2f, 12.5f}}};
    std::vector<Image> guns;
    for (Look const& look : gun_looks)
        guns.push_back(arena_with_models(scene, theme, *sky, *env, m, &look, NO_WINNER, 480, 360, false));
    Look const puck_look = {{PREVIEW_PUCK_X + 2.5f, 3.5f, PREVIEW_PUCK_Z + 3.5f}, {PREVIEW_PUCK_X, 0, PREVIEW_PUCK_Z}};
    guns.push_back(arena_with_models(scene, theme, *sky, *env, m, &puck_look, NO_WINNER, 480, 360, false));
    if (!save(side_by_side(guns), folder + "/models_gun_puck_" + name + ".png", error))
        return false;
    Look const text_look = {{0, 9, 22}, {0, 4.5f, 0}};
    std::vector<Image> texts;
    for (int winner = 0; winner < 3; ++winner)
        texts.push_back(arena_with_models(scene, theme, *sky, *env, m, &text_look, winner, 480, 360, false));
    return save(side_by_side(texts), folder + "/models_winner_texts_" + name + ".png", error);
}

bool title_previews(DataFolders const& data, Models& m, std::string const& folder, std::string& error)
{
    tg7::Scene intro(data.scenes() + "/" + INTRO_FILE);
    std::unique_ptr<tg7::Texture> city(load_title_sky("sky_city_night.png"));
    std::unique_ptr<tg7::Texture> env(load_title_sky("sky_city_night_env.png"));
    std::vector<Image> looks;
    for (bool mapped : {true, false})
        for (float spin : {0.0f, 35.0f}) {
            TitleFrame frame;
            frame.width = 640;
            frame.height = 480;
            frame.scene = false;
            frame.models = [&] { draw_title(m.title, mapped ? env.get() : nullptr, spin); };
            looks.push_back(render_title(intro, *city, frame));
        }
    return save(side_by_side({looks[0], looks[1]}), folder + "/models_title.png", error) &&
           save(side_by_side({looks[2], looks[3]}), folder + "/models_title_unmapped.png", error);
}

} // namespace

bool make_model_previews(DataFolders const& data, std::string const& folder, std::string& error)
{
    bool made = false;
    {
        Models models;
        if (read_all(data, models, error)) {
            use_data_textures(data);
            made = arena_previews(data, Theme::STORM, models, folder, error) &&
                   arena_previews(data, Theme::ISLAND, models, folder, error) &&
                   title_previews(data, models, folder, error);
        }
    }
    // The deleted models' elements wait in the model library's pools; nothing else needs them.
    model_free_primitives();
    return made;
}

Image render_arena_models(DataFolders const& data, Theme theme, bool with_models, int width, int height,
                          std::string& error)
{
    Models models;
    if (!read_all(data, models, error))
        return Image();
    use_data_textures(data);
    Arena arena(data, theme);
    return arena_with_models(arena.scene, theme, *arena.sky, *arena.env, models, nullptr, with_models ? 0 : NO_MODELS,
                             width, height, false);
}

} // namespace make_data
