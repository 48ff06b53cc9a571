// Music through DUMB's Allegro glue on a real X server: the poll callback on Allegro's timer thread.

#include "music.h"

#include <gtest/gtest.h>

// After GoogleTest: Allegro's X11 headers define names that GoogleTest's headers use.
#include <aldumb.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "game_content.h"

namespace {

constexpr long dumb_time_unit = 65536; // DUMB's positions are in 1/65536 seconds

// The DUMB back end, counting the polls the timer thread makes and the position they reach.
class CountingBackend : public MusicBackend {
public:
    std::atomic<int> polls{0};
    std::atomic<long> position{0};

    DUH* load(SongFormat format, const std::string& path) override { return dumb().load(format, path); }
    void unload(DUH* song) override { dumb().unload(song); }
    AL_DUH_PLAYER* start(DUH* song, int channels, long pos, float volume, long bufsize, int freq) override
    {
        return dumb().start(song, channels, pos, volume, bufsize, freq);
    }
    void stop(AL_DUH_PLAYER* player) override { dumb().stop(player); }
    void poll(AL_DUH_PLAYER* player) override
    {
        dumb().poll(player);
        position = al_duh_get_position(player);
        ++polls;
    }
    void set_volume(AL_DUH_PLAYER* player, float volume) override { dumb().set_volume(player, volume); }
    int config_int(const char* section, const char* name, int def) override
    {
        return dumb().config_int(section, name, def);
    }
    void install_poll(void (*proc)(), long period) override { dumb().install_poll(proc, period); }
    void remove_poll(void (*proc)()) override { dumb().remove_poll(proc); }

private:
    static MusicBackend& dumb() { return dumb_music_backend(); }
};

// Allegro with its timer and the silent sound driver, as the game runs without a sound card:
// the player still opens its stream and fills it. The tests run in the game's run folder, whose
// data/music holds the shipped modules.
class MusicOnAllegro : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = allegro_init() == 0 && install_timer() == 0;
        if (!started)
            return;
        dumb_register_packfiles();
        sound = install_sound(DIGI_NONE, MIDI_NONE, nullptr) == 0;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started) << allegro_error;
        ASSERT_TRUE(sound) << allegro_error;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(game_content::run_folder());
        set_music_backend(&counting);
    }

    void TearDown() override
    {
        if (previous.empty())
            return;
        music_shutdown();
        set_music_backend(nullptr);
        std::filesystem::current_path(previous);
    }

    // Waits, at most a few seconds, until the timer thread has polled count more times.
    bool polled(int count)
    {
        const int target = counting.polls + count;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counting.polls < target && std::chrono::steady_clock::now() < until)
            rest(5);
        return counting.polls >= target;
    }

    static bool started;
    static bool sound;
    CountingBackend counting;
    std::filesystem::path previous;
};
bool MusicOnAllegro::started = false;
bool MusicOnAllegro::sound = false;

TEST_F(MusicOnAllegro, TimerPollsRenderTheSongUntilItStops)
{
    ::testing::internal::CaptureStderr();
    start_song("uc-ntend.xm");
    preload_song("pod.s3m");
    ASSERT_TRUE(polled(30));
    EXPECT_GT(counting.position.load(), dumb_time_unit / 10) << "the player renders ahead";

    start_preloaded_song();
    counting.position = 0;
    ASSERT_TRUE(polled(10));
    EXPECT_GT(counting.position.load(), 0);

    stop_song();
    const int after_stop = counting.polls;
    rest(100);
    EXPECT_EQ(counting.polls, after_stop) << "no poll after the song stopped";
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("music:"), std::string::npos) << errors;
}

} // namespace
