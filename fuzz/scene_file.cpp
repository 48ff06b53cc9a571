// Fuzzes the scene file reader. It runs without an OpenGL context: textures come from a loader that
// only hands out names, and the library's OpenGL calls do nothing.
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

unsigned int name_only_loader(std::string const&, bool&, int& width, int& height, int&)
{
    width = height = 1;
    return 1;
}

// The file each input is written to; removed when the fuzzer exits.
struct InputFile {
    std::string const path = "/tmp/fuzz_scene_file_" + std::to_string(::getpid()) + ".tg7";
    ~InputFile() { std::remove(path.c_str()); }
};

std::string const& input_path()
{
    static InputFile const file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static bool const ready = [] {
        tg7::Texture2D::set_texture_loader(&name_only_loader);
        tg7::Texture::set_search_path("textures");
        return true;
    }();
    (void)ready;
    {
        std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    try {
        tg7::Scene scene(input_path());
    } catch (tg7::exGeneric const&) {
        // Refusing a malformed file is the expected outcome.
    }
    return 0;
}
