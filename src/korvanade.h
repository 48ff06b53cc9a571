#ifndef KORVANADE_KORVANADE_H
#define KORVANADE_KORVANADE_H

// The program's entry and start-up: command line, platform services in order, the frame-rate and
// logic timers, the game's random numbers, messages, shutdown, and the video mode with its OpenGL
// set-up.

#include <GL/glew.h>

#include <atomic>
#include <string>

struct FONT;

// Shared with the timer callbacks, which run on the platform library's timer thread.
extern std::atomic<int> logic_time;   // logic-timer ticks since start; never reset
extern std::atomic<int> fps;          // frames drawn during the last full second
extern std::atomic<int> frame_count;  // frames drawn since the last frame-rate tick

// The platform library's built-in font converted for OpenGL by the latest mode set.
extern FONT* glfont;

// Command line

struct CommandLine {
    bool mute = false;        // "-mute": no sound driver
    bool fullscreen = false;  // "-fullscreen": ask for full-screen mode
    bool show_fps = false;    // "-show_fps": draw the frame rate
    bool skip_title = false;  // "-skiptitle": start in the arena
};

// Compares every argument after the program name exactly with the four options; each other one is
// reported on the standard error stream and otherwise ignored.
CommandLine parse_command_line(int argc, char** argv);
// Sets what the options ask for: no sound, full screen, the frame-rate display, no title screen.
void apply_command_line(CommandLine const& cl);

// The program's main function: start-up, the game, shutdown. Returns 0 after a normal shutdown.
int korvanade_main(int argc, char** argv);

// Start-up and shutdown

void init_prog();      // every platform service and registration, in order; fatal on failure
void shutdown_prog();  // stops and releases the music

// Quitting from outside: signals, the window's close button, and the loss of the game's window or
// X display. The handlers run on whatever thread the platform library or the kernel picks, so they
// only set flags that the main loop reads once per pass; the one exception is a lost display
// connection, after which no thread can go on.

// SIGTERM, SIGINT and SIGHUP: the first asks to quit, a second one kills the process with its own
// default action. Install right after the platform library has started (it has handlers of its own).
void install_quit_signals();
// The window's close button asks to quit.
void install_close_button();
// After every mode set: the game's X error handlers, watching the new window.
void watch_game_window();
// Before a mode set: errors about the old window, which the mode set destroys, are not a loss.
void unwatch_game_window();
// A quit signal or a close request has come.
bool quit_requested();
// Main thread: when the game's window is gone, ends as exit_keeping_options does.
void end_if_window_lost();
// The window or the display is gone but the game is whole: the message on the standard error
// stream, the options file written, then status 1 at once, releasing nothing.
[[noreturn]] void exit_keeping_options(const char* message);

// The game's data, as found from the working folder: its main font must be readable there.
bool game_data_found();
// Says that the game's data is not in the working folder and where to start the game from.
void report_missing_game_data();

// Terminate handler: reports the unhandled exception on the standard error stream, then aborts
// through the runtime's verbose handler, which names the exception.
[[noreturn]] void win32_terminate();

// Timers

constexpr int TIMER_CLOCK_HZ = 1193181;  // the platform timer's clock, in ticks a second
constexpr int START_LOGIC_HZ = 85;       // logic updates a second at start
constexpr int START_LOGIC_PERIOD = 14037;  // the start rate's period, in timer clock ticks
constexpr int FPS_PERIOD_MS = 1000;      // the frame-rate timer's period

int logic_timer_period(int hz);  // TIMER_CLOCK_HZ / hz in timer clock ticks (integer division)

void fps_proc();     // fps = frame_count, then frame_count = 0
void logic_timer();  // one more logic tick
// Reinstalls the logic timer at another rate; logic_time keeps its value.
void reset_game_speed(int hz);

// The platform timer as reset_game_speed removes and installs the logic timer; tests put a
// recorder in its place.
class LogicTimerBackend {
public:
    virtual ~LogicTimerBackend() = default;
    virtual void remove(void (*proc)()) = 0;
    virtual void install(void (*proc)(), long period) = 0;  // period in timer clock ticks
};
// Replaces the logic timer's back end; null restores the platform library's.
void set_logic_timer_backend(LogicTimerBackend* backend);

// Random numbers of the game: one generator, values from 0 to GAME_RAND_MAX inclusive.

constexpr int GAME_RAND_MAX = 32767;
void game_srand(unsigned int seed);
int game_rand();

// Messages

#if defined(__GNUC__)
#define KORVANADE_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define KORVANADE_PRINTF_FORMAT
#endif

// The program's message box: the formatted text on the standard error stream.
void show_message(const char* format, ...) KORVANADE_PRINTF_FORMAT;
// The message, then the end of the program with exit status 1 (nothing is written or released).
[[noreturn]] void fatal_error(const char* format, ...) KORVANADE_PRINTF_FORMAT;

// Video configuration and mode

enum ScreenResolution {
    SR_320_240,
    SR_640_480,
    SR_800_600,
    SR_1024_768,
    SR_1280_1024,
    SR_NO_CHANGE  // not a mode: keeps the current resolution in set_video_config
};

// SR_NO_CHANGE keeps the resolution, a negative windowed keeps the window mode; nothing on screen.
void set_video_config(ScreenResolution sr, int windowed);
void get_video_config(ScreenResolution& sr, bool& windowed);

// Width and height of a mode in pixels; false (and 0 by 0) for a code that names no mode.
bool screen_size(ScreenResolution sr, int& width, int& height);
// The colour depth asked for on a desktop of that depth: the desktop's above 16 bits, else 16.
int mode_color_depth(int desktop_depth);
// The capability warning's list: one line per missing item, empty when nothing is missing.
std::string missing_gl_capabilities(bool mirrored_repeat, int stencil_bits, int accum_red_bits,
                                    float gl_version);

void reset_video_mode();  // rebuilds the game's OpenGL resources around a new mode
void set_video_mode();    // sets the mode of the current configuration, then setup_gl()
void setup_gl();          // OpenGL entry points, base state, projection, texture loader, check
void check_gl_capabilities();  // one warning listing what is missing; never fatal
void set_agl_font_filters(FONT* font, GLint min, GLint mag);  // on every texture of the font

void win32_setup_console();  // nothing to do here: the standard streams are the console's
void center_window();        // nothing to do

#endif
