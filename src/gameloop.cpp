#include "gameloop.h"

#include "gameoptions.h"
#include "korvanade.h"

const float GameLoop::GRAVITY = 0.002f;
float GameLoop::goal_post = 12.5f;
const float& GameLoop::GOAL_POST = GameLoop::goal_post;
bool GameLoop::show_fps_flag = false;

GameLoop::GameLoop(GameOptions* options)
{
    init_members(false);
    // The stored arena is the one to load first.
    if (options->load_ok) {
        arena_theme = static_cast<ArenaTheme>(options->arena);
        puck_position = static_cast<PuckPos>(options->puck_pos);
    }
    options->apply_to_game(this);
}

GameLoop::~GameLoop() = default;

void GameLoop::init_members(bool partial)
{
    game_state = INTRO_1;
    loop_go = true;
    skip_title_flag = false;
    if (partial)
        return;
    env_mapping_on = lightning_on = shadows_on = true;
    vsync_on = reflections_on = stenciling_on = false;
    game_point_count = 5;
    opponent_ai = 1;
    opponent_human = false;
    arena_theme = ARENA_STORM;
    puck_position = PP_CENTER;
    motion_mode = MT_NORMAL;
    element_p1 = element_p2 = EL_NEUTRAL;
    marble_size = MS_NORMAL;
    dynamite_on = beach_balls_on = false;
    motion_mode_unlocked = marble_size_unlocked = element_unlocked = dynamite_unlocked =
        beach_balls_unlocked = false;
}

void GameLoop::run()
{
    loop_go = true;
}

void GameLoop::request_exit() { loop_go = false; }
void GameLoop::resync() {}
void GameLoop::skip_title() { skip_title_flag = true; }
void GameLoop::show_fps(bool b) { show_fps_flag = b; }

void GameLoop::set_state(State st)
{
    if (game_state != QUITTING)
        game_state = st;
}

void GameLoop::re_init(bool) {}

void GameLoop::enable_stenciling(bool b)
{
    stenciling_on = b;
    if (!b)
        reflections_on = false;
}

void GameLoop::enable_reflections(bool b)
{
    reflections_on = b;
    if (b)
        enable_stenciling(true);
}

void GameLoop::enable_shadows(bool b) { shadows_on = b; }
void GameLoop::enable_lightning(bool b) { lightning_on = b; }
void GameLoop::enable_env_mapping(bool b) { env_mapping_on = b; }
void GameLoop::enable_vsync(bool b) { vsync_on = b; }
void GameLoop::enable_dynamite(bool b) { dynamite_on = b; }
void GameLoop::enable_beach_balls(bool b) { beach_balls_on = b; }
bool GameLoop::stenciling_enabled() const { return stenciling_on; }
bool GameLoop::reflections_enabled() { return reflections_on; }
bool GameLoop::shadows_enabled() const { return shadows_on; }
bool GameLoop::lightning_enabled() const { return lightning_on; }
bool GameLoop::env_mapping_enabled() const { return env_mapping_on; }
bool GameLoop::vsync_enabled() const { return vsync_on; }
bool GameLoop::dynamite_enabled() const { return dynamite_on; }
bool GameLoop::beach_balls_enabled() const { return beach_balls_on; }

void GameLoop::set_arena_theme(ArenaTheme atheme) { arena_theme = atheme; }
GameLoop::ArenaTheme GameLoop::get_arena_theme() const { return arena_theme; }

void GameLoop::set_game_options(int points, int ai, bool ai_human, ArenaTheme atheme,
                                PuckPos puck_pos)
{
    game_point_count = static_cast<unsigned int>(points);
    opponent_ai = ai;
    opponent_human = ai_human;
    arena_theme = atheme;
    puck_position = puck_pos;
}

void GameLoop::get_game_options(int& points, int& ai, bool& ai_human, ArenaTheme& atheme,
                                PuckPos& puck_pos) const
{
    points = static_cast<int>(game_point_count);
    ai = opponent_ai;
    ai_human = opponent_human;
    atheme = arena_theme;
    puck_pos = puck_position;
}

void GameLoop::set_motion_type(MotionType mt)
{
    static const int rates[] = {40, 85, 120};  // logic updates a second per motion type
    motion_mode = mt;
    reset_game_speed(rates[mt]);
}

GameLoop::MotionType GameLoop::get_motion_type() const { return motion_mode; }
void GameLoop::set_marble_size(MarbleSize mz) { marble_size = mz; }
GameLoop::MarbleSize GameLoop::get_marble_size() const { return marble_size; }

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

void GameLoop::set_sp_option_locks(bool motion, bool dyn, bool msize, bool bball, bool element)
{
    motion_mode_unlocked = motion;
    dynamite_unlocked = dyn;
    marble_size_unlocked = msize;
    beach_balls_unlocked = bball;
    element_unlocked = element;
}

void GameLoop::get_sp_option_locks(bool& motion, bool& dyn, bool& msize, bool& bball,
                                   bool& element) const
{
    motion = motion_mode_unlocked;
    dyn = dynamite_unlocked;
    msize = marble_size_unlocked;
    bball = beach_balls_unlocked;
    element = element_unlocked;
}

bool GameLoop::unlocked_sp_options() const
{
    return motion_mode_unlocked || dynamite_unlocked || marble_size_unlocked ||
           beach_balls_unlocked || element_unlocked;
}
