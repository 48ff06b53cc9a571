#include "marbleshooter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "arena_constants.h"
#include "gameloop.h"
#include "korvanade.h"
#include "marble.h"
#include "mm3dlib/filtermgr.h"
#include "puck.h"

namespace {

char const GUN_MODEL_FILE[] = "data/models/ball_gun.mm3d";
double const RADIANS_PER_DEGREE = 0.017453292519943295;

// The barrel's advance factor: progress t lies at 20 t along the gun.
float const BARREL_SPEEDUP = 20.0f;

// A point on the barrel's centre line at progress t, in the gun's own frame: 2 above the pivot
// at t = 0, curving out along the gun while sinking towards 1 below the pivot.
tg7::Vertex3D barrel_point(float t)
{
    float const p = std::pow(5.0f, -BARREL_SPEEDUP * t / 2.0f);
    return tg7::Vertex3D(BARREL_SPEEDUP * t, 3.0f * p - 1.0f, 0.0f);
}

// The point turned by theta degrees about the vertical axis, as glRotatef(theta, 0, 1, 0) turns it.
tg7::Vertex3D turn_about_y(tg7::Vertex3D const& v, float theta)
{
    float const rad = static_cast<float>(theta * RADIANS_PER_DEGREE);
    float const c = std::cos(rad), s = std::sin(rad);
    return tg7::Vertex3D(v.x() * c + v.z() * s, v.y(), -v.x() * s + v.z() * c);
}

}  // namespace

MarbleShooter::MarbleShooter(GameLoop& parent, tg7::Vertex3D const& pos, float base_angle)
    : parent(parent),
      model_dl(0),
      target_puck(parent.get_puck()),
      base_angle(base_angle),
      angle(0.0f),
      d_ang(0.0f),
      pos(pos),
      ai_mode(AI_KEEN),
      is_human_flag(true),
      num_puck_positions(10)
{
    if (FilterManager::getInstance()->readFile(this, GUN_MODEL_FILE) != Model::ERROR_NONE)
        throw std::runtime_error("Error loading ball_gun.mm3d model!");
    model_dl = glGenLists(1);
    glNewList(model_dl, GL_COMPILE);
    Model::draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 1);
    glEndList();
}

MarbleShooter::~MarbleShooter()
{
    glDeleteLists(model_dl, 1);
}

// ---- swivelling: the rate builds up while a direction is held and restarts from 0 when the
// direction changes; a limit stops it.

void MarbleShooter::aim_left()
{
    if (d_ang < 0.0f)
        d_ang = 0.0f;
    d_ang = std::min(d_ang + arena::SWIVEL_ACCELERATION, arena::SWIVEL_RATE_LIMIT);
    angle += d_ang;
    if (angle > arena::SWIVEL_LIMIT) {
        angle = arena::SWIVEL_LIMIT;
        d_ang = 0.0f;
    }
}

void MarbleShooter::aim_right()
{
    if (d_ang > 0.0f)
        d_ang = 0.0f;
    d_ang = std::max(d_ang - arena::SWIVEL_ACCELERATION, -arena::SWIVEL_RATE_LIMIT);
    angle += d_ang;
    if (angle < -arena::SWIVEL_LIMIT) {
        angle = -arena::SWIVEL_LIMIT;
        d_ang = 0.0f;
    }
}

void MarbleShooter::set_angle(float a)
{
    angle = a;
}

// ---- firing and the barrel

void MarbleShooter::fire()
{
    Marble fresh(tg7::Vertex3D(0.0f, 0.0f, 0.0f), parent);
    Marble* m = parent.add_marble(fresh);
    marbles.push_back(BallInfo{m, 0.0f, arena::BARREL_START_STEP, tg7::Vertex3D(), tg7::Vertex3D()});
}

void MarbleShooter::clear_marbles()
{
    marbles.clear();
}

void MarbleShooter::processing()
{
    ai_processing();
    barrel_processing();
}

void MarbleShooter::barrel_processing()
{
    for (auto it = marbles.begin(); it != marbles.end();) {
        if (barrel_step(*it))
            it = marbles.erase(it);
        else
            ++it;
    }
}

// One step along the barrel; at its end the marble leaves with the last step as its velocity.
// The barrel lies along the gun's direction, base_angle + 90 + angle degrees about the vertical.
bool MarbleShooter::barrel_step(BallInfo& b)
{
    Marble& m = *b.marble;
    float const t = b.ball_time;
    b.last_ball_pos = m;
    tg7::Vertex3D const centre = turn_about_y(barrel_point(t), base_angle + 90.0f + angle) + pos;
    m.x() = centre.x();
    m.y() = centre.y();
    m.z() = centre.z();
    b.ball_velocity = centre - b.last_ball_pos;
    b.ball_time = t + b.ball_dtime;

    if (BARREL_SPEEDUP * b.ball_time > arena::BARREL_LENGTH) {
        m.set_velocity(b.ball_velocity);
        m.set_free();
        return true;
    }
    if (b.ball_dtime != 0.0f)
        b.ball_dtime += (1.0f - std::min(b.ball_time, 5.0f) / 5.0f) * arena::BARREL_STEP_GROWTH;
    return false;
}

