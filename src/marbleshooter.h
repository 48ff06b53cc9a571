#ifndef KORVANADE_MARBLESHOOTER_H
#define KORVANADE_MARBLESHOOTER_H

#include <GL/glew.h>

#include <list>

#include "mm3dlib/model.h"
#include "tg7/src/vertex.h"

class GameLoop;
class Marble;
class Puck;

// One side's gun: it swivels within 40 degrees of its base direction, and carries each fired
// marble along its curved barrel before releasing it. The gun model is loaded into the shooter.
class MarbleShooter : private Model {
public:
    enum AI_TYPE { AI_IDIOT = 0, AI_KEEN = 1, AI_MASTER = 2, AI_INSANE = 3 };

    // Loads and compiles the gun; throws std::runtime_error when it cannot be read.
    MarbleShooter(GameLoop& parent, tg7::Vertex3D const& pos, float base_angle);
    MarbleShooter(MarbleShooter const&) = delete;
    MarbleShooter& operator=(MarbleShooter const&) = delete;
    ~MarbleShooter() override;

    void aim_left();                  // one update of swivelling towards positive angles
    void aim_right();                 // one update of swivelling towards negative angles
    void fire();                      // a new marble into the barrel
    void processing();                // the computer opponent, then the barrel
    void draw();

    void set_ai(AI_TYPE type);
    AI_TYPE get_ai() const;
    void set_human(bool human);
    bool is_human() const;
    void set_target_puck(Puck const* p);
    void set_angle(float a);          // the swivel rate is kept
    void clear_marbles();             // forgets the barrel; the marbles stay with the game loop
    float angle_to_puck(tg7::Vertex3D const* p);  // bearing of p from the pivot, degrees

private:
    friend struct ArenaTestAccess;

    struct BallInfo {
        Marble* marble;               // owned by the game loop
        float ball_time;              // progress along the barrel
        float ball_dtime;             // progress per update
        tg7::Vertex3D last_ball_pos;  // centre before the latest step
        tg7::Vertex3D ball_velocity;  // the latest step
    };

    void ai_processing();
    void barrel_processing();
    bool barrel_step(BallInfo& b);    // true when the marble has left the barrel
    void refill_puck_positions();

    GameLoop& parent;
    GLuint model_dl;
    Puck const* target_puck;
    float base_angle;
    float angle;                      // degrees, -40..40
    float d_ang;                      // degrees per update, -1.5..1.5
    tg7::Vertex3D pos;                // the pivot
    AI_TYPE ai_mode;
    bool is_human_flag;
    std::list<tg7::Vertex3D> puck_positions;  // newest first
    int num_puck_positions;
    std::list<BallInfo> marbles;      // oldest first
};

#endif
