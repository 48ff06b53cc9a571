#ifndef KORVANADE_GAMELOOP_H
#define KORVANADE_GAMELOOP_H

#include <GL/glew.h>
#include <GL/glu.h>

#include <list>
#include <string>

#include "FreeType.h"
#include "controller.h"
#include "tg7/src/camera.h"

namespace tg7 {
class Light;
class Scene;
class Texture2D;
}  // namespace tg7

class GameOptions;
class Marble;
class MarbleShooter;
class Puck;
class TitleScreen;

// The fixed-rate catch-up of the main loop: while `processed` is behind the tick count that
// `ticks()` reads (read anew before each comparison), `update()` runs and `processed` advances
// by one; then `frame()` draws once. `update` may move `processed` itself (a resync).
template <class Ticks, class Update, class Frame>
void catch_up_and_draw(int& processed, Ticks&& ticks, Update&& update, Frame&& frame)
{
    while (processed < ticks()) {
        update();
        ++processed;
    }
    frame();
}

// The menu lines of the title screen's open window, as the game reads and rewrites them when the
// player steps a value.
class MenuLines {
public:
    virtual ~MenuLines() = default;
    virtual void get_current_menu_value(std::string& name, int& value) const = 0;
    virtual void set_current_menu_value(int value) = 0;
    virtual void set_menu_value(int position, int value) = 0;
};

// The one game object: the arena scene with its display lists, the shooters and bodies, the
// controllers and fonts, the title screen while one exists, and every game setting.
class GameLoop {
public:
    enum State { INTRO_1, INTRO_2, PLAY, WAIT, WINNER, QUITTING };
    enum FontType { FT_MAIN, FT_NORMAL };
    enum ArenaTheme { ARENA_STORM, ARENA_ISLAND };
    enum PuckPos { PP_CENTER, PP_RANDOM, PP_MOVING };
    enum MotionType { MT_SLOW, MT_NORMAL, MT_FAST };
    enum ElementType { EL_ICE, EL_NEUTRAL, EL_FIRE };
    enum MarbleSize { MS_SMALL, MS_NORMAL, MS_BIG, MS_HUGE };

    static const float GRAVITY;      // downward speed added per update while a body is above the floor
    static float goal_post;          // distance of each goal line from the centre along z
    static const float& GOAL_POST;   // read-only view of goal_post

    explicit GameLoop(GameOptions* options);
    GameLoop(GameLoop const&) = delete;
    GameLoop& operator=(GameLoop const&) = delete;
    ~GameLoop();

    GLUquadric* quadric;               // draws the sky sphere
    bool const& cref_env_mapping_on;   // the environment-mapping setting, for the bodies

    // ---- life cycle and loop
    void run();                        // returns when request_exit() has been called
    void request_exit();
    void resync();                     // drops the updates owed so far
    void skip_title();                 // call before run()
    static void show_fps(bool b);
    void set_state(State st);          // ignored while QUITTING
    void re_init(bool destroy);        // true: release for a video change; false: rebuild after it
    Marble* add_marble(Marble& marble);  // keeps a copy at the back of the bodies and returns it
    Puck const* get_puck() const;      // the front body, or null when there is none

    // ---- match flow
    void goal(int player);             // player 0 is player 1, player 1 is player 2
    void wait();
    void ready();                      // the new puck has faded in
    bool is_waiting() const;           // after a goal or once the match is decided

    // ---- text on the 640 by 480 overlay
    void draw_text(std::string const& text, float x, float y, float z, int shadow, FontType ft);
    void draw_text_center(std::string const& text, float x, float y, int shadow, FontType ft);
    int text_length(std::string const& text, FontType ft);  // sum of the glyph bitmaps' widths
    int text_drawn_width(std::string const& text, FontType ft);  // from the start to the last ink
    static void tex_rect(float x, float y, float w, float h);
    void screen_shot(std::string const& filename);

    // ---- settings
    void enable_stenciling(bool b);    // off without stencil bits; off also turns reflections off
    void enable_reflections(bool b);   // on also turns stenciling on
    void enable_shadows(bool b);
    void enable_lightning(bool b);
    void enable_env_mapping(bool b);
    void enable_vsync(bool b);
    void enable_dynamite(bool b);
    void enable_beach_balls(bool b);
    bool stenciling_enabled() const;
    bool reflections_enabled();
    bool shadows_enabled() const;
    bool lightning_enabled() const;
    bool env_mapping_enabled() const;
    bool vsync_enabled() const;
    bool dynamite_enabled() const;
    bool beach_balls_enabled() const;

