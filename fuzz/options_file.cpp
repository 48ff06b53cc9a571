// Fuzzes the reader of the options file: whatever the file holds, every value the reader keeps lies
// within its field's range.
#include "gameoptions.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// A folder of the fuzzer's own, where the reader finds its file while it is the working folder.
struct WorkFolder {
    std::string path;
    WorkFolder()
    {
        char pattern[] = "/tmp/fuzz_options_file_XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Makes the folder the working folder for one input; the fuzzer's own relative paths (its corpus)
// need the old one back afterwards.
struct InFolder {
    std::filesystem::path const old = std::filesystem::current_path();
    explicit InFolder(std::string const& path) { std::filesystem::current_path(path); }
    ~InFolder() { std::filesystem::current_path(old); }
};

// Swallows the reader's warnings, which would otherwise fill the fuzzer's log.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WorkFolder const folder;
    static NullBuffer null_buffer;
    std::streambuf* const old_buffer = std::cerr.rdbuf(&null_buffer);
    InFolder const in_folder(folder.path);
    {
        std::ofstream out("korvanade.cfg", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        GameOptions o;  // no game attached: nothing is written back
        check(o.load_ok);
        check(o.screen_res >= SR_320_240 && o.screen_res <= SR_NO_CHANGE);
        check(o.game_points == 5 || o.game_points == 10 || o.game_points == 15);
        check(o.ai_level >= 0 && o.ai_level <= 3);
        check(o.arena == 0 || o.arena == 1);
        check(o.puck_pos >= 0 && o.puck_pos <= 2);
        const int words[] = {o.motion_control, o.dynamite, o.marble_size, o.beach_balls, o.element};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < i; ++j)
                check(words[i] == 0 || words[i] != words[j]);
    }
    std::cerr.rdbuf(old_buffer);
    return 0;
}
