#ifndef KORVANADE_MENUTEXT_H
#define KORVANADE_MENUTEXT_H

#include "menuchoice.h"

#include <string>

// A line of plain white text in a menu window, without values: in the main font (scaled and spaced
// like value lines) or in the small font (unscaled, 15 units high).
class MenuText : public MenuChoice {
public:
    MenuText(Menu& owner, const std::string& text, bool main_font);

    void draw() override;
    void next_value() override;  // only closes the window when the line is a terminator
    void prev_value() override;

private:
    bool use_main_font;
};

#endif
