// Entry, start-up, timers and shutdown, and the video mode with its OpenGL set-up. This is the one
// unit that includes AllegroGL, whose extension aliases clash with GLEW's names elsewhere.

#include "korvanade.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "freed_memory.h"
#include "gameloop.h"
#include "gameoptions.h"
#include "mm3d_filters.h"
#include "mm3d_texfilters.h"
#include "music.h"
#include "tg7/src/texloaders2d/texloader2d_internal.h"
#include "tg7/src/texture.h"

std::atomic<int> logic_time{0};
std::atomic<int> fps{0};
std::atomic<int> frame_count{0};
FONT* glfont = nullptr;

namespace {

GameLoop* game_loop = nullptr;
GameOptions* game_options = nullptr;  // taken and written once, under options_mutex
std::mutex options_mutex;
// The game's resources are being rebuilt around a new video mode: its settings cannot be read.
std::atomic<bool> game_rebuilding{false};
bool mute = false;
bool skip_title = false;

// The video configuration of the next mode set.
ScreenResolution screen_res = SR_800_600;
bool win = true;

unsigned int rand_state = 1;

// Buffers asked for with every mode, in bits.
const int Z_DEPTH = 8;
const int STENCIL_DEPTH = 8;
const int ACCUM_DEPTH = 8;  // per colour channel; a suggestion, as few fast visuals have one
const int RENDER_HARDWARE = 1;

const char* const WINDOW_TITLE = "Korvanade";
const char* const GAME_DATA_FILE = "data/fonts/game_font.ttf";
const char* const TEXTURE_FOLDER = "data/textures";

const double FIELD_OF_VIEW = 45.0;  // vertical, degrees
const double NEAR_PLANE = 1.0;
const double FAR_PLANE = 1000.0;

void vmessage(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
}

// Deletes the options object, whose destructor writes the file from the live game. The first
// caller writes; a caller on another thread meanwhile waits for that write and then does nothing.
void write_options()
{
    std::lock_guard<std::mutex> lock(options_mutex);
    delete game_options;
    game_options = nullptr;
}

// What the platform library says when it cannot start; it gives no reason for a missing display.
std::string allegro_start_error()
{
    if (allegro_error[0] != '\0')
        return allegro_error;
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return "No X display could be opened: DISPLAY is not set";
    return std::string("No X display could be opened: DISPLAY is \"") + display + "\"";
}

}  // namespace

// Command line

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-mute") == 0)
            cl.mute = true;
        else if (std::strcmp(arg, "-fullscreen") == 0)
            cl.fullscreen = true;
        else if (std::strcmp(arg, "-show_fps") == 0)
            cl.show_fps = true;
        else if (std::strcmp(arg, "-skiptitle") == 0)
            cl.skip_title = true;
        else
            std::fprintf(stderr, "Unknown command line argument:  %s\n", arg);
    }
    return cl;
}

void apply_command_line(CommandLine const& cl)
{
    if (cl.mute)
        mute = true;
    if (cl.fullscreen)
        win = false;
    if (cl.show_fps)
        GameLoop::show_fps(true);
    if (cl.skip_title)
        skip_title = true;
}

int korvanade_main(int argc, char** argv)
{
    apply_command_line(parse_command_line(argc, argv));
    // Every file is looked for in the working folder; started elsewhere, the game finds nothing.
    if (!game_data_found()) {
        report_missing_game_data();
        return 1;
    }
    init_prog();
    game_loop = new GameLoop(game_options);
    if (skip_title)
        game_loop->skip_title();
    game_loop->run();
    // The options read the live settings from the game as they are written.
    write_options();
    delete game_loop;
    game_loop = nullptr;
    shutdown_prog();
    allegro_exit();
    return 0;
}

// Start-up and shutdown

