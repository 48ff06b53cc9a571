#include "tools/make_data/models_words.h"

#include <vector>

#include "tools/make_data/models_text.h"

namespace make_data::words {
namespace {

// Faint, tight highlights (the letters' fronts are flat, so a broad highlight would whiten a
// whole face at once) and a little glow of their own, so the words stand out from the night.
ModelColours const BLUE = {{0.06f, 0.12f, 0.4f, 1}, {0.25f, 0.42f, 1, 1}, {0.35f, 0.35f, 0.45f, 1},
                           {0.04f, 0.1f, 0.35f, 1}, 90};
ModelColours const RED = {{0.4f, 0.07f, 0.05f, 1}, {1, 0.22f, 0.16f, 1}, {0.45f, 0.35f, 0.35f, 1},
                          {0.35f, 0.05f, 0.03f, 1}, 90};
ModelColours const GOLD = {{0.4f, 0.3f, 0.06f, 1}, {1, 0.78f, 0.2f, 1}, {0.45f, 0.42f, 0.3f, 1},
                           {0.35f, 0.25f, 0.03f, 1}, 90};
ModelColours const SILVER = {{0.22f, 0.24f, 0.3f, 1}, {0.78f, 0.82f, 0.92f, 1}, {0.5f, 0.5f, 0.5f, 1},
                             {0.08f, 0.08f, 0.1f, 1}, 90};

// The winner texts are about 40 units wide (the game draws them at half size over the field);
// the title about 64 wide and 10.5 tall (drawn far behind the title screen's menu).
TextStyle const WINNER_STYLE = {40, 2.5, 1.0, 0.07, 0.03};
TextStyle const TITLE_STYLE = {64, 4.0, 1.05, 0.07, 0.03};

std::vector<TextRun> runs_of(Text text)
{
    switch (text) {
    case Text::PLAYER_1_WINS:
        return {{"Player 1 ", "player 1", BLUE}, {"wins", "wins", GOLD}};
    case Text::PLAYER_2_WINS:
        return {{"Player 2 ", "player 2", RED}, {"wins", "wins", GOLD}};
    case Text::CPU_WINS:
        return {{"CPU ", "cpu", RED}, {"wins", "wins", GOLD}};
    case Text::TITLE:
        break;
    }
    return {{"KORVANADE", "title", SILVER}};
}

} // namespace

std::string text_of(Text text)
{
    std::string words;
    for (TextRun const& run : runs_of(text))
        words += run.text;
    return words;
}

std::string font_in(std::string const& fonts_folder)
{
    return fonts_folder + "/game_font.ttf";
}

bool build(Model& model, Text text, std::string const& font_path, std::string& error)
{
    return build_text_model(model, font_path, runs_of(text), text == Text::TITLE ? TITLE_STYLE : WINNER_STYLE,
                            error);
}

} // namespace make_data::words
