// The game object's life cycle, its main loop and its settings.

#include "gameloop.h"

#include <stdexcept>

#include "freed_memory.h"
#include "gameoptions.h"
#include "korvanade.h"
#include "marble.h"
#include "marbleshooter.h"
#include "puck.h"
#include "tg7/src/light.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"
#include "titlescreen.h"

// The game object is built in two stages: the private constructor puts the members at their
// defaults with nothing loaded, then init() loads fonts, quadric and arena. run() alternates the
// updates owed with one drawn frame until loop_go falls. The setters share these members with the
// drawing and arena code; those that reach into marble_shooter[1] need init() to have run.
// shutdown() and init() free and rebuild what depends on the graphics context, while the settings
// stay in their members.
const float GameLoop::GRAVITY = 0.002f;
float GameLoop::goal_post = 12.5f;
const float& GameLoop::GOAL_POST = GameLoop::goal_post;
bool GameLoop::show_fps_flag = false;

namespace {

char const MAIN_FONT_FILE[] = "data/fonts/game_font.ttf";
char const NORMAL_FONT_FILE[] = "data/fonts/free_sans.ttf";
unsigned int const MAIN_FONT_SIZE = 35;
unsigned int const NORMAL_FONT_SIZE = 9;

// The camera before the intro flight: just above the centre, looking down at it.
tg7::Camera start_camera()
{
    // The small z offset keeps the line of sight from being parallel to the up vector (0, 1, 0),
    // which would leave the view without a defined orientation.
    return tg7::Camera(tg7::Vertex3D(0.0f, 1.1f, 0.001f), tg7::Vertex3D(0.0f, 0.0f, 0.0f),
                       tg7::Vertex3D(0.0f, 1.0f, 0.0f));
}

// Motion advances per update, so this rate scales the speed of play: MT_FAST runs at 120/85, about
// 1.4 times the normal speed, and MT_SLOW at 40/85, a little under half.
int logic_rate(GameLoop::MotionType mt)
{
    switch (mt) {
    case GameLoop::MT_SLOW:
        return 40;
    case GameLoop::MT_FAST:
        return 120;
    default:
        return 85;
    }
}

}  // namespace

// ---- life cycle

GameLoop::GameLoop(GameOptions* options) : GameLoop(Unloaded())
{
    // Set before init(), because load_arena_files() picks its files by arena_theme.
    if (options && options->load_ok) {
        arena_theme = static_cast<ArenaTheme>(options->arena);
        puck_position = static_cast<PuckPos>(options->puck_pos);
    }
    // The delegated constructor has completed by now, so if init() throws, the destructor still
    // runs and releases what was loaded up to then.
    init();
    // Comes after init(), since setters such as set_game_options() use the shooters that
    // init_scene() creates.
    if (options)
        options->apply_to_game(this);
}

// The null pointers and zero lists let shutdown() run on an object that never loaded anything, and
// let init_scene() see that there is no old arena to release. init_members() does not touch the
// quadric, sky textures or shooters, so they must be cleared here.
GameLoop::GameLoop(Unloaded)
    : quadric(nullptr),
      cref_env_mapping_on(env_mapping_on),
      title(nullptr),
      controller1(1),
      controller2(2),
      scene(nullptr),
      sky_tex(nullptr),
      sky_tex_env(nullptr),
      lightning(nullptr),
      marble_shooter{nullptr, nullptr},
      scene_dl(0),
      scene_refl_dl(0),
      sky_sphere_dl(0),
      board_floor_dl(0),
      p1_winner_text_dl(0),
      p2_winner_text_dl(0),
      cpu_winner_text_dl(0)
{
    init_members(false);
}

GameLoop::~GameLoop()
{
    shutdown(false);
    // The fonts are released by their own destructors, the normal font first.
}

