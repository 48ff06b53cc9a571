// Times reading and writing a large model in each model file format against a plain read of the
// same bytes. Each format is one entry of the table in main; all share the model and the timing.
// The MS3D reader, whose format holds too few triangles for that model, is timed on the MS3D
// files of the installed assimp test models against assimp's own import of each file.
#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"
#include "mm3dlib/modelfilter.h"
#include "mm3dlib/ms3dfilter.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "bench/timing.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using timing::RUNS;
using timing::best_seconds;
using timing::seconds;

namespace {

int const TRIANGLES = 200000;
int const GRID = 318;         // vertices per side; its (GRID - 1)^2 cells hold two triangles each
int const GROUPS = 16;

void add_materials(Model& model)
{
    float const colour[4] = {0.7f, 0.6f, 0.5f, 1.0f};
    for (int g = 0; g < GROUPS; ++g) {
        std::string const name = "part" + std::to_string(g);
        int const material = model.addColorMaterial(name.c_str());
        model.setTextureAmbient(material, colour);
        model.setTextureDiffuse(material, colour);
        model.setTextureSpecular(material, colour);
        model.setTextureEmissive(material, colour);
        model.setTextureShininess(material, 16.0f);
        int const group = model.addGroup(name.c_str());
        model.setGroupTextureId(group, material);
    }
}

void add_triangle(Model& model, unsigned group, unsigned a, unsigned b, unsigned c)
{
    int const t = model.addTriangle(a, b, c);
    model.addTriangleToGroup(group, t);
    unsigned const corners[3] = {a, b, c};
    for (unsigned i = 0; i < 3; ++i) {
        double xyz[3];
        model.getVertexCoords(corners[i], xyz);
        model.setTextureCoords(t, i, float(xyz[0] / GRID), float(xyz[2] / GRID));
    }
}

// A height field of GRID x GRID vertices cut into TRIANGLES triangles in GROUPS groups.
void build(Model& model)
{
    for (int z = 0; z < GRID; ++z)
        for (int x = 0; x < GRID; ++x)
            model.addVertex(x, 0.01 * ((x * z) % 7), z);
    add_materials(model);
    int made = 0;
    for (int z = 0; z + 1 < GRID && made < TRIANGLES; ++z)
        for (int x = 0; x + 1 < GRID && made < TRIANGLES; ++x, made += 2) {
            unsigned const v = unsigned(z * GRID + x);
            unsigned const group = unsigned((x / 20 + z / 20) % GROUPS);
            add_triangle(model, group, v, v + GRID, v + 1);
            add_triangle(model, group, v + 1, v + GRID, v + GRID + 1);
        }
}

// One model file format: its name, its file extension and a new filter for it.
struct Format {
    char const* name;
    char const* extension;
    std::function<ModelFilter*()> make;
};

// Writes the model in the format, then times a plain read of the file, loading it into a new
// model and saving a loaded model. False when the format refuses the model or its file.
bool time_format(Format const& format, Model& model, std::string const& stem)
{
    std::unique_ptr<ModelFilter> const filter(format.make());
    std::string const path = stem + format.extension;
    std::string const copy = stem + "_copy" + format.extension;
    if (filter->writeFile(&model, path.c_str()) != Model::ERROR_NONE) {
        std::printf("%s: the model could not be written: %s\n", format.name, model.getFilterSpecificError());
        return false;
    }

    std::size_t bytes = 0;
    double const raw = best_seconds([&] {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> data(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        bytes = data.size();
    });
    // Each load goes into a new model, so that deleting the previous one is not timed.
    double load = 1e30;
    Model::ModelError loaded_result = Model::ERROR_NONE;
    for (int i = 0; i < RUNS; ++i) {
        Model fresh;
        load = std::min(load, seconds([&] { loaded_result = filter->readFile(&fresh, path.c_str()); }));
    }
    Model loaded;
    if (loaded_result != Model::ERROR_NONE || filter->readFile(&loaded, path.c_str()) != Model::ERROR_NONE) {
        std::printf("%s: the file could not be read: %s\n", format.name, Model::errorToString(loaded_result));
        return false;
    }
    double const save = best_seconds([&] { filter->writeFile(&loaded, copy.c_str()); });

    std::printf("%s file: %d triangles, %d vertices, %zu bytes\n", format.name, loaded.getTriangleCount(),
                loaded.getVertexCount(), bytes);
    std::printf("raw read  %8.2f ms\n", raw * 1e3);
    std::printf("load      %8.2f ms   load/raw read %6.1f\n", load * 1e3, load / raw);
    std::printf("save      %8.2f ms   save/raw read %6.1f\n", save * 1e3, save / raw);
    if (!std::getenv("KEEP")) std::remove(path.c_str());
    std::remove(copy.c_str());
    return true;
}

// The MS3D files of other tools that the comparison reads.
char const* const OUTSIDE_MS3D_FOLDER = "/usr/share/assimp/models/MS3D";
int const MS3D_RUNS = 100;  // the files read in under a millisecond: best of this many

std::vector<std::string> outside_ms3d_files()
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(OUTSIDE_MS3D_FOLDER, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".ms3d")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Times our MS3D read of each file against assimp's import of it without post-processing, side
// by side, and prints ours/assimp. False when a file fails to read or ours is not the faster.
bool compare_ms3d_with_assimp()
{
    std::vector<std::string> const files = outside_ms3d_files();
    if (files.empty()) {
        std::printf("MS3D: no files in %s\n", OUTSIDE_MS3D_FOLDER);
        return false;
    }
    std::printf("MS3D read against assimp's import, best of %d:\n", MS3D_RUNS);
    bool all = true;
    for (std::string const& path : files) {
        Ms3dFilter filter;
        Model::ModelError result = Model::ERROR_NONE;
        double ours = 1e30;
        for (int i = 0; i < MS3D_RUNS; ++i) {
            Model fresh;
            ours = std::min(ours, seconds([&] { result = filter.readFile(&fresh, path.c_str()); }));
        }
        bool imported = false;
        double theirs = 1e30;
        for (int i = 0; i < MS3D_RUNS; ++i) {
            Assimp::Importer importer;
            theirs = std::min(theirs, seconds([&] { imported = importer.ReadFile(path, 0) != nullptr; }));
        }
        double const ratio = ours / theirs;
        std::printf("%-28s ours %8.3f ms   assimp %8.3f ms   ours/assimp %5.2f%s%s\n",
                    std::filesystem::path(path).filename().string().c_str(), ours * 1e3, theirs * 1e3, ratio,
                    result == Model::ERROR_NONE ? "" : "   (our read failed)", imported ? "" : "   (assimp failed)");
        all = all && result == Model::ERROR_NONE && ratio < 1.0;
    }
    return all;
}

}  // namespace

int main()
{
    Format const formats[] = {
        {"MM3D", ".mm3d", [] { return new Mm3dFilter(); }},
    };
    std::string const stem = "/tmp/bench_model_files_" + std::to_string(::getpid());

    Model model;
    build(model);
    bool all = true;
    for (Format const& format : formats)
        all = time_format(format, model, stem) && all;
    all = compare_ms3d_with_assimp() && all;
    return all ? 0 : 1;
}
