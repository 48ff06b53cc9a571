// The match: the logic update, scoring and the kick-off.

#include "gameloop.h"

#include "marbleshooter.h"
#include "puck.h"

void GameLoop::processing()
{
}

void GameLoop::intro_processing()
{
}

void GameLoop::goal(int player)
{
    if (player == 0)
        ++p1_score;
    else
        ++p2_score;
}

// A new puck at the centre replaces the old one at the front of the bodies and becomes both
// shooters' target.
void GameLoop::reset_puck(bool fade_in)
{
    Puck* puck = new Puck(tg7::Vertex3D(0.0f, 0.0f, 0.0f), *this);
    if (fade_in)
        puck->fade_in();
    if (!marbles.empty()) {
        delete marbles.front();
        marbles.pop_front();
    }
    marbles.push_front(puck);
    for (MarbleShooter* s : marble_shooter)
        s->set_target_puck(puck);
}

void GameLoop::wait()
{
    set_state(WAIT);
}

void GameLoop::ready()
{
    set_state(PLAY);
}

bool GameLoop::is_waiting() const
{
    return game_state == WAIT || game_state == WINNER;
}

bool GameLoop::no_cheats()
{
    return !dynamite_on && !beach_balls_on && motion_mode == MT_NORMAL && marble_size == MS_NORMAL &&
           element_p1 == EL_NEUTRAL && element_p2 == EL_NEUTRAL;
}
