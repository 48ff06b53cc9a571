#ifndef MAKE_DATA_MODELS_TEXT_H
#define MAKE_DATA_MODELS_TEXT_H

#include <string>
#include <vector>

#include "tools/make_data/models_extrude.h"
#include "tools/make_data/models_mesh.h"

class Model;

namespace make_data {

// A piece of a text drawn in one material.
struct TextRun {
    std::string text;
    std::string material;
    ModelColours colours;
};

// How a text model is made from the glyph outlines of a font.
struct TextStyle {
    double width;        // ink width of the whole text, model units
    double depth;        // thickness along z, centred on z = 0
    double stretch;      // height over width of the letters, against the font's own shapes
    double embolden;     // outline growth, in ems
    double tracking;     // extra space after each letter, in ems
};

// The text as outlines of the font at one unit per em, baseline at y = 0, reading along +x:
// FreeType's outlines decomposed with FT_Outline_Decompose, curves flattened, grown by
// style.embolden (FT_Outline_Embolden). One outline per run. False with the reason in error.
bool text_outlines(std::string const& font_path, std::vector<TextRun> const& runs, TextStyle const& style,
                   std::vector<Outline>& outlines, std::string& error);

// An extruded text: letters in the x-y plane, y up, reading along +x, the ink box centred on
// the origin, style.width wide and style.depth thick, one group and material per run in run
// order. False with the reason in error.
bool build_text_model(Model& model, std::string const& font_path, std::vector<TextRun> const& runs,
                      TextStyle const& style, std::string& error);

} // namespace make_data

#endif
