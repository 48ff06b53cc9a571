/*
 * Resamples RGB or RGBA pixels by nearest-neighbour sampling, mainly to give textures power-of-two
 * sides. texture_scale_need_scale tells whether that is needed; texture_scale_auto picks a target
 * for each side separately and hands the work to texture_scale_size, which fills a new buffer and
 * only reads the source.
 */
#include "texscale.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "log.h"

namespace
{

// The search for the nearest power of two stays below this size.
const unsigned MAX_SCALE_SIZE = 2048;

bool _is_power_of_two(unsigned n)
{
    // Without this exit the loop below would shift zero for ever.
    if (n == 0)
        return true;
    while ((n & 1) == 0)
        n >>= 1;
    return n == 1;
}

unsigned _get_best_scale_size(unsigned n)
{
    if (_is_power_of_two(n))
        return n;

    unsigned best = 2;
    int32_t bestDistance = std::abs(2 - static_cast<int32_t>(n));
    // The smaller size wins a tie: 6 is 2 away from both 4 and 8 and gives 4. The last candidate
    // is 1024, so 3000 gives 1024, while 4096 has already been returned unchanged.
    for (unsigned candidate = 2; candidate < MAX_SCALE_SIZE; candidate *= 2)
    {
        const int32_t distance = std::abs(static_cast<int32_t>(candidate) - static_cast<int32_t>(n));
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

int bytesPerPixel(Texture::Format_e format)
{
    return format == Texture::FORMAT_RGB ? 3 : 4;
}

// Nearest source index for a target index: round half up, kept inside the source.
int sampleIndex(int target, int newSize, int oldSize)
{
    // Shrinking 3 pixels to 2 picks sources 0 and 2. Growing 2 to 4, target 3 gives 3 / 4 * 2 +
    // 0.5 = 2, one past the end, and is pulled back to 1.
    const int source = static_cast<int>(static_cast<double>(target) / newSize * oldSize + 0.5);
    return source < oldSize ? source : oldSize - 1;
}

}  // namespace

bool texture_scale_need_scale(unsigned width, unsigned height)
{
    return !(_is_power_of_two(width) && _is_power_of_two(height));
}

unsigned char* texture_scale_auto(unsigned char* data, Texture::Format_e format, int& width,
                                  int& height)
{
    const int newWidth = static_cast<int>(_get_best_scale_size(static_cast<unsigned>(width)));
    const int newHeight = static_cast<int>(_get_best_scale_size(static_cast<unsigned>(height)));
    unsigned char* scaled = texture_scale_size(data, format, width, height, newWidth, newHeight);
    if (scaled)
    {
        width = newWidth;
        height = newHeight;
    }
    return scaled;
}

unsigned char* texture_scale_size(unsigned char* data, Texture::Format_e format, int oldWidth,
                                  int oldHeight, int newWidth, int newHeight)
{
    log_debug("scaling %s image from %d,%d to %d,%d\n",
              format == Texture::FORMAT_RGB ? "RGB" : "RGBA", oldWidth, oldHeight, newWidth,
              newHeight);

    if (oldWidth < 0 || oldHeight < 0 || newWidth < 0 || newHeight < 0)
        return nullptr;
    // With a zero target side there is nothing to copy: a null source is then accepted and the
    // result is a non-null array of length zero.
    const bool samples = newWidth > 0 && newHeight > 0;
    if (samples && (!data || oldWidth == 0 || oldHeight == 0))
        return nullptr;

    const int bpp = bytesPerPixel(format);
    // In 64 bits the product cannot wrap, even for the largest int sides, so the range check sees
    // the true size.
    const uint64_t bytes = static_cast<uint64_t>(newWidth) * static_cast<uint64_t>(newHeight) * bpp;
    if (bytes > static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return nullptr;
    unsigned char* scaled = new (std::nothrow) unsigned char[static_cast<size_t>(bytes)];
    if (!scaled)
        return nullptr;

    int sx = 0;
    int sy = 0;
    for (int y = 0; samples && y < newHeight; ++y)
    {
        sy = sampleIndex(y, newHeight, oldHeight);
        for (int x = 0; x < newWidth; ++x)
        {
            sx = sampleIndex(x, newWidth, oldWidth);
            const size_t from = (static_cast<size_t>(sy) * oldWidth + sx) * bpp;
            const size_t to = (static_cast<size_t>(y) * newWidth + x) * bpp;
            for (int b = 0; b < bpp; ++b)
                scaled[to + b] = data[from + b];
        }
    }

    // Source indexes never decrease along a row or column, so the last ones are the largest.
    log_debug("max sample = %d,%d\n", sx, sy);
    return scaled;
}
