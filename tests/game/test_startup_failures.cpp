// Fatal paths of start-up: each ends the program with status 1 after its message, and an uncaught
// exception ends it through the terminate handler.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

// Runs the failing start-up paths as gtest death tests: each statement executes in a child
// process, whose exit and stderr are matched against a pattern. Changes to the environment or the
// terminate handler end with that child and do not reach other tests.
TEST(StartupFailuresDeathTest, FatalErrorShowsItsMessageAndExitsWithStatusOne)
{
    EXPECT_EXIT(fatal_error("Error setting graphics mode:\n%s\n", "no mode"),
                testing::ExitedWithCode(1), "^Error setting graphics mode:\nno mode\n$");
}

TEST(StartupFailuresDeathTest, WithoutADisplayThePlatformDoesNotStartAndTheGameSaysWhy)
{
    struct Case {
        const char* display;  // null: not set
        const char* message;
    };
    // Unset and empty are separate cases: the first has its own wording, the second shows the
    // empty value in quotes.
    const Case cases[] = {
        {nullptr, "^Error starting Allegro:\nNo X display could be opened: DISPLAY is not set\n$"},
        {"", "^Error starting Allegro:\nNo X display could be opened: DISPLAY is \"\"\n$"},
        {":9731", "^Error starting Allegro:\nNo X display could be opened: DISPLAY is \":9731\"\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "(not set)");
        EXPECT_EXIT(
            {
                if (c.display)
                    setenv("DISPLAY", c.display, 1);
                else
                    unsetenv("DISPLAY");
                init_prog();
            },
            testing::ExitedWithCode(1), c.message);
    }
}

TEST(StartupFailuresDeathTest, TerminateHandlerReportsThenNamesTheException)
{
    // EXPECT_DEATH accepts a signal or any nonzero status, so only the message is pinned here.
    EXPECT_DEATH(
        {
            std::set_terminate(win32_terminate);
            try {
                throw std::runtime_error("boom");
            } catch (...) {
                // Inside the catch block the exception is still the current one when the handler
                // runs.
                std::terminate();
            }
        },
        "^Error!: Unhandled exception!\n.*std::runtime_error.*boom");
}
