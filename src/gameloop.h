#ifndef KORVANADE_GAMELOOP_H
#define KORVANADE_GAMELOOP_H

// The one game object: its settings and its main loop. This is the interface that start-up, the
// options file and the video set-up use; the arena, the match and the title screen are not here yet,
// so run() returns at once.

class GameOptions;

class GameLoop {
public:
    enum State { INTRO_1, INTRO_2, PLAY, WAIT, WINNER, QUITTING };
    enum FontType { FT_MAIN, FT_NORMAL };
    enum ArenaTheme { ARENA_STORM, ARENA_ISLAND };
    enum PuckPos { PP_CENTER, PP_RANDOM, PP_MOVING };
    enum MotionType { MT_SLOW, MT_NORMAL, MT_FAST };
    enum ElementType { EL_ICE, EL_NEUTRAL, EL_FIRE };
    enum MarbleSize { MS_SMALL, MS_NORMAL, MS_BIG, MS_HUGE };

    static const float GRAVITY;  // downward speed added per logic update
    static float goal_post;      // distance of each goal line from the centre along z
    static const float& GOAL_POST;

    explicit GameLoop(GameOptions* options);  // takes the stored arena, then applies the options
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    void run();           // the main loop; returns when the game is quit
    void request_exit();  // the loop ends after the frame being built
    void resync();        // drops the updates owed so far
    void skip_title();    // start in the arena; call before run
    static void show_fps(bool b);  // class-wide: the arena drawing shows the frame rate
    void set_state(State st);  // no change once QUITTING
    void re_init(bool destroy);  // releases (true) or rebuilds (false) the OpenGL resources

    // Settings

    void enable_stenciling(bool b);
    void enable_reflections(bool b);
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

    void set_arena_theme(ArenaTheme atheme);
    ArenaTheme get_arena_theme() const;
    // ai and ai_human are the second side's computer level and whether it is a human.
    void set_game_options(int points, int ai, bool ai_human, ArenaTheme atheme, PuckPos puck_pos);
    void get_game_options(int& points, int& ai, bool& ai_human, ArenaTheme& atheme,
                          PuckPos& puck_pos) const;
    void set_motion_type(MotionType mt);  // also sets the logic rate
    MotionType get_motion_type() const;
    void set_marble_size(MarbleSize mz);
    MarbleSize get_marble_size() const;
    void set_element_type(ElementType p1, ElementType p2);
    void get_element_type(ElementType& p1, ElementType& p2) const;
    // The unlocked flags, in the order motion speed, dynamite, marble size, beach balls, element.
    void set_sp_option_locks(bool motion, bool dyn, bool msize, bool bball, bool element);
    void get_sp_option_locks(bool& motion, bool& dyn, bool& msize, bool& bball,
                             bool& element) const;
    bool unlocked_sp_options() const;  // at least one special setting is unlocked

private:
    void init_members(bool partial);

    static bool show_fps_flag;

    State game_state;
    bool loop_go;
    bool skip_title_flag;
    bool stenciling_on, reflections_on, shadows_on, lightning_on, env_mapping_on, vsync_on;
    bool dynamite_on, beach_balls_on;
    bool motion_mode_unlocked, marble_size_unlocked, element_unlocked, dynamite_unlocked,
        beach_balls_unlocked;
    unsigned int game_point_count;
    int opponent_ai;     // the second shooter's computer level
    bool opponent_human;  // the second shooter is played by a human
    ArenaTheme arena_theme;
    PuckPos puck_position;
    MotionType motion_mode;
    MarbleSize marble_size;
    ElementType element_p1, element_p2;
};

#endif
