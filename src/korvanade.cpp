#include "korvanade.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

std::atomic<int> logic_time{0};
FONT* glfont = nullptr;

namespace {

ScreenResolution screen_res = SR_800_600;
bool win = true;

}  // namespace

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

int game_rand()
{
    return std::rand() % (GAME_RAND_MAX + 1);
}

void fatal_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::exit(1);
}
