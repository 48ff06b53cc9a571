#ifndef KORVANADE_GAMEOPTIONS_H
#define KORVANADE_GAMEOPTIONS_H
class GameLoop;
class GameOptions {
public:
    void apply_to_game(GameLoop* game);
    bool load_ok = false;
    int arena = 0;
    int puck_pos = 0;
};
#endif
