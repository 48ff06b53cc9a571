// The marble shooter's model as the game places it: drawn unscaled with its origin at the swivel
// pivot (0, 1.75, ±14), turned about y by up to 40 degrees either way, while the game carries each
// marble along y = 3·5^(-x/2) - 1 in the model's x-y plane from x = 0 to its release near 4.47.

#include "tests/data/model_checks.h"

#include "tools/make_data/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using model_checks::Point;
namespace world = make_data::world;

constexpr double PI = 3.14159265358979323846;
constexpr double RELEASE_X = 4.47;       // where the 18th barrel step lets a marble go
constexpr double MIN_BORE = 0.25;        // clearance round the marbles' centre line
constexpr double MAX_WALL = 0.6;         // the barrel's wall lies within this of the centre line
constexpr double MAX_SWIVEL = 40;        // degrees either side of the base direction
// Model heights of the platform top the gun stands on, of the pit's back wall in front of it and
// of the floor of the field further on.
double const PLATFORM = world::PLATFORM_TOP - world::SHOOTER_Y;
double const PIT_BACK_TOP = world::PIT_BACK_TOP - world::SHOOTER_Y;
double const FIELD_FLOOR = 0 - world::SHOOTER_Y;
// How far in front of the pivot the pit's back wall stands, in the barrel's direction at angle 0.
double const PIT_BACK_AHEAD = world::SHOOTER_Z - world::PIT_BACK;

double path_y(double x)
{
    return 3 * std::pow(5.0, -x / 2) - 1;
}

Point path_point(double x)
{
    return {x, path_y(x), 0};
}

Point path_direction(double x)
{
    double const slope = -1.5 * std::log(5.0) * std::pow(5.0, -x / 2);
    double const l = std::hypot(1.0, slope);
    return {1 / l, slope / l, 0};
}

// How far ahead of the pivot a model point lies, in the direction the game shoots towards,
// with the gun turned by angle degrees (the game turns it about y by base + 90 + angle).
double ahead(Point const& p, double angle)
{
    double const a = angle * PI / 180;
    return p[0] * std::cos(a) + p[2] * std::sin(a);
}

class Gun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model_checks::read_data_model("ball_gun.mm3d", model));
        corners = model_checks::triangle_corners(*model);
    }
    std::unique_ptr<Model> model;
    std::vector<Point> corners;
};

TEST_F(Gun, leaves_the_marble_path_a_clear_bore)
{
    for (double x = 0; x <= RELEASE_X + 1e-9; x += 0.05)
        EXPECT_GE(model_checks::distance_to_mesh(corners, path_point(x)), MIN_BORE) << "at x = " << x;
}

TEST_F(Gun, has_a_barrel_round_the_path_open_at_the_muzzle)
{
    for (double x = 0.3; x <= RELEASE_X - 0.1; x += 0.25) {
        Point const d = path_direction(x);
        Point const across = {-d[1], d[0], 0};
        for (int k = 0; k < 8; ++k) {
            double const a = 2 * PI * k / 8;
            Point const ray = {across[0] * std::cos(a), across[1] * std::cos(a), std::sin(a)};
            double const wall = model_checks::ray_hit(corners, path_point(x), ray);
            EXPECT_GT(wall, 0) << "no barrel wall at x = " << x << " towards " << k * 45 << " degrees";
            EXPECT_LT(wall, MAX_WALL) << "at x = " << x << " towards " << k * 45 << " degrees";
        }
    }
    EXPECT_LT(model_checks::ray_hit(corners, path_point(RELEASE_X), path_direction(RELEASE_X)), 0)
        << "the muzzle is closed";
}

TEST_F(Gun, stands_on_the_platform_with_its_foot_on_the_swivel_axis)
{
    double foot = 1e9;
    for (Point const& p : corners)
        if (std::hypot(p[0], p[2]) < 0.5)
            foot = std::min(foot, p[1]);
    EXPECT_NEAR(foot, PLATFORM, 1e-4);
    model_checks::Box const box = model_checks::bounds(*model);
    EXPECT_GT(box.min[1], FIELD_FLOOR + 0.2) << "the muzzle scrapes the field";
    EXPECT_LT(box.max[1], 3.5);
    EXPECT_LT(std::max(-box.min[2], box.max[2]), 1.2);
    EXPECT_GT(box.min[0], -1.2);
}

// Behind the pit's back wall the gun stays above the platform, and where it reaches over the
// wall it passes above the wall's top, at every angle the gun can turn to.
TEST_F(Gun, clears_the_platform_and_the_pit_back_at_every_swivel_angle)
{
    for (double angle = -MAX_SWIVEL; angle <= MAX_SWIVEL; angle += 5)
        for (std::size_t t = 0; t + 2 < corners.size(); t += 3)
            for (int c = 0; c < 3; ++c) {
                Point const& p = corners[t + c];
                Point const& q = corners[t + (c + 1) % 3];
                double const fp = ahead(p, angle) - PIT_BACK_AHEAD, fq = ahead(q, angle) - PIT_BACK_AHEAD;
                if (fp <= 0) {
                    ASSERT_GE(p[1], PLATFORM - 1e-4) << "behind the pit at " << angle << " degrees";
                }
                if (fp * fq < 0) {
                    double const y = p[1] + (q[1] - p[1]) * fp / (fp - fq);
                    ASSERT_GE(y, PIT_BACK_TOP - 1e-4) << "through the pit back at " << angle << " degrees";
                }
            }
}

} // namespace
