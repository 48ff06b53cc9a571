// make_data: generates the game's data/ tree (textures, scenes, models) and, on request, renders
// of it for a person to look at.
//
//   make_data --out DATA_DIR --title-font FONT.ttf [--preview PREVIEW_DIR]
//   make_data [--data DATA_DIR] --preview PREVIEW_DIR    (renders existing data only; the data
//                                                       folder defaults to ./data, the run folder's)

#include "tools/make_data/content.h"
#include "tools/make_data/gl_context.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string out, data, title_font, preview;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        bool const has_value = i + 1 < argc;
        if (arg == "--out" && has_value)
            out = argv[++i];
        else if (arg == "--data" && has_value)
            data = argv[++i];
        else if (arg == "--title-font" && has_value)
            title_font = argv[++i];
        else if (arg == "--preview" && has_value)
            preview = argv[++i];
        else {
            std::fprintf(stderr, "make_data: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (out.empty() && data.empty())
        data = "data";
    if (!out.empty() == !data.empty() || (!out.empty() && title_font.empty()) || (!data.empty() && preview.empty())) {
        std::fprintf(stderr, "usage: make_data --out DATA_DIR --title-font FONT [--preview DIR]\n"
                             "       make_data [--data DATA_DIR] --preview DIR\n");
        return 2;
    }
    std::string error;
    if (!make_data::make_gl_current(error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    make_data::DataFolders const folders{out.empty() ? data : out};
    if (!out.empty() && !make_data::make_content(folders, title_font, error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    if (!preview.empty() && !make_data::make_preview(folders, preview, error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
