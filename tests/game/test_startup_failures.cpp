// Fatal paths of start-up: each ends the program with status 1 after its message, and an uncaught
// exception ends it through the terminate handler.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

TEST(StartupFailuresDeathTest, FatalErrorShowsItsMessageAndExitsWithStatusOne)
{
    EXPECT_EXIT(fatal_error("Error setting graphics mode:\n%s\n", "no mode"),
                testing::ExitedWithCode(1), "^Error setting graphics mode:\nno mode\n$");
}

TEST(StartupFailuresDeathTest, WithoutADisplayThePlatformDoesNotStartAndTheGameSaysSo)
{
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            init_prog();
        },
        testing::ExitedWithCode(1), "^Error starting Allegro:\n");
}

TEST(StartupFailuresDeathTest, TerminateHandlerReportsThenNamesTheException)
{
    EXPECT_DEATH(
        {
            std::set_terminate(win32_terminate);
            try {
                throw std::runtime_error("boom");
            } catch (...) {
                std::terminate();
            }
        },
        "^Error!: Unhandled exception!\n.*std::runtime_error.*boom");
}
