#ifndef MAKE_DATA_MODELS_H
#define MAKE_DATA_MODELS_H

#include <string>
#include <vector>

namespace make_data {

// One model of data/models and the function that writes it (through the MM3D writer) to a path.
// Returns false with the reason in error.
struct ModelWriter {
    char const* file;
    bool (*write)(std::string const& path, std::string const& fonts_folder, std::string& error);
};

// Every model the generator writes, in the order they are written. Each model is made in a source
// file of its own (models_<name>.cpp) and listed here.
std::vector<ModelWriter> const& model_writers();

} // namespace make_data

#endif
