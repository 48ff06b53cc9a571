// The controllers: leaving a match, the title screen's menus, aiming and firing.

#include <string>

#include "freed_memory.h"
#include "gameloop.h"
#include "korvanade.h"
#include "marble.h"
#include "marbleshooter.h"
#include "titlescreen.h"

namespace {

// The title screen's lines as the game reads and rewrites them.
class TitleMenuLines : public MenuLines {
public:
    explicit TitleMenuLines(TitleScreen& t) : title(t) {}
    void get_current_menu_value(std::string& name, int& value) const override
    {
        title.get_current_menu_value(name, value);
    }
    void set_current_menu_value(int value) override { title.set_current_menu_value(value); }
    void set_menu_value(int position, int value) override { title.set_menu_value(position, value); }

private:
    TitleScreen& title;
};

// The places of the "Stenciling" and "Reflections" lines in the Options window.
const int STENCILING_LINE = 1;
const int REFLECTIONS_LINE = 2;
// Line values of the on/off lines.
const int ON = 0;
const int OFF = 1;

const unsigned int POINTS_TO_PLAY[] = {5, 10, 15};

}  // namespace

void GameLoop::input()
{
    controller1.poll();
    controller2.poll();

    if (controller1(Controller::CANCEL) && !title) {
        title = new TitleScreen(*this, true);
        if (new_unlock)
            title->skip_to_unlock_screen();
        else
            title->skip_to_menu();
        set_state(QUITTING);
        release_freed_memory();  // what building the title screen decoded and let go
        // The press that left the match is spent: the title screen must not take it as its own
        // cancel once the arena has faded out.
        controller1.down(Controller::CANCEL, true);
        resync();
    }

    if (title) {
        if (game_alpha == 0.0f && title->input(controller1)) {
            TitleMenuLines lines(*title);
            apply_menu_line(lines);
        }
        return;
    }

    if (game_state == PLAY || game_state == WAIT || game_state == WINNER) {
        shooter_input(controller1, *marble_shooter[0]);
        if (marble_shooter[1]->is_human())
            shooter_input(controller2, *marble_shooter[1]);
    }
}

// Aiming while LEFT or RIGHT is held; each new FIRE press fires once in play and is spent otherwise.
void GameLoop::shooter_input(Controller& contr, MarbleShooter& shooter)
{
    if (contr(Controller::LEFT))
        shooter.aim_left();
    if (contr(Controller::RIGHT))
        shooter.aim_right();
    if (contr.down(Controller::FIRE, true) && game_state == PLAY)
        shooter.fire();
}

void GameLoop::apply_menu_line(MenuLines& lines)
{
    std::string name;
    int value = 0;
    lines.get_current_menu_value(name, value);
    const bool on = value == ON;

    if (name == "Video resolution") {
        set_video_config(static_cast<ScreenResolution>(value), -1);
        reset_video_mode();
    } else if (name == "Video mode") {
        set_video_config(SR_NO_CHANGE, value == 0);
        reset_video_mode();
    } else if (name == "Shadows") {
        enable_shadows(on);
    } else if (name == "Marble detail") {
        Marble::init(scene, static_cast<Marble::Resolution>(value), marble_size);
    } else if (name == "Stenciling") {
        enable_stenciling(on);
        if (on && !stenciling_on)
            lines.set_current_menu_value(OFF);
        if (!stenciling_on)
            lines.set_menu_value(REFLECTIONS_LINE, OFF);
    } else if (name == "Flash Lightning") {
        enable_lightning(on);
    } else if (name == "Environment Mapping") {
        enable_env_mapping(on);
    } else if (name == "Reflections") {
        enable_reflections(on);
        if (stenciling_on)
            lines.set_menu_value(STENCILING_LINE, ON);
        if (on && !stenciling_on)
            lines.set_current_menu_value(OFF);
    } else if (name == "Opponent Level") {
        marble_shooter[1]->set_ai(static_cast<MarbleShooter::AI_TYPE>(value));
    } else if (name == "Opponent") {
        marble_shooter[1]->set_human(value != 0);
    } else if (name == "Vertical retrace sync") {
        enable_vsync(on);
    } else if (name == "Arena theme") {
        set_arena_theme(static_cast<ArenaTheme>(value));
    } else if (name == "Puck position") {
        puck_position = static_cast<PuckPos>(value);
        reset_puck(false);
    } else if (name == "Play to") {
        if (value >= 0 && value < 3)
            game_point_count = POINTS_TO_PLAY[value];
    } else if (name == "Motion speed") {
        set_motion_type(static_cast<MotionType>(value));
    } else if (name == "Dynamite") {
        enable_dynamite(on);
    } else if (name == "Marble size") {
        set_marble_size(static_cast<MarbleSize>(value));
    } else if (name == "Beach balls") {
        enable_beach_balls(on);
    }
}
