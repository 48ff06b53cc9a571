#ifndef KORVANADE_KORVANADE_H
#define KORVANADE_KORVANADE_H

// Process-wide pieces of the entry unit that the title screen uses: the logic tick count, the
// converted platform font, the video configuration, the game's random numbers and fatal messages.

#include <atomic>

struct FONT;

extern std::atomic<int> logic_time;  // logic-timer ticks since start; never reset

// The platform library's built-in font converted for OpenGL by the latest mode set.
extern FONT* glfont;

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

// Random numbers of the game: values from 0 to GAME_RAND_MAX inclusive.
constexpr int GAME_RAND_MAX = 32767;
int game_rand();

// The message, then the end of the program with exit status 1 (nothing is written or released).
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
