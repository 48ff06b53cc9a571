#ifndef KORVANADE_BENCH_GAME_ACCESS_H
#define KORVANADE_BENCH_GAME_ACCESS_H

#include <GL/glew.h>
#include <allegro.h>

#include <string>

#include "src/gameloop.h"
#include "src/marbleshooter.h"
#include "src/titlescreen.h"

// The parts of the game object that the benchmark programs drive and watch: the main loop's
// update and frame steps, its count of processed updates, and the state it shows.
struct BenchAccess {
    // What GameLoop::run does before its loop when the title is not skipped.
    static void open_title(GameLoop& g) { g.title = new TitleScreen(g, false); }
    static void update(GameLoop& g)  // one logic update as the main loop runs it
    {
        g.input();
        g.processing();
    }
    static void processing(GameLoop& g) { g.processing(); }  // the update without reading input
    static void draw(GameLoop& g) { g.draw(); }
    static int& processed(GameLoop& g) { return g.prev_update_time; }

    // The arena shown and in play at once, with no title screen and no fade.
    static void show_arena(GameLoop& g)
    {
        g.game_alpha = 1.0f;
        g.game_state = GameLoop::PLAY;
    }
    // Puts a decided match back into play, so that a scripted match goes on past its winner.
    static void keep_playing(GameLoop& g)
    {
        if (g.game_state != GameLoop::PLAY && g.game_state != GameLoop::WAIT)
            g.game_state = GameLoop::PLAY;
    }
    static MarbleShooter& shooter(GameLoop& g, int player) { return *g.marble_shooter[player]; }

    static TitleScreen* title(GameLoop const& g) { return g.title; }
    static float game_alpha(GameLoop const& g) { return g.game_alpha; }
    static GameLoop::State state(GameLoop const& g) { return g.game_state; }
    static bool fading(GameLoop const& g) { return g.game_alpha > 0.0f && g.game_alpha < 1.0f; }
};

// Player 1 at the keyboard between matches, pressing keys through the platform library's key
// table as the keyboard driver would: at the title screen it presses start, confirms "New Game"
// and moves down to the New Game window's "Start" line and confirms it; in a match it touches
// nothing until it is time to leave, then presses Escape. Each press is held for one logic update
// and followed by a pause, so the controller sees every press and release.
class TitlePlayer {
public:
    // leave_after: updates to wait before Escape; with after_winner only updates once the match
    // is decided count, otherwise every update after the match has faded in.
    TitlePlayer(int leave_after, bool after_winner) : leave_after(leave_after), after_winner(after_winner) {}
    TitlePlayer(TitlePlayer const&) = delete;
    TitlePlayer& operator=(TitlePlayer const&) = delete;
    ~TitlePlayer() { release(); }

    // Call before each logic update's input.
    void step(GameLoop const& g)
    {
        release();
        if (pause > 0) {
            --pause;
            return;
        }
        TitleScreen* title = BenchAccess::title(g);
        if (!title) {
            in_match(g);
            return;
        }
        match_updates = 0;
        // The menus take input once the arena has faded out; a confirmed window ends it.
        if (BenchAccess::game_alpha(g) != 0.0f || title->done())
            return;
        std::string line;
        int value = 0;
        title->get_current_menu_value(line, value);
        // No line: the intro, the root menu or a window still opening; Enter starts or confirms.
        press(line.empty() || line == START_LINE ? KEY_ENTER : KEY_DOWN);
    }

private:
    static constexpr char const* START_LINE = "Start";
    static int const PAUSE_UPDATES = 8;  // between two presses

    void in_match(GameLoop const& g)
    {
        if (after_winner && BenchAccess::state(g) != GameLoop::WINNER)
            return;
        if (++match_updates < leave_after)
            return;
        match_updates = 0;
        press(KEY_ESC);
    }
    void press(int scancode)
    {
        key[scancode] = 1;
        held = scancode;
        pause = PAUSE_UPDATES;
    }
    void release()
    {
        if (held >= 0)
            key[held] = 0;
        held = -1;
    }

    int const leave_after;
    bool const after_winner;
    int match_updates = 0;
    int held = -1;
    int pause = 0;
};

#endif
