#include "tools/make_data/models.h"

#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"
#include "tools/make_data/models_gun.h"
#include "tools/make_data/models_puck.h"
#include "tools/make_data/models_words.h"

namespace make_data {
namespace {

bool save(Model& model, std::string const& path, std::string& error)
{
    Mm3dFilter filter;
    Model::ModelError const result = filter.writeFile(&model, path.c_str());
    if (result == Model::ERROR_NONE)
        return true;
    error = "cannot write " + path + ": " + Model::errorToString(result, &model);
    return false;
}

bool write_gun(std::string const& path, std::string const&, std::string& error)
{
    Model model;
    return gun::build(model, error) && save(model, path, error);
}

bool write_puck(std::string const& path, std::string const&, std::string& error)
{
    Model model;
    puck::build(model);
    return save(model, path, error);
}

template <words::Text text>
bool write_text(std::string const& path, std::string const& fonts_folder, std::string& error)
{
    Model model;
    return words::build(model, text, words::font_in(fonts_folder), error) && save(model, path, error);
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
