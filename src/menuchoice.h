#ifndef KORVANADE_MENUCHOICE_H
#define KORVANADE_MENUCHOICE_H

#include <string>
#include <vector>

class GameLoop;
class Menu;

// One line of a menu window: a display name and a cyclic list of value names. The value index is
// the position in that list. A terminator line closes its window as confirmed when it is stepped.
// The window draws the line in its own frame (left end of the line at the origin).
class MenuChoice {
public:
    MenuChoice(Menu& owner, const std::string& name, const std::vector<std::string>& values);
    MenuChoice(const MenuChoice&) = delete;
    MenuChoice& operator=(const MenuChoice&) = delete;
    virtual ~MenuChoice();

    virtual void draw();        // the current value right-aligned in the window, then the name
    virtual void next_value();  // one value on, wrapping; then a terminator closes its window
    virtual void prev_value();  // one value back, wrapping; then a terminator closes its window

    void set_value(unsigned int id);  // ignored unless id names one of the values; no close
    unsigned int get_value() const { return static_cast<unsigned int>(pos); }
    const std::string& get_name() const { return name; }
    void set_terminator(bool t) { terminator = t; }
    bool is_terminator() const { return terminator; }

protected:
    GameLoop& game() const;  // the game object whose text functions draw the line
    void close_if_terminator();

    Menu& owner;
    std::string name;
    bool no_scale;       // drawn without the window's text scale
    bool terminator;
    float char_height;   // the line's height in overlay units: its vertical place in the window
    std::vector<std::string> values;
    int pos;             // current value index

private:
    friend class Menu;   // the window places each line by its height and scale flag
};

#endif
