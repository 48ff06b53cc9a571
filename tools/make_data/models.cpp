#include "tools/make_data/models.h"

namespace make_data {

std::vector<ModelWriter> const& model_writers()
{
    // The gun, the puck, the three winner texts and the 3D title each get a source file of their own
    // (models_<name>.cpp, picked up by the build), a writer declared in models.h and an entry here,
    // such as {"ball_gun.mm3d", write_ball_gun}; make_content calls them after the scenes, with the
    // fonts already in data/fonts. Their checks go into tests/data/test_models.cpp.
    static std::vector<ModelWriter> const writers;
    return writers;
}

} // namespace make_data
