#include "tools/make_data/intro.h"

#include "tools/make_data/scene_maker.h"
#include "tools/make_data/textures.h"
#include "tools/make_data/world.h"

namespace make_data {

void build_intro(tg7::Scene& scene)
{
    using namespace world;
    SceneMaker maker(scene);
    // White in every colour: the title screen draws the picture unlit, and lit by its one light
    // from the front it stays white as well.
    Surface const white{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    // Point sampled, so no mipmaps.
    tg7::Texture* picture = maker.texture(TITLE_TEXTURE, TITLE_PICTURE_FILE, false);
    tg7::PolyGroup* group = maker.group("title group", maker.material("title material", picture, white));
    // The picture's top row (t = 0) lies along the plane's top edge; the plane shows the top
    // TITLE_ROWS rows of the square image.
    float const rows = float(TITLE_ROWS) / TITLE_SIZE;
    UvMap const uv = [rows](tg7::Vertex3D const& p) {
        return std::make_pair(p.x() / PICTURE_WIDTH, (PICTURE_HEIGHT - p.y()) / PICTURE_HEIGHT * rows);
    };
    float const cell_w = PICTURE_WIDTH / PICTURE_COLUMNS, cell_h = PICTURE_HEIGHT / PICTURE_ROWS;
    for (int j = 0; j < PICTURE_ROWS; ++j)
        for (int i = 0; i < PICTURE_COLUMNS; ++i)
            maker.grid(group, tg7::Vertex3D(i * cell_w, j * cell_h, 0), tg7::Vertex3D(cell_w, 0, 0),
                       tg7::Vertex3D(0, cell_h, 0), cell_w + cell_h, uv);
}

} // namespace make_data
