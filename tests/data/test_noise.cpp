// The generator's noise: every kind tiles with its period, so the textures made from it repeat
// without a seam.

#include "tools/make_data/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Samples the noise functions on coarse grids and compares values, first between points whole
// periods apart and then against the range and spread expected of gradient noise.
TEST(Noise, every_kind_repeats_with_its_period)
{
    struct Case {
        char const* name;
        std::function<float(float, float)> f;
        // These must equal the periods passed inside the lambda beside them, or the shifts below
        // are not whole periods.
        int px, py;
    };
    Case const cases[] = {
        {"gradient", [](float x, float y) { return make_data::gradient_noise(x, y, 5, 3, 7); }, 5, 3},
        {"fbm", [](float x, float y) { return make_data::fbm(x, y, 4, 6, 5, 7); }, 4, 6},
        {"ridged", [](float x, float y) { return make_data::ridged(x, y, 4, 2, 3, 7); }, 4, 2},
        {"cellular", [](float x, float y) { return make_data::cellular(x, y, 3, 5, 7); }, 3, 5},
    };
    for (Case const& c : cases)
        for (float x = -1.3f; x < 3; x += 0.37f)
            for (float y = -0.7f; y < 2; y += 0.41f) {
                // The samples start below zero, so negative coordinates must wrap as well.
                float const v = c.f(x, y);
                EXPECT_NEAR(c.f(x + c.px, y), v, 1e-4f) << c.name;
                EXPECT_NEAR(c.f(x, y + c.py), v, 1e-4f) << c.name;
                // Shifts both axes at once, and x back by two periods.
                EXPECT_NEAR(c.f(x - 2 * c.px, y + c.py), v, 1e-4f) << c.name;
            }
}

TEST(Noise, gradient_noise_varies_and_stays_in_range)
{
    float lo = 1, hi = -1;
    for (float x = 0; x < 8; x += 0.13f)
        for (float y = 0; y < 8; y += 0.17f) {
            float const v = make_data::gradient_noise(x, y, 8, 8, 3);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_GE(lo, -1.01f);
    EXPECT_LE(hi, 1.01f);
    // Without this, a constant function would pass both range checks.
    EXPECT_GT(hi - lo, 0.8f);
}

}  // namespace
