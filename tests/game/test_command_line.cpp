// The command line: the four options compared exactly, every other argument reported and skipped.

#include "korvanade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One run's parsed options together with the text the parser wrote to stderr, so that a case can
// check both.
struct Parsed {
    CommandLine cl;
    std::string err;
};

// Takes its arguments by value because argv needs writable char pointers. They point into the
// strings in args, which live until the function returns.
Parsed parse(std::vector<std::string> args)
{
    // The program name takes argv[0], which the parser must skip: the empty row expects no report
    // of "korvanade". It goes in before any pointer is taken, since the insertion moves the
    // strings.
    args.insert(args.begin(), "korvanade");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // Closes the array with a null pointer as main's argv is closed. The count passed on comes
    // from args, so it leaves this entry out.
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    Parsed p{parse_command_line(static_cast<int>(args.size()), argv.data()), ""};
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

}  // namespace

TEST(CommandLine, ArgumentTable)
{
    struct Case {
        std::vector<std::string> args;
        bool mute, fullscreen, show_fps, skip_title;
        std::string err;
    };
    // The message has two spaces before the argument. " -mute" therefore shows three, and the
    // empty argument leaves two before the line end.
    const std::vector<Case> cases = {
        {{}, false, false, false, false, ""},
        {{"-mute"}, true, false, false, false, ""},
        {{"-fullscreen"}, false, true, false, false, ""},
        {{"-show_fps"}, false, false, true, false, ""},
        {{"-skiptitle"}, false, false, false, true, ""},
        {{"-skiptitle", "-show_fps", "-fullscreen", "-mute"}, true, true, true, true, ""},
        {{"-mute", "-mute"}, true, false, false, false, ""},
        // Letter case, partial and longer words, and other spellings are all unknown.
        {{"-FullScreen"}, false, false, false, false,
         "Unknown command line argument:  -FullScreen\n"},
        {{"-mut", "-mutex", "mute", "--mute", " -mute", ""}, false, false, false, false,
         "Unknown command line argument:  -mut\n"
         "Unknown command line argument:  -mutex\n"
         "Unknown command line argument:  mute\n"
         "Unknown command line argument:  --mute\n"
         "Unknown command line argument:   -mute\n"
         "Unknown command line argument:  \n"},
        // Parsing goes on past an unknown argument.
        {{"-x", "-mute", "-show-fps", "-skiptitle"}, true, false, false, true,
         "Unknown command line argument:  -x\nUnknown command line argument:  -show-fps\n"},
    };
    for (const Case& c : cases) {
        // Brackets keep an empty argument or a leading space visible in a failure message.
        std::string label;
        for (const std::string& a : c.args)
            label += "[" + a + "]";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.cl.mute, c.mute) << label;
        EXPECT_EQ(p.cl.fullscreen, c.fullscreen) << label;
        EXPECT_EQ(p.cl.show_fps, c.show_fps) << label;
        EXPECT_EQ(p.cl.skip_title, c.skip_title) << label;
        EXPECT_EQ(p.err, c.err) << label;
    }
}

TEST(CommandLine, FullscreenClearsTheWindowFlagAndNothingElse)
{
    set_video_config(SR_1024_768, 1);
    apply_command_line(CommandLine{});
    ScreenResolution sr;
    // Starts as the opposite of the expected value, so the check passes only if get_video_config
    // writes it.
    bool windowed = false;
    get_video_config(sr, windowed);
    EXPECT_EQ(sr, SR_1024_768);
    EXPECT_TRUE(windowed);

    CommandLine cl;
    cl.fullscreen = true;
    apply_command_line(cl);
    get_video_config(sr, windowed);
    EXPECT_EQ(sr, SR_1024_768);
    EXPECT_FALSE(windowed);
    // The video configuration outlives the test, so a windowed 800 by 600 is set for whatever runs
    // next.
    set_video_config(SR_800_600, 1);
}
