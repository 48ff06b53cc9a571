#ifndef KORVANADE_ROOTMENU_H
#define KORVANADE_ROOTMENU_H

#include <string>
#include <vector>

class GameLoop;

// The title screen's top level: one item name at a time, centred near the bottom of the overlay.
// A roll flattens the outgoing item while the incoming one grows in its place; a confirmed item
// flattens away, and grows back once confirm(false) is called. The vector holds the item names.
class RootMenu : public std::vector<std::string> {
public:
    RootMenu(GameLoop& parent, std::string* start, std::string* end);  // the names [start, end)

    void next();               // rolls to the next item, wrapping
    void prev();               // rolls to the previous item, wrapping
    void confirm(bool conf);   // false also drops the outgoing item
    void set_current(int choice);  // ignored unless choice names an item
    int get_current() const { return choice; }
    bool done() const { return confirmed && choice_scale == 0.0f; }  // the confirmed item is gone

    void processing();  // one logic update of the growing or shrinking item
    void draw();

private:
    friend struct RootMenuTestAccess;

    void draw_item(int index, float vertical_scale);

    GameLoop& parent;
    int choice;          // current item
    int old_choice;      // outgoing item after a roll; -1: none
    float choice_scale;  // vertical size of the current item, 0 to 1
    bool confirmed;
};

#endif
