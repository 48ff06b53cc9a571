// Feeds arbitrary bytes to the PNG decoder of the texture loader.
#include "tg7/src/texloaders2d/png_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0; // fmemopen needs a buffer
    std::FILE* const file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr)
        return 0;
    std::vector<unsigned char> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (tg7::decode_png(file, rgba, width, height) && rgba.size() != std::size_t(width) * height * 4)
        __builtin_trap();
    std::fclose(file);
    return 0;
}
