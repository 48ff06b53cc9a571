#include "gameoptions.h"
void GameOptions::apply_to_game(GameLoop*) {}