// With partial true, only the intro, flash, score and warning state starts afresh; settings,
// unlocks and loaded objects stay. The full reset sets owning pointers to null without deleting
// them, so it may run only while they own nothing.
void GameLoop::init_members(bool partial)
{
    game_state = INTRO_1;
    cam = start_camera();
    lightning_flash = 0;
    num_lgtn_flashes = 0;
    loop_go = true;
    skip_title_flag = false;
    new_unlock = false;

    if (!partial) {
        env_mapping_on = true;
        lightning_on = true;
        shadows_on = true;
        vsync_on = false;
        reflections_on = false;
        stenciling_on = false;
        game_point_count = 5;
        arena_theme = ARENA_STORM;
        puck_position = PP_CENTER;
        lightning = nullptr;
        scene = nullptr;
        title = nullptr;
        prev_update_time = 0;
        scene_dl = 0;
        // At 0 the arena is not drawn, at 1 it is drawn unblended, and between the two
        // compose_frame() cross-fades it with the title.
        game_alpha = 0.0f;
        motion_mode = MT_NORMAL;
        element_p1 = EL_NEUTRAL;
        element_p2 = EL_NEUTRAL;
        marble_size = MS_NORMAL;
        dynamite_on = false;
        beach_balls_on = false;
        motion_mode_unlocked = false;
        marble_size_unlocked = false;
        element_unlocked = false;
        dynamite_unlocked = false;
        beach_balls_unlocked = false;
    }

    ptext_dt = 0.0f;
    ptext_t = 0.0f;
    score_alpha = 0.0f;
    p1_score = 0;
    p2_score = 0;
    show_pressure_text = 0;
}

