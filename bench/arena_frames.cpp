// Frame times of the arena: a scripted match (the computer against a shooter that fires at a
// fixed rhythm) drawn with every effect on, with each effect off in turn, and a bare clear-and-
// flip loop, all in one window at 800x600. Run it under an X server (Xvfb) from the build folder,
// where data/ lies beside it; it works in a scratch folder of its own with data/ linked in.

#include <GL/glew.h>
#include <allegro.h>
#include <alleggl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "src/gameloop.h"
#include "src/korvanade.h"
#include "src/marbleshooter.h"

int const WARM_UP_FRAMES = 60;
int const MEASURED_FRAMES = 400;

struct FrameBench {
    static void show_arena(GameLoop& g)
    {
        g.game_alpha = 1.0f;
        g.game_state = GameLoop::PLAY;
    }
    // One logic update and one frame, as the main loop runs them.
    static void update(GameLoop& g, int frame)
    {
        ++logic_time;
        if (frame % 12 == 0)
            g.marble_shooter[0]->fire();
        g.marble_shooter[0]->aim_left();
        if (frame % 80 < 40)
            g.marble_shooter[0]->aim_right();
        if (g.game_state != GameLoop::PLAY && g.game_state != GameLoop::WAIT)
            g.game_state = GameLoop::PLAY;  // keep the match going past a winner
        g.processing();
    }
    static void draw(GameLoop& g) { g.draw(); }
};

namespace {

struct Figures {
    double mean_ms;
    double worst_ms;
};

Figures time_frames(std::function<void(int)> const& frame)
{
    std::vector<double> ms;
    for (int i = 0; i < WARM_UP_FRAMES + MEASURED_FRAMES; ++i) {
        auto const start = std::chrono::steady_clock::now();
        frame(i);
        std::chrono::duration<double, std::milli> const took = std::chrono::steady_clock::now() - start;
        if (i >= WARM_UP_FRAMES)
            ms.push_back(took.count());
    }
    double sum = 0.0;
    for (double m : ms)
        sum += m;
    return {sum / static_cast<double>(ms.size()), *std::max_element(ms.begin(), ms.end())};
}

struct Effects {
    char const* name;
    bool stenciling, reflections, shadows, lightning, env_mapping;
};

void apply(GameLoop& g, Effects const& e)
{
    g.enable_stenciling(e.stenciling);
    g.enable_reflections(e.reflections);
    g.enable_shadows(e.shadows);
    g.enable_lightning(e.lightning);
    g.enable_env_mapping(e.env_mapping);
}

}  // namespace

int main(int, char** argv)
{
    // A scratch run folder: the build's data and a settings file for an 800x600 window.
    std::string const exe_dir = [&] {
        std::string p = argv[0];
        std::string::size_type const slash = p.rfind('/');
        return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
    }();
    char buf[4096];
    std::string const build_dir = realpath((exe_dir + "/..").c_str(), buf) ? buf : "..";
    char run_dir[] = "/tmp/arena_frames.XXXXXX";
    if (!mkdtemp(run_dir) || symlink((build_dir + "/data").c_str(), (std::string(run_dir) + "/data").c_str()) != 0 ||
        chdir(run_dir) != 0) {
        std::fprintf(stderr, "arena_frames: cannot make a run folder with %s/data\n", build_dir.c_str());
        return 1;
    }
    std::ofstream("korvanade.cfg") << "Korvanade settings\n2 1 1 1 1 1 0 0 15 1 0 0 1 0 0 0 0 0\n";

    CommandLine cl;
    cl.mute = true;
    apply_command_line(cl);
    init_prog();

    Effects const runs[] = {
        {"every effect on", true, true, true, true, true},
        {"stenciling and reflections off", false, false, true, true, true},
        {"reflections off", true, false, true, true, true},
        {"shadows off", true, true, false, true, true},
        {"lightning off", true, true, true, false, true},
        {"environment mapping off", true, true, true, true, false},
        {"every effect off", false, false, false, false, false},
    };

    std::printf("arena frames at %dx%d, %d frames each after %d to warm up\n", SCREEN_W, SCREEN_H,
                MEASURED_FRAMES, WARM_UP_FRAMES);
    std::printf("%-34s %10s %10s %8s\n", "", "mean ms", "worst ms", "fps");
    {
        GameLoop* game = new GameLoop(nullptr);
        FrameBench::show_arena(*game);
        for (Effects const& e : runs) {
            apply(*game, e);
            Figures const f = time_frames([&](int i) {
                FrameBench::update(*game, i);
                FrameBench::draw(*game);
            });
            std::printf("%-34s %10.2f %10.2f %8.0f\n", e.name, f.mean_ms, f.worst_ms, 1000.0 / f.mean_ms);
        }
        delete game;
    }
    Figures const bare = time_frames([](int) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        allegro_gl_flip();
    });
    std::printf("%-34s %10.2f %10.2f %8.0f\n", "bare clear and flip", bare.mean_ms, bare.worst_ms,
                1000.0 / bare.mean_ms);

    shutdown_prog();
    allegro_exit();
    unlink("data");
    unlink("korvanade.cfg");
    if (chdir("/") == 0)
        rmdir(run_dir);
    return 0;
}
