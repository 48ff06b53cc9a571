// Fuzzes the MS3D model file reader, and the writer on every model the reader accepts: a file
// is refused or read into a sound model, which is written back and must read again.
#include "mm3dlib/model.h"
#include "mm3dlib/ms3dfilter.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The files each input is written to; removed when the fuzzer exits.
struct WorkFiles {
    std::string const input = "/tmp/fuzz_ms3d_" + std::to_string(::getpid()) + ".ms3d";
    std::string const output = "/tmp/fuzz_ms3d_" + std::to_string(::getpid()) + "_out.ms3d";
    ~WorkFiles()
    {
        std::remove(input.c_str());
        std::remove(output.c_str());
    }
};

WorkFiles const& work_files()
{
    static WorkFiles const files;
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    WorkFiles const& files = work_files();
    {
        std::ofstream out(files.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    {
        Ms3dFilter filter;
        Model model;
        if (filter.readFile(&model, files.input.c_str()) == Model::ERROR_NONE &&
            filter.writeFile(&model, files.output.c_str()) == Model::ERROR_NONE) {
            Model again;
            if (filter.readFile(&again, files.output.c_str()) != Model::ERROR_NONE)
                std::abort();  // the writer wrote a file its own reader refuses
        }
    }
    // The element pools keep what the model gave back; empty them so that nothing outlives
    // the input.
    model_free_primitives();
    return 0;
}
