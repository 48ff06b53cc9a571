// The match: the logic update, the intro flight, scoring, the kick-off, the lightning of the storm
// arena and the pressure warning.

#include <GL/glew.h>

#include <cmath>

#include "freed_memory.h"
#include "gameloop.h"
#include "korvanade.h"
#include "marble.h"
#include "marbleshooter.h"
#include "puck.h"
#include "tg7/src/scene.h"
#include "titlescreen.h"

namespace {

const float INTRO_TOP = 12.0f;        // height at which the rise ends and the spiral begins
const float INTRO_RADIUS = 32.59f;    // the spiral's end: the play position's distance
const float INTRO_SECONDS = 3.0f;     // length of the spiral
const float INTRO_RATE = 85.0f;       // the intro counts seconds at 85 updates each
const float FADE_STEP = 0.01f;        // cross-fade between title screen and arena, per update
const float SCORE_FADE_STEP = 0.005f;
const float PI = 3.14159265358979f;

}  // namespace

void GameLoop::processing()
{
    if (title)
        update_title();
    if (game_alpha <= 0.0f)
        return;  // while only the title screen shows, the arena stands still

    intro_processing();
    if (arena_theme == ARENA_STORM && lightning_on && game_state != INTRO_1)
        update_lightning();
    update_score_fade();
    if (game_state == PLAY || game_state == WAIT || game_state == WINNER)
        update_shooters();
    update_bodies();
    update_pressure_warning();
}

// The title screen's update, and the cross-fade into the match once New Game is confirmed or
// out of it once the player has left the match.
void GameLoop::update_title()
{
    title->processing();
    if (title->done())
        fade_in_arena();
    if (game_state == QUITTING && game_alpha > 0.0f)
        fade_out_arena();
}

void GameLoop::fade_in_arena()
{
    game_alpha += FADE_STEP;
    if (game_alpha < 1.0f)
        return;
    game_alpha = 1.0f;
    delete title;
    title = nullptr;
    release_freed_memory();  // the title screen's scene, models and textures
    if (scene)
        scene->resend_lights();  // the title screen's drawing changed the lights
    glDisable(GL_LIGHT3);
}

void GameLoop::fade_out_arena()
{
    game_alpha -= FADE_STEP;
    if (game_alpha <= 0.0f)
        game_alpha = 0.0f;
    if (game_alpha == 0.0f)
        clear_match();
}

// Once the arena has faded out: no bodies but a fresh puck, the shooters at their starting
// angles, and the members of a match at their start; the settings stay.
void GameLoop::clear_match()
{
    for (Marble* m : marbles)
        delete m;
    marbles.clear();
    marble_shooter[0]->clear_marbles();
    marble_shooter[1]->clear_marbles();
    marble_shooter[0]->set_angle(0.0f);
    marble_shooter[1]->set_angle(1.0f);
    reset_puck(false);
    init_members(true);
    release_freed_memory();  // the match's bodies, and the new title screen's loading
}

// A burst's first flash may start only in the first 10 ticks of every 200, its later flashes at
// any time; a flash lasts 6 ticks and lights light 3 meanwhile.
void GameLoop::update_lightning()
{
    const int likelihood = num_lgtn_flashes == 0 ? 20 : 10;
    if (lightning_flash == 0 && (logic_time % 200 <= 9 || num_lgtn_flashes != 0)) {
        if (game_rand() % likelihood == 0) {
            lightning_flash = logic_time;
            if (num_lgtn_flashes == 0)
                num_lgtn_flashes = game_rand() % 4 + 1;
            glEnable(GL_LIGHT3);
        }
    }
    if (lightning_flash != 0 && logic_time - lightning_flash > 5) {
        --num_lgtn_flashes;
        lightning_flash = 0;
        glDisable(GL_LIGHT3);
    }
}

// The score fades after a goal; once it is gone and so are the bodies, a new puck fades in.
void GameLoop::update_score_fade()
{
    if (score_alpha != 0.0f) {
        score_alpha -= SCORE_FADE_STEP;
        if (score_alpha < 0.0f)
            score_alpha = 0.0f;
    }
    if (score_alpha == 0.0f && game_state == WAIT && marbles.empty())
        reset_puck(true);
}

void GameLoop::update_shooters()
{
    marble_shooter[0]->processing();
    marble_shooter[1]->processing();
}

