#include "korvanade.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
std::atomic<int> logic_time{0};
std::atomic<int> fps{0};
std::atomic<int> frame_count{0};
void reset_game_speed(int) {}
int game_rand() { return std::rand() % 32768; }
void fatal_error(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::exit(1);
}
