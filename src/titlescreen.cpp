// The title screen's construction, input and per-update flow. Its windows are built in
// titlescreen_windows.cpp and its drawing lives in titlescreen_draw.cpp.

#include "titlescreen.h"

#include "controller.h"
#include "gameloop.h"
#include "korvanade.h"
#include "menu.h"
#include "menuchoice.h"
#include "music.h"
#include "rootmenu.h"

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/model.h"
#include "tg7/src/exceptions.h"
#include "tg7/src/light.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <allegro.h>

#include <iterator>
#include <stdexcept>

namespace {

const char* const INTRO_SCENE_FILE = "data/scenes/intro_screen.tg7";
const char* const INIT_ERROR = "Error during title init:  ";
const char* const INTRO_TEXTURE = "title";  // the scene texture of the shatter's pieces
const char* const SKY_TEXTURE_FILE = "sky_city_night.png";
const char* const SKY_ENV_TEXTURE_FILE = "sky_city_night_env.png";
const char* const TITLE_MODEL_FILE = "data/models/korvanade_text.mm3d";
const char* const TITLE_SONG = "uc-ntend.xm";
const char* const GAME_SONG = "pod.s3m";

const int SKIPPED_SHATTER_TIME = 320;   // updates since start once the intro is skipped
const int BLINK_UPDATES = 20;           // "Press start!" shows and hides for this many updates
const int GRID_FADE_START = 119;        // the grid fades in after this many updates since start
const float GRID_ALPHA_STEP = 0.005f;   // grid opacity gained per update
const float GRID_ALPHA_LIMIT = 0.1f;

// Root menu items, by index; "Special Options" is offered only once a special setting is unlocked.
enum RootItem { NEW_GAME, OPTIONS, ABOUT, QUIT, SPECIAL_OPTIONS };
std::string root_items[] = {"New Game", "Options", "About", "Quit", "Special Options"};

// A rotation step per update in [-1, 0) degrees from the game's random numbers.
float random_step()
{
    return static_cast<float>((game_rand() % GAME_RAND_MAX) / static_cast<double>(GAME_RAND_MAX) - 1.0);
}

}  // namespace

TitleScreen::TitleScreen(GameLoop& parent, bool preserve_music)
    : parent(parent),
      cam(tg7::Vertex3D(6.533f, 5.2233f, 11.45f), tg7::Vertex3D(0.0f, 0.0f, 0.0f)),
      scene(nullptr),
      sky_tex(nullptr),
      sky_tex_env(nullptr),
      scene_tex(nullptr),
      light(nullptr),
      title_text(nullptr),
      menu(nullptr),
      root_menu(nullptr),
      quadric(parent.quadric),
      show_blink_text(true),
      done_flag(false),
      shatter_time(-1),
      grid_alpha(0.0f),
      grid_alpha_limit(GRID_ALPHA_LIMIT)
{
    try {
        load_scene();
        load_title_model();
    } catch (...) {
        release();
        throw;
    }
    std::string* const items_end = std::begin(root_items) + (parent.unlocked_sp_options() ? 5 : 4);
    root_menu = new RootMenu(parent, std::begin(root_items), items_end);

    light = new tg7::Light();
    light->send_to(GL_LIGHT0, tg7::Light::SEND_ALL);
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_LIGHT2);
    glDisable(GL_LIGHT3);

    make_piece_rotations();
    if (!preserve_music) {
        start_song(TITLE_SONG);
        preload_song(GAME_SONG);
    }
    clear_keybuf();
}

TitleScreen::~TitleScreen()
{
    release();
}

void TitleScreen::release()
{
    delete scene;
    delete sky_tex;
    delete sky_tex_env;
    delete title_text;
    delete light;
    delete root_menu;
    delete menu;
    scene = nullptr;
    sky_tex = sky_tex_env = nullptr;
    scene_tex = nullptr;
    title_text = nullptr;
    light = nullptr;
    root_menu = nullptr;
    menu = nullptr;
}

// The intro scene with its pieces and the two sky textures. Any failure of the scene library here
// ends the program with its message, and so does a scene without the pieces' texture.
void TitleScreen::load_scene()
{
    try {
        scene = new tg7::Scene();
        load_scene_file(*scene, INTRO_SCENE_FILE, INIT_ERROR);
        scene_tex = scene->lookup_texture(INTRO_TEXTURE);
        if (!scene_tex)
            fatal_error("%s%s\n", INIT_ERROR, "the intro scene has no texture named \"title\"");
        scene_tex->set_tex_filters(GL_NEAREST, GL_NEAREST, true);
        split_scene_polys();
        sky_tex = new tg7::Texture2D(SKY_TEXTURE_FILE, 0, false, GL_REPEAT, GL_REPEAT);
        sky_tex_env = new tg7::Texture2D(SKY_ENV_TEXTURE_FILE, 0, false, GL_REPEAT, GL_REPEAT);
    } catch (const tg7::exGeneric& e) {
        fatal_error("%s%s\n", INIT_ERROR, e.what());
    }
}

void TitleScreen::load_title_model()
{
    title_text = new Model();
    if (FilterManager::getInstance()->readFile(title_text, TITLE_MODEL_FILE) != Model::ERROR_NONE)
        throw std::runtime_error("Error loading korvanade_text.mm3d model!");
}

