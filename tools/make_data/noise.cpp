/*
 * Makes repeatable noise by hashing integer lattice cells, with no tables or stored state.
 * Gradient and cellular noise wrap the cell coordinates into the period before hashing, which is
 * what makes opposite edges match. The fractal sums call the gradient noise once per octave and
 * divide by the total weight, so periods and octave counts must be at least 1.
 */
#include "tools/make_data/noise.h"

#include <algorithm>
#include <cmath>

namespace make_data {

namespace {

int wrap(int i, int n)
{
    // The remainder keeps the sign of i: -1 % 8 is -1, which becomes 7.
    int const m = i % n;
    return m < 0 ? m + n : m;
}

std::uint32_t mix_bits(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

std::uint32_t lattice_hash(int x, int y, std::uint32_t seed)
{
    return mix_bits(std::uint32_t(x) * 0x8da6b343U ^ std::uint32_t(y) * 0xd8163841U ^ seed * 0xcb1ab31fU);
}

float fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float corner(int ix, int iy, float dx, float dy, std::uint32_t seed)
{
    float const angle = float(lattice_hash(ix, iy, seed) & 0xffff) * (6.28318531f / 65536.0f);
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

} // namespace

float hash01(int x, int y, std::uint32_t seed)
{
    // 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return float(lattice_hash(x, y, seed) & 0xffffff) / float(0x1000000);
}

float gradient_noise(float x, float y, int px, int py, std::uint32_t seed)
{
    float const fx = std::floor(x), fy = std::floor(y);
    int const x0 = int(fx), y0 = int(fy);
    float const dx = x - fx, dy = y - fy;
    int const ax = wrap(x0, px), bx = wrap(x0 + 1, px);
    int const ay = wrap(y0, py), by = wrap(y0 + 1, py);
    float const n00 = corner(ax, ay, dx, dy, seed);
    float const n10 = corner(bx, ay, dx - 1, dy, seed);
    float const n01 = corner(ax, by, dx, dy - 1, seed);
    float const n11 = corner(bx, by, dx - 1, dy - 1, seed);
    float const u = fade(dx), v = fade(dy);
    float const top = n00 + (n10 - n00) * u;
    float const bottom = n01 + (n11 - n01) * u;
    // Unit gradients peak at about 0.707 in the middle of a cell; the factor, the square root of
    // 2, stretches that to 1.
    return (top + (bottom - top) * v) * 1.41421356f;
}

float fbm(float x, float y, int px, int py, int octaves, std::uint32_t seed, float gain)
{
    float sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradient_noise(x, y, px, py, seed + std::uint32_t(o) * 101u);
        norm += amplitude;
        amplitude *= gain;
        x *= 2;
        y *= 2;
        // The period grows with the coordinates, so each octave still repeats over the caller's
        // original period.
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

float ridged(float x, float y, int px, int py, int octaves, std::uint32_t seed)
{
    float sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Noise 0 gives the crest value 1, while noise 0.2 gives 0.8, squared to 0.64.
        float const n = 1 - std::fabs(gradient_noise(x, y, px, py, seed + std::uint32_t(o) * 131u));
        sum += amplitude * n * n;
        norm += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

float cellular(float x, float y, int px, int py, std::uint32_t seed, float* second)
{
    float const fx = std::floor(x), fy = std::floor(y);
    int const cx = int(fx), cy = int(fy);
    float best = 1e9f, next = 1e9f;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            int const gx = cx + i, gy = cy + j;
            // Only the hash sees wrapped cells: with px = 8, cell 8 reuses the random offset of
            // cell 0 but stays placed at 8, so distances run on across the seam.
            int const hx = wrap(gx, px), hy = wrap(gy, py);
            float const ox = gx + hash01(hx, hy, seed);
            float const oy = gy + hash01(hx, hy, seed + 7u);
            float const d = std::hypot(x - ox, y - oy);
            if (d < best) {
                next = best;
                best = d;
            } else if (d < next) {
                next = d;
            }
        }
    }
    if (second != nullptr)
        *second = next;
    return best;
}

float smoothstep(float edge0, float edge1, float x)
{
    // The edges may be given in falling order: 0.075 and 0.04 yield 0 at 0.075 and 1 at 0.04.
    // Equal edges would divide by zero.
    float const t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

} // namespace make_data
