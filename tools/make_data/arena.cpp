#include "tools/make_data/arena.h"

#include "tools/make_data/scene_maker.h"
#include "tools/make_data/world.h"

#include "tg7/src/scene.h"

#include <algorithm>
#include <vector>

namespace make_data {

namespace {

using tg7::Vertex3D;
using namespace world;

struct LightSetting {
    char const* name;
    float position[4];
    float ambient[4];
    float diffuse[4];
    float specular[4];
};

// A lamp on a mast outside a side wall, hanging its head over the wall. In the storm the light of
// the same name shines from just below the head; the island's torches only glow.
struct Lamp {
    char const* name;       // of its head's material, and of the light it carries if any
    float side;             // +1 beside the wall at x = +10, -1 at x = -10
    float z;
    Surface head;           // the glowing head's material
};

// What a theme puts on the arena's shape: textures, materials and lights.
struct Look {
    char const* floor_texture;
    char const* wall_texture;
    char const* trim_texture;
    char const* pit_texture;
    char const* platform_texture;
    Surface floor, wall, trim, pit, platform;
    std::vector<LightSetting> lights;
    std::vector<Lamp> lamps;
};

constexpr float LAMP_HEIGHT = 6.4f;   // top of a mast; its light hangs just below, over the wall
constexpr float LAMP_LIGHT_Y = 5.9f;
constexpr float LAMP_REACH = 10.15f;  // |x| of a lamp's head and light

// The floor's diffuse alpha sets its opacity over the mirror image (alpha squared on screen).
constexpr float FLOOR_ALPHA = 0.82f;

Look const& look_of(Theme theme)
{
    static Look const storm{
        "storm_floor.png", "storm_wall.png", "storm_trim.png", "storm_grate.png", "storm_plate.png",
        {{0.35f, 0.38f, 0.45f, 1}, {0.85f, 0.9f, 1.0f, FLOOR_ALPHA}, {0.7f, 0.75f, 0.85f, 1}, {0, 0, 0, 1}, 48},
        {{0.4f, 0.4f, 0.45f, 1}, {0.8f, 0.8f, 0.85f, 1}, {0.5f, 0.5f, 0.55f, 1}, {0, 0, 0, 1}, 32},
        {{0.4f, 0.4f, 0.45f, 1}, {0.8f, 0.8f, 0.85f, 1}, {0.8f, 0.85f, 0.9f, 1}, {0.35f, 0.4f, 0.5f, 1}, 64},
        {{0.3f, 0.3f, 0.3f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.45f, 0.3f, 0.25f, 1}, 16},
        {{0.4f, 0.4f, 0.45f, 1}, {0.85f, 0.85f, 0.9f, 1}, {0.6f, 0.6f, 0.65f, 1}, {0, 0, 0, 1}, 48},
        {
            {"moonlight", {-0.35f, 1.0f, 0.55f, 0}, {0.12f, 0.12f, 0.16f, 1}, {0.55f, 0.6f, 0.75f, 1}, {0.6f, 0.65f, 0.8f, 1}},
            {"blue lamp", {-LAMP_REACH, LAMP_LIGHT_Y, -6.0f, 1}, {0, 0, 0, 1}, {0.3f, 0.45f, 1.0f, 1}, {0.3f, 0.5f, 1.0f, 1}},
            {"red lamp", {LAMP_REACH, LAMP_LIGHT_Y, 6.0f, 1}, {0, 0, 0, 1}, {0.9f, 0.4f, 0.3f, 1}, {1.0f, 0.5f, 0.4f, 1}},
        },
        {
            {"blue lamp", -1, -6.0f, {{0.2f, 0.2f, 0.3f, 1}, {0.5f, 0.6f, 1.0f, 1}, {0, 0, 0, 1}, {0.45f, 0.65f, 1.0f, 1}, 0}},
            {"red lamp", 1, 6.0f, {{0.3f, 0.2f, 0.2f, 1}, {1.0f, 0.6f, 0.5f, 1}, {0, 0, 0, 1}, {1.0f, 0.5f, 0.4f, 1}, 0}},
        }};
    static Look const island{
        "island_floor.png", "island_bamboo.png", "island_rope.png", "island_water.png", "island_planks.png",
        {{0.45f, 0.43f, 0.4f, 1}, {1.0f, 0.96f, 0.9f, FLOOR_ALPHA}, {0.35f, 0.33f, 0.3f, 1}, {0, 0, 0, 1}, 24},
        {{0.45f, 0.45f, 0.4f, 1}, {0.9f, 0.9f, 0.85f, 1}, {0.15f, 0.15f, 0.1f, 1}, {0, 0, 0, 1}, 12},
        {{0.45f, 0.45f, 0.4f, 1}, {0.9f, 0.9f, 0.85f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0, 0, 0, 1}, 8},
        {{0.4f, 0.45f, 0.45f, 1}, {0.8f, 0.9f, 0.9f, 1}, {0.7f, 0.8f, 0.8f, 1}, {0.15f, 0.2f, 0.2f, 1}, 80},
        {{0.45f, 0.43f, 0.4f, 1}, {0.9f, 0.88f, 0.85f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 10},
        {
            {"sun", {0.45f, 1.0f, 0.3f, 0}, {0.3f, 0.3f, 0.32f, 1}, {1.0f, 0.95f, 0.82f, 1}, {1.0f, 0.95f, 0.85f, 1}},
            {"sky light", {-0.5f, 1.0f, -0.4f, 0}, {0, 0, 0, 1}, {0.22f, 0.27f, 0.38f, 1}, {0, 0, 0, 1}},
        },
        {
            {"left torch", -1, -6.0f, {{0.3f, 0.2f, 0.1f, 1}, {1.0f, 0.7f, 0.4f, 1}, {0, 0, 0, 1}, {1.0f, 0.55f, 0.15f, 1}, 0}},
            {"right torch", 1, 6.0f, {{0.3f, 0.2f, 0.1f, 1}, {1.0f, 0.7f, 0.4f, 1}, {0, 0, 0, 1}, {1.0f, 0.55f, 0.15f, 1}, 0}},
        }};
    return theme == Theme::STORM ? storm : island;
}

// Texture coordinates of the surfaces: wall faces run along their length at one texture per 2 units
// and one per unit of height; flat tops and floors at one texture per 2 units.
std::pair<float, float> along_z(Vertex3D const& p)
{
    return {p.z() / 2, WALL_TOP - p.y()};
}

std::pair<float, float> along_x(Vertex3D const& p)
{
    return {p.x() / 2, WALL_TOP - p.y()};
}

std::pair<float, float> top_view(Vertex3D const& p)
{
    return {p.x() / 2, p.z() / 2};
}

// The field floor's one texture covers the field exactly, with coordinates kept half a texel inside.
std::pair<float, float> field_view(Vertex3D const& p)
{
    float const texels = 512;
    float const u = (p.x() + FIELD_HALF_WIDTH) / (2 * FIELD_HALF_WIDTH);
    float const v = (p.z() + FIELD_HALF_LENGTH) / (2 * FIELD_HALF_LENGTH);
    return {(0.5f + u * (texels - 1)) / texels, (0.5f + v * (texels - 1)) / texels};
}

std::pair<float, float> trim_along_z(Vertex3D const& p)
{
    return {p.z(), (p.x() < 0 ? -p.x() : p.x()) - FIELD_HALF_WIDTH};
}

std::pair<float, float> trim_along_x(Vertex3D const& p)
{
    return {p.x(), p.z()};
}

constexpr float END_WALL_THICKNESS = 0.12f;

struct Groups {
    tg7::PolyGroup* floor;
    tg7::PolyGroup* wall;
    tg7::PolyGroup* trim;
    tg7::PolyGroup* pit;
    tg7::PolyGroup* platform;
};

// The walls the bodies bounce off, in the order the game needs: only the first overlapping wall
// answers, so the side walls come first, then the pits' inner walls, the end walls, the pit backs.
void add_walls(SceneMaker& maker, Groups const& g)
{
    float const side_pieces[][2] = {{-PIT_BACK, -FIELD_HALF_LENGTH}, {-12, -8}, {-8, -4}, {-4, 0},
                                    {0, 4}, {4, 8}, {8, 12}, {FIELD_HALF_LENGTH, PIT_BACK}};
    for (float side : {1.0f, -1.0f})
        for (auto const& piece : side_pieces) {
            bool const in_pit = piece[0] >= FIELD_HALF_LENGTH || piece[1] <= -FIELD_HALF_LENGTH;
            float const bottom = in_pit ? PIT_FLOOR : 0.0f;
            float const x = side * FIELD_HALF_WIDTH;
            // Corners counter-clockwise seen from the field: the face normal points inwards.
            float const z0 = side > 0 ? piece[0] : piece[1], z1 = side > 0 ? piece[1] : piece[0];
            maker.grid(g.wall, Vertex3D(x, bottom, z0), Vertex3D(0, 0, z1 - z0), Vertex3D(0, WALL_TOP - bottom, 0),
                       MAX_WALL_PIECE, along_z, WALL);
        }
    // Inner walls of the pits, below the floor, facing into the pit: they keep a body down in the
    // pit from rolling back out through the goal mouth.
    for (bool mirrored : {false, true})
        for (float x = -FIELD_HALF_WIDTH; x < FIELD_HALF_WIDTH - 0.01f; x += MAX_WALL_PIECE)
            maker.grid(g.wall, Vertex3D(x, PIT_FLOOR, FIELD_HALF_LENGTH), Vertex3D(MAX_WALL_PIECE, 0, 0),
                       Vertex3D(0, -PIT_FLOOR, 0), MAX_WALL_PIECE, along_x, WALL | PIT_ONLY, mirrored);
    // End walls beside the goal mouth, facing the field.
    float const end_pieces[][2] = {{7.5f, 10}, {5, 7.5f}, {-7.5f, -5}, {-10, -7.5f}};
    for (bool mirrored : {false, true})
        for (auto const& piece : end_pieces)
            maker.grid(g.wall, Vertex3D(piece[1], 0, FIELD_HALF_LENGTH), Vertex3D(piece[0] - piece[1], 0, 0),
                       Vertex3D(0, WALL_TOP, 0), MAX_WALL_PIECE, along_x, WALL, mirrored);
    // The pits' back walls, facing the field, up to the shooter platform.
    for (bool mirrored : {false, true})
        for (float x = FIELD_HALF_WIDTH; x > -FIELD_HALF_WIDTH + 0.01f; x -= MAX_WALL_PIECE)
            maker.grid(g.wall, Vertex3D(x, PIT_FLOOR, PIT_BACK), Vertex3D(-MAX_WALL_PIECE, 0, 0),
                       Vertex3D(0, PIT_BACK_TOP - PIT_FLOOR, 0), MAX_WALL_PIECE, along_x, WALL, mirrored);
}

// Everything else of the arena's shape: floors, wall tops and outsides, the shooter platforms.
void add_body(SceneMaker& maker, Groups const& g)
{
    float const w = FIELD_HALF_WIDTH, outer = FIELD_HALF_WIDTH + WALL_THICKNESS;
    maker.grid(g.floor, Vertex3D(-w, 0, -FIELD_HALF_LENGTH), Vertex3D(0, 0, 2 * FIELD_HALF_LENGTH),
               Vertex3D(2 * w, 0, 0), 1.0f, field_view);
    for (float side : {1.0f, -1.0f}) {
        float const inner_x = side > 0 ? w : -outer;
        maker.grid(g.trim, Vertex3D(inner_x, WALL_TOP, -PIT_BACK), Vertex3D(0, 0, 2 * PIT_BACK),
                   Vertex3D(WALL_THICKNESS, 0, 0), MAX_WALL_PIECE, trim_along_z);
        if (side > 0)
            maker.grid(g.wall, Vertex3D(outer, BASE_BOTTOM, -PIT_BACK), Vertex3D(0, WALL_TOP - BASE_BOTTOM, 0),
                       Vertex3D(0, 0, 2 * PIT_BACK), MAX_WALL_PIECE, along_z);
        else
            maker.grid(g.wall, Vertex3D(-outer, BASE_BOTTOM, PIT_BACK), Vertex3D(0, WALL_TOP - BASE_BOTTOM, 0),
                       Vertex3D(0, 0, -2 * PIT_BACK), MAX_WALL_PIECE, along_z);
    }
    for (bool mirrored : {false, true}) {
        float const z = FIELD_HALF_LENGTH, t = END_WALL_THICKNESS;
        maker.grid(g.pit, Vertex3D(-w, PIT_FLOOR, z), Vertex3D(0, 0, PIT_BACK - z), Vertex3D(2 * w, 0, 0),
                   2.0f, top_view, 0, mirrored);
        for (float side : {1.0f, -1.0f}) {
            float const x0 = side > 0 ? GOAL_MOUTH : -w, x1 = side > 0 ? w : -GOAL_MOUTH;
            // the end wall's back, towards the pit, its top and its end at the goal mouth
            maker.grid(g.wall, Vertex3D(x0, PIT_FLOOR, z + t), Vertex3D(x1 - x0, 0, 0),
                       Vertex3D(0, WALL_TOP - PIT_FLOOR, 0), MAX_WALL_PIECE, along_x, 0, mirrored);
            maker.grid(g.trim, Vertex3D(x0, WALL_TOP, z), Vertex3D(0, 0, t), Vertex3D(x1 - x0, 0, 0),
                       MAX_WALL_PIECE, trim_along_x, 0, mirrored);
            float const post = side > 0 ? GOAL_MOUTH : -GOAL_MOUTH;
            if (side > 0)
                maker.grid(g.wall, Vertex3D(post, PIT_FLOOR, z), Vertex3D(0, 0, t),
                           Vertex3D(0, WALL_TOP - PIT_FLOOR, 0), 1.0f, along_z, 0, mirrored);
            else
                maker.grid(g.wall, Vertex3D(post, PIT_FLOOR, z + t), Vertex3D(0, 0, -t),
                           Vertex3D(0, WALL_TOP - PIT_FLOOR, 0), 1.0f, along_z, 0, mirrored);
            // the platform's front above the side wall's top
            float const fx0 = side > 0 ? outer : -w, fx1 = side > 0 ? w : -outer;
            maker.grid(g.wall, Vertex3D(fx0, WALL_TOP, PIT_BACK), Vertex3D(fx1 - fx0, 0, 0),
                       Vertex3D(0, PLATFORM_TOP - WALL_TOP, 0), 1.0f, along_x, 0, mirrored);
        }
        // the shooter platform: its deck, its sides and its back
        maker.grid(g.platform, Vertex3D(-outer, PLATFORM_TOP, PIT_BACK), Vertex3D(0, 0, PLATFORM_BACK - PIT_BACK),
                   Vertex3D(2 * outer, 0, 0), 2.0f, top_view, 0, mirrored);
        maker.grid(g.wall, Vertex3D(outer, BASE_BOTTOM, PIT_BACK), Vertex3D(0, PLATFORM_TOP - BASE_BOTTOM, 0),
                   Vertex3D(0, 0, PLATFORM_BACK - PIT_BACK), MAX_WALL_PIECE, along_z, 0, mirrored);
        maker.grid(g.wall, Vertex3D(-outer, BASE_BOTTOM, PLATFORM_BACK), Vertex3D(0, PLATFORM_TOP - BASE_BOTTOM, 0),
                   Vertex3D(0, 0, PIT_BACK - PLATFORM_BACK), MAX_WALL_PIECE, along_z, 0, mirrored);
        maker.grid(g.wall, Vertex3D(-outer, BASE_BOTTOM, PLATFORM_BACK), Vertex3D(2 * outer, 0, 0),
                   Vertex3D(0, PLATFORM_TOP - BASE_BOTTOM, 0), MAX_WALL_PIECE, along_x, 0, mirrored);
        maker.grid(g.trim, Vertex3D(-outer, PLATFORM_TOP, PLATFORM_BACK), Vertex3D(0, 0, 0.3f),
                   Vertex3D(2 * outer, 0, 0), MAX_WALL_PIECE, trim_along_x, 0, mirrored);
    }
}

std::pair<float, float> mast_view(Vertex3D const& p)
{
    return {(p.x() + p.z()) / 2, WALL_TOP - p.y()};
}

// A lamp's mast standing against the outside of its side wall, its arm over the wall and its head.
void add_lamp(SceneMaker& maker, tg7::PolyGroup* mast, tg7::PolyGroup* head, Lamp const& lamp)
{
    float const s = lamp.side, out = FIELD_HALF_WIDTH + WALL_THICKNESS;
    auto box = [&](tg7::PolyGroup* g, float x0, float x1, float y0, float y1, float half_z) {
        maker.box(g, Vertex3D(std::min(s * x0, s * x1), y0, lamp.z - half_z),
                  Vertex3D(std::max(s * x0, s * x1), y1, lamp.z + half_z), MAX_WALL_PIECE, mast_view);
    };
    box(mast, out, out + 0.4f, BASE_BOTTOM, LAMP_HEIGHT, 0.2f);
    box(mast, LAMP_REACH - 0.4f, out, LAMP_HEIGHT - 0.2f, LAMP_HEIGHT, 0.12f);
    box(head, LAMP_REACH - 0.45f, LAMP_REACH + 0.35f, LAMP_LIGHT_Y + 0.1f, LAMP_HEIGHT - 0.2f, 0.3f);
}

} // namespace

void build_arena(tg7::Scene& scene, Theme theme)
{
    Look const& look = look_of(theme);
    SceneMaker maker(scene);
    auto surface = [&](char const* name, char const* file, Surface const& s, char const* group) {
        return maker.group(group, maker.material(name, maker.texture(name, file, true), s));
    };
    Groups g;
    g.floor = surface("floor", look.floor_texture, look.floor, FLOOR_GROUP);
    g.wall = surface("wall", look.wall_texture, look.wall, "wall group");
    g.trim = surface("trim", look.trim_texture, look.trim, "trim group");
    tg7::Texture* const trim_texture = scene.lookup_texture("trim");
    g.pit = surface("pit", look.pit_texture, look.pit, "pit group");
    g.platform = surface("platform", look.platform_texture, look.platform, "platform group");
    add_walls(maker, g);
    add_body(maker, g);
    for (Lamp const& lamp : look.lamps) {
        std::string const name = lamp.name;
        tg7::PolyGroup* head = maker.group(name + " group", maker.material(name, trim_texture, lamp.head));
        add_lamp(maker, g.wall, head, lamp);
    }
    for (LightSetting const& l : look.lights)
        maker.light(l.name, l.position, l.ambient, l.diffuse, l.specular);
}

std::string arena_file(Theme theme)
{
    return theme == Theme::STORM ? "korvanade_board.tg7" : "korvanade_board_island.tg7";
}

std::string sky_file(Theme theme)
{
    return theme == Theme::STORM ? "storm_clouds.png" : "palm_trees.png";
}

std::string sky_env_file(Theme theme)
{
    return theme == Theme::STORM ? "storm_clouds_env.png" : "palm_trees_env.png";
}

} // namespace make_data