// One pair per scene polygon, in the scene's order; the steps are drawn x, then y, then z.
void TitleScreen::make_piece_rotations()
{
    piece_rot.resize(scene->size());
    for (auto& piece : piece_rot) {
        piece.first = tg7::Vertex3D(0.0f, 0.0f, 0.0f);
        const float x = random_step();
        const float y = random_step();
        const float z = random_step();
        piece.second = tg7::Vertex3D(x, y, z);
    }
}

bool TitleScreen::input(Controller& contr)
{
    if (contr(Controller::CONFIRM) && shatter_time < 0) {
        shatter_time = 0;
        start_preloaded_song();
    }
    if (contr.down(Controller::CANCEL, true)) {
        if (!menu || menu->closing())
            parent.request_exit();
        else
            menu->close(true);
    }
    if (grid_alpha != grid_alpha_limit)
        return false;
    return menu_input(contr);
}

// The first new press of LEFT, RIGHT, UP, DOWN and CONFIRM, in this order, is handled; the others
// stay pending. A window that is still opening (no current line yet) ignores them all.
bool TitleScreen::menu_input(Controller& contr)
{
    const bool window = menu && !menu->closing();
    const bool line = window && menu->has_current();
    const bool left = contr.down(Controller::LEFT, true);
    if (left || contr.down(Controller::RIGHT, true)) {
        if (!window) {
            if (left)
                root_menu->prev();
            else
                root_menu->next();
            return false;
        }
        if (!line)
            return false;
        if (left)
            menu->prev_value();
        else
            menu->next_value();
        clear_keybuf();
        return true;
    }
    const bool up = contr.down(Controller::UP, true);
    if (up || contr.down(Controller::DOWN, true)) {
        if (window) {
            if (up)
                menu->prev_choice();
            else
                menu->next_choice();
        }
        return false;
    }
    if (!contr.down(Controller::CONFIRM, true))
        return false;
    if (!window) {
        root_menu->confirm(true);
        return false;
    }
    if (!line)
        return false;
    // A terminator closes the window as confirmed. On a value line confirm steps the value like a
    // right press and reports it, so that the value shown is the value in force.
    const bool value_line = !menu->get_choice().is_terminator();
    menu->next_value();
    if (!value_line)
        return false;
    clear_keybuf();
    return true;
}

void TitleScreen::processing()
{
    show_blink_text = (logic_time / BLINK_UPDATES) % 2 == 0;
    if (shatter_time >= 0) {
        ++shatter_time;
        for (auto& piece : piece_rot)
            piece.first += piece.second;
    }
    if (shatter_time > GRID_FADE_START) {
        grid_alpha += GRID_ALPHA_STEP;
        if (grid_alpha > grid_alpha_limit)
            grid_alpha = grid_alpha_limit;
    }
    root_menu->processing();
    if (root_menu->done() && !menu)
        act_on_root_item();
    if (menu) {
        menu->processing();
        finish_window();
    }
}

void TitleScreen::act_on_root_item()
{
    switch (root_menu->get_current()) {
    case NEW_GAME:
        open_new_game_window();
        break;
    case OPTIONS:
        open_options_window();
        break;
    case ABOUT:
        open_about_window();
        break;
    case QUIT:
        parent.request_exit();
        break;
    case SPECIAL_OPTIONS:
        open_bonus_options_window();
        break;
    }
}

// A confirmed New Game window stays open while the match fades in; every other finished window
// is deleted and the root item grows back.
void TitleScreen::finish_window()
{
    const unsigned int result = menu->done();
    if (result == Menu::NOT_DONE)
        return;
    if (result == Menu::DONE_CONFIRMED && root_menu->get_current() == NEW_GAME && menu->is_instant_close()) {
        done_flag = true;
        return;
    }
    root_menu->confirm(false);
    delete menu;
    menu = nullptr;
}

void TitleScreen::get_current_menu_value(std::string& name, int& val) const
{
    if (!menu || !menu->has_current())
        return;
    const MenuChoice& line = menu->get_choice();
    name = line.get_name();
    val = static_cast<int>(line.get_value());
}

void TitleScreen::set_current_menu_value(int val)
{
    if (menu && menu->has_current() && val >= 0)
        menu->get_choice().set_value(static_cast<unsigned int>(val));
}

void TitleScreen::set_menu_value(int pos, int val)
{
    if (!menu || pos < 0 || pos >= static_cast<int>(menu->size()) || val < 0)
        return;
    (*std::next(menu->begin(), pos))->set_value(static_cast<unsigned int>(val));
}

void TitleScreen::skip_to_menu()
{
    shatter_time = SKIPPED_SHATTER_TIME;
    grid_alpha = grid_alpha_limit;
    root_menu->confirm(false);
}

void TitleScreen::skip_to_options()
{
    skip_to_window(&TitleScreen::open_options_window, OPTIONS);
}

// With four root items the notice leaves the root menu at its first item.
void TitleScreen::skip_to_unlock_screen()
{
    skip_to_window(&TitleScreen::open_unlock_notification, SPECIAL_OPTIONS);
}

// The title with the intro gone, the grid shown and a window open over the confirmed root item.
void TitleScreen::skip_to_window(void (TitleScreen::*open)(), int root_item)
{
    grid_alpha = grid_alpha_limit;
    shatter_time = SKIPPED_SHATTER_TIME;
    (this->*open)();
    root_menu->confirm(true);
    root_menu->set_current(root_item);
}
