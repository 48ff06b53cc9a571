#ifndef KORVANADE_TESTS_GAME_X11_WINDOWS_H
#define KORVANADE_TESTS_GAME_X11_WINDOWS_H

#include <functional>
#include <string>
#include <vector>

// What the X server shows: the viewable windows of a name, found on a connection of the test's own.
namespace x11_windows {

struct Window {
    int width;
    int height;
};

// Every viewable window whose name is exactly name, at any depth below the root.
std::vector<Window> viewable(const std::string& name);

// Every named window with its size and whether it is viewable, one a line: for failure messages.
std::string describe();

// Polls until the condition holds or about two seconds have passed; returns the last answer.
bool eventually(const std::function<bool()>& condition);

}  // namespace x11_windows

#endif
