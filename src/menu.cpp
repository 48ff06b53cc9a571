#include "menu.h"

#include "gameloop.h"
#include "korvanade.h"
#include "menuchoice.h"

#include <GL/glew.h>

#include <cmath>

namespace {

const float CROSSHAIR_STEP = 8.0f;   // overlay units the crosshair moves per logic update
const float FADE_STEP = 0.03f;       // crosshair scale lost per logic update once it stops
const float CROSSHAIR_DEPTH = -0.99f;
const float ENTRY_X = -1.0f;         // the opening starts just outside the bottom-left corner
const float ENTRY_Y = -1.0f;
const float EXIT_X = 641.0f;         // the closing starts just outside the bottom-right corner
const float EXIT_Y = -1.0f;
const float OVERLAY_W = 640.0f;
const float OVERLAY_H = 480.0f;
const float LINE_INDENT = 5.0f;      // from the box's left edge to the lines
const float FIRST_LINE_DROP = 25.0f; // from the box's top edge to the first line's baseline
const float LINE_SCALE = 0.64f;      // text scale of every line but the small-font ones

// Rounds a non-negative pixel value to the nearest whole pixel, cutting towards zero otherwise.
int to_pixels(float v)
{
    return static_cast<int>(v + 0.5f);
}

}  // namespace

Menu::Menu(GameLoop& parent, const tg7::Rect2D& rect, bool instant_close)
    : parent(parent),
      crosshair(ENTRY_X, ENTRY_Y),
      open_phase(0),
      close_phase(0),
      x1(rect.get_position().x() - 0.5f * rect[0]),
      y1(rect.get_position().y() + 0.5f * rect[1]),
      x2(rect.get_position().x() + 0.5f * rect[0]),
      y2(rect.get_position().y() - 0.5f * rect[1]),
      crosshair_scale(1.0f),
      current(end()),
      done_status(NOT_DONE),
      tentative_done_status(NOT_DONE),
      instant_close(instant_close)
{
}

Menu::~Menu()
{
    for (MenuChoice* line : *this)
        delete line;
}

void Menu::processing()
{
    if (open_phase < 2)
        open_move();
    else if (close_phase == 1 || close_phase == 2)
        close_move();
    if (open_phase == 2 || close_phase == 3)
        fade_step();
}

// Phase 0 runs from the entry point to the top-left corner, phase 1 along the diagonal to the
// bottom-right corner. The phase changes on the update after the crosshair arrived.
void Menu::open_move()
{
    const bool to_corner = open_phase == 0;
    const float target = to_corner ? x1 : x2;
    const float slope = to_corner ? (y1 - ENTRY_Y) / (x1 - ENTRY_X) : (y1 - y2) / (x1 - x2);
    if (crosshair_arrived(target, CROSSHAIR_STEP))
        ++open_phase;
    const float x = crosshair.x();
    if (open_phase == 0)
        crosshair.y() = (x - ENTRY_X) * slope + ENTRY_Y;
    else
        crosshair.y() = (x - x1) * slope + y1;
}

// Phase 1 runs from the exit point to the bottom-right corner, phase 2 back along the diagonal to
// the top-left corner.
void Menu::close_move()
{
    const bool to_corner = close_phase == 1;
    const float target = to_corner ? x2 : x1;
    const float slope = to_corner ? (EXIT_Y - y2) / (EXIT_X - x2) : (y2 - y1) / (x2 - x1);
    if (crosshair_arrived(target, -CROSSHAIR_STEP))
        ++close_phase;
    const float x = crosshair.x();
    if (close_phase == 1)
        crosshair.y() = (x - EXIT_X) * slope + EXIT_Y;
    else
        crosshair.y() = (x - x2) * slope + y2;
}

// True when the crosshair is at the target or past it in the direction of step; otherwise it moves
// by step along x and stops at the target.
bool Menu::crosshair_arrived(float target, float step)
{
    float& x = crosshair.x();
    const bool towards_right = step > 0.0f;
    if (towards_right ? x >= target : x <= target)
        return true;
    x += step;
    if (towards_right ? x > target : x < target)
        x = target;
    return false;
}

