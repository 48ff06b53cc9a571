#ifndef MAKE_DATA_WORLD_H
#define MAKE_DATA_WORLD_H

// The arena's space as the game's code expects it (y up, z the long axis, player 1 at +z),
// in scene units.
namespace make_data::world {

constexpr float FIELD_HALF_WIDTH = 10.0f;   // side walls at x = ±10
constexpr float FIELD_HALF_LENGTH = 12.0f;  // the field floor ends and the pits begin at |z| = 12
constexpr float PIT_FLOOR = -0.9f;          // the bodies' floor where |z| >= 12
constexpr float PIT_BACK = 13.9f;           // the pit's back wall
constexpr float PIT_BACK_TOP = 1.3f;        // top of the pit back, flush with the shooter platform
constexpr float GOAL_MOUTH = 5.0f;          // the goal opening spans |x| < 5
constexpr float WALL_TOP = 0.6f;            // side and end walls stay below the score digits
constexpr float WALL_THICKNESS = 0.4f;     // thin, to keep clear of the score digits beside the walls
constexpr float PLATFORM_TOP = 1.3f;        // the gun's foot stands here
constexpr float PLATFORM_BACK = 17.0f;      // far edge of the shooter platform
constexpr float BASE_BOTTOM = -2.2f;        // underside of the arena block
constexpr float MAX_WALL_PIECE = 4.0f;      // bodies test only walls whose centre lies within 7

constexpr float SHOOTER_Y = 1.75f;          // gun pivots at (0, 1.75, ±14): its foot at model y = PLATFORM_TOP - 1.75
constexpr float SHOOTER_Z = 14.0f;

// Wall flags in a polygon's user word.
constexpr int WALL = 1;           // bodies bounce off it
constexpr int PIT_ONLY = 2;       // only for bodies whose centre is below y = -0.4
constexpr int NORMAL_OVERRIDE = 4;

// The play camera, the score digits and the title camera.
constexpr float PLAY_EYE[3] = {0.0f, 20.0f, 32.59f};
constexpr float FOV_Y = 45.0f;
constexpr float FAR_PLANE = 1000.0f;
constexpr float NEAR_PLANE = 1.0f;
constexpr float ARENA_SKY_RADIUS = 900.0f;
constexpr float TITLE_SKY_RADIUS = 20.0f;
constexpr float SCORE_ORIGIN[2][3] = {{-15.0f, 0.0f, 10.0f}, {15.0f, 0.0f, -10.0f}};
constexpr float SCORE_LEAN = -20.0f;        // degrees about x
constexpr float SCORE_SCALE = 0.1f;         // font pixels to scene units
constexpr unsigned MAIN_FONT_SIZE = 35;

constexpr float TITLE_EYE[3] = {6.533f, 5.2233f, 11.45f};
constexpr float PICTURE_WIDTH = 13.066f;    // the title picture plane spans (0, 0)..(13.066, 10.447) at z = 0
constexpr float PICTURE_HEIGHT = 10.447f;
constexpr int PICTURE_COLUMNS = 16;         // shatter pieces
constexpr int PICTURE_ROWS = 12;

} // namespace make_data::world

#endif
