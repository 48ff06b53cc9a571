#ifndef KORVANADE_TITLESCREEN_H
#define KORVANADE_TITLESCREEN_H

class GameLoop;

// The game's front end: the intro scene, the 3D title and the menus.
class TitleScreen {
public:
    TitleScreen(GameLoop& parent, bool preserve_music);  // true: the music that plays goes on
    TitleScreen(TitleScreen const&) = delete;
    TitleScreen& operator=(TitleScreen const&) = delete;
    ~TitleScreen();

    void skip_to_options();  // opens the Options window
};

#endif
