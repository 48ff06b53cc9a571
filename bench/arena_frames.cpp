// Frame times of the arena: a scripted match (the computer against a shooter that fires at a
// fixed rhythm) drawn with every effect on, with each effect off in turn, the cross-fades between
// the title screen and the arena with every effect on, and a bare clear-and-flip loop, all in one
// window at 800x600; then every effect on against the bare loop. Run it under an X server (Xvfb)
// from the build folder, where data/ lies beside it; it works in a scratch folder of its own with
// data/ linked in.

#include <GL/glew.h>
#include <allegro.h>
#include <alleggl.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/game_access.h"
#include "bench/run_folder.h"
#include "bench/timing.h"
#include "src/gameloop.h"
#include "src/korvanade.h"
#include "src/marbleshooter.h"

int const WARM_UP_FRAMES = 60;
int const MEASURED_FRAMES = 400;

namespace {

using Figures = timing::MeanWorst;

// One logic update of the scripted match, as the main loop runs it: player 1 fires every 12
// updates and swings its aim; the match goes on past a winner.
void scripted_update(GameLoop& g, int frame)
{
    ++logic_time;
    MarbleShooter& shooter = BenchAccess::shooter(g, 0);
    if (frame % 12 == 0)
        shooter.fire();
    shooter.aim_left();
    if (frame % 80 < 40)
        shooter.aim_right();
    BenchAccess::keep_playing(g);
    BenchAccess::processing(g);
}

double milliseconds(std::function<void()> const& frame)
{
    return timing::seconds(frame) * 1000.0;
}

Figures time_frames(std::function<void(int)> const& frame)
{
    std::vector<double> ms;
    for (int i = 0; i < WARM_UP_FRAMES + MEASURED_FRAMES; ++i) {
        double const took = milliseconds([&] { frame(i); });
        if (i >= WARM_UP_FRAMES)
            ms.push_back(took);
    }
    return timing::mean_and_worst(ms);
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

// The cross-fades as the game runs them: player 1 leaves the match with Escape, the arena fades
// out behind the new title screen, player 1 starts a new match from the title's menus and the
// arena fades in again. One update and one frame a step; the frames drawn while the two are mixed
// are timed, each way apart, after one untimed round. As in the game, the update that begins the
// fade-out loads the new title screen, so the first frame of each fade-out carries that load.
int const FADE_ROUNDS = 4;
int const MATCH_UPDATES = 600;  // the match runs this long (into play) between two fades

struct Fades {
    Figures into_arena;
    Figures out_of_arena;
    std::size_t frames_in;
    std::size_t frames_out;
};

Fades time_fades(GameLoop& g)
{
    std::vector<double> in_ms;
    std::vector<double> out_ms;
    TitlePlayer player(MATCH_UPDATES, false);
    for (int round = 0; round <= FADE_ROUNDS; ++round) {
        // A round ends once the title screen that the player called up is gone again.
        bool title_seen = false;
        while (!title_seen || BenchAccess::title(g)) {
            bool fading = false;
            bool into_arena = false;
            double const took = milliseconds([&] {
                ++logic_time;
                player.step(g);
                BenchAccess::update(g);
                fading = BenchAccess::fading(g);
                into_arena = fading && BenchAccess::title(g) && BenchAccess::title(g)->done();
                BenchAccess::draw(g);
            });
            title_seen = title_seen || BenchAccess::title(g);
            if (fading && round > 0)
                (into_arena ? in_ms : out_ms).push_back(took);
        }
    }
    return {timing::mean_and_worst(in_ms), timing::mean_and_worst(out_ms), in_ms.size(), out_ms.size()};
}

}  // namespace

int main(int, char** argv)
{
    // A scratch run folder: the build's data and a settings file for an 800x600 window.
    RunFolder folder(argv[0], "arena_frames");
    if (!folder.ok() || !folder.write_settings("2 1 1 1 1 1 0 0 15 1 0 0 1 0 0 0 0 0")) {
        std::fprintf(stderr, "arena_frames: cannot make a run folder with %s/data\n", folder.build_dir().c_str());
        return 1;
    }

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
    auto print = [](char const* name, Figures const& f) {
        std::printf("%-34s %10.2f %10.2f %8.0f\n", name, f.mean, f.worst, 1000.0 / f.mean);
    };
    Figures every_effect{};
    std::size_t fade_frames = 0;
    {
        GameLoop* game = new GameLoop(nullptr);
        BenchAccess::show_arena(*game);
        for (Effects const& e : runs) {
            apply(*game, e);
            Figures const f = time_frames([&](int i) {
                scripted_update(*game, i);
                BenchAccess::draw(*game);
            });
            print(e.name, f);
            if (&e == &runs[0])
                every_effect = f;
        }
        apply(*game, runs[0]);
        Fades const fades = time_fades(*game);
        print("cross-fade, title to arena", fades.into_arena);
        print("cross-fade, arena to title", fades.out_of_arena);
        fade_frames = fades.frames_in + fades.frames_out;
        delete game;
    }
    Figures const bare = time_frames([](int) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        allegro_gl_flip();
    });
    print("bare clear and flip", bare);
    std::printf("\n(the cross-fades: %zu frames with every effect on over %d rounds after one untimed)\n", fade_frames,
                FADE_ROUNDS);
    std::printf("every effect on against the bare loop: mean %.2f ms against %.2f ms, %.1f times as long\n",
                every_effect.mean, bare.mean, every_effect.mean / bare.mean);

    shutdown_prog();
    allegro_exit();
    return 0;
}
