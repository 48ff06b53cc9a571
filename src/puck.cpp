/*
 * Extends Marble with a star model, spin from collisions, a fade-in and goal detection. The
 * constructor reads the star and compiles it into two display lists, which draw uses while the
 * puck is opaque. Each update runs the marble's own step first, then sets the remaining time,
 * turns the star and tests the goal line on the new position. remaining_time links update and
 * drawing: at 1 or below it serves as the star's opacity.
 */
#include "puck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "arena_constants.h"
#include "extendedmodel.h"
#include "gameloop.h"
#include "korvanade.h"
#include "mm3dlib/filtermgr.h"

namespace {

char const STAR_MODEL_FILE[] = "data/models/star_puck.mm3d";
double const RADIANS_PER_DEGREE = 0.017453292519943295;

// The bearing of r from the x axis in the x-z plane, in radians 0..pi; false for r = 0.
bool bearing(float rx, float rz, float& angle)
{
    float const len = std::sqrt(rx * rx + rz * rz);
    if (len == 0.0f)
        return false;
    // Rounding can push the ratio just past 1, where acos would give NaN.
    angle = std::acos(std::clamp(rx / len, -1.0f, 1.0f));
    return true;
}

}  // namespace

Puck::Puck(tg7::Vertex3D const& pos, GameLoop& parent)
    : Marble(pos, parent),
      dl(0),
      ry(0.0f),
      dry(0.0f),
      model(nullptr),
      past_goal(0),
      fading_in(false),
      keep_alive(true)
{
    radius = arena::PUCK_RADIUS;
    height = arena::PUCK_HEIGHT;
    mass = arena::PUCK_MASS;
    drawing_scale_factor = arena::PUCK_SPHERE_SCALE;
    is_puck = true;
    free = true;

    // The destructor does not run when a constructor throws, so the unique_ptr frees the star if
    // reading fails.
    std::unique_ptr<ExtendedModel> star(new ExtendedModel());
    Model::ModelError const result = FilterManager::getInstance()->readFile(star.get(), STAR_MODEL_FILE);
    star->rescale(arena::STAR_MODEL_SCALE);
    if (result != Model::ERROR_NONE)
        throw std::runtime_error("Error loading star_puck.mm3d model!");
    model = star.release();

    dl = glGenLists(2);
    glNewList(dl, GL_COMPILE);
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT);
    model->draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 1);
    glPopAttrib();
    glEndList();
    glNewList(dl + 1, GL_COMPILE);
    model->draw(Model::DRAWOPT_NONE, 1);
    glEndList();
}

Puck::~Puck()
{
    glDeleteLists(dl, 2);
    delete model;
}

void Puck::fade_in()
{
    fading_in = true;
}

void Puck::set_remaining_time(float rtime)
{
    Marble::set_remaining_time(rtime);
    keep_alive = false;
}

void Puck::processing()
{
    Marble::processing();
    fade_in_processing();
    spin();
    goal_line();
}

// Runs after Marble::processing, so the value set here is the one that stands. During the fade-in
// it is the puck's age in seconds, rising to 1; later it is reset each update until
// set_remaining_time clears keep_alive.
void Puck::fade_in_processing()
{
    if (fading_in) {
        remaining_time = static_cast<float>(logic_time - start_time) / arena::UPDATES_PER_SECOND;
        if (remaining_time == 0.0f)
            remaining_time = arena::PUCK_FADE_IN_FIRST;
        if (remaining_time >= 1.0f) {
            parent.ready();
            fading_in = false;
        }
    } else if (keep_alive) {
        remaining_time = arena::PUCK_HELD_LIFE;
    }
}

void Puck::spin()
{
    ry += dry;
    if (dry != 0.0f) {
        // Damping alone would let the rate trail off through ever smaller values; the cutoff
        // brings it to exactly 0.
        dry *= arena::SPIN_DAMPING;
        if (std::fabs(dry) < arena::SPIN_CUTOFF)
            dry = 0.0f;
    }
}

// A crossing scores once, for the side whose goal it is not; the puck then stays behind the line.
void Puck::goal_line()
{
    float const line = GameLoop::GOAL_POST;
    // past_goal latches the side, so the puck resting beyond the line does not call goal again.
    // Crossing at positive z reports 1, at negative z 0.
    if (std::fabs(z()) > line && past_goal == 0) {
        past_goal = z() > 0.0f ? 1 : -1;
        parent.goal(past_goal == 1 ? 1 : 0);
    }
    if (past_goal == -1 && z() > -line)
        z() = -line;
    else if (past_goal == 1 && z() < line)
        z() = line;
}

void Puck::collision_reaction(Marble& m)
{
    // Saved first because the marble's reaction may overwrite it.
    float const vertical = delta.y();
    Marble::collision_reaction(m);
    delta.y() = vertical;

    tg7::Vertex2D const r1(m.x() - x(), m.z() - z());
    tg7::Vector3D const& md = m.get_delta();
    // The offset between the bodies one update ahead, using both velocities after the impact. The
    // change of bearing becomes spin: from (3, 0) to (3, 3) it goes from 0 to 45 degrees, so dry
    // drops by 45. If the bodies coincide at either moment, no spin is added.
    tg7::Vertex2D const r2((m.x() + md.x()) - (x() + delta.x()), (m.z() + md.z()) - (z() + delta.z()));
    float a1 = 0.0f, a2 = 0.0f;
    if (bearing(r1.x(), r1.y(), a1) && bearing(r2.x(), r2.y(), a2))
        dry += static_cast<float>((a1 - a2) / RADIANS_PER_DEGREE);
}

void Puck::draw(bool shadow)
{
    if (shadow && y() < 0.0f)
        return;

    float const t = remaining_time;
    bool const fading = t <= 1.0f;
    if (fading) {
        begin_fade(shadow, t);
        if (!shadow)
            glEnable(GL_CULL_FACE);
    }

    glPushMatrix();
    glTranslatef(x(), y(), z());
    glRotatef(ry, 0.0f, 1.0f, 0.0f);
    if (shadow || !fading) {
        glCallList(shadow ? dl + 1 : dl);
    } else {
        // A display list replays the values it was compiled with, so a changing opacity needs the
        // model drawn directly.
        model->set_alpha(t);
        model->draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 0);
    }
    glPopMatrix();
    glDisable(GL_RESCALE_NORMAL);
    if (fading)
        end_fade(shadow);
    glEnable(GL_RESCALE_NORMAL);

    glPushMatrix();
    glTranslatef(0.0f, arena::PUCK_SPHERE_LIFT, 0.0f);
    Marble::draw(shadow);
    glPopMatrix();
}
