/*
 * Turns strings into solid letters. A single pen runs through the characters of all runs, and
 * FreeType walks each glyph, calling back the small functions here, which flatten its curves into
 * contours measured in ems. Only when every run has its outlines is the common ink box measured;
 * each run is then scaled, centred and extruded into the mesh. A font or glyph error therefore
 * leaves the model untouched.
 */
#include "tools/make_data/models_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "mm3dlib/model.h"

namespace make_data {
namespace {

// Largest distance of a flattened curve from the true one, in ems.
constexpr double FLATNESS = 0.0015;
constexpr int MAX_CURVE_STEPS = 32;
// Smoothing angle of the letters' sides: flattened curves are smoothed, corners stay sharp.
constexpr unsigned char TEXT_SMOOTH_ANGLE = 40;

// Collects the flattened contours of one glyph while FT_Outline_Decompose walks it.
struct Flattener {
    Outline* outline;
    double scale;       // font units to ems
    double pen_x;       // where the glyph's origin stands, in ems
    // FreeType passes a curve's control and end points but not its start, so the last point added
    // is kept here for the next callback.
    Vec2 last;

    Vec2 point(FT_Vector const* v) const { return Vec2(pen_x + v->x * scale, v->y * scale); }
    void add(Vec2 const& p)
    {
        outline->back().push_back(p);
        last = p;
    }
};

Flattener& flattener(void* user)
{
    return *static_cast<Flattener*>(user);
}

// With n equal steps the error is bend * factor / n², so n is the root of bend * factor /
// FLATNESS, rounded up. A bend of 0.06 with factor 0.25 gives sqrt(10), about 3.2, so 4 steps. A
// straight "curve" has bend 0 and still needs one step to reach its end.
int steps_for(double bend, double factor)
{
    int const n = static_cast<int>(std::ceil(std::sqrt(bend * factor / FLATNESS)));
    return std::clamp(n, 1, MAX_CURVE_STEPS);
}

int move_to(FT_Vector const* to, void* user)
{
    Flattener& f = flattener(user);
    // The other callbacks append to the newest contour, so it has to exist before the first point
    // is added. Returning 0 tells FreeType to go on.
    f.outline->emplace_back();
    f.add(f.point(to));
    return 0;
}

int line_to(FT_Vector const* to, void* user)
{
    Flattener& f = flattener(user);
    f.add(f.point(to));
    return 0;
}

int conic_to(FT_Vector const* control, FT_Vector const* to, void* user)
{
    Flattener& f = flattener(user);
    Vec2 const p0 = f.last, c = f.point(control), p1 = f.point(to);
    // A quadratic curve departs from its chords by |p0 - 2c + p1| h² / 4 for steps of h.
    int const n = steps_for(std::hypot(p0.x - 2 * c.x + p1.x, p0.y - 2 * c.y + p1.y), 0.25);
    // Counting starts at 1 because p0 is already in the contour; the last step has t = 1 and lands
    // on p1.
    for (int i = 1; i <= n; ++i) {
        double const t = double(i) / n, u = 1 - t;
        f.add(Vec2(u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y));
    }
    return 0;
}

int cubic_to(FT_Vector const* control1, FT_Vector const* control2, FT_Vector const* to, void* user)
{
    Flattener& f = flattener(user);
    Vec2 const p0 = f.last, c1 = f.point(control1), c2 = f.point(control2), p1 = f.point(to);
    double const bend = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                                 std::hypot(c1.x - 2 * c2.x + p1.x, c1.y - 2 * c2.y + p1.y));
    // The second derivative of a cubic is at most 6 * bend, and a chord over a step h departs by
    // at most an eighth of that times h², hence 0.75.
    int const n = steps_for(bend, 0.75);
    for (int i = 1; i <= n; ++i) {
        double const t = double(i) / n, u = 1 - t;
        double const a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        f.add(Vec2(a * p0.x + b * c1.x + c * c2.x + d * p1.x, a * p0.y + b * c1.y + c * c2.y + d * p1.y));
    }
    return 0;
}

// The FreeType library and one face, released together.
class Face {
public:
    ~Face()
    {
        // The face goes first, since closing the library destroys the faces still open in it. The
        // null tests cover an open that failed halfway.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    bool open(std::string const& path)
    {
        return FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0;
    }
    FT_Face get() const { return face; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Appends the flattened outline of one character with its origin at pen_x; moves pen_x on.
bool add_glyph(FT_Face face, unsigned char code, TextStyle const& style, FT_UInt& previous, double& pen_x,
               Outline& outline, std::string& error)
{
    double const scale = 1.0 / face->units_per_EM;
    FT_UInt const index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        error = std::string("the font has no glyph for '") + char(code) + "'";
        return false;
    }
    // Glyph index 0 marks the start of the text, where there is no pair to kern. The kerning must
    // move the pen before the Flattener below copies its position.
    if (previous != 0 && FT_HAS_KERNING(face)) {
        FT_Vector kern;
        if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &kern) == 0)
            pen_x += kern.x * scale;
    }
    previous = index;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        error = std::string("FreeType cannot load the outline of '") + char(code) + "'";
        return false;
    }
    FT_Outline& glyph = face->glyph->outline;
    // FreeType wants the growth in whole font units: 0.02 ems in a font of 1000 units per em is
    // 20. A growth that rounds to 0 leaves the outline as it is. A space has no points, so it
    // skips the outline work and only moves the pen.
    FT_Pos const growth = static_cast<FT_Pos>(std::lround(style.embolden * face->units_per_EM));
    if (glyph.n_points > 0 && growth > 0 && FT_Outline_Embolden(&glyph, growth) != 0) {
        error = std::string("FreeType cannot embolden '") + char(code) + "'";
        return false;
    }
    FT_Outline_Funcs const funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    Outline contours;
    Flattener f{&contours, scale, pen_x, Vec2()};
    if (glyph.n_points > 0 && FT_Outline_Decompose(&glyph, &funcs, &f) != 0) {
        error = std::string("FreeType cannot decompose '") + char(code) + "'";
        return false;
    }
    // TrueType fills clockwise contours; an outline is filled counter-clockwise.
    if (FT_Outline_Get_Orientation(&glyph) == FT_ORIENTATION_TRUETYPE)
        for (Contour& c : contours)
            std::reverse(c.begin(), c.end());
    outline.insert(outline.end(), contours.begin(), contours.end());
    // The unscaled load gives the advance in font units, while the style's values are already in
    // ems. Adding embolden makes room for the width the letter has gained.
    pen_x += face->glyph->advance.x * scale + style.embolden + style.tracking;
    return true;
}