void Menu::fade_step()
{
    if (current == end())
        current = begin();
    crosshair_scale -= FADE_STEP;
    if (crosshair_scale < 0.0f)
        crosshair_scale = 0.0f;
    if (crosshair_scale == 0.0f) {
        if (open_phase == 2)
            open_phase = 3;
        if (close_phase == 3)
            done_status = tentative_done_status;
    }
}

void Menu::next_choice()
{
    if (current == end())
        return;
    if (++current == end())
        current = begin();
}

void Menu::prev_choice()
{
    if (current == end())
        return;
    if (current == begin())
        current = end();
    --current;
}

void Menu::next_value()
{
    if (current != end())
        (*current)->next_value();
}

void Menu::prev_value()
{
    if (current != end())
        (*current)->prev_value();
}

MenuChoice& Menu::get_choice()
{
    return **current;
}

void Menu::close(bool cancel)
{
    if (cancel)
        instant_close = false;
    if (instant_close) {
        done_status = DONE_CONFIRMED;
        return;
    }
    tentative_done_status = cancel ? DONE_CANCELLED : DONE_CONFIRMED;
    close_phase = 1;
    crosshair = tg7::Vertex2D(EXIT_X, EXIT_Y);
    crosshair_scale = 1.0f;
}

void Menu::begin_overlay_lines(float width)
{
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(width);
    glDepthMask(GL_FALSE);
}

void Menu::end_overlay_lines()
{
    glPopAttrib();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
}

void Menu::draw()
{
    begin_overlay_lines(1.0f);
    draw_frame();
    end_overlay_lines();
    if (open_phase > 1)
        draw_lines();
}

// The crosshair, and from the opening's phase 1 on the box: it grows along the diagonal with the
// crosshair while opening and shrinks back with it while closing.
void Menu::draw_frame() const
{
    const float cx = crosshair.x(), cy = crosshair.y();
    const float s = crosshair_scale;
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_LINES);
    glVertex3f(cx - OVERLAY_W * s, cy, CROSSHAIR_DEPTH);
    glVertex3f(cx + OVERLAY_W * s, cy, CROSSHAIR_DEPTH);
    glVertex3f(cx, cy - OVERLAY_H * s, CROSSHAIR_DEPTH);
    glVertex3f(cx, cy + OVERLAY_H * s, CROSSHAIR_DEPTH);
    glEnd();
    if (open_phase == 0)
        return;
    const bool follows_crosshair = open_phase == 1 || close_phase > 1;
    const float fx = follows_crosshair ? cx : x2;
    const float fy = follows_crosshair ? cy : y2;
    glLineWidth(1.5f);
    glColor4f(0.7f, 0.8f, 0.8f, 0.5f);
    glRectf(x1, y1, fx, fy);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(0.8f, 0.9f, 1.0f, 0.7f);
    glRectf(x1, y1, fx, fy);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Scissors the lines to the box that shrinks towards the top-left corner during the closing.
bool Menu::clip_to_closing_box() const
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float sx = viewport[2] / OVERLAY_W;
    const float sy = viewport[3] / OVERLAY_H;
    const float cx = crosshair.x(), cy = crosshair.y();
    const int width = to_pixels((cx - x1) * sx) - 3;
    const int height = to_pixels((y1 - cy) * sy) - 3;
    if (width < 0 || height < 0)
        return false;
    glScissor(to_pixels(x1 * sx), to_pixels(cy * sy), width, height);
    glEnable(GL_SCISSOR_TEST);
    return true;
}

void Menu::draw_lines()
{
    const bool clipped = close_phase > 1;
    if (clipped && !clip_to_closing_box())
        return;
    const float pulse = 0.2f * std::sin(logic_time / 10.0f);
    int i = 0;
    for (iterator line = begin(); line != end(); ++line, ++i) {
        if (line == current)
            glColor3f(0.6f + pulse, 0.6f + pulse, 0.8f + pulse);
        else
            glColor3f(1.0f, 1.0f, 1.0f);
        glPushMatrix();
        glTranslatef(x1 + LINE_INDENT, (y1 - FIRST_LINE_DROP) - i * (*line)->char_height, 0.0f);
        if (!(*line)->no_scale)
            glScalef(LINE_SCALE, LINE_SCALE, 1.0f);
        (*line)->draw();
        glPopMatrix();
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    if (clipped)
        glDisable(GL_SCISSOR_TEST);
}
