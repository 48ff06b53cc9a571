// Start-up figures of the game executable itself (the build folder's korvanade), each run as a child
// process in a scratch run folder without a settings file (the default options: an 800x600 window)
// and with -mute. Run it under an X server (Xvfb).
// - Start to the title's first frame, RUNS times: from just before the child is spawned (so the
//   exec, the dynamic linking and all of start-up count) to the return of the child's first buffer
//   swap, which is the title screen's first frame. A preloaded probe (bench/probe) reports that
//   moment on a pipe, read on the same monotonic clock; the child is then ended.
// - Resident memory (VmRSS in /proc/PID/status) of the title screen some seconds after its first
//   frame, and of a match started with -skiptitle once its intro flight (about 4.3 s) is over and
//   play has gone on for some seconds; beside them that of a bare AllegroGL window with the game's
//   mode (bench_bare_window, which only clears and flips), read as long after its first frame as
//   the title's, so that the game's own share over the platform and the OpenGL driver shows.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_folder.h"
#include "bench/timing.h"

extern char** environ;

namespace {

int const RUNS = 5;
double const FIRST_FRAME_TIMEOUT_SECONDS = 120.0;
double const TITLE_SETTLE_SECONDS = 5.0;   // title screen memory: this long after its first frame
double const MATCH_SETTLE_SECONDS = 10.0;  // match memory: the intro, then about 6 s of play
char const FD_VARIABLE[] = "KORVANADE_FIRST_FRAME_FD";

double monotonic_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game as a child process with the probe preloaded; the read end of the probe's pipe.
class Child {
public:
    Child(std::string const& game, std::string const& probe, std::vector<std::string> const& options)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        int const probe_fd = fcntl(ends[1], F_DUPFD, 10);  // a copy without close-on-exec
        close(ends[1]);
        if (probe_fd < 0) {
            close(ends[0]);
            return;
        }

        std::vector<std::string> env = environment(probe, probe_fd);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::vector<std::string> args = {game};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);

        spawned_at = monotonic_seconds();
        if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        close(probe_fd);
        if (pid > 0)
            fd = ends[0];
        else
            close(ends[0]);
    }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;
    ~Child() { end(); }

    bool started() const { return pid > 0; }
    double spawn_time() const { return spawned_at; }

    // The monotonic time of the first frame, or a negative value when none came in time.
    double first_frame()
    {
        std::string text;
        double const deadline = monotonic_seconds() + FIRST_FRAME_TIMEOUT_SECONDS;
        while (text.find('\n') == std::string::npos) {
            int const left_ms = static_cast<int>((deadline - monotonic_seconds()) * 1000.0);
            pollfd p{fd, POLLIN, 0};
            if (left_ms <= 0 || poll(&p, 1, left_ms) <= 0)
                return -1.0;
            char buf[64];
            ssize_t const n = read(fd, buf, sizeof buf);
            if (n <= 0)
                return -1.0;  // the game ended without a frame
            text.append(buf, static_cast<std::size_t>(n));
        }
        long long sec = 0;
        long nsec = 0;
        if (std::sscanf(text.c_str(), "%lld %ld", &sec, &nsec) != 2)
            return -1.0;
        return static_cast<double>(sec) + static_cast<double>(nsec) * 1e-9;
    }

    // VmRSS of the child in MiB, or a negative value when it cannot be read.
    double resident_mib() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "VmRSS:") == 0)
                return std::atof(line.c_str() + 6) / 1024.0;
        return -1.0;
    }

    // Ends the child at once: it has nothing to keep, and its settings file is not wanted.
    void end()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    // This process's environment with the probe preloaded and told where to write.
    static std::vector<std::string> environment(std::string const& probe, int probe_fd)
    {
        std::string const preload_var = "LD_PRELOAD=";
        std::string const asan_var = "ASAN_OPTIONS=";
        std::string const fd_var = std::string(FD_VARIABLE) + "=";
        auto starts_with = [](std::string const& s, std::string const& prefix) {
            return s.compare(0, prefix.size(), prefix) == 0;
        };
        std::string preload = probe;
        std::string asan = "verify_asan_link_order=0";  // the probe is loaded before a sanitizer's runtime
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string const var = *e;
            if (starts_with(var, preload_var))
                preload += ":" + var.substr(preload_var.size());
            else if (starts_with(var, asan_var))
                asan = var.substr(asan_var.size()) + ":" + asan;
            else if (!starts_with(var, fd_var))
                env.push_back(var);
        }
        env.push_back("LD_PRELOAD=" + preload);
        env.push_back("ASAN_OPTIONS=" + asan);
        env.push_back(std::string(FD_VARIABLE) + "=" + std::to_string(probe_fd));
        return env;
    }

    pid_t pid = -1;
    int fd = -1;
    double spawned_at = 0.0;
};

// Resident memory of the game some seconds after its first frame, or a negative value.
double settled_rss(std::string const& game, std::string const& probe, std::vector<std::string> const& options,
                   double settle)
{
    Child child(game, probe, options);
    if (!child.started() || child.first_frame() < 0.0)
        return -1.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    return child.resident_mib();
}

}  // namespace

int main(int, char** argv)
{
    RunFolder folder(argv[0], "startup");
    if (!folder.ok()) {
        std::fprintf(stderr, "bench_startup: cannot make a run folder with %s/data\n", folder.build_dir().c_str());
        return 1;
    }
    std::string const game = KORVANADE_EXECUTABLE;
    std::string const probe = FIRST_FRAME_PROBE;
    std::vector<std::string> const options = {"-mute"};

    std::printf("start to the title's first frame: %s -mute, default options, %d runs;\n"
                "from the spawn of the process to the return of its first buffer swap\n",
                game.c_str(), RUNS);
    std::vector<double> ms;
    for (int i = 0; i < RUNS; ++i) {
        Child child(game, probe, options);
        double const shown = child.started() ? child.first_frame() : -1.0;
        if (shown < 0.0) {
            std::fprintf(stderr, "bench_startup: run %d showed no frame\n", i + 1);
            return 1;
        }
        ms.push_back((shown - child.spawn_time()) * 1000.0);
        std::printf("  run %d: %8.1f ms\n", i + 1, ms.back());
        std::fflush(stdout);
    }
    timing::MeanWorst const spread = timing::mean_and_worst(ms);
    std::printf("  mean %.1f ms, worst %.1f ms\n", spread.mean, spread.worst);

    double const bare_rss = settled_rss(BARE_WINDOW_EXECUTABLE, probe, {}, TITLE_SETTLE_SECONDS);
    double const title_rss = settled_rss(game, probe, options, TITLE_SETTLE_SECONDS);
    double const match_rss = settled_rss(game, probe, {"-mute", "-skiptitle"}, MATCH_SETTLE_SECONDS);
    std::printf("resident memory (VmRSS), default options, 800x600 window, -mute:\n");
    std::printf("  bare AllegroGL window, %.0f s after its first frame: %7.1f MiB\n", TITLE_SETTLE_SECONDS, bare_rss);
    std::printf("  title screen, %.0f s after its first frame:          %7.1f MiB, %+.1f MiB over the bare window\n",
                TITLE_SETTLE_SECONDS, title_rss, title_rss - bare_rss);
    std::printf("  match (-skiptitle), %.0f s after its first frame:   %7.1f MiB, %+.1f MiB over the bare window\n",
                MATCH_SETTLE_SECONDS, match_rss, match_rss - bare_rss);
    return bare_rss < 0.0 || title_rss < 0.0 || match_rss < 0.0 ? 1 : 0;
}
