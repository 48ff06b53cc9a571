#include "dirname.h"

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

std::string dirname(const std::string& path)
{
    if (path.empty())
        return ".";
    // Skip trailing separators, then the last component.
    std::size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    while (end > 0 && !isSeparator(path[end - 1]))
        --end;
    if (end <= 1)
        return isSeparator(path[0]) ? path.substr(0, 1) : std::string(".");
    // Drop the run of separators before the component and keep one of them.
    std::size_t keep = end - 1;
    while (keep > 0 && isSeparator(path[keep - 1]))
        --keep;
    return path.substr(0, keep + 1);
}
