#ifndef KORVANADE_PUCK_H
#define KORVANADE_PUCK_H

#include <GL/glew.h>

#include "marble.h"

class ExtendedModel;

// The body both sides shoot at: a marble with a spinning star model, a one-second fade-in,
// a life held while the match is in play, and the goal-line test.
class Puck : public Marble {
public:
    Puck(tg7::Vertex3D const& pos, GameLoop& parent);  // throws std::runtime_error when the star cannot be read
    Puck(Puck const&) = delete;                         // the star model and its lists have one owner
    Puck& operator=(Puck const&) = delete;
    ~Puck() override;

    void processing() override;
    void collision_reaction(Marble& m) override;        // keeps the puck's vertical velocity, adds spin
    void set_remaining_time(float rtime) override;      // also ends the held life
    void draw(bool shadow) override;
    void fade_in();

private:
    friend struct ArenaTestAccess;

    void fade_in_processing();
    void spin();
    void goal_line();

    GLuint dl;              // the star as drawn; dl + 1 the star as drawn for its shadow
    float ry;               // spin angle about the vertical axis, degrees
    float dry;              // spin rate, degrees per update
    ExtendedModel* model;
    int past_goal;          // +1 after crossing at positive z, -1 at negative z, else 0
    bool fading_in;
    bool keep_alive;
};

#endif