void GameLoop::init()
{
    main_font.init(MAIN_FONT_FILE, MAIN_FONT_SIZE);
    normal_font.init(NORMAL_FONT_FILE, NORMAL_FONT_SIZE);

    // Must exist before init_scene(), where compile_sky_sphere() draws with it.
    quadric = gluNewQuadric();
    if (!quadric)
        throw std::runtime_error("Memory allocation failure (gluNewQuadric)!");
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    gluQuadricOrientation(quadric, GLU_INSIDE);

    init_scene();

    // Set once here; code that wants environment mapping, such as the winner texts, then only
    // enables the coordinate generation.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    // Adds highlights after texturing, so that a dark texture does not swallow them.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}

// Releases the arena (bodies, shadow matrices, lightning, lists, shooters, scene, sky textures,
// marble resources) and, unless scene_only, the title screen and the quadric.
void GameLoop::shutdown(bool scene_only)
{
    for (float* m : shadowers)
        delete[] m;
    shadowers.clear();

    for (Marble* m : marbles)
        delete m;
    marbles.clear();

    // Must precede the deletion of the scene. On success it also sets lightning to null, so the
    // delete further down does not free the same light twice.
    remove_lightning_light();

    // Zero is never a valid list name and so means "not compiled". The count must match the block
    // of seven that compile_scene_lists() reserves from scene_dl on.
    if (scene_dl != 0) {
        glDeleteLists(scene_dl, 7);
        scene_dl = scene_refl_dl = board_floor_dl = sky_sphere_dl = 0;
        p1_winner_text_dl = p2_winner_text_dl = cpu_winner_text_dl = 0;
    }

    // Taken by reference so that the array's own slots become null; a later shutdown(), such as
    // the destructor's after re_init(true), then finds nothing to delete.
    for (MarbleShooter*& s : marble_shooter) {
        delete s;
        s = nullptr;
    }
    delete scene;
    scene = nullptr;
    delete sky_tex;
    sky_tex = nullptr;
    delete sky_tex_env;
    sky_tex_env = nullptr;
    delete lightning;
    lightning = nullptr;

    Marble::shutdown();

    // A change of arena keeps these two: the title screen may be open at the time, and the new sky
    // sphere is drawn with the same quadric.
    if (!scene_only) {
        delete title;
        title = nullptr;
        if (quadric) {
            gluDeleteQuadric(quadric);
            quadric = nullptr;
        }
    }
}

// The scene releases the light it removes. The island arena has none: its refusal is ignored,
// and the pointer keeps its value.
void GameLoop::remove_lightning_light()
{
    if (!scene)
        return;
    try {
        // The name must match the one add_lightning_light() gives the light.
        scene->remove_light("lightning");
        lightning = nullptr;
    } catch (tg7::Scene::exInvalidRemoval const&) {
    }
}

// Call with true first, then with false: the rebuild assigns title without deleting an old one.
// Neither call runs init_members(), so the settings carry over.
void GameLoop::re_init(bool destroy)
{
    if (destroy) {
        shutdown(false);
        return;
    }
    init();
    title = new TitleScreen(*this, true);
    title->skip_to_options();
}

// ---- main loop

void GameLoop::run()
{
    if (!skip_title_flag)
        title = new TitleScreen(*this, false);
    else
        game_alpha = 1.0f;

    loop_go = true;
    do {
        // With prev_update_time at 100 and logic_time at 103, three updates run before one frame.
        // An exit request during an update does not cut this short, as loop_go is tested only
        // after the frame.
        catch_up_and_draw(
            prev_update_time, [] { return logic_time.load(); },
            [this] {
                input();
                processing();
            },
            [this] {
                draw();
                ++frame_count;
            });
        // Requests from outside the game end it as the title's quit does.
        end_if_window_lost();
        if (quit_requested())
            request_exit();
    } while (loop_go);
}

void GameLoop::request_exit()
{
    loop_go = false;
}

void GameLoop::resync()
{
    // Called from within an update, this is followed by the loop's own increment: at tick 500 the
    // counter ends at 501, so the next update waits for tick 502.
    prev_update_time = logic_time;
}

void GameLoop::skip_title()
{
    skip_title_flag = true;
}

void GameLoop::show_fps(bool b)
{
    show_fps_flag = b;
}

void GameLoop::set_state(State st)
{
    // QUITTING is final here, so a later state change cannot cancel a quit.
    if (game_state != QUITTING)
        game_state = st;
}

// The list owns the copy and shutdown() deletes it; the caller keeps its own marble. Only the
// Marble part is copied, so a Puck passed in would arrive as a plain marble.
Marble* GameLoop::add_marble(Marble& marble)
{
    Marble* copy = new Marble(marble);
    marbles.push_back(copy);
    return copy;
}

Puck const* GameLoop::get_puck() const
{
    // The cast is unchecked and relies on the puck being put into the list before any marble.
    return marbles.empty() ? nullptr : static_cast<Puck const*>(marbles.front());
}

// ---- settings

void GameLoop::enable_stenciling(bool b)
{
    stenciling_on = b;
    // The mirror image is confined to the floor by the stencil mask, so it cannot stay on without
    // it.
    if (!b) {
        reflections_on = false;
    } else {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        if (bits == 0) {
            stenciling_on = false;
            reflections_on = false;
        }
    }
    // Each arena pass clears to 0, and mask_floor() then writes 1 where the floor shows.
    if (stenciling_on)
        glClearStencil(0);
}

void GameLoop::enable_reflections(bool b)
{
    // Set before the call below, which takes it back when there are no stencil bits. Turning
    // reflections off leaves stenciling alone, as the shadows use it too.
    reflections_on = b;
    if (b)
        enable_stenciling(true);
}

void GameLoop::enable_shadows(bool b)
{
    shadows_on = b;
}

void GameLoop::enable_lightning(bool b)
{
    lightning_on = b;
}

void GameLoop::enable_env_mapping(bool b)
{
    // The bodies can follow this at once through cref_env_mapping_on, but the winner texts keep
    // the setting they were compiled with until the arena is loaded again.
    env_mapping_on = b;
}

void GameLoop::enable_vsync(bool b)
{
    vsync_on = b;
}

void GameLoop::enable_dynamite(bool b)
{
    dynamite_on = b;
}

void GameLoop::enable_beach_balls(bool b)
{
    beach_balls_on = b;
}

bool GameLoop::stenciling_enabled() const
{
    return stenciling_on;
}

bool GameLoop::reflections_enabled()
{
    return reflections_on;
}

bool GameLoop::shadows_enabled() const
{
    return shadows_on;
}

bool GameLoop::lightning_enabled() const
{
    return lightning_on;
}

bool GameLoop::env_mapping_enabled() const
{
    return env_mapping_on;
}

bool GameLoop::vsync_enabled() const
{
    return vsync_on;
}

bool GameLoop::dynamite_enabled() const
{
    return dynamite_on;
}

bool GameLoop::beach_balls_enabled() const
{
    return beach_balls_on;
}

// The new arena comes with new shooters; player 2 keeps its human or computer role and level.
void GameLoop::set_arena_theme(ArenaTheme atheme)
{
    if (atheme == arena_theme)
        return;
    arena_theme = atheme;
    // Read now, because init_scene() deletes both shooters and starts the new player 2 as a
    // computer player at AI_KEEN.
    bool const human = marble_shooter[1]->is_human();
    MarbleShooter::AI_TYPE const level = marble_shooter[1]->get_ai();
    // This also deletes the bodies, so pointers from add_marble() or get_puck() are invalid
    // afterwards.
    init_scene();
    release_freed_memory();  // the old arena's scene, sky textures and shooters
    marble_shooter[1]->set_ai(level);
    marble_shooter[1]->set_human(human);
}

GameLoop::ArenaTheme GameLoop::get_arena_theme() const
{
    return arena_theme;
}

// The theme is only recorded here, not loaded. set_arena_theme() compares against the same member,
// so to switch arenas it has to be called before this, not after.
void GameLoop::set_game_options(int points, int ai, bool ai_human, ArenaTheme atheme, PuckPos puck_pos)
{
    game_point_count = points;
    marble_shooter[1]->set_ai(static_cast<MarbleShooter::AI_TYPE>(ai));
    marble_shooter[1]->set_human(ai_human);
    arena_theme = atheme;
    puck_position = puck_pos;
}

void GameLoop::get_game_options(int& points, int& ai, bool& ai_human, ArenaTheme& atheme,
                                PuckPos& puck_pos) const
{
    points = static_cast<int>(game_point_count);
    ai = marble_shooter[1]->get_ai();
    ai_human = marble_shooter[1]->is_human();
    atheme = arena_theme;
    puck_pos = puck_position;
}

void GameLoop::set_motion_type(MotionType mt)
{
    motion_mode = mt;
    reset_game_speed(logic_rate(mt));
}

GameLoop::MotionType GameLoop::get_motion_type() const
{
    return motion_mode;
}

void GameLoop::set_marble_size(MarbleSize mz)
{
    marble_size = mz;
    // Passes the current resolution back in, so that only the size changes.
    Marble::init(scene, Marble::get_current_resolution(), mz);
}

GameLoop::MarbleSize GameLoop::get_marble_size() const
{
    return marble_size;
}

void GameLoop::set_element_type(ElementType p1, ElementType p2)
{
    element_p1 = p1;
    element_p2 = p2;
}

void GameLoop::get_element_type(ElementType& p1, ElementType& p2) const
{
    p1 = element_p1;
    p2 = element_p2;
}

// Despite the name, true means unlocked. The five flags share one type, so the compiler cannot
// catch a swapped order; it is the same as in get_sp_option_locks().
void GameLoop::set_sp_option_locks(bool motion, bool dyn, bool msize, bool bball, bool element)
{
    motion_mode_unlocked = motion;
    dynamite_unlocked = dyn;
    marble_size_unlocked = msize;
    beach_balls_unlocked = bball;
    element_unlocked = element;
}

void GameLoop::get_sp_option_locks(bool& motion, bool& dyn, bool& msize, bool& bball, bool& element) const
{
    motion = motion_mode_unlocked;
    dyn = dynamite_unlocked;
    msize = marble_size_unlocked;
    bball = beach_balls_unlocked;
    element = element_unlocked;
}

bool GameLoop::unlocked_sp_options() const
{
    return motion_mode_unlocked || dynamite_unlocked || marble_size_unlocked || beach_balls_unlocked ||
           element_unlocked;
}
