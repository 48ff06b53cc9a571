#include "tools/make_data/models.h"

namespace make_data {

std::vector<ModelWriter> const& model_writers()
{
    // The gun, the puck and the four text models are added here as their writers are made.
    static std::vector<ModelWriter> const writers;
    return writers;
}

} // namespace make_data
