// Preloaded (LD_PRELOAD) into the game by bench_startup: it passes every buffer swap on to the
// OpenGL library and, once the first swap has returned, writes the monotonic time of that moment,
// "SECONDS NANOSECONDS\n", to the file descriptor named by KORVANADE_FIRST_FRAME_FD. The game's
// first swap is its first frame: the title screen's, unless the title is skipped.

#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Swap = void (*)(Display*, GLXDrawable);

Swap real_swap()
{
    static Swap const swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    return swap;
}

void report_first_frame()
{
    char const* fd_text = std::getenv("KORVANADE_FIRST_FRAME_FD");
    if (!fd_text)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    int const n = std::snprintf(line, sizeof line, "%lld %ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    int const fd = std::atoi(fd_text);
    if (n > 0 && write(fd, line, static_cast<std::size_t>(n)) == n)
        close(fd);
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static bool reported = false;
    Swap const swap = real_swap();
    if (swap)
        swap(display, drawable);
    if (!reported) {
        reported = true;
        report_first_frame();
    }
}