// Starts inside out, so the first point sets all four sides. A box without points, or with no
// width or no height, counts as empty.
struct Box {
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    void add(Vec2 const& p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

} // namespace

bool text_outlines(std::string const& font_path, std::vector<TextRun> const& runs, TextStyle const& style,
                   std::vector<Outline>& outlines, std::string& error)
{
    Face face;
    if (!face.open(font_path)) {
        error = "FreeType cannot open " + font_path;
        return false;
    }
    outlines.clear();
    // Pen and previous glyph outlive the loop over the runs, so a change of material in the middle
    // of a word keeps its spacing and kerning. A run without text still gets its own outline,
    // which keeps outlines and runs index for index.
    double pen_x = 0;
    FT_UInt previous = 0;
    for (TextRun const& run : runs) {
        outlines.emplace_back();
        for (char c : run.text)
            if (!add_glyph(face.get(), static_cast<unsigned char>(c), style, previous, pen_x, outlines.back(), error))
                return false;
    }
    return true;
}

bool build_text_model(Model& model, std::string const& font_path, std::vector<TextRun> const& runs,
                      TextStyle const& style, std::string& error)
{
    std::vector<Outline> outlines;
    if (!text_outlines(font_path, runs, style, outlines, error))
        return false;
    Box box;
    for (Outline const& outline : outlines)
        for (Contour const& c : outline)
            for (Vec2 const& p : c)
                box.add(p);
    if (box.empty()) {
        error = "the text has no ink";
        return false;
    }
    // The empty test above keeps this division from a zero width. Ink from 0.1 to 4.1 with a width
    // of 8 gives sx = 2 and cx = 2.1, so the left edge lands on -4; a stretch of 1.5 makes sy = 3.
    double const sx = style.width / (box.x1 - box.x0), sy = sx * style.stretch;
    double const cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    MeshBuilder mesh(model);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        Outline placed = outlines[r];
        for (Contour& c : placed)
            for (Vec2& p : c)
                p = Vec2((p.x - cx) * sx, (p.y - cy) * sy);
        int const material = mesh.material(runs[r].material, runs[r].colours);
        int const group = mesh.group(runs[r].material, material, TEXT_SMOOTH_ANGLE);
        if (!extrude(mesh, group, placed, -style.depth / 2, style.depth / 2, error))
            return false;
    }
    return true;
}

} // namespace make_data
