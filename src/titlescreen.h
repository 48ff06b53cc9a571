#ifndef KORVANADE_TITLESCREEN_H
#define KORVANADE_TITLESCREEN_H

#include <string>

class Controller;
class GameLoop;

// The game's front end: the intro scene, the 3D title and the menus. It never changes a setting:
// input() reports a stepped value of the open window's current line for the game to apply.
class TitleScreen {
public:
    TitleScreen(GameLoop& parent, bool preserve_music);  // true: the music that plays goes on
    TitleScreen(TitleScreen const&) = delete;
    TitleScreen& operator=(TitleScreen const&) = delete;
    ~TitleScreen();

    bool input(Controller& contr);  // true when the current line's value was stepped
    void processing();              // one logic update
    void draw();                    // the 3D pass
    void draw2d();                  // the overlay pass

    void get_current_menu_value(std::string& name, int& val) const;
    void set_current_menu_value(int val);
    void set_menu_value(int pos, int val);

    bool done() const { return done_flag; }  // the New Game window was confirmed
    void skip_to_menu();
    void skip_to_options();
    void skip_to_unlock_screen();

private:
    bool done_flag;
};

#endif