    void set_arena_theme(ArenaTheme atheme);  // reloads the arena when the theme changes
    ArenaTheme get_arena_theme() const;
    void set_game_options(int points, int ai, bool ai_human, ArenaTheme atheme, PuckPos puck_pos);
    void get_game_options(int& points, int& ai, bool& ai_human, ArenaTheme& atheme, PuckPos& puck_pos) const;
    void set_motion_type(MotionType mt);      // also sets the logic rate
    MotionType get_motion_type() const;
    void set_marble_size(MarbleSize mz);      // rebuilds the marbles' shared resources
    MarbleSize get_marble_size() const;
    void set_element_type(ElementType p1, ElementType p2);
    void get_element_type(ElementType& p1, ElementType& p2) const;
    void set_sp_option_locks(bool motion, bool dyn, bool msize, bool bball, bool element);
    void get_sp_option_locks(bool& motion, bool& dyn, bool& msize, bool& bball, bool& element) const;
    bool unlocked_sp_options() const;

private:
    friend struct ArenaTestAccess;
    friend struct MatchTestAccess;
    friend struct BenchAccess;

    // A game object with its members at their defaults and nothing loaded: no fonts, quadric or
    // arena. Tests give it a scene of their own.
    struct Unloaded {};
    explicit GameLoop(Unloaded);

    void init_members(bool partial);
    void init();
    void shutdown(bool scene_only);
    void init_scene();
    void load_winner_text_models();
    void load_arena_files();
    void compile_scene_lists();
    void compile_sky_sphere();
    void make_shadow_matrices();
    void add_lightning_light();
    void remove_lightning_light();

    void input();
    void shooter_input(Controller& contr, MarbleShooter& shooter);
    void apply_menu_line(MenuLines& lines);  // applies the changed line by its display name
    void processing();
    void update_title();
    void fade_in_arena();
    void fade_out_arena();
    void clear_match();
    void intro_processing();
    void update_lightning();
    void update_score_fade();
    void update_shooters();
    void update_bodies();
    void update_pressure_warning();
    void reset_puck(bool fade_in);
    bool no_cheats();

    void draw();                       // compose_frame(), then vertical sync and the flip
    void compose_frame();              // the whole frame into the back buffer
    void start_cross_fade();
    void draw_title_pass(bool fading);
    void draw_arena_pass();
    void draw_sky_and_flash();
    void draw_scores();
    void mask_floor();
    void relight_arena();
    void draw_reflection_and_scene();
    void draw_shooters();
    void draw_shadows();
    void draw_bodies();
    void draw_overlay_texts();
    void draw_frame_rate();
    void draw_pressure_text();
    void end_cross_fade();
    void draw_reflection();
    void draw_score(int player, int score, float alpha);
    void draw_winner_text();

    State game_state;
    TitleScreen* title;
    Controller controller1;
    Controller controller2;
    tg7::Scene* scene;
    tg7::Camera cam;
    tg7::Texture2D* sky_tex;
    tg7::Texture2D* sky_tex_env;
    tg7::Light* lightning;
    std::list<float*> shadowers;       // one column-major floor-shadow matrix per scene light
    MarbleShooter* marble_shooter[2];
    std::list<Marble*> marbles;        // the puck first, then the marbles in the order added
    GLint scene_dl;
    GLint scene_refl_dl;
    GLint sky_sphere_dl;
    GLint board_floor_dl;
    GLint p1_winner_text_dl;
    GLint p2_winner_text_dl;
    GLint cpu_winner_text_dl;
    freetype::font_data main_font;
    freetype::font_data normal_font;
    int prev_update_time;
    int lightning_flash;
    int num_lgtn_flashes;
    bool loop_go;
    bool skip_title_flag;
    bool stenciling_on;
    bool reflections_on;
    bool shadows_on;
    bool lightning_on;
    bool env_mapping_on;
    bool vsync_on;
    bool dynamite_on;
    bool beach_balls_on;
    bool motion_mode_unlocked;
    bool marble_size_unlocked;
    bool element_unlocked;
    bool dynamite_unlocked;
    bool beach_balls_unlocked;
    bool new_unlock;
    float game_alpha;
    float score_alpha;
    float ptext_t;
    float ptext_dt;
    unsigned int p1_score;
    unsigned int p2_score;
    unsigned int game_point_count;
    unsigned int show_pressure_text;
    ArenaTheme arena_theme;
    PuckPos puck_position;
    MotionType motion_mode;
    MarbleSize marble_size;
    ElementType element_p1;
    ElementType element_p2;

    static bool show_fps_flag;
};

// Fills mat (16 floats, column-major) with the projection onto the plane a x + b y + c z + d = 0
// from the light at (lpx, lpy, lpz, lpw).
void gen_shadow_matrix(float lpx, float lpy, float lpz, float lpw, float a, float b, float c, float d,
                       float* mat);

// Reads a scene file into scene. When the file itself cannot be read, the program ends with status
// 1 and the message error_text, the file's name and the scene library's reason; a texture's error,
// whose text names its own file, is passed on to the caller.
void load_scene_file(tg7::Scene& scene, char const* file, char const* error_text);

#endif