void init_prog()
{
#ifdef __GLIBC__
    // glibc raises its mmap threshold each time a large block is freed, so later large blocks
    // come from the heap, whose freed pages stay resident; with a fixed threshold, blocks from
    // 128 KiB up (decoded images, the driver's copies) are mapped alone and unmapped when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::set_terminate(win32_terminate);
    std_texture_filters_init();
    std_filters_init();

    // Without these the game can neither run nor be quit.
    if (allegro_init() != 0)
        fatal_error("Error starting Allegro:\n%s\n", allegro_start_error().c_str());
    install_quit_signals();
    install_close_button();
    if (install_keyboard() != 0)
        fatal_error("Error installing the keyboard:\n%s\n", allegro_error);
    if (install_allegro_gl() != 0)
        fatal_error("Error installing AllegroGL:\n%s\n", allegro_error);
    if (install_timer() != 0)
        fatal_error("Error installing the timer:\n%s\n", allegro_error);

    dumb_register_packfiles();
    if (!mute) {
        set_volume_per_voice(0);
        if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
            fatal_error("Error setting up sound:\n%s\n", allegro_error);
    }
    register_png_file_type();
    jpgalleg_init();

    game_options = new GameOptions();
    game_options->apply_video_settings();
    set_video_mode();

    install_joystick(JOY_TYPE_AUTODETECT);
    install_int(fps_proc, FPS_PERIOD_MS);
    install_int_ex(logic_timer, START_LOGIC_PERIOD);
    game_srand(static_cast<unsigned int>(std::time(nullptr)));
}

void shutdown_prog()
{
    music_shutdown();
}

void exit_keeping_options(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    if (!game_rebuilding)
        write_options();
    _exit(1);
}

bool game_data_found()
{
    std::FILE* f = std::fopen(GAME_DATA_FILE, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

void report_missing_game_data()
{
    std::vector<char> folder(4096);
    const char* cwd = getcwd(folder.data(), folder.size());
    std::fprintf(stderr,
                 "The game's data (%s) was not found in the working folder %s.\n"
                 "Start the game from the folder that holds data/ (for a built tree, the build "
                 "folder, as ./play does).\n",
                 GAME_DATA_FILE, cwd ? cwd : "(unknown)");
}

void win32_terminate()
{
    std::fputs("Error!: Unhandled exception!\n", stderr);
    __gnu_cxx::__verbose_terminate_handler();
    std::abort();  // not reached: the handler aborts
}

// Timers

int logic_timer_period(int hz)
{
    return TIMER_CLOCK_HZ / hz;
}

void fps_proc()
{
    fps = frame_count.load();
    frame_count = 0;
}

void logic_timer()
{
    ++logic_time;
}

namespace {

class AllegroLogicTimer : public LogicTimerBackend {
public:
    void remove(void (*proc)()) override { remove_int(proc); }
    void install(void (*proc)(), long period) override { install_int_ex(proc, period); }
};

AllegroLogicTimer allegro_logic_timer;
LogicTimerBackend* logic_timer_backend = &allegro_logic_timer;

}  // namespace

void set_logic_timer_backend(LogicTimerBackend* backend)
{
    logic_timer_backend = backend ? backend : &allegro_logic_timer;
}

void reset_game_speed(int hz)
{
    logic_timer_backend->remove(logic_timer);
    logic_timer_backend->install(logic_timer, logic_timer_period(hz));
}

// Random numbers

void game_srand(unsigned int seed)
{
    rand_state = seed;
}

int game_rand()
{
    rand_state = rand_state * 1103515245u + 12345u;
    return static_cast<int>((rand_state >> 16) & GAME_RAND_MAX);
}

// Messages

void show_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vmessage(format, args);
    va_end(args);
}

void fatal_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vmessage(format, args);
    va_end(args);
    std::exit(1);
}

// Video configuration

void set_video_config(ScreenResolution sr, int windowed)
{
    if (sr != SR_NO_CHANGE)
        screen_res = sr;
    if (windowed >= 0)
        win = windowed != 0;
}

void get_video_config(ScreenResolution& sr, bool& windowed)
{
    sr = screen_res;
    windowed = win;
}

bool screen_size(ScreenResolution sr, int& width, int& height)
{
    static const int sizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    width = height = 0;
    if (sr < SR_320_240 || sr > SR_1280_1024)
        return false;
    width = sizes[sr][0];
    height = sizes[sr][1];
    return true;
}

int mode_color_depth(int desktop_depth)
{
    return desktop_depth > 16 ? desktop_depth : 16;
}

std::string missing_gl_capabilities(bool mirrored_repeat, int stencil_bits, int accum_red_bits,
                                    float gl_version)
{
    std::string missing;
    if (!mirrored_repeat)
        missing += "Extension: ARB_texture_mirrored_repeat\n";
    if (stencil_bits == 0)
        missing += "Stencil Buffer\n";
    if (accum_red_bits == 0)
        missing += "Accumulation Buffer\n";
    if (gl_version < 1.3f)
        missing += "OpenGL version 1.3 or better!\n";
    return missing;
}