// Every ordered pair of free bodies that touch is offered to the first of them; then each body
// moves, and goes once it is done.
void GameLoop::update_bodies()
{
    for (auto i = marbles.begin(); i != marbles.end();) {
        Marble* body = *i;
        for (Marble* other : marbles) {
            if (other != body && body->colliding(*other) && body->is_free() && other->is_free())
                body->collision_reaction(*other);
        }
        body->processing();
        if (body->done()) {
            delete body;
            i = marbles.erase(i);
        } else {
            ++i;
        }
    }
}

// The "Pressure!" warning while the puck is deep in the half of a player whose opponent needs
// one more point; its blinking quickens as the puck nears the goal line.
void GameLoop::update_pressure_warning()
{
    Puck const* puck = get_puck();
    if (game_state != PLAY || !puck) {
        show_pressure_text = 0;
        ptext_t = 0.0f;
        return;
    }
    const bool two_player = marble_shooter[1]->is_human();
    const float z = puck->z();
    const float d = (two_player && z < 0.0f) ? -z : z;
    const bool p2_at_match_point = p2_score + 1 == game_point_count;
    const bool p1_at_match_point = two_player && p1_score + 1 == game_point_count;
    if (d > 0.4f * goal_post && (p2_at_match_point || p1_at_match_point)) {
        show_pressure_text = z >= 0.0f ? 1 : 2;
        ptext_dt = (1.0f - (goal_post - d) / (0.6f * goal_post)) * 0.35f + 0.02f;
    } else {
        show_pressure_text = 0;
        ptext_t = 0.0f;
    }
    if (show_pressure_text != 0)
        ptext_t += ptext_dt;
}

void GameLoop::intro_processing()
{
    static int time_zero = 0;

    if (game_state == INTRO_1) {
        cam.shift_position(0.0f, 0.1f, 0.0f);
        if (cam.get_position().y() > INTRO_TOP) {
            set_state(INTRO_2);
            time_zero = logic_time;
        }
    } else if (game_state == INTRO_2) {
        const float t = static_cast<float>(logic_time - time_zero) / INTRO_RATE;
        const float f = t / INTRO_SECONDS;
        const float r = std::fmin(f * INTRO_RADIUS, INTRO_RADIUS);
        const float angle = 2.0f * PI * f;
        cam.set_position(tg7::Vertex3D(std::sin(angle) * r, f * 8.0f + INTRO_TOP, std::cos(angle) * r + 0.001f));
        score_alpha = 1.0f;
        if (t > INTRO_SECONDS) {
            set_state(PLAY);
            cam.set_position(tg7::Vertex3D(0.0f, 20.0f, INTRO_RADIUS));
        }
    }
}

void GameLoop::goal(int player)
{
    if (player == 0)
        ++p1_score;
    else
        ++p2_score;
    score_alpha = 2.0f;
    for (Marble* m : marbles)
        m->set_remaining_time(3.5f);

    if (p1_score == game_point_count || p2_score == game_point_count) {
        MarbleShooter const& cpu = *marble_shooter[1];
        if (p1_score == game_point_count && !cpu.is_human() && no_cheats() && game_point_count == 15) {
            if (cpu.get_ai() == MarbleShooter::AI_KEEN && !marble_size_unlocked) {
                marble_size_unlocked = true;
                new_unlock = true;
            }
            if (cpu.get_ai() == MarbleShooter::AI_MASTER && !motion_mode_unlocked) {
                motion_mode_unlocked = true;
                new_unlock = true;
            }
        }
        set_state(WINNER);
    } else {
        set_state(WAIT);
    }
}

// A new puck placed by the puck position setting replaces the old one at the front of the bodies
// and becomes both shooters' target.
void GameLoop::reset_puck(bool fade_in)
{
    tg7::Vertex3D pos(0.0f, 0.0f, 0.0f);
    float drift = 0.0f;
    if (puck_position == PP_RANDOM || puck_position == PP_MOVING)
        pos.x() = 16.0f * (static_cast<float>(game_rand()) / GAME_RAND_MAX) - 8.0f;
    if (puck_position == PP_MOVING)
        drift = 0.3f * (static_cast<float>(game_rand()) / GAME_RAND_MAX) - 0.15f;

    Puck* puck = new Puck(pos, *this);
    if (puck_position == PP_MOVING)
        puck->set_velocity(tg7::Vertex3D(drift, 0.0f, 0.0f));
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
