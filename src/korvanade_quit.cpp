// Quitting from outside the game: the quit signals, the window's close button, and the game's X
// error handlers, which tell when the window or the display's connection is gone.

#include "korvanade.h"

#include <allegro.h>
#include <xalleg.h>

#include <GL/glx.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// GLX's error for a drawable that does not exist, counted from the extension's first error code.
const int GLX_BAD_DRAWABLE = 2;

const int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Set by the first quit signal; a signal handler may only touch a lock-free flag. Two signals
// taken at once by two threads still count as a first and a second.
std::atomic<int> quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the quit flag is set in a signal handler");
std::atomic<bool> close_request{false};
std::atomic<bool> window_lost{false};
// The window whose errors mean it is gone; 0 while a mode set replaces it.
std::atomic<unsigned long> watched_window{0};
std::atomic<int> glx_error_base{-1};
XErrorHandler next_error_handler = nullptr;

void on_quit_signal(int sig)
{
    if (quit_signal.exchange(1) == 0)
        return;
    // A game that did not end at the first signal still ends at the second: the signal's own
    // action, once this handler returns and the signal is no longer blocked.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void on_close_button()
{
    close_request = true;
}

bool names_a_lost_drawable(XErrorEvent const& e)
{
    const unsigned long window = watched_window;
    if (window == 0 || e.resourceid != window)
        return false;
    const int glx_base = glx_error_base;
    return e.error_code == BadWindow || e.error_code == BadDrawable ||
           (glx_base >= 0 && e.error_code == glx_base + GLX_BAD_DRAWABLE);
}

// Runs wherever Xlib reads the error, under its lock: no X call here.
int on_x_error(Display* display, XErrorEvent* e)
{
    if (names_a_lost_drawable(*e)) {
        window_lost = true;
        return 0;
    }
    return next_error_handler ? next_error_handler(display, e) : 0;
}

// Xlib ends the process when this returns, and the platform library's exit handler would then
// wait on the dead connection; so the game ends here, whatever thread met the loss.
int on_x_io_error(Display* display)
{
    std::string message = "The connection to the X display ";
    const char* name = display ? DisplayString(display) : nullptr;
    message += name ? name : "";
    message += " was lost; the game ends.";
    exit_keeping_options(message.c_str());
}

}  // namespace

void install_quit_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    action.sa_flags = SA_RESTART;  // the platform library's threads are not woken with EINTR
    sigemptyset(&action.sa_mask);
    for (int sig : QUIT_SIGNALS)
        sigaction(sig, &action, nullptr);
}

void install_close_button()
{
    set_close_button_callback(on_close_button);
}

void watch_game_window()
{
    // The mode set installed the OpenGL library's own error handler in front of the game's.
    const XErrorHandler previous = XSetErrorHandler(on_x_error);
    if (previous != on_x_error)
        next_error_handler = previous;
    XSetIOErrorHandler(on_x_io_error);

    XLOCK();
    int error_base = -1;
    int event_base = -1;
    if (_xwin.display && glXQueryExtension(_xwin.display, &error_base, &event_base))
        glx_error_base = error_base;
    watched_window = _xwin.window;
    XUNLOCK();
}

void unwatch_game_window()
{
    watched_window = 0;
}

bool quit_requested()
{
    return quit_signal != 0 || close_request;
}

void end_if_window_lost()
{
    if (window_lost)
        exit_keeping_options("The game's window was destroyed from outside; the game ends.");
}
