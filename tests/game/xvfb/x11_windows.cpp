/*
 * Walks the X server's window tree over a connection opened for that one walk and reports the
 * named windows it meets. Both viewable and describe run this walk with a callback of their own,
 * the first to filter and the second to print. A caller wraps such a check in eventually, because
 * the server maps and removes windows some time after the request.
 */
#include "x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace x11_windows {

namespace {

// Calls visit with the name and attributes of every named window below window.
void each_named(Display* display, ::Window window,
                const std::function<void(const char*, const XWindowAttributes&)>& visit)
{
    char* window_name = nullptr;
    if (XFetchName(display, window, &window_name) && window_name) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes))
            visit(window_name, attributes);
        XFree(window_name);
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        each_named(display, children[i], visit);
    // The list stays null for a window without children.
    if (children)
        XFree(children);
}

void each_named(const std::function<void(const char*, const XWindowAttributes&)>& visit)
{
    Display* display = XOpenDisplay(nullptr);
    // With no connection visit is never called, so viewable returns an empty list, as when no
    // window matches.
    if (!display)
        return;
    each_named(display, DefaultRootWindow(display), visit);
    XCloseDisplay(display);
}

}  // namespace

std::vector<Window> viewable(const std::string& name)
{
    std::vector<Window> found;
    each_named([&](const char* window_name, const XWindowAttributes& a) {
        if (name == window_name && a.map_state == IsViewable)
            found.push_back({a.width, a.height});
    });
    return found;
}

std::string describe()
{
    std::string text;
    each_named([&](const char* window_name, const XWindowAttributes& a) {
        text += std::string("\"") + window_name + "\" " + std::to_string(a.width) + "x" +
                std::to_string(a.height) + (a.map_state == IsViewable ? " viewable\n" : "\n");
    });
    return text;
}

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        // The condition is asked once more after the deadline, so a change during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace x11_windows
