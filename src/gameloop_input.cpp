// The controllers: leaving a match, the title screen's menus, aiming and firing.

#include "gameloop.h"

void GameLoop::input()
{
}