// ---- the computer opponent

namespace {

// The firing periods of the levels and the common multiple at which the shared counter wraps: the
// counter's remainder by every period runs on unchanged, and it never overflows.
int const IDIOT_PERIOD = 52;
int const KEEN_PERIOD = 50;
int const LEAD_PERIOD = 42;
int const COUNTER_WRAP = 27300;

// A random aiming error of up to max_error degrees either way.
float random_error(float max_error)
{
    float e = static_cast<float>(game_rand() % GAME_RAND_MAX) / GAME_RAND_MAX * max_error;
    if (game_rand() % 2 == 0)
        e = -e;
    return e;
}

}  // namespace

// One update of the computer's aiming and firing. The update counter is shared by every shooter
// and advances for human shooters too, so a computer side fires every period / 2 updates.
void MarbleShooter::ai_processing()
{
    static int counter = 0;

    if (parent.is_waiting())
        return;
    counter = (counter + 1) % COUNTER_WRAP;
    if (is_human_flag || !target_puck)
        return;

    float e = 0.0f;
    int period = KEEN_PERIOD;
    bool const leads = ai_mode == AI_MASTER || ai_mode == AI_INSANE;
    if (leads) {
        puck_positions.pop_back();
        puck_positions.push_front(*target_puck);
    }
    switch (ai_mode) {
    case AI_IDIOT:
        period = IDIOT_PERIOD;
        e = random_error(20.0f);
        break;
    case AI_KEEN:
        break;
    case AI_MASTER:
        period = LEAD_PERIOD;
        e = random_error(8.0f);
        break;
    case AI_INSANE:
        period = LEAD_PERIOD;
        break;
    default:
        return;
    }

    float b;
    if (leads) {
        // The steps between neighbouring positions sum to newest minus oldest.
        tg7::Vertex3D const s = puck_positions.front() - puck_positions.back();
        tg7::Vertex3D lead = *target_puck;
        lead += s * (1.0f / static_cast<float>(num_puck_positions) * 45.0f);
        b = angle_to_puck(&lead) + e;
    } else {
        b = angle_to_puck(target_puck) + e;
    }

    if (b > angle)
        aim_left();
    else if (angle > b)
        aim_right();
    float const a = angle;
    if (std::fabs(a - b) < 4.0f)
        d_ang *= 0.9f;
    if (counter % period == 0 && a > -40.0f && a < 40.0f)
        fire();
}

float MarbleShooter::angle_to_puck(tg7::Vertex3D const* p)
{
    return static_cast<float>(std::atan2(p->x() - pos.x(), p->z() - pos.z()) / RADIANS_PER_DEGREE);
}

void MarbleShooter::set_ai(AI_TYPE type)
{
    ai_mode = type;
    num_puck_positions = type == AI_INSANE ? 10 : 3;
    if (type == AI_MASTER || type == AI_INSANE)
        refill_puck_positions();
}

MarbleShooter::AI_TYPE MarbleShooter::get_ai() const
{
    return ai_mode;
}

void MarbleShooter::set_human(bool human)
{
    is_human_flag = human;
}

bool MarbleShooter::is_human() const
{
    return is_human_flag;
}

void MarbleShooter::set_target_puck(Puck const* p)
{
    target_puck = p;
    refill_puck_positions();
}

// num_puck_positions copies of the target puck's centre; with no puck the list stays as it is.
void MarbleShooter::refill_puck_positions()
{
    if (!target_puck)
        return;
    puck_positions.assign(num_puck_positions, *target_puck);
}

// ---- drawing

void MarbleShooter::draw()
{
    static float col[4] = {1.0f, 0.2f, 0.2f, 1.0f};
    bool const island = parent.get_arena_theme() == GameLoop::ARENA_ISLAND;
    col[0] = island ? 0.5f : 1.0f;
    col[1] = island ? 0.0f : 0.2f;
    col[2] = island ? 0.0f : 0.2f;

    glEnable(GL_LIGHTING);
    bool const env = parent.cref_env_mapping_on;
    if (env) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, col);
    }
    glPushMatrix();
    pos.gl_translate();
    glRotatef(angle + 90.0f + base_angle, 0.0f, 1.0f, 0.0f);
    bool const second_unit = env && glActiveTexture;
    if (second_unit)
        glActiveTexture(GL_TEXTURE1);
    glCallList(model_dl);
    if (second_unit)
        glActiveTexture(GL_TEXTURE0);
    glPopMatrix();
}
