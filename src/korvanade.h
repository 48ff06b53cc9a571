#ifndef KORVANADE_KORVANADE_H
#define KORVANADE_KORVANADE_H
#include <atomic>
extern std::atomic<int> logic_time;
extern std::atomic<int> fps;
extern std::atomic<int> frame_count;
void reset_game_speed(int hz);
constexpr int GAME_RAND_MAX = 32767;
int game_rand();
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif
