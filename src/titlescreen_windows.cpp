// The title screen's windows: their boxes, their lines in order, the lines' display names and value
// names, and where each line's starting value comes from. The display names are the keys by which
// the game applies a stepped value and the value index is the position in the list of value names,
// so both are part of the contract with the game's input handling.

#include "titlescreen.h"

#include "gameloop.h"
#include "korvanade.h"
#include "marble.h"
#include "menu.h"
#include "menuchoice.h"
#include "menutext.h"

#include "tg7/src/rect2d.h"
#include "tg7/src/vertex.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Names;

const Names ON_OFF = {"On", "Off"};

// Index of an On/Off line: "On" comes first.
unsigned int on_off(bool on)
{
    return on ? 0 : 1;
}

// Appends a value line showing the value at index start (an index outside the list shows the first).
void add_value_line(Menu& window, const std::string& name, const Names& values, unsigned int start)
{
    MenuChoice* line = new MenuChoice(window, name, values);
    window.push_back(line);
    line->set_value(start);
}

void add_text_line(Menu& window, const std::string& text, bool main_font)
{
    MenuText* line = new MenuText(window, text, main_font);
    window.push_back(line);
    line->set_terminator(true);
}

// The closing line of a window of values.
void add_terminator(Menu& window, const std::string& name)
{
    MenuChoice* line = new MenuChoice(window, name, Names());
    window.push_back(line);
    line->set_terminator(true);
}

// The About window's credits, in the small font; every line closes the window.
const char* const ABOUT_LINES[] = {
    "",  // line 0 is put together below
    "",  // line 1: a rule of hyphens
    "Programming and design: the Korvanade developers <korvanade@example.org>",
    "https://korvanade.example.org/",
    "",
    "Built with a development version of the tg7 scene library for OpenGL.",
    "tg7 and its scene editor are under active development by the Korvanade developers.",
    "",
    "Other dependancy programs & libraries used:",
    "  * Allegro, the game programming library by Shawn Hargreaves",
    "     and the Allegro developers and community at liballeg.org",
    "  * AllegroGL, OpenGL for Allegro: allegrogl.sourceforge.net",
    "  * mm3dlib, the MM3D model library and its API, by the Korvanade developers",
    "     korvanade.example.org/mm3dlib",
    "  * D.U.M.B. mod music library by Ben Davis, Robert J Ohannessian and Julien Cugniere",
    "     dumb.sourceforge.net",
    "  * FreeType, GLEW and libpng; fonts PT Sans (ParaType) and GNU FreeSans",
    "",
    "The music: \"Quickie\" (title) by Per Larsson, BSD licence, from Ballz;",
    "\"MenTaLgrOOvE\" (menus and matches) by MenTaLguY, public domain, from Monsterz.",
    "",
    "This game in no way shape or form assumes to be an exact replica ",
    "of the marble-shooting board game that inspired it, it is only based",
    "on it.",
};
const std::string::size_type ABOUT_RULE_LENGTH = 85;

}  // namespace

Menu* TitleScreen::new_window(float width, float height, float cx, float cy, bool instant)
{
    delete menu;
    menu = new Menu(parent, tg7::Rect2D(width, height, tg7::Vertex2D(cx, cy)), instant);
    return menu;
}

void TitleScreen::open_new_game_window()
{
    int points = 0;
    int ai = 0;
    bool ai_human = false;
    GameLoop::ArenaTheme atheme = GameLoop::ARENA_STORM;
    GameLoop::PuckPos puck_pos = GameLoop::PP_CENTER;
    parent.get_game_options(points, ai, ai_human, atheme, puck_pos);

    Menu& window = *new_window(340.0f, 175.0f, 320.0f, 120.0f, true);
    // 5, 10 and 15 points are indices 0, 1 and 2; other scores give an index the line may refuse.
    add_value_line(window, "Play to", {"5", "10", "15"}, static_cast<unsigned int>(points / 5 - 1));
    add_value_line(window, "Opponent", {"Cpu", "Human"}, ai_human ? 1 : 0);
    add_value_line(window, "Opponent Level", {"Idiot", "Keen", "Master", "Insane"},
                   static_cast<unsigned int>(ai));
    add_value_line(window, "Arena theme", {"Storm", "Island"}, atheme);
    add_value_line(window, "Puck position", {"Center", "Random", "Moving"}, puck_pos);
    add_terminator(window, "Start");
}

