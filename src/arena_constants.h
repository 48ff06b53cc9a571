#ifndef KORVANADE_ARENA_CONSTANTS_H
#define KORVANADE_ARENA_CONSTANTS_H

// The arena's geometry and the bodies' physical constants, in scene units, logic updates and
// degrees. Gravity and the goal line are GameLoop::GRAVITY and GameLoop::goal_post; the marble's
// damping and life are Marble::DECELLERATION and Marble::LIFE_TIME.
namespace arena {

// Durations given in seconds count logic updates at this fixed rate, whatever the logic rate.
constexpr float UPDATES_PER_SECOND = 85.0f;

// The floor: y = 0 on the field, y = -0.9 in the goal pits where |z| >= 12.
constexpr float FIELD_FLOOR_Y = 0.0f;
constexpr float PIT_FLOOR_Y = -0.9f;
constexpr float PIT_START_Z = 12.0f;

// Wall flags in a scene polygon's user data word.
constexpr unsigned int WALL_FLAG = 1;             // the polygon stops bodies
constexpr unsigned int PIT_WALL_FLAG = 2;         // ... only bodies down in a goal pit
constexpr unsigned int FLAT_EDGE_NORMALS_FLAG = 4; // gets per-corner normal overrides

constexpr float PIT_BODY_MAX_Y = -0.4f;           // a body whose centre is lower is down in a pit
constexpr float WALL_SEARCH_RADIUS_SQ = 49.0f;    // walls whose centre is nearer than 7 are tested
constexpr float PIT_EDGE_TOLERANCE = 0.001f;      // a corner this close to |z| = 12 gets an upright normal

// Marbles.
constexpr float NORMAL_MARBLE_RADIUS = 0.2f;
constexpr float NORMAL_MARBLE_MASS = 1.0f;

// The puck.
constexpr float PUCK_RADIUS = 0.8f;
constexpr float PUCK_MASS = 10.0f;
constexpr float PUCK_HEIGHT = 0.0f;               // its centre lies on the floor
constexpr float PUCK_SPHERE_SCALE = 1.5f;         // the middle sphere, relative to a normal marble
constexpr float PUCK_SPHERE_LIFT = 0.25f;         // the middle sphere's height above the centre
constexpr double STAR_MODEL_SCALE = 0.12474808;   // applied once to the loaded star model
constexpr float PUCK_HELD_LIFE = 2.0f;            // seconds of life shown while the puck is in play
constexpr float PUCK_FADE_IN_FIRST = 0.0001f;     // life at the first fade-in update, so done() stays false
constexpr float SPIN_DAMPING = 0.99f;             // spin rate kept per update
constexpr float SPIN_CUTOFF = 0.01f;              // degrees per update below which the spin stops

// The marble shooters.
constexpr float SWIVEL_LIMIT = 40.0f;             // degrees either side of the base direction
constexpr float SWIVEL_ACCELERATION = 0.1f;       // degrees per update, added per update held
constexpr float SWIVEL_RATE_LIMIT = 1.5f;         // degrees per update
constexpr float BARREL_START_STEP = 0.01f;        // barrel progress per update when fired
constexpr float BARREL_STEP_GROWTH = 0.0004f;     // growth of the step per update, at progress 0
constexpr float BARREL_LENGTH = 4.5f;             // a marble this far along the gun is released

}  // namespace arena

#endif
