#ifndef KORVANADE_TESTS_GAME_TEMP_DIR_H
#define KORVANADE_TESTS_GAME_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// A fresh folder that is the working folder while the object lives, removed with its contents
// afterwards. The game reads and writes its configuration file in the working folder.
class ScopedTempCwd {
public:
    ScopedTempCwd() : old_cwd(std::filesystem::current_path())
    {
        char pattern[] = "/tmp/korvanade_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir = made ? made : "/tmp";
        std::filesystem::current_path(dir);
    }
    ~ScopedTempCwd()
    {
        std::filesystem::current_path(old_cwd);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScopedTempCwd(const ScopedTempCwd&) = delete;
    ScopedTempCwd& operator=(const ScopedTempCwd&) = delete;

    std::string const& path() const { return dir; }

private:
    std::filesystem::path old_cwd;
    std::string dir;
};

inline void write_file(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