// The game writes back into "Stenciling" and "Reflections" by their positions 1 and 2.
void TitleScreen::open_options_window()
{
    ScreenResolution resolution = SR_NO_CHANGE;
    bool windowed = false;
    get_video_config(resolution, windowed);

    Menu& window = *new_window(340.0f, 300.0f, 320.0f, 190.0f, false);
    add_value_line(window, "Shadows", ON_OFF, on_off(parent.shadows_enabled()));
    add_value_line(window, "Stenciling", ON_OFF, on_off(parent.stenciling_enabled()));
    add_value_line(window, "Reflections", ON_OFF, on_off(parent.reflections_enabled()));
    add_value_line(window, "Flash Lightning", ON_OFF, on_off(parent.lightning_enabled()));
    add_value_line(window, "Environment Mapping", ON_OFF, on_off(parent.env_mapping_enabled()));
    add_value_line(window, "Vertical retrace sync", ON_OFF, on_off(parent.vsync_enabled()));
    add_value_line(window, "Marble detail", {"Low", "Medium", "High"}, Marble::get_current_resolution());
    add_value_line(window, "Video resolution", {"320x240", "640x480", "800x600", "1024x768", "1280x1024"},
                   resolution);
    add_value_line(window, "Video mode", {"Window", "Fullscreen"}, windowed ? 0 : 1);
    add_terminator(window, "Ok");
}

// Only the unlocked settings are listed.
void TitleScreen::open_bonus_options_window()
{
    bool motion = false, dyn = false, msize = false, bball = false, element = false;
    parent.get_sp_option_locks(motion, dyn, msize, bball, element);

    Menu& window = *new_window(340.0f, 300.0f, 320.0f, 190.0f, false);
    if (motion)
        add_value_line(window, "Motion speed", {"Slow", "Normal", "Fast"}, parent.get_motion_type());
    if (dyn)
        add_value_line(window, "Dynamite", ON_OFF, on_off(parent.dynamite_enabled()));
    if (msize)
        add_value_line(window, "Marble size", {"Small", "Normal", "Big", "Huge"}, parent.get_marble_size());
    if (bball)
        add_value_line(window, "Beach balls", ON_OFF, on_off(parent.beach_balls_enabled()));
    if (element) {
        GameLoop::ElementType p1 = GameLoop::EL_NEUTRAL, p2 = GameLoop::EL_NEUTRAL;
        parent.get_element_type(p1, p2);
        const Names elements = {"Ice", "Neutral", "Fire"};
        add_value_line(window, "Player1 element", elements, p1);
        add_value_line(window, "Player2 element", elements, p2);
    }
    add_terminator(window, "Ok");
}

void TitleScreen::open_about_window()
{
    Menu& window = *new_window(512.0f, 384.0f, 320.0f, 240.0f, false);
    add_text_line(window, std::string("Korvanade Project ") + "1.0 win32 on Allegro 4.2.0", false);
    add_text_line(window, std::string(ABOUT_RULE_LENGTH, '-'), false);
    for (auto line = std::begin(ABOUT_LINES) + 2; line != std::end(ABOUT_LINES); ++line)
        add_text_line(window, *line, false);
}

void TitleScreen::open_unlock_notification()
{
    Menu& window = *new_window(512.0f, 100.0f, 320.0f, 100.0f, false);
    add_text_line(window, "You just unlocked a special bonus feature!", true);
    add_text_line(window, "Check the \"Special Options\" menu", true);
}
