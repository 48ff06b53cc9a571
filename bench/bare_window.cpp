// A bare AllegroGL window for bench_startup's memory figures: the platform library, AllegroGL and
// the timer started as the game starts them, the game's own mode set (set_video_mode with the
// default video configuration, an 800x600 window), then nothing but clearing and flipping. Its
// resident memory is what the platform library, AllegroGL and the OpenGL driver hold for an empty
// window, so that the game's figures beside it show the game's own share. It runs until it is
// ended, at most a minute, so that a run that loses it leaves no process behind.

#include <GL/glew.h>
#include <allegro.h>
#include <alleggl.h>

#include <chrono>
#include <cstdio>

#include "src/korvanade.h"

namespace {

auto const LONGEST_RUN = std::chrono::minutes(1);

}  // namespace

int main()
{
    if (allegro_init() != 0 || install_allegro_gl() != 0 || install_timer() != 0) {
        std::fprintf(stderr, "bench_bare_window: cannot start the platform library: %s\n", allegro_error);
        return 1;
    }
    set_video_mode();
    auto const end = std::chrono::steady_clock::now() + LONGEST_RUN;
    while (std::chrono::steady_clock::now() < end) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        allegro_gl_flip();
    }
    allegro_exit();
    return 0;
}
END_OF_MAIN()
