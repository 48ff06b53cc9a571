// Text models from a font's glyph outlines: the outlines FreeType gives, grown and placed along
// the line, and the extruded text at its width, centred, one group per run.

#include "tests/data/data_fixture.h"
#include "tests/data/model_checks.h"

#include "tools/make_data/models_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using make_data::Outline;
using make_data::TextRun;
using make_data::TextStyle;

// Runs the text builder on the game font at two stages: first the flat outlines with PLAIN or a
// copy of it, then the whole extruded model. The outline tests measure the contours through signed
// area and x_extent, and the model test measures the finished mesh. Both builders report failure
// by returning false and filling an error string, so each success is asserted before its output is
// indexed.
std::string font()
{
    return data_files::path("fonts/game_font.ttf");
}

// The growth test copies this style and changes embolden alone, so a difference in stroke width
// there comes from that field.
TextStyle const PLAIN = {10, 1, 1, 0, 0};

// Scans the points of all contours for the lowest or highest x. An outline without points returns
// the starting value, 1e9 or -1e9.
double x_extent(Outline const& outline, bool low)
{
    double x = low ? 1e9 : -1e9;
    for (auto const& c : outline)
        for (auto const& p : c)
            x = low ? std::min(x, p.x) : std::max(x, p.x);
    return x;
}

TEST(TextOutlines, a_letter_with_a_counter_has_it_as_a_clockwise_hole)
{
    std::vector<Outline> outlines;
    std::string error;
    ASSERT_TRUE(make_data::text_outlines(font(), {{"O", "m", {}}}, PLAIN, outlines, error)) << error;
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(outlines[0].size(), 2u);
    // The font may list the letter's edge or its hole first, so the checks below sort the two by
    // sign: areas of 8 and -3 pass in either order.
    double const a = make_data::signed_area2(outlines[0][0]), b = make_data::signed_area2(outlines[0][1]);
    EXPECT_GT(std::max(a, b), 0);
    EXPECT_LT(std::min(a, b), 0);
    EXPECT_GT(std::max(a, b), -std::min(a, b)) << "the hole is smaller than the letter";
}

TEST(TextOutlines, runs_follow_each_other_along_the_line_and_growth_widens_the_strokes)
{
    std::vector<Outline> plain, grown;
    std::string error;
    // Three characters give two outlines, as the space has no contours, so plain[1] is the second
    // run's letter.
    std::vector<TextRun> const runs = {{"I", "a", {}}, {" I", "b", {}}};
    ASSERT_TRUE(make_data::text_outlines(font(), runs, PLAIN, plain, error)) << error;
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_GT(x_extent(plain[1], true), x_extent(plain[0], false) + 0.1) << "a space lies between the runs";
    TextStyle bold = PLAIN;
    bold.embolden = 0.05;
    ASSERT_TRUE(make_data::text_outlines(font(), runs, bold, grown, error)) << error;
    double const plain_stroke = x_extent(plain[0], false) - x_extent(plain[0], true);
    double const grown_stroke = x_extent(grown[0], false) - x_extent(grown[0], true);
    // The growth counts for the whole stroke, both sides together, not for each side.
    EXPECT_NEAR(grown_stroke - plain_stroke, 0.05, 0.01);
}

TEST(TextOutlines, a_missing_font_or_glyph_is_an_error)
{
    std::vector<Outline> outlines;
    std::string error;
    EXPECT_FALSE(make_data::text_outlines("/nonexistent/font.ttf", {{"A", "m", {}}}, PLAIN, outlines, error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // Emptied so that the next search can only find what the second call wrote.
    error.clear();
    // The first character has a glyph and the second has none, so one bad character within a run
    // fails the whole call.
    EXPECT_FALSE(make_data::text_outlines(font(), {{"A\x01", "m", {}}}, PLAIN, outlines, error));
    EXPECT_NE(error.find("no glyph"), std::string::npos) << error;
}

TEST(TextModel, is_its_width_wide_centred_with_a_group_per_run)
{
    Model model;
    std::string error;
    make_data::ModelColours const paint = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 10};
    ASSERT_TRUE(make_data::build_text_model(model, font(), {{"Go ", "first", paint}, {"on", "second", paint}},
                                            {20, 2, 1.2, 0.04, 0.02}, error))
        << error;
    model_checks::Box const box = model_checks::bounds(model);
    EXPECT_NEAR(box.max[0] - box.min[0], 20, 1e-9);
    EXPECT_NEAR(box.min[0] + box.max[0], 0, 1e-9);
    EXPECT_NEAR(box.min[1] + box.max[1], 0, 1e-9);
    // The depth of 2 is split evenly about z = 0, giving -1 to 1.
    EXPECT_NEAR(box.min[2], -1, 1e-9);
    EXPECT_NEAR(box.max[2], 1, 1e-9);
    ASSERT_EQ(model.getGroupCount(), 2);
    EXPECT_STREQ(model.getTextureName(model.getGroupTextureId(0)), "first");
    EXPECT_STREQ(model.getTextureName(model.getGroupTextureId(1)), "second");
    model_checks::Report const report = model_checks::check_closed_and_outward(model);
    EXPECT_TRUE(report.ok()) << report.text();
}

} // namespace
