// Fuzzes the MM3D reader, and the writer with what the reader accepts: a model that was read
// and written again must read back.
#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/model.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The files each input is written to and written back to; removed when the fuzzer exits.
struct Files {
    std::string const input = "/tmp/fuzz_mm3d_" + std::to_string(::getpid()) + ".mm3d";
    std::string const output = "/tmp/fuzz_mm3d_" + std::to_string(::getpid()) + "_out.mm3d";
    ~Files()
    {
        std::remove(input.c_str());
        std::remove(output.c_str());
    }
};

Files const& files()
{
    static Files const paths;
    return paths;
}

void read_and_write_back()
{
    Mm3dFilter filter;
    Model model;
    if (filter.readFile(&model, files().input.c_str()) != Model::ERROR_NONE)
        return;
    if (filter.writeFile(&model, files().output.c_str()) != Model::ERROR_NONE)
        return;  // the format may not hold what the model grew into (more table entries)
    Model again;
    if (filter.readFile(&again, files().output.c_str()) != Model::ERROR_NONE)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    {
        std::ofstream out(files().input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    read_and_write_back();
    // The element pools would keep every element of the input past its models; the leak
    // checker counts what they hold as lost once the pools are destroyed at exit.
    model_free_primitives();
    return 0;
}
