// Times reading and writing a large scene file against a plain read of the same bytes.
// Runs without an OpenGL context: textures come from a loader that only hands out names.
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/texture.h"

#include "bench/timing.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using timing::RUNS;
using timing::best_seconds;
using timing::seconds;

namespace {

int const POLYS = 200000;
// 318 is the smallest side that yields enough triangles: 317 * 317 * 2 = 200978 covers POLYS,
// while a side of 317 would give only 316 * 316 * 2 = 199712.
int const GRID = 318;         // vertices per side; its (GRID - 1)^2 cells hold two triangles each
int const GROUPS = 16;

unsigned int name_only_loader(std::string const&, bool&, int& width, int& height, int&)
{
    // Every texture reports a size of 1x1 and shares the name 1; no image file is opened.
    width = height = 1;
    return 1;
}

// Fills groups in creation order, so that build can pick a group by its index from 0 to GROUPS -
// 1.
void add_materials(tg7::Scene& scene, std::vector<tg7::PolyGroup*>& groups)
{
    float const colour[4] = {0.7f, 0.6f, 0.5f, 1.0f};
    for (int g = 0; g < GROUPS; ++g) {
        std::string const name = "part" + std::to_string(g);
        auto* texture = new tg7::Texture2D(name + ".png", 0, true, GL_REPEAT, GL_REPEAT);
        texture->set_name(name);
        scene.add_texture(texture);
        auto* material = new tg7::Material(texture, colour, colour, colour, colour, 16.0f, nullptr);
        material->set_name(name);
        scene.add_material(material);
        auto* group = new tg7::PolyGroup();
        group->set_name(name);
        group->set_material(material);
        scene.add_group(group);
        groups.push_back(group);
    }
}

void add_triangle(tg7::Scene& scene, tg7::PolyGroup* group, tg7::uint a, tg7::uint b, tg7::uint c)
{
    scene.push_back(new tg7::Poly(scene, a, b, c));
    // The group is given an iterator to the polygon, so the push_back has to come first: only then
    // does std::prev(scene.end()) point at the new one.
    group->add(std::prev(scene.end()));
    tg7::Poly& poly = *scene.back();
    for (tg7::uint i = 0; i < 3; ++i) {
        tg7::Vertex3D const& corner = scene.get_vert(poly.get_vertex_assignment(i));
        // The largest coordinate is 317, so texture coordinates stay within 0 to 317/318, just
        // below 1.
        poly.get_texcoord(i, 0) = tg7::Vertex2D(corner.x() / GRID, corner.z() / GRID);
    }
}

void build(tg7::Scene& scene)
{
    // Vertices go in row by row along x, which is what lets the loop below compute an index as z *
    // GRID + x.
    for (int z = 0; z < GRID; ++z)
        for (int x = 0; x < GRID; ++x)
            scene.get_normal(scene.add_vert(tg7::Vertex3D(float(x), 0.01f * ((x * z) % 7), float(z)))) =
                tg7::Vertex3D(0, 1, 0);
    std::vector<tg7::PolyGroup*> groups;
    add_materials(scene, groups);
    int made = 0;
    // The limit is reached after 100000 cells: 315 full rows of 317, then 145 cells of row 315.
    // The last row of vertices is therefore in the scene but in no triangle.
    for (int z = 0; z + 1 < GRID && made < POLYS; ++z)
        for (int x = 0; x + 1 < GRID && made < POLYS; ++x, made += 2) {
            tg7::uint const v = tg7::uint(z * GRID + x);
            // Groups form patches of 20x20 cells in diagonal bands: x = 45, z = 30 gives 2 + 1,
            // group 3.
            tg7::PolyGroup* group = groups[(x / 20 + z / 20) % GROUPS];
            add_triangle(scene, group, v, v + GRID, v + 1);
            add_triangle(scene, group, v + 1, v + GRID, v + GRID + 1);
        }
}

}  // namespace

int main()
{
    // Must precede build and every load, since there is no OpenGL context for real textures.
    tg7::Texture2D::set_texture_loader(&name_only_loader);
    std::string const path = "/tmp/bench_scene_file_" + std::to_string(::getpid()) + ".tg7";
    std::string const copy = path + ".copy";

    tg7::Scene original;
    build(original);
    original.save(path);

    std::size_t bytes = 0;
    double const raw = best_seconds([&] {
        // Opening at the end makes tellg return the file size.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> data(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        bytes = data.size();
    });
    // Each load goes into a new scene, so that deleting the previous content is not timed.
    double load = 1e30;
    for (int i = 0; i < RUNS; ++i) {
        tg7::Scene fresh;
        load = std::min(load, seconds([&] { fresh.load(path); }));
    }
    tg7::Scene loaded(path);
    double const save = best_seconds([&] { loaded.save(copy); });

    std::printf("scene file: %zu polygons, %u vertices, %zu bytes\n", loaded.size(), loaded.num_verts(), bytes);
    std::printf("raw read  %8.2f ms\n", raw * 1e3);
    std::printf("load      %8.2f ms   load/raw read %6.1f\n", load * 1e3, load / raw);
    std::printf("save      %8.2f ms   save/raw read %6.1f\n", save * 1e3, save / raw);
    // KEEP set to anything, even nothing, leaves the scene file in place; the copy always goes.
    if (!std::getenv("KEEP")) std::remove(path.c_str());
    std::remove(copy.c_str());
    return 0;
}
