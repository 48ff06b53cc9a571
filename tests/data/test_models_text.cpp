// The text models: the winner texts ("Player 1 wins", "Player 2 wins", "CPU wins"), drawn at half
// size over the field and spun about y, and the title "KORVANADE", drawn at (0, 15, -80) and
// spun about y. Each is centred on the y axis at its width, and reads as its words from the
// front: its silhouette matches the words set in the game font far better than mirrored or
// upside down.

#include "tests/data/data_fixture.h"
#include "tests/data/model_checks.h"

#include "tools/make_data/gl_context.h"
#include "tools/make_data/glyphs.h"
#include "tools/make_data/image.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using make_data::Image;
using model_checks::Box;

struct TextModel {
    char const* file;
    char const* words;
    double min_width, max_width;
    double min_height, max_height;   // of the ink, capitals and descenders included
};

TextModel const TEXT_MODELS[] = {
    {"winner_text_p1.mm3d", "Player 1 wins", 38, 42, 4, 12},
    {"winner_text_p2.mm3d", "Player 2 wins", 38, 42, 4, 12},
    {"winner_text_cpu.mm3d", "CPU wins", 38, 42, 4, 12},
    {"korvanade_text.mm3d", "KORVANADE", 60, 70, 10, 12},
};

void PrintTo(TextModel const& t, std::ostream* os)
{
    *os << t.file;
}

constexpr double MAX_OFF_CENTRE = 0.05;   // of the ink box's centre from the axes, model units
constexpr double MIN_DEPTH = 1, MAX_DEPTH = 6;

// Silhouettes are compared on a grid of this many cells across the ink box.
constexpr int GRID_W = 320, GRID_H = 64;
constexpr double MIN_MATCH = 0.75;        // share of the inked cells near the other's ink
constexpr double MIN_LEAD = 0.12;         // over the silhouette mirrored or turned upside down

using Mask = std::vector<bool>;

// The model drawn flat from the front (+z, y up) over exactly its ink box.
Mask model_silhouette(Model& model, Box const& box)
{
    make_data::RenderTarget target(GRID_W, GRID_H);
    EXPECT_TRUE(target.ok());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, GRID_W, GRID_H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(box.min[0], box.max[0], box.min[1], box.max[1], -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 1, 1);
    model.draw(Model::DRAWOPT_NONE, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFinish();
    Image const image = target.read();
    glPopAttrib();
    Mask mask(GRID_W * GRID_H);
    for (int y = 0; y < GRID_H; ++y)
        for (int x = 0; x < GRID_W; ++x)
            mask[y * GRID_W + x] = image.get(x, y).r > 0.5f;
    return mask;
}

// The words set in the font, their ink box stretched over the grid.
Mask font_silhouette(std::string const& words, std::string const& font_path)
{
    make_data::Font font;
    EXPECT_TRUE(font.open(font_path));
    float const size = 200;
    Image page(font.paint_width(words, size) + 100, 400, make_data::Rgba(0, 0, 0, 1));
    font.paint(page, words, size, 50, 300, make_data::Rgba(1, 1, 1, 1));
    int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.get(x, y).r > 0.5f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    Mask mask(GRID_W * GRID_H, false);
    if (x1 < 0)
        return mask;
    for (int y = 0; y < GRID_H; ++y)
        for (int x = 0; x < GRID_W; ++x) {
            int const px = x0 + (x * 2 + 1) * (x1 - x0 + 1) / (2 * GRID_W);
            int const py = y0 + (y * 2 + 1) * (y1 - y0 + 1) / (2 * GRID_H);
            mask[y * GRID_W + x] = page.get(px, py).r > 0.5f;
        }
    return mask;
}

// The share of the inked cells of either silhouette that lie within a cell of the other's ink,
// so that the stroke weight of the extruded letters counts for little.
double match(Mask const& a, Mask const& b)
{
    auto near_ink = [](Mask const& m, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int const nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < GRID_W && ny >= 0 && ny < GRID_H && m[ny * GRID_W + nx])
                    return true;
            }
        return false;
    };
    int inked = 0, close = 0;
    for (int y = 0; y < GRID_H; ++y)
        for (int x = 0; x < GRID_W; ++x) {
            if (a[y * GRID_W + x]) {
                ++inked;
                close += near_ink(b, x, y);
            }
            if (b[y * GRID_W + x]) {
                ++inked;
                close += near_ink(a, x, y);
            }
        }
    return inked == 0 ? 0 : double(close) / inked;
}

Mask mirrored(Mask const& m)
{
    Mask out(m.size());
    for (int y = 0; y < GRID_H; ++y)
        for (int x = 0; x < GRID_W; ++x)
            out[y * GRID_W + x] = m[y * GRID_W + GRID_W - 1 - x];
    return out;
}

Mask upside_down(Mask const& m)
{
    Mask out(m.size());
    for (int y = 0; y < GRID_H; ++y)
        for (int x = 0; x < GRID_W; ++x)
            out[y * GRID_W + x] = m[(GRID_H - 1 - y) * GRID_W + x];
    return out;
}

class TextModels : public DataTest, public ::testing::WithParamInterface<TextModel> {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(model_checks::read_data_model(GetParam().file, model));
        box = model_checks::bounds(*model);
    }
    std::unique_ptr<Model> model;
    Box box;
};

TEST_P(TextModels, are_centred_on_the_y_axis_at_their_size)
{
    TextModel const& t = GetParam();
    double const width = box.max[0] - box.min[0], height = box.max[1] - box.min[1];
    double const depth = box.max[2] - box.min[2];
    EXPECT_GE(width, t.min_width);
    EXPECT_LE(width, t.max_width);
    EXPECT_GE(height, t.min_height);
    EXPECT_LE(height, t.max_height);
    EXPECT_GE(depth, MIN_DEPTH);
    EXPECT_LE(depth, MAX_DEPTH);
    EXPECT_NEAR((box.min[0] + box.max[0]) / 2, 0, MAX_OFF_CENTRE);
    EXPECT_NEAR((box.min[1] + box.max[1]) / 2, 0, MAX_OFF_CENTRE);
    EXPECT_NEAR((box.min[2] + box.max[2]) / 2, 0, MAX_OFF_CENTRE);
}

TEST_P(TextModels, read_as_their_words_from_the_front)
{
    Mask const drawn = model_silhouette(*model, box);
    Mask const words = font_silhouette(GetParam().words, data_files::path("fonts/game_font.ttf"));
    double const upright = match(drawn, words);
    EXPECT_GE(upright, MIN_MATCH);
    EXPECT_GE(upright - match(mirrored(drawn), words), MIN_LEAD) << "upright " << upright;
    EXPECT_GE(upright - match(upside_down(drawn), words), MIN_LEAD) << "upright " << upright;
}

INSTANTIATE_TEST_SUITE_P(Texts, TextModels, ::testing::ValuesIn(TEXT_MODELS),
                         [](::testing::TestParamInfo<TextModel> const& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
