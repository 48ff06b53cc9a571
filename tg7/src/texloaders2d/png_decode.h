#ifndef TG7_PNG_DECODE_H
#define TG7_PNG_DECODE_H

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tg7 {

// Largest width or height, in pixels, that decode_png accepts.
constexpr std::uint32_t PNG_MAX_DIMENSION = 8192;

// Decodes the PNG read from file (positioned at its signature) into 8-bit RGBA rows,
// top row first. Returns false, with rgba unspecified, for anything that is not a whole,
// valid PNG of at most PNG_MAX_DIMENSION pixels each way. The file stays open.
bool decode_png(std::FILE* file, std::vector<unsigned char>& rgba, std::uint32_t& width,
                std::uint32_t& height);

} // namespace tg7

#endif
