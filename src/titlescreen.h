#ifndef KORVANADE_TITLESCREEN_H
#define KORVANADE_TITLESCREEN_H

#include "tg7/src/camera.h"
#include "tg7/src/vertex.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <string>
#include <utility>
#include <vector>

class Controller;
class GameLoop;
class Menu;
class Model;
class RootMenu;

namespace tg7 {
class Light;
class Scene;
class Texture;
class Texture2D;
}  // namespace tg7

// The game's front end: an intro scene with a blinking "Press start!" that shatters into flying
// pieces when start is held, then a scrolling grid, the 3D title and the root menu with its
// windows. It never changes a setting: it reads them through the game's getters when it builds a
// window, and input() reports a stepped value for the game to apply. It ends the program through
// GameLoop::request_exit and asks for a match through done().
class TitleScreen {
public:
    // preserve_music: the title follows a match or a video change, and the music that plays goes on.
    TitleScreen(GameLoop& parent, bool preserve_music);
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;
    ~TitleScreen();

    // One update's input; true when a left or right press stepped the value of the open window's
    // current line, which the game then reads with get_current_menu_value and applies.
    bool input(Controller& contr);
    void processing();  // one logic update
    void draw();        // the 3D pass: sky, 3D title, intro scene or its flying pieces
    void draw2d();      // the overlay pass: grid, root menu, notice, start prompt, open window

    // The open window's current line: its display name and value index.
    void get_current_menu_value(std::string& name, int& val) const;
    void set_current_menu_value(int val);    // ignored unless val names one of the line's values
    void set_menu_value(int pos, int val);   // the same for the line at 0-based position pos

    bool done() const { return done_flag; }  // the New Game window was confirmed
    void skip_to_menu();           // intro gone, grid shown, root item growing
    void skip_to_options();        // the same with the Options window open
    void skip_to_unlock_screen();  // the same with the unlock notice open

private:
    friend struct TitleTestAccess;

    void load_scene();
    void load_title_model();
    void make_piece_rotations();
    void release();

    void skip_to_window(void (TitleScreen::*open)(), int root_item);
    bool menu_input(Controller& contr);
    void act_on_root_item();
    void finish_window();

    // Windows
    void open_new_game_window();
    void open_options_window();
    void open_bonus_options_window();
    void open_about_window();
    void open_unlock_notification();
    Menu* new_window(float width, float height, float cx, float cy, bool instant);

    // Drawing
    void draw_sky();
    void draw_title();
    void draw_shatter();
    void draw_start_prompt();
    void draw_grid_effect();
    void split_scene_polys();

    GameLoop& parent;
    tg7::Camera cam;
    tg7::Scene* scene;
    tg7::Texture2D* sky_tex;
    tg7::Texture2D* sky_tex_env;
    tg7::Texture* scene_tex;  // the scene's "title" texture, owned by the scene
    tg7::Light* light;
    // Per scene polygon, in the scene's order: accumulated rotation angles in degrees (first) and
    // the angles added per update (second).
    std::vector<std::pair<tg7::Vertex3D, tg7::Vertex3D>> piece_rot;
    Model* title_text;
    Menu* menu;           // the open window, or null
    RootMenu* root_menu;
    GLUquadric* quadric;  // the game's, not owned
    bool show_blink_text;
    bool done_flag;
    int shatter_time;     // -1 while the intro waits; from start on the updates since it
    float grid_alpha;
    float grid_alpha_limit;  // the grid's full opacity; menus take input only there
};

#endif
