// The texture files: format, sizes, seamless skies, the island's symmetric band, the brightness
// of the environment maps and the title picture's dark prompt band.

#include "tests/data/data_fixture.h"

#include "tools/make_data/textures.h"

#include "tg7/src/material.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/texture.h"
#include "tools/make_data/world.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using make_data::Image;
using make_data::Rgba;

std::vector<std::string> texture_files()
{
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(data_files::path("textures").c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string const name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                files.push_back(name);
        }
        ::closedir(dir);
    }
    return files;
}

Image load(std::string const& file)
{
    Image image;
    EXPECT_TRUE(make_data::read_png(data_files::path("textures/" + file), image)) << file;
    return image;
}

float difference(Rgba const& a, Rgba const& b)
{
    return (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b)) / 3;
}

float luminance(Rgba const& c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// How the colour step across the wrap (last column to first) compares with the steps between
// neighbouring columns inside the picture, line by line: the median over the lines of the wrap's
// step against twice the line's median step. At most 1 when the wrap looks like any place inside;
// a sharp edge of the picture that happens to fall on the wrap in a few lines does not count.
float seam_score(Image const& image, bool across_rows)
{
    int const n = across_rows ? image.height() : image.width();
    int const m = across_rows ? image.width() : image.height();
    auto at = [&](int along, int line) { return across_rows ? image.get(line, along) : image.get(along, line); };
    std::vector<float> ratios;
    for (int line = 0; line < m; ++line) {
        std::vector<float> steps;
        for (int i = 1; i < n; ++i)
            steps.push_back(difference(at(i - 1, line), at(i, line)));
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        float const typical = steps[steps.size() / 2];
        ratios.push_back(difference(at(n - 1, line), at(0, line)) / (2 * typical + 1.0f / 255));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

float column_seam_ratio(Image const& image)
{
    return seam_score(image, false);
}

float row_seam_ratio(Image const& image)
{
    return seam_score(image, true);
}

bool power_of_two(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

TEST(StoredSkies, each_kind_is_stored_turned_the_way_its_sphere_shows_it)
{
    Image upright(2, 2);
    upright.set(0, 0, Rgba(1, 0, 0));  // top left red
    upright.set(1, 0, Rgba(0, 1, 0));  // top right green
    upright.set(0, 1, Rgba(0, 0, 1));  // bottom left blue
    upright.set(1, 1, Rgba(1, 1, 1));  // bottom right white
    // Storm and city skies: turned half round, for t = 0 at the bottom pole and s running leftward.
    for (make_data::SkyKind kind : {make_data::SkyKind::STORM, make_data::SkyKind::CITY}) {
        Image const stored = make_data::store_sky(upright, kind);
        EXPECT_EQ(stored.get(0, 0).r, 1.0f);
        EXPECT_EQ(stored.get(0, 0).b, 1.0f);   // white now at the top left
        EXPECT_EQ(stored.get(1, 1).r, 1.0f);   // red at the bottom right
        EXPECT_EQ(stored.get(1, 1).g, 0.0f);
    }
    // The island band: only upside down, since its repeats are mirrored across anyway.
    Image const island = make_data::store_sky(upright, make_data::SkyKind::ISLAND);
    EXPECT_EQ(island.get(0, 0).b, 1.0f);       // blue at the top left
    EXPECT_EQ(island.get(0, 1).r, 1.0f);       // red at the bottom left
}

TEST(Textures, every_texture_is_an_8_bit_rgba_png_of_power_of_two_sides)
{
    std::vector<std::string> const files = texture_files();
    for (char const* needed : {"storm_clouds.png", "storm_clouds_env.png", "palm_trees.png", "palm_trees_env.png",
                               "sky_city_night.png", "sky_city_night_env.png", "title.png"})
        EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
    for (std::string const& file : files) {
        make_data::PngInfo info;
        ASSERT_TRUE(make_data::read_png_info(data_files::path("textures/" + file), info)) << file;
        EXPECT_EQ(info.color_type, 6) << file;
        EXPECT_EQ(info.bit_depth, 8) << file;
        EXPECT_TRUE(power_of_two(info.width) && power_of_two(info.height)) << file;
    }
}

TEST(Textures, skies_that_wrap_around_the_sphere_tile_without_a_seam)
{
    // The storm sky repeats both ways (its rows wrap at the horizon); the city sky turns through
    // its seam on the title screen.
    Image const storm = load("storm_clouds.png");
    EXPECT_LE(column_seam_ratio(storm), 1.0f);
    EXPECT_LE(row_seam_ratio(storm), 1.0f);
    EXPECT_LE(column_seam_ratio(load("sky_city_night.png")), 1.0f);
}

class ArenaTextures : public DataTest {};

TEST_F(ArenaTextures, surface_textures_repeat_without_a_seam)
{
    // The scene file's textures always repeat. The field floors map one texture exactly onto the
    // field, half a texel inside; every other surface repeats its texture along it.
    for (make_data::Theme theme : {make_data::Theme::STORM, make_data::Theme::ISLAND}) {
        std::unique_ptr<tg7::Scene> scene = data_files::load_scene(data_files::arena_scene(theme));
        tg7::Material const* floor = scene->lookup_group(make_data::FLOOR_GROUP)->get_material();
        for (tg7::Material const* m : scene->material_list()) {
            if (m == floor || m->get_texture(0) == nullptr)
                continue;
            std::string const file = m->get_texture(0)->get_filename();
            Image const image = load(file);
            EXPECT_LE(column_seam_ratio(image), 1.0f) << file;
            EXPECT_LE(row_seam_ratio(image), 1.0f) << file;
        }
    }
}

TEST(Textures, the_island_band_is_mirror_symmetric_with_plain_top_and_bottom_rows)
{
    Image const palms = load("palm_trees.png");
    float worst = 0;
    for (int y = 0; y < palms.height(); ++y)
        for (int x = 0; x < palms.width() / 2; ++x)
            worst = std::max(worst, difference(palms.get(x, y), palms.get(palms.width() - 1 - x, y)));
    EXPECT_LT(worst, 0.01f) << "its seam joins columns 0.1 and 0.9";
    for (int y : {0, palms.height() - 1}) {  // the clamped edges repeat these rows over the sky
        float spread = 0;
        for (int x = 1; x < palms.width(); ++x)
            spread = std::max(spread, difference(palms.get(0, y), palms.get(x, y)));
        EXPECT_LT(spread, 0.01f) << "row " << y;
    }
}

struct Brightness {
    float mean, max;
};

Brightness brightness_in_circle(Image const& map)
{
    double sum = 0;
    float top = 0;
    int count = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            float const dx = (x + 0.5f) / map.width() * 2 - 1, dy = (y + 0.5f) / map.height() * 2 - 1;
            if (dx * dx + dy * dy > 1)
                continue;
            Rgba const c = map.get(x, y);
            sum += luminance(c);
            top = std::max({top, c.r, c.g, c.b});
            ++count;
        }
    return {float(sum / count), top};
}

TEST(Textures, environment_maps_are_mostly_mid_dark_and_the_title_map_dark)
{
    // The gun shows lit × (1 - E) + colour × E; the storm's marbles show the map itself.
    for (char const* file : {"storm_clouds_env.png", "palm_trees_env.png"}) {
        Brightness const b = brightness_in_circle(load(file));
        EXPECT_GT(b.mean, 0.12f) << file;
        EXPECT_LT(b.mean, 0.45f) << file;
        EXPECT_GT(b.max, 0.7f) << file << " has highlights";
    }
    // The title map is added on top of the grey title.
    Brightness const city = brightness_in_circle(load("sky_city_night_env.png"));
    EXPECT_LE(city.max, 0.21f);
}

TEST(Textures, the_title_picture_keeps_the_prompt_band_dark_inside_the_visible_part)
{
    Image const title = load("title.png");
    ASSERT_EQ(title.width(), make_data::TITLE_SIZE);
    ASSERT_EQ(title.height(), make_data::TITLE_SIZE);
    namespace world = make_data::world;
    float const texels_per_unit = make_data::TITLE_SIZE / world::PICTURE_WIDTH;
    // The prompt's band on the 640 × 480 overlay, as the camera maps it onto the plane at 4:3
    // and 5:4 screens, with a margin.
    for (float aspect : {4.0f / 3, 5.0f / 4}) {
        float const half_h = world::TITLE_EYE[2] * std::tan(world::FOV_Y / 2 * 3.14159265f / 180);
        float const half_w = half_h * aspect;
        auto column = [&](float ox) { return (world::TITLE_EYE[0] - half_w + ox / 640 * 2 * half_w) * texels_per_unit; };
        auto row = [&](float oy) {
            return (world::PICTURE_HEIGHT - (world::TITLE_EYE[1] - half_h + oy / 480 * 2 * half_h)) * texels_per_unit;
        };
        float brightest = 0;
        for (int y = int(row(84)); y <= int(row(56)); ++y)
            for (int x = int(column(204)); x <= int(column(456)); ++x)
                brightest = std::max(brightest, luminance(title.get(x, y)));
        EXPECT_LT(brightest, 0.3f) << "\"Press start!\" is blended white over this band";
    }
    int lit = 0;
    for (int y = 0; y < make_data::TITLE_ROWS; ++y)
        for (int x = 0; x < title.width(); ++x)
            lit += luminance(title.get(x, y)) > 0.6f;
    EXPECT_GT(lit, 20000) << "the game's name stands out";
}

}  // namespace
