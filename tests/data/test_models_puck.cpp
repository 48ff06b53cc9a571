// The puck's star: the game scales it by 0.12474808 and spins it about y round the puck's centre,
// which lies on the floor, so the star lies flat on y = 0 about the y axis, five-pointed, with its
// points reaching the puck's radius of 0.8 after the scaling.

#include "tests/data/model_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using model_checks::Point;

constexpr double PI = 3.14159265358979323846;
constexpr double GAME_SCALE = 0.12474808;
constexpr double PUCK_RADIUS = 0.8;

class Star : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model_checks::read_data_model("star_puck.mm3d", model));
        corners = model_checks::triangle_corners(*model);
    }

    // The star's reach from the y axis at a height, towards angle degrees from +x (towards -z).
    double reach(double angle, double height) const
    {
        double const a = angle * PI / 180;
        return model_checks::ray_hit(corners, {0, height, 0}, {std::cos(a), 0, -std::sin(a)});
    }

    std::unique_ptr<Model> model;
    std::vector<Point> corners;
};

TEST_F(Star, lies_flat_on_the_floor_two_to_four_units_thick)
{
    model_checks::Box const box = model_checks::bounds(*model);
    EXPECT_NEAR(box.min[1], 0, 1e-6);
    EXPECT_GE(box.max[1], 2);
    EXPECT_LE(box.max[1], 4);
}

TEST_F(Star, is_centred_on_the_y_axis)
{
    double volume = 0;
    Point centre = {0, 0, 0};
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Point const &a = corners[i], &b = corners[i + 1], &c = corners[i + 2];
        double const v = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                          a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        volume += v;
        for (int k = 0; k < 3; ++k)
            centre[k] += v * (a[k] + b[k] + c[k]) / 4;
    }
    ASSERT_GT(volume, 0);
    EXPECT_NEAR(centre[0] / volume, 0, 0.01);
    EXPECT_NEAR(centre[2] / volume, 0, 0.01);
}

TEST_F(Star, has_five_even_points_reaching_the_puck_radius_once_scaled)
{
    double const height = 0.2;
    std::vector<double> r;
    for (int angle = 0; angle < 360; ++angle) {
        r.push_back(reach(angle, height));
        ASSERT_GT(r.back(), 0) << "no side at " << angle << " degrees";
    }
    double const longest = *std::max_element(r.begin(), r.end());
    EXPECT_NEAR(longest * GAME_SCALE, PUCK_RADIUS, 0.03);
    std::vector<int> tips, notches;
    for (int i = 0; i < 360; ++i) {
        double const before = r[(i + 359) % 360], here = r[i], after = r[(i + 1) % 360];
        if (here >= before && here > after && here > 0.9 * longest)
            tips.push_back(i);
        if (here <= before && here < after && here < 0.55 * longest)
            notches.push_back(i);
    }
    ASSERT_EQ(tips.size(), 5u);
    EXPECT_EQ(notches.size(), 5u);
    for (std::size_t i = 0; i < tips.size(); ++i) {
        int const gap = (tips[(i + 1) % tips.size()] - tips[i] + 360) % 360;
        EXPECT_NEAR(gap, 72, 2) << "between the points at " << tips[i] << " and the next";
    }
}

} // namespace
