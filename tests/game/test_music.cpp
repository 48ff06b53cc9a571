/*
 * Checks how songs are chosen, loaded, started, preloaded and released, first against a fake back
 * end and then with the real DUMB library. The sequence tests install the fake, call the music
 * functions, and compare the log of back end calls with the exact order expected. The music
 * functions keep their playing song, player and preload slot between calls, so a shutdown must
 * come before the back end is changed. The DUMB tests bypass that state and call the real back end
 * directly, after registering DUMB's file functions once.
 */
#include "music.h"

#include "game_content.h"

#include <dumb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the loader chosen by extension

TEST(MusicSongFormat, ExtensionAfterTheLastDotInAnyCase)
{
    struct Case {
        const char* name;
        SongFormat format;
    };
    // Only the text after the last dot counts and it must match whole: a.b.xm is an XM song, while
    // a.xm.bak and a.xmm are not. An empty name and a null pointer are accepted and give no
    // format.
    const Case cases[] = {
        {"uc-ntend.xm", SF_XM}, {"TITLE.XM", SF_XM}, {"a.Xm", SF_XM},   {"pod.s3m", SF_S3M},
        {"POD.S3M", SF_S3M},    {"x.it", SF_IT},     {"X.IT", SF_IT},    {"old.mod", SF_NONE},
        {"noext", SF_NONE},     {"trailing.", SF_NONE}, {"a.b.xm", SF_XM}, {"a.xm.bak", SF_NONE},
        {"a.xmm", SF_NONE},     {"", SF_NONE},       {nullptr, SF_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(song_format(c.name), c.format) << (c.name ? c.name : "(null)");
}

// ---- the state machine on a fake back end

// Records what the music unit asks of DUMB and the platform. Songs and players are numbered in
// the order they are made; using one after its release is recorded as a fault. A timer tick is
// simulated right after the poll callback is installed and while a player or song is released,
// so the order of flags, pointers and callback can be seen in the log.
class FakeBackend : public MusicBackend {
public:
    std::vector<std::string> log;
    std::set<std::string> missing;     // paths that fail to load
    bool stream_available = true;      // false: no audio stream can be opened
    std::map<std::string, int> config; // platform configuration values by name

    DUH* load(SongFormat format, const std::string& path) override
    {
        // Indexed by the format, so the order has to match the values of SongFormat.
        static const char* const names[] = {"none", "xm", "s3m", "it"};
        // A failed load is logged but takes no song number, so the next song that loads gets the
        // number the failed one would have had.
        if (missing.count(path)) {
            add("load " + std::string(names[format]) + " " + path + " -> none");
            return nullptr;
        }
        DUH* song = handle<DUH>(++songs_made);
        live.insert(song);
        add("load " + std::string(names[format]) + " " + path + " -> " + name(song));
        return song;
    }
    void unload(DUH* song) override
    {
        use(song, "unload");
        live.erase(song);
        // The song is already marked as released when this tick runs. A player still held by the
        // music unit would show up as an extra poll line in the log.
        poll_callback();
    }
    AL_DUH_PLAYER* start(DUH* song, int channels, long pos, float volume, long bufsize, int freq) override
    {
        std::ostringstream line;
        line << "start " << name(song) << " " << channels << " " << pos << " " << volume << " " << bufsize << " "
             << freq << " -> ";
        AL_DUH_PLAYER* player = nullptr;
        // A released song gives no player either, just as when no stream can be opened. The log
        // line then ends in none.
        if (stream_available && live.count(song)) {
            // Players are numbered from 1001, which is how name() tells them from songs.
            player = handle<AL_DUH_PLAYER>(1000 + ++players_made);
            live.insert(player);
        }
        add(line.str() + (player ? name(player) : "none"));
        return player;
    }
    void stop(AL_DUH_PLAYER* player) override
    {
        use(player, "stop");
        live.erase(player);
        // The player is out of the live set by now, so a music unit that had not yet cleared its
        // pointer would log a poll of a RELEASED player here.
        poll_callback();
    }
    void poll(AL_DUH_PLAYER* player) override { use(player, "poll"); }
    void set_volume(AL_DUH_PLAYER* player, float volume) override
    {
        std::ostringstream line;
        line << "volume " << volume;
        use(player, line.str());
    }
    int config_int(const char* section, const char* key, int def) override
    {
        // Checks that every setting is asked for in the sound section. A key not in the map gives
        // the caller's default.
        EXPECT_STREQ(section, "sound");
        const auto found = config.find(key);
        return found == config.end() ? def : found->second;
    }
    void install_poll(void (*proc)(), long period) override
    {
        EXPECT_EQ(proc, &poll_callback);
        add("install " + std::to_string(period));
        // The immediate tick is why a successful start ends in a poll line right after the install
        // line. When no player was made, the install line stands alone.
        proc();
    }
    void remove_poll(void (*proc)()) override
    {
        EXPECT_EQ(proc, &poll_callback);
        add("remove");
    }

private:
    // Makes a pointer that serves only as a distinct name and is never followed. Counting starts
    // at 1, so it is never null, and the factor 16 keeps it aligned.
    template <typename T>
    static T* handle(std::uintptr_t number)
    {
        return reinterpret_cast<T*>(number * 16);
    }
    static std::string name(const void* p)
    {
        // Reverses handle(): the first player is 1001 * 16 = 16016, which divides back to 1001 and
        // is printed as player1. Numbers up to 1000 are songs.
        const std::uintptr_t number = reinterpret_cast<std::uintptr_t>(p) / 16;
        return number > 1000 ? "player" + std::to_string(number - 1000) : "song" + std::to_string(number);
    }
    void add(const std::string& line) { log.push_back(line); }
    // Logs a call with the name of its object and adds RELEASED if that object is no longer live,
    // so a use after release makes the comparison with the expected log fail.
    void use(const void* p, const std::string& what)
    {
        add(what + " " + name(p) + (live.count(p) ? "" : " RELEASED"));
    }

    std::set<const void*> live;
    std::uintptr_t songs_made = 0;
    std::uintptr_t players_made = 0;
};

class MusicSequence : public ::testing::Test {
protected:
    void SetUp() override { set_music_backend(&fake); }
    void TearDown() override
    {
        // Runs while the fake is still installed, so what a test left playing or preloaded is
        // released through the back end that made it. Only then is the pointer to the fake
        // dropped, before the fixture is destroyed.
        music_shutdown();
        set_music_backend(nullptr);
    }

    // The fake's log of running steps, and what they wrote to the standard error stream.
    std::vector<std::string> run(const std::function<void()>& steps, std::string* errors = nullptr)
    {
        // Clears the log so that the result holds only what these steps caused. Song and player
        // numbers go on counting over several runs in one test.
        fake.log.clear();
        ::testing::internal::CaptureStderr();
        steps();
        // Capturing has to end before the check. A caller that passes no string for the errors
        // states that nothing may be written, and any warning then fails the test.
        const std::string written = ::testing::internal::GetCapturedStderr();
        if (errors)
            *errors = written;
        else
            EXPECT_EQ(written, "");
        return fake.log;
    }

    FakeBackend fake;
};

using Log = std::vector<std::string>;

// The numbers are channels, start position, volume, buffer size and frequency, in the order of
// start(). This must stand above title_playing, which copies it while the file's constants are set
// up from top to bottom.
const std::string title_start = "start song1 2 0 0.75 4096 44100 -> player1";
// The log of start_song("uc-ntend.xm") as the first song: loaded, started, polled at once.
const Log title_playing = {"remove", "load xm data/music/uc-ntend.xm -> song1", title_start, "install 19886",
                           "poll player1"};

// Takes the first log by value, so appending to it leaves the shared title_playing unchanged.
Log then(Log first, const Log& next)
{
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

std::string warning(const std::string& path)
{
    return "music:start_song() Warning:  Unable to find " + path + "!!\n";
}

TEST_F(MusicSequence, StartSongPlaysTheSongAtThePlayerSettings)
{
    EXPECT_EQ(run([] { start_song("uc-ntend.xm"); }), title_playing);
    // The second run clears the log but keeps the music state, so the single poll line shows that
    // the player is still held.
    EXPECT_EQ(run([] { poll_callback(); }), Log{"poll player1"});
}

TEST_F(MusicSequence, Sequences)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        Log expected;
    };
    // The place of each line matters. The callback is removed before anything is released, and no
    // poll line between stop and unload means that the player was already forgotten when the fake
    // ticked.
    const Case cases[] = {
        {"a second start stops and releases the first song before loading",
         [] {
             start_song("uc-ntend.xm");
             start_song("pod.s3m");
         },
         then(title_playing, {"remove", "stop player1", "unload song1", "load s3m data/music/pod.s3m -> song2",
                              "start song2 2 0 0.75 4096 44100 -> player2", "install 19886", "poll player2"})},
        {"preload loads without playing", [] { preload_song("pod.s3m"); },
         {"load s3m data/music/pod.s3m -> song1"}},
        {"the title screen: title song, game song ahead, start pressed",
         [] {
             // The preload must not disturb the title song: nothing is stopped until the preloaded
             // song starts, and that start needs no second load.
             start_song("uc-ntend.xm");
             preload_song("pod.s3m");
             start_preloaded_song();
         },
         then(title_playing, {"load s3m data/music/pod.s3m -> song2", "remove", "stop player1", "unload song1",
                              "start song2 2 0 0.75 4096 44100 -> player2", "install 19886", "poll player2"})},
        {"a second start of the preloaded song does nothing",
         [] {
             // The first start empties the slot, so the second one finds nothing and doesn't even
             // remove the callback.
             preload_song("pod.s3m");
             start_preloaded_song();
             start_preloaded_song();
         },
         {"load s3m data/music/pod.s3m -> song1", "remove", title_start, "install 19886", "poll player1"}},
        {"starting an empty preload slot does nothing", [] { start_preloaded_song(); }, {}},
        {"stop with nothing playing only removes the poll callback", [] { stop_song(); }, {"remove"}},
        {"stop removes the callback, then stops the player, then releases the song",
         [] {
             start_song("uc-ntend.xm");
             stop_song();
             poll_callback();
         },
         then(title_playing, {"remove", "stop player1", "unload song1"})},
        {"shutdown releases the playing and the preloaded song",
         [] {
             start_song("uc-ntend.xm");
             preload_song("pod.s3m");
             // The first call releases both songs. The second finds nothing left and only removes
             // the callback, which is the last line of the log.
             music_shutdown();
             music_shutdown();
         },
         then(title_playing, {"load s3m data/music/pod.s3m -> song2", "remove", "stop player1", "unload song1",
                              "unload song2", "remove"})},
        {"a preload over a filled slot releases the earlier song",
         [] {
             // The new song is loaded before the earlier one is released, so the slot can keep its
             // song when a load fails.
             preload_song("pod.s3m");
             preload_song("uc-ntend.xm");
             start_preloaded_song();
         },
         {"load s3m data/music/pod.s3m -> song1", "load xm data/music/uc-ntend.xm -> song2", "unload song1",
          "remove", "start song2 2 0 0.75 4096 44100 -> player1", "install 19886", "poll player1"}},
        {"a preload with another extension leaves a filled slot alone",
         [] {
             // With a song in the slot, an unknown extension causes neither a load nor a warning,
             // and song1 can still be started.
             preload_song("pod.s3m");
             preload_song("tune.mod");
             start_preloaded_song();
         },
         {"load s3m data/music/pod.s3m -> song1", "remove", title_start, "install 19886", "poll player1"}},
        {"the volume is 0.75 times the given one",
         [] {
             start_song("uc-ntend.xm");
             // 0.5 * 0.75 = 0.375, so a given volume of 1 is the 0.75 that songs start with.
             update_song_volume(0.5f);
         },
         then(title_playing, {"volume 0.375 player1"})},
        {"a stopped song's player is gone: no volume change reaches it",
         [] {
             start_song("uc-ntend.xm");
             stop_song();
             update_song_volume(1.0f);
             poll_callback();
         },
         then(title_playing, {"remove", "stop player1", "unload song1"})},
        {"poll_music does nothing", [] { poll_music(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case starts the numbering at 1 again, so every expected log can be
        // read by itself.
        FakeBackend fresh;
        set_music_backend(&fresh);
        ::testing::internal::CaptureStderr();
        c.steps();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fresh.log, c.expected);
        // Comes after the comparison, so these releases are not part of the expected log, and
        // before the change of back end, so no song or player of this case reaches the next one.
        music_shutdown();
        // The fixture's fake goes back in before fresh goes out of scope, so the music unit never
        // holds a pointer to a destroyed back end.
        set_music_backend(&fake);
    }
}

TEST_F(MusicSequence, NameWithCapitalExtensionChoosesTheSameLoader)
{
    // Only the choice of the loader ignores case. The path keeps its capitals, which matters on
    // file systems that tell them apart.
    const Log expected = {"remove", "load s3m data/music/POD.S3M -> song1",
                          "start song1 2 0 0.75 4096 44100 -> player1", "install 19886", "poll player1"};
    EXPECT_EQ(run([] { start_song("POD.S3M"); }), expected);
}

TEST_F(MusicSequence, UnknownExtensionWarnsAndTheCallbackFindsNoSong)
{
    for (const char* name : {"noext", "tune.mod"}) {
        SCOPED_TRACE(name);
        std::string errors;
        // No loader is called for an unknown extension, but the callback is still installed. Its
        // tick logs nothing because there is no player.
        EXPECT_EQ(run([&] { start_song(name); }, &errors), (Log{"remove", "install 19886"}));
        EXPECT_EQ(errors, warning("data/music/" + std::string(name)));
        EXPECT_EQ(run([] { poll_callback(); }), Log{});
        EXPECT_EQ(run([] { stop_song(); }), Log{"remove"});
    }
}

TEST_F(MusicSequence, MissingFileWarnsAndNothingPlays)
{
    fake.missing = {"data/music/gone.xm"};
    std::string errors;
    EXPECT_EQ(run([] { start_song("gone.xm"); }, &errors),
              (Log{"remove", "load xm data/music/gone.xm -> none", "install 19886"}));
    EXPECT_EQ(errors, warning("data/music/gone.xm"));
}

TEST_F(MusicSequence, FailedPreloadWarnsAndKeepsTheSlot)
{
    fake.missing = {"data/music/gone.s3m"};
    // Fills the slot with song1, so the failed load that follows has something it could lose.
    run([] { preload_song("pod.s3m"); });
    std::string errors;
    EXPECT_EQ(run([] { preload_song("gone.s3m"); }, &errors), Log{"load s3m data/music/gone.s3m -> none"});
    EXPECT_EQ(errors, warning("data/music/gone.s3m"));
    // The first preloaded song is started, which shows that the failed one neither replaced nor
    // released it.
    EXPECT_EQ(run([] { start_preloaded_song(); }),
              (Log{"remove", "start song1 2 0 0.75 4096 44100 -> player1", "install 19886", "poll player1"}));
}

TEST_F(MusicSequence, PreloadWithAnotherExtensionWarnsWhileTheSlotIsEmpty)
{
    std::string errors;
    EXPECT_EQ(run([] { preload_song("tune.mod"); }, &errors), Log{});
    EXPECT_EQ(errors, warning("data/music/tune.mod"));
    // The refused preload left the slot empty, so starting it makes no back end call at all.
    EXPECT_EQ(run([] { start_preloaded_song(); }), Log{});
}

TEST_F(MusicSequence, WithoutAnAudioStreamTheSongStaysLoadedAndSilent)
{
    fake.stream_available = false;
    EXPECT_EQ(run([] { start_song("uc-ntend.xm"); }),
              (Log{"remove", "load xm data/music/uc-ntend.xm -> song1",
                   "start song1 2 0 0.75 4096 44100 -> none", "install 19886"}));
    // Without a player the tick and the volume change do nothing. The song itself was kept, so
    // stopping still has to unload it.
    EXPECT_EQ(run([] {
                  poll_callback();
                  update_song_volume(1.0f);
                  stop_song();
              }),
              (Log{"remove", "unload song1"}));
}

TEST_F(MusicSequence, BufferSizeAndFrequencyAreReadAtEveryStart)
{
    fake.config = {{"buffer_size", 2048}, {"sound_freq", 22050}};
    run([] { start_song("uc-ntend.xm"); });
    // Entry 2 is the start line, after remove and load.
    EXPECT_EQ(fake.log.at(2), "start song1 2 0 0.75 2048 22050 -> player1");
    // buffer_size is left out this time, so the second start must fall back to 4096 and not reuse
    // the 2048 of the first.
    fake.config = {{"sound_freq", 48000}};
    run([] {
        preload_song("pod.s3m");
        start_preloaded_song();
    });
    // The log holds load, remove, stop player1 and unload song1 before this start line, which
    // makes it entry 4.
    EXPECT_EQ(fake.log.at(4), "start song2 2 0 0.75 4096 48000 -> player2");
}

TEST_F(MusicSequence, LongNamesReachTheLoaderWhole)
{
    // 403 characters are more than a path buffer of a few hundred bytes would hold, so a name cut
    // short on the way would be noticed here.
    const std::string name = std::string(400, 'n') + ".xm";
    run([&] { start_song(name.c_str()); });
    EXPECT_EQ(fake.log.at(1), "load xm data/music/" + name + " -> song1");
}

// ---- the shipped modules through DUMB

constexpr int render_freq = 22050;      // samples a second per channel
constexpr int render_channels = 2;
constexpr long render_chunk = 4096;     // samples per channel and call
constexpr long dumb_time_unit = 65536;  // DUMB's positions and lengths are in 1/65536 seconds

struct RenderedSong {
    long samples = 0; // per channel, until the song would loop
    int peak = 0;     // largest absolute 16-bit sample
};

// Renders a song once through, stopping where it would loop back.
RenderedSong render_once(DUH* song)
{
    RenderedSong out;
    // If no renderer can be made, the zeros in the result make the caller's checks of length and
    // loudness fail.
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(song, 0, render_channels, 0);
    if (!renderer)
        return out;
    // Ends the rendering where the song would loop. Otherwise a looping module would go on
    // producing samples up to the cap.
    dumb_it_set_loop_callback(duh_get_it_sigrenderer(renderer), &dumb_it_callback_terminate, nullptr);
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(render_chunk) * render_channels);
    const long cap = 30L * 60 * render_freq; // no shipped song lasts half an hour
    // Starts with got equal to a full chunk so that the first pass runs. A chunk shorter than
    // asked for means that the song has ended.
    for (long got = render_chunk; got == render_chunk && out.samples < cap;) {
        // The step is in DUMB's time units per sample: 65536 / 22050 is about 2.97. The other
        // arguments ask for signed 16-bit samples at full volume.
        got = duh_render(renderer, 16, 0, 1.0f, float(dumb_time_unit) / render_freq, render_chunk, buffer.data());
        out.samples += got;
        // The count is per channel and the samples are interleaved, so both channels are scanned.
        // Widening to int first lets abs() take -32768 without overflow.
        for (long i = 0; i < got * render_channels; ++i)
            out.peak = std::max(out.peak, std::abs(int(buffer[static_cast<std::size_t>(i)])));
    }
    duh_end_sigrenderer(renderer);
    return out;
}

class DumbSong : public ::testing::Test {
protected:
    // DUMB opens files by name through these registered functions, so this has to run before the
    // first load. Once for the whole suite is enough.
    static void SetUpTestSuite() { dumb_register_stdfiles(); }
};

TEST_F(DumbSong, ShippedModulesLoadAndPlayAudiblyForTheirLength)
{
    struct Case {
        const char* content;
        SongFormat format;
    };
    for (const Case& c : {Case{"music/uc-ntend.xm", SF_XM}, Case{"music/pod.s3m", SF_S3M}}) {
        SCOPED_TRACE(c.content);
        DUH* song = dumb_music_backend().load(c.format, game_content::path(c.content));
        ASSERT_NE(song, nullptr);
        const long length = duh_get_length(song);
        EXPECT_GT(length, 10 * dumb_time_unit) << "a song of some seconds";
        const RenderedSong rendered = render_once(song);
        // Converts the length to samples per channel: ten seconds are 655360 units, and 655360 *
        // 22050 / 65536 = 220500 samples. The tolerance of 220.5 samples is 10 ms.
        const double expected_samples = double(length) * render_freq / dumb_time_unit;
        EXPECT_NEAR(double(rendered.samples), expected_samples, render_freq / 100.0) << "within 10 ms";
        EXPECT_GT(rendered.peak, 1000) << "audible, not silence";
        // The song is unloaded only after render_once has ended the renderer that was reading from
        // it.
        dumb_music_backend().unload(song);
    }
}

TEST_F(DumbSong, LoaderOfTheWrongFormatOrAMissingFileGivesNoSong)
{
    // The back end goes by the format it is given and not by the file name, so each reader has to
    // reject a module of another kind. SF_NONE gives no song even for a good file.
    EXPECT_EQ(dumb_music_backend().load(SF_XM, game_content::path("music/pod.s3m")), nullptr);
    EXPECT_EQ(dumb_music_backend().load(SF_IT, game_content::path("music/uc-ntend.xm")), nullptr);
    EXPECT_EQ(dumb_music_backend().load(SF_S3M, "data/music/missing.s3m"), nullptr);
    EXPECT_EQ(dumb_music_backend().load(SF_NONE, game_content::path("music/pod.s3m")), nullptr);
}

} // namespace
