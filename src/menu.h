#ifndef KORVANADE_MENU_H
#define KORVANADE_MENU_H

#include "tg7/src/rect2d.h"
#include "tg7/src/vertex.h"

#include <list>

class GameLoop;
class MenuChoice;

// A framed window on the 640 by 480 overlay (origin bottom left, y up). It draws itself open with a
// crosshair that runs in from the bottom-left corner and along the box's diagonal, lists its lines,
// lets the player move between lines and step the current line's value, and draws itself closed
// again. The list holds the lines in display order; the window owns them. It only holds values:
// the title screen reports a stepped value and the game applies it.
class Menu : public std::list<MenuChoice*> {
public:
    // Results of done().
    static constexpr unsigned int NOT_DONE = 0;
    static constexpr unsigned int DONE_CONFIRMED = 1;
    static constexpr unsigned int DONE_CANCELLED = 2;

    // rect: width, height and centre of the box; instant_close: a confirming close ends the
    // window at once, without the closing animation.
    Menu(GameLoop& parent, const tg7::Rect2D& rect, bool instant_close);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    ~Menu();  // deletes every line

    void processing();  // one logic update of the opening, closing and fade animations
    void draw();        // crosshair, box and lines, once per frame

    void next_choice();  // the next line becomes current, wrapping; nothing without a current line
    void prev_choice();
    void next_value();   // steps the current line's value; nothing without a current line
    void prev_value();
    MenuChoice& get_choice();                 // the current line; only while there is one
    bool has_current() const { return current != end(); }  // from the opening's phase 2 on

    void close(bool cancel);  // starts the closing animation (or ends an instant window confirmed)
    bool closing() const { return close_phase != 0; }
    unsigned int done() const { return done_status; }
    bool is_instant_close() const { return instant_close; }

    // The state the overlay's animated lines are drawn in: blending, depth test and smooth lines
    // of the given width, no texturing, no depth writes. The end restores it and sets the colour
    // to opaque white.
    static void begin_overlay_lines(float width);
    static void end_overlay_lines();

private:
    friend class MenuChoice;     // lines draw with the parent's text and place values by the box
    friend struct MenuTestAccess;

    void open_move();   // phases 0 and 1 of the opening
    void close_move();  // phases 1 and 2 of the closing
    bool crosshair_arrived(float target, float step);  // else one step towards target
    void fade_step();   // the crosshair shrinks; ends the opening or the closing
    void draw_frame() const;
    void draw_lines();
    bool clip_to_closing_box() const;  // false when the shrinking box leaves no room for lines

    GameLoop& parent;
    tg7::Vertex2D crosshair;      // overlay units
    int open_phase;               // 0 to 3
    int close_phase;              // 0 to 3; 0 while not closing
    float x1, y1, x2, y2;         // left, top, right and bottom edge of the box
    float crosshair_scale;        // length factor of the crosshair's lines
    iterator current;             // end(): no current line
    unsigned int done_status;
    unsigned int tentative_done_status;  // the result the closing animation ends with
    bool instant_close;
};

#endif
