#include "tools/make_data/models.h"

#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"
#include "tools/make_data/models_gun.h"
#include "tools/make_data/models_puck.h"
#include "tools/make_data/models_words.h"

namespace make_data {
namespace {

// Builds a model and writes it with the MM3D writer. The model library keeps the elements of
// a deleted model in pools for the next one; nothing else of the generator uses them, so they
// are freed once the model is gone.
template <class Build>
bool build_and_save(std::string const& path, std::string& error, Build build)
{
    bool saved = false;
    {
        Model model;
        if (build(model)) {
            Mm3dFilter filter;
            Model::ModelError const result = filter.writeFile(&model, path.c_str());
            saved = result == Model::ERROR_NONE;
            if (!saved)
                error = "cannot write " + path + ": " + Model::errorToString(result, &model);
        }
    }
    model_free_primitives();
    return saved;
}

bool write_gun(std::string const& path, std::string const&, std::string& error)
{
    return build_and_save(path, error, [&](Model& model) { return gun::build(model, error); });
}

bool write_puck(std::string const& path, std::string const&, std::string& error)
{
    return build_and_save(path, error, [](Model& model) {
        puck::build(model);
        return true;
    });
}

template <words::Text text>
bool write_text(std::string const& path, std::string const& fonts_folder, std::string& error)
{
    return build_and_save(path, error, [&](Model& model) {
        return words::build(model, text, words::font_in(fonts_folder), error);
    });
}

} // namespace

std::vector<ModelWriter> const& model_writers()
{
    static std::vector<ModelWriter> const writers = {
        {"ball_gun.mm3d", write_gun},
        {"star_puck.mm3d", write_puck},
        {"winner_text_p1.mm3d", write_text<words::Text::PLAYER_1_WINS>},
        {"winner_text_p2.mm3d", write_text<words::Text::PLAYER_2_WINS>},
        {"winner_text_cpu.mm3d", write_text<words::Text::CPU_WINS>},
        {"korvanade_text.mm3d", write_text<words::Text::TITLE>},
    };
    return writers;
}

} // namespace make_data