// Video mode

void reset_video_mode()
{
    if (!game_loop)
        return;
    game_rebuilding = true;
    game_loop->re_init(true);
    set_video_mode();
    game_loop->re_init(false);
    release_freed_memory();  // the old context's resources and the new title screen's loading
    game_rebuilding = false;
}

void set_video_mode()
{
    if (screen_res == SR_NO_CHANGE)
        fatal_error("Internal error!  set_video_mode()\n");
    int width = 0;
    int height = 0;
    screen_size(screen_res, width, height);

    // The old font's textures belong to the context that the mode set replaces.
    if (glfont) {
        allegro_gl_destroy_font(glfont);
        glfont = nullptr;
    }

    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, mode_color_depth(desktop_color_depth()));
    allegro_gl_set(AGL_Z_DEPTH, Z_DEPTH);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_STENCIL_DEPTH, STENCIL_DEPTH);
    allegro_gl_set(AGL_ACC_RED_DEPTH, ACCUM_DEPTH);
    allegro_gl_set(AGL_ACC_GREEN_DEPTH, ACCUM_DEPTH);
    allegro_gl_set(AGL_ACC_BLUE_DEPTH, ACCUM_DEPTH);
    allegro_gl_set(AGL_RENDERMETHOD, RENDER_HARDWARE);
    allegro_gl_set(AGL_WINDOWED, win ? TRUE : FALSE);
    allegro_gl_set(AGL_SUGGEST, AGL_Z_DEPTH | AGL_DOUBLEBUFFER | AGL_STENCIL_DEPTH |
                                    AGL_ACC_RED_DEPTH | AGL_ACC_GREEN_DEPTH | AGL_ACC_BLUE_DEPTH |
                                    AGL_RENDERMETHOD | AGL_WINDOWED);

    // AllegroGL's window takes the title it finds when it is made; a title set afterwards reaches
    // only the platform library's own hidden window. So the title is set on both sides of the mode.
    set_window_title(WINDOW_TITLE);
    unwatch_game_window();
    if (set_gfx_mode(GFX_OPENGL, width, height, 0, 0) != 0)
        fatal_error("Error setting graphics mode:\n%s\n", allegro_error);
    watch_game_window();
    set_window_title(WINDOW_TITLE);

    glDrawBuffer(GL_FRONT);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_BACK);

    allegro_gl_set_texture_format(GL_RGB);
    glfont = allegro_gl_convert_allegro_font(font, AGL_FONT_TYPE_TEXTURED, 1.0f);
    if (!glfont)
        fatal_error("Unable to create font!\n");
    set_agl_font_filters(glfont, GL_NEAREST, GL_NEAREST);
    setup_gl();
}

void setup_gl()
{
    // The OpenGL 2.0 entry points of the new context, before anything is drawn with them. A
    // failure leaves them unset; the capability check below tells of an old OpenGL.
    glewInit();

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, static_cast<double>(SCREEN_W) / static_cast<double>(SCREEN_H),
                   NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    tg7::Texture2D::set_texture_loader(tg7::texloader2d_internal);
    tg7::Texture::set_search_path(TEXTURE_FOLDER);
    check_gl_capabilities();
}

void check_gl_capabilities()
{
    GLint stencil_bits = 0;
    GLint accum_red_bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum_red_bits);
    const std::string missing =
        missing_gl_capabilities(allegro_gl_extensions_GL.ARB_texture_mirrored_repeat != 0,
                                stencil_bits, accum_red_bits, allegro_gl_opengl_version());
    if (!missing.empty())
        show_message("Warning, the following OpenGL capabilities are missing!\n%s\n"
                     "Korvanade may not function properly\n"
                     "Consider updating your graphics card drivers\n",
                     missing.c_str());
}

void set_agl_font_filters(FONT* f, GLint min, GLint mag)
{
    const int count = allegro_gl_list_font_textures(f, nullptr, 0);
    if (count <= 0)
        return;
    std::vector<GLuint> names(static_cast<std::size_t>(count));
    allegro_gl_list_font_textures(f, names.data(), count);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    }
}

void win32_setup_console() {}

void center_window() {}
