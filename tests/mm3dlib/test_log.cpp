/*
 * Checks that each log function writes to stderr, with its own prefix, while its switch is on. The
 * switches outlast a call, so logged() turns them all off before returning and later tests find
 * the silent default.
 */
#include "mm3dlib/log.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

// Runs all three log functions with the given switches and returns what reached stderr.
std::string logged(bool debug, bool warning, bool error)
{
    log_enable_debug(debug);
    log_enable_warning(warning);
    log_enable_error(error);
    testing::internal::CaptureStderr();
    log_debug("d %d\n", 1);
    log_warning("w %s", "two");
    log_error("e %u\n", 3u);
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_debug(false);
    log_enable_warning(false);
    log_enable_error(false);
    return out;
}

}  // namespace

TEST(LogTest, SilentByDefault)
{
    testing::internal::CaptureStderr();
    log_debug("d\n");
    log_warning("w\n");
    log_error("e\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LogTest, EachSwitchShowsItsPrefixedLine)
{
    EXPECT_EQ(logged(true, false, false), "debug:   d 1\n");
    // The log adds no newline of its own, so in the combined case the error text follows on the
    // same line.
    EXPECT_EQ(logged(false, true, false), "warning: w two");
    EXPECT_EQ(logged(false, false, true), "error:   e 3\n");
    EXPECT_EQ(logged(true, true, true), "debug:   d 1\nwarning: w twoerror:   e 3\n");
}
