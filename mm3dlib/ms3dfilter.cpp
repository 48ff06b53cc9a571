// The MS3D model file filter.
//
// Reading and writing are still minimal here: both refuse the file with
// ERROR_UNSUPPORTED_OPERATION until the MS3D reader and writer are built.
// The file-name checks work.

#include "ms3dfilter.h"

#include <cstring>
#include <strings.h>

const char Ms3dFilter::MAGIC_NUMBER[] = "MS3D000000";

namespace
{
const char EXTENSION[] = ".ms3d";
const size_t EXTENSION_LENGTH = sizeof(EXTENSION) - 1;
}  // namespace

Ms3dFilter::Ms3dFilter()
{
}

Ms3dFilter::~Ms3dFilter()
{
}

Model::ModelError Ms3dFilter::readFile(Model*, const char*)
{
    return Model::ERROR_UNSUPPORTED_OPERATION;
}

Model::ModelError Ms3dFilter::writeFile(Model*, const char*)
{
    return Model::ERROR_UNSUPPORTED_OPERATION;
}

bool Ms3dFilter::isSupported(const char* filename)
{
    if (!filename)
        return false;
    const size_t length = std::strlen(filename);
    if (length < EXTENSION_LENGTH)
        return false;
    return strcasecmp(filename + length - EXTENSION_LENGTH, EXTENSION) == 0;
}

std::list<std::string> Ms3dFilter::getReadTypes()
{
    return std::list<std::string>(1, "*.ms3d");
}

std::list<std::string> Ms3dFilter::getWriteTypes()
{
    return std::list<std::string>(1, "*.ms3d");
}
