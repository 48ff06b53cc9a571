// The fonts and music copied into data/: present with their licences, readable, and the game font
// narrow enough for the fixed texts of the menu windows, measured as the game measures them.

#include "tests/data/data_fixture.h"

#include "tools/make_data/glyphs.h"
#include "tools/make_data/world.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using make_data::world::MAIN_FONT_SIZE;

std::string read_file(std::string const& relative)
{
    std::ifstream in(data_files::path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Fonts, both_fonts_open_and_carry_their_licence)
{
    for (char const* font : {"fonts/free_sans.ttf", "fonts/game_font.ttf"}) {
        make_data::Font face;
        EXPECT_TRUE(face.open(data_files::path(font))) << font;
    }
    EXPECT_NE(read_file("fonts/free_sans.copyright").find("Font Exception"), std::string::npos);
    EXPECT_NE(read_file("fonts/game_font.copyright").find("ParaType-Free-Font-License"), std::string::npos);
}

TEST(Music, both_modules_are_tracker_files_with_their_licence)
{
    EXPECT_EQ(read_file("music/uc-ntend.xm").substr(0, 17), "Extended Module: ");
    std::string const pod = read_file("music/pod.s3m");
    ASSERT_GT(pod.size(), 48u);
    EXPECT_EQ(pod.substr(44, 4), "SCRM");
    EXPECT_NE(read_file("music/uc-ntend.copyright").find("BSD-3"), std::string::npos);
    EXPECT_NE(read_file("music/pod.copyright").find("music.s3m was put in the public domain"), std::string::npos);
}

class GameFont : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.open(data_files::path("fonts/game_font.ttf"))); }
    make_data::Font font;
};

struct MenuLine {
    char const* name;
    std::vector<char const*> values;
};

// Every value line of the New Game, Options and Special Options windows.
std::vector<MenuLine> const menu_lines = {
    {"Play to", {"5", "10", "15"}},
    {"Opponent", {"Cpu", "Human"}},
    {"Opponent Level", {"Idiot", "Keen", "Master", "Insane"}},
    {"Arena theme", {"Storm", "Island"}},
    {"Puck position", {"Center", "Random", "Moving"}},
    {"Shadows", {"On", "Off"}},
    {"Stenciling", {"On", "Off"}},
    {"Reflections", {"On", "Off"}},
    {"Flash Lightning", {"On", "Off"}},
    {"Environment Mapping", {"On", "Off"}},
    {"Vertical retrace sync", {"On", "Off"}},
    {"Marble detail", {"Low", "Medium", "High"}},
    {"Video resolution", {"320x240", "640x480", "800x600", "1024x768", "1280x1024"}},
    {"Video mode", {"Window", "Fullscreen"}},
    {"Motion speed", {"Slow", "Normal", "Fast"}},
    {"Dynamite", {"On", "Off"}},
    {"Marble size", {"Small", "Normal", "Big", "Huge"}},
    {"Beach balls", {"On", "Off"}},
    {"Player1 element", {"Ice", "Neutral", "Fire"}},
    {"Player2 element", {"Ice", "Neutral", "Fire"}},
};

TEST_F(GameFont, every_menu_line_keeps_its_name_clear_of_its_values)
{
    // In a 340-wide window a value is placed at 320 - 0.64 L in the line's 0.64-scaled frame,
    // L its summed glyph bitmap widths; the name runs from 0.
    for (MenuLine const& line : menu_lines) {
        int const name = font.drawn_advance(line.name, MAIN_FONT_SIZE);
        for (char const* value : line.values) {
            int const length = font.string_length(value, MAIN_FONT_SIZE);
            EXPECT_LT(name + length, 490) << line.name << " / " << value;
            // and the value ends inside the window's right edge
            EXPECT_LT(0.64f * (320 - 0.64f * length + font.drawn_advance(value, MAIN_FONT_SIZE)), 335.0f)
                << line.name << " / " << value;
        }
    }
}

TEST_F(GameFont, the_unlock_notice_and_the_root_items_fit_their_boxes)
{
    for (char const* line : {"You just unlocked a special bonus feature!", "Check the \"Special Options\" menu"})
        EXPECT_LE(font.drawn_advance(line, MAIN_FONT_SIZE), 786) << line;
    for (char const* item : {"New Game", "Options", "About", "Quit", "Special Options"})
        EXPECT_LE(0.8f * font.drawn_advance(item, MAIN_FONT_SIZE), 600.0f) << item;
}

TEST_F(GameFont, a_blank_adds_nothing_to_the_measured_length)
{
    EXPECT_EQ(font.string_length("a b", MAIN_FONT_SIZE),
              font.string_length("a", MAIN_FONT_SIZE) + font.string_length("b", MAIN_FONT_SIZE));
    EXPECT_EQ(font.string_length(" ", MAIN_FONT_SIZE), 0);
    EXPECT_GT(font.drawn_advance(" ", MAIN_FONT_SIZE), 0);
}

}  // namespace
