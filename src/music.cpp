/*
 * Plays tracker modules through a MusicBackend. A song is loaded either straight into music or
 * first into aux_music, from where it later moves to music; start_player then opens a player on it
 * and installs the timer callback that keeps the audio fed. Both ways of starting go through
 * stop_song first, so one song plays at a time. The two pointers own their songs, and a song is
 * unloaded when it is stopped, when a newer preload replaces it, or at shutdown.
 */
#include "music.h"

#include <aldumb.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <iostream>

namespace {

const char* const song_path = "data/music/";

// Player settings, the same for every song.
constexpr int player_channels = 2; // stereo
constexpr long player_start = 0;
constexpr float player_volume = 0.75f;
constexpr int default_buffer_size = 4096;
constexpr int default_sound_freq = 44100;
constexpr long poll_period = 1193181 / 60; // 60 polls a second

// The playing song, its player and the flag that lets the poll callback use them are read on the
// timer thread. Starting sets player and flag before installing the callback; stopping removes the
// callback first and clears the flag before the player and song are released.
std::atomic<DUH*> music{nullptr};
std::atomic<AL_DUH_PLAYER*> dumb_player{nullptr};
std::atomic<bool> music_safe{false};
DUH* aux_music = nullptr; // the preload slot; main thread only

class DumbBackend : public MusicBackend {
public:
    DUH* load(SongFormat format, const std::string& path) override
    {
        switch (format) {
        case SF_XM:
            return dumb_load_xm(path.c_str());
        case SF_S3M:
            return dumb_load_s3m(path.c_str());
        case SF_IT:
            return dumb_load_it(path.c_str());
        case SF_NONE:
            break;
        }
        return nullptr;
    }
    void unload(DUH* song) override { unload_duh(song); }
    AL_DUH_PLAYER* start(DUH* song, int channels, long pos, float volume, long bufsize, int freq) override
    {
        return al_start_duh(song, channels, pos, volume, bufsize, freq);
    }
    void stop(AL_DUH_PLAYER* player) override { al_stop_duh(player); }
    void poll(AL_DUH_PLAYER* player) override { al_poll_duh(player); }
    void set_volume(AL_DUH_PLAYER* player, float volume) override { al_duh_set_volume(player, volume); }
    int config_int(const char* section, const char* name, int def) override
    {
        return get_config_int(section, name, def);
    }
    void install_poll(void (*proc)(), long period) override { install_int_ex(proc, static_cast<int>(period)); }
    void remove_poll(void (*proc)()) override { remove_int(proc); }
};

std::atomic<MusicBackend*> test_backend{nullptr}; // a replacement of the DUMB one, if any

MusicBackend& backend()
{
    MusicBackend* replacement = test_backend.load();
    return replacement ? *replacement : dumb_music_backend();
}

std::string song_file(const char* filename)
{
    return std::string(song_path) + (filename ? filename : "");
}

void warn_missing(const std::string& path)
{
    std::cerr << "music:start_song() Warning:  Unable to find " << path << "!!" << std::endl;
}

// Both strings must end together to match: "it" against "item" leaves the loop at the end of "it"
// and compares 0 with 'e', which is false.
bool equal_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        // The casts keep bytes above 127 from reaching tolower as negative values, for which it is
        // undefined.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

DUH* load_song(const char* filename, const std::string& path)
{
    const SongFormat format = song_format(filename);
    return format == SF_NONE ? nullptr : backend().load(format, path);
}

// Starts a player on the song in music (none without one) and installs the poll callback.
void start_player()
{
    MusicBackend& out = backend();
    AL_DUH_PLAYER* player = nullptr;
    if (DUH* song = music.load()) {
        const int bufsize = out.config_int("sound", "buffer_size", default_buffer_size);
        const int freq = out.config_int("sound", "sound_freq", default_sound_freq);
        player = out.start(song, player_channels, player_start, player_volume, bufsize, freq);
    }
    // The player may be null here, without a song or when no stream opened. The callback is
    // installed all the same and does nothing until stop_song removes it.
    dumb_player = player;
    music_safe = true;
    out.install_poll(poll_callback, poll_period);
}

} // namespace

// Only the last dot counts, so "a.b.XM" is SF_XM, while a null name, a name without a dot and
// "tune." all give SF_NONE.
SongFormat song_format(const char* filename)
{
    const char* dot = filename ? std::strrchr(filename, '.') : nullptr;
    if (!dot)
        return SF_NONE;
    const char* extension = dot + 1;
    if (equal_ignoring_case(extension, "xm"))
        return SF_XM;
    if (equal_ignoring_case(extension, "s3m"))
        return SF_S3M;
    if (equal_ignoring_case(extension, "it"))
        return SF_IT;
    return SF_NONE;
}

void preload_song(const char* filename)
{
    const std::string path = song_file(filename);
    if (song_format(filename) == SF_NONE) {
        // With a song already in the slot, a name of no known format is passed over silently and
        // that song stays.
        if (!aux_music)
            warn_missing(path);
        return;
    }
    // The new song is loaded before the old one is released, so a failed load leaves the slot as
    // it was.
    DUH* song = load_song(filename, path);
    if (!song) {
        warn_missing(path);
        return;
    }
    if (aux_music)
        backend().unload(aux_music);
    aux_music = song;
}

void start_preloaded_song()
{
    if (!aux_music)
        return;
    // stop_song leaves aux_music alone, so the slot can be handed over after it. Clearing the slot
    // then keeps the song from having two owners and being unloaded twice.
    stop_song();
    music = aux_music;
    aux_music = nullptr;
    start_player();
}

void start_song(const char* filename)
{
    const std::string path = song_file(filename);
    // The old song ends before the new one is tried, so a failed load leaves silence rather than
    // the old song.
    stop_song();
    DUH* song = load_song(filename, path);
    if (!song)
        warn_missing(path);
    music = song;
    start_player();
}

void stop_song()
{
    MusicBackend& out = backend();
    // Removed even without a song, since start_player installs the callback in that case too.
    out.remove_poll(poll_callback);
    if (!music.load())
        return;
    music_safe = false;
    // The player goes before the song it renders from. The exchange also leaves null behind, so a
    // later volume change finds no released player.
    if (AL_DUH_PLAYER* player = dumb_player.exchange(nullptr))
        out.stop(player);
    out.unload(music.exchange(nullptr));
}

void music_shutdown()
{
    stop_song();
    if (aux_music) {
        backend().unload(aux_music);
        aux_music = nullptr;
    }
}

void poll_callback()
{
    if (!music_safe)
        return;
    AL_DUH_PLAYER* player = dumb_player.load();
    if (music.load() && player)
        backend().poll(player);
}

// Scales the fixed base volume: vol 0.5 sets 0.375. It reaches the current player only; the next
// song starts at 0.75 again.
void update_song_volume(float vol)
{
    if (AL_DUH_PLAYER* player = dumb_player.load())
        backend().set_volume(player, player_volume * vol);
}

void poll_music() {}

MusicBackend& dumb_music_backend()
{
    static DumbBackend dumb;
    return dumb;
}

// Calls look up the back end afresh, so a swap with a song loaded would pass that song to a back
// end that did not load it.
void set_music_backend(MusicBackend* replacement)
{
    test_backend = replacement;
}
