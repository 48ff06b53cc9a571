#ifndef MAKE_DATA_MODELS_WORDS_H
#define MAKE_DATA_MODELS_WORDS_H

#include <string>

class Model;

namespace make_data::words {

// The texts the game shows as 3D models, extruded from the glyphs of the game's font.
enum class Text {
    PLAYER_1_WINS,    // "Player 1 wins", the first player's name in the blue of its score
    PLAYER_2_WINS,    // "Player 2 wins", in the second player's red
    CPU_WINS,         // "CPU wins", in the same red
    TITLE,            // "KORVANADE", the 3D title over the title screen
};

std::string text_of(Text text);            // the words as they read

// The font the texts are made of: the game font shipped in the fonts folder.
std::string font_in(std::string const& fonts_folder);

// Builds the text's model from the font; false with the reason in error.
bool build(Model& model, Text text, std::string const& font_path, std::string& error);

} // namespace make_data::words

#endif
