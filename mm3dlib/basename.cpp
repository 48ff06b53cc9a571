/*
 * Finds the last component by scanning backwards twice: first past trailing separators, then to
 * the separator before the name, so "a/b/" narrows to "b".
 */
#include "basename.h"

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

std::string basename(const std::string& path)
{
    if (path.empty())
        return ".";
    std::size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    if (end == 0)
        return path.substr(0, 1);
    std::size_t start = end;
    while (start > 0 && !isSeparator(path[start - 1]))
        --start;
    return path.substr(start, end - start);
}
