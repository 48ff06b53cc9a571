#ifndef KORVANADE_MUSIC_H
#define KORVANADE_MUSIC_H

#include <string>

// DUMB's song and its Allegro audio-stream player (dumb.h, aldumb.h).
struct DUH;
struct AL_DUH_PLAYER;

// Tracker music from data/music/: one song plays, one more can be loaded ahead and started later.
// Everything here runs on the main thread except poll_callback, which the timer thread calls.

// The module formats, chosen by the text after a file name's last dot in any letter case.
enum SongFormat { SF_NONE, SF_XM, SF_S3M, SF_IT };
SongFormat song_format(const char* filename);

void preload_song(const char* filename);   // loads a song into the preload slot, not playing it
void start_preloaded_song();                // plays the preloaded song; nothing while the slot is empty
void start_song(const char* filename);      // stops the playing song, loads the named one, plays it
void stop_song();                           // stops and releases the playing song
void music_shutdown();                      // stop_song, then releases the preloaded song
void poll_callback();                       // timer callback: lets the player render more audio
void update_song_volume(float vol);         // player volume 0.75 * vol
void poll_music();                          // does nothing

// What the music unit asks of DUMB and the platform library. The default one plays through
// DUMB's Allegro glue; tests put a fake in its place.
class MusicBackend {
public:
    virtual ~MusicBackend() = default;
    virtual DUH* load(SongFormat format, const std::string& path) = 0; // null when unreadable
    virtual void unload(DUH* song) = 0;
    // Null when no audio stream can be opened.
    virtual AL_DUH_PLAYER* start(DUH* song, int channels, long pos, float volume, long bufsize, int freq) = 0;
    virtual void stop(AL_DUH_PLAYER* player) = 0;
    virtual void poll(AL_DUH_PLAYER* player) = 0;
    virtual void set_volume(AL_DUH_PLAYER* player, float volume) = 0;
    virtual int config_int(const char* section, const char* name, int def) = 0;
    // A timer callback at period ticks of the 1193181 Hz clock; removing waits for a running call.
    virtual void install_poll(void (*proc)(), long period) = 0;
    virtual void remove_poll(void (*proc)()) = 0;
};

MusicBackend& dumb_music_backend();
// Replaces the back end while no song is loaded; null restores the DUMB one.
void set_music_backend(MusicBackend* backend);

#endif
