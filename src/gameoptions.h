#ifndef KORVANADE_GAMEOPTIONS_H
#define KORVANADE_GAMEOPTIONS_H

// The game's settings kept between runs in the text file korvanade.cfg in the working folder: read
// when the object is made, written back from the live game when it is deleted.

#include <string>

#include "korvanade.h"

class GameLoop;

class GameOptions {
public:
    // Reads the file. Every field starts at its built-in default; a value that is not a number or
    // lies outside its range keeps that default (with a warning) while the other values apply.
    GameOptions();
    // Writes the live settings of the attached game (if any) with write_options_file; warns when
    // that fails.
    ~GameOptions();
    GameOptions(const GameOptions&) = delete;
    GameOptions& operator=(const GameOptions&) = delete;

    // When the file was read: the stored resolution and window mode become the video configuration.
    void apply_video_settings();
    // Attaches the game and, when the file was read, applies the stored settings to it.
    void apply_to_game(GameLoop* game);

    // The 18 stored values, in file order except windowed and load_ok.
    ScreenResolution screen_res;
    bool stenciling;
    bool reflections;
    bool shadows;
    bool lightning;
    bool env_mapping;
    bool vsync;
    bool opp_human;  // the second side is a human
    bool windowed;
    bool load_ok;  // the file was read; only then is anything applied
    int game_points;
    int ai_level;
    int arena;
    int puck_pos;
    // Unlock words: a special setting is unlocked only while its word equals its own constant.
    int motion_control;
    int dynamite;
    int marble_size;
    int beach_balls;
    int element;

private:
    void read();
    void write() const;

    GameLoop* game;
    std::string filename;
};

// Writes text as the options file filename: through a temporary file beside it that is renamed
// over it, keeping its mode; through a symbolic link, beside and over the file the link names.
// A file the user may not write is left as it is; where the folder refuses the temporary file,
// the file is written in place. False when the file could not be written.
bool write_options_file(const std::string& filename, const std::string& text);

#endif
