/*
 * Implements path, time and directory helpers on top of POSIX calls. Absolute paths are built in
 * two text-only steps: splitRoot separates the root from the rest, asking PORT_getcwd when the
 * path is relative, and joinComponents then folds the components back onto that root. Link
 * resolution is separate and does consult the disk, one link at a time. No state is kept between
 * calls, and failures come back as return values.
 */
#include "mm3dport.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Splits path into its root ("/" or a drive such as "C:/") and the rest; a relative path is
// taken from the current folder. False when the current folder cannot be read.
bool splitRoot(const std::string& path, std::string& root, std::string& rest)
{
    // The drive test comes first because a drive path starts with a letter and would otherwise
    // count as relative. "C:x" and "C:/x" both end up under "C:/". The cast keeps isalpha defined
    // for negative char values.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    {
        root = path.substr(0, 2) + "/";
        rest = path.substr(2);
        return true;
    }
    root = "/";
    if (isSeparator(path[0]))
    {
        rest = path;
        return true;
    }
    if (!PORT_getcwd(rest))
        return false;
    rest += "/" + path;
    return true;
}

// Resolves "." and ".." of rest by text and appends the components to root.
std::string joinComponents(const std::string& root, const std::string& rest)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Empty parts are dropped, so doubled, leading and trailing separators vanish: root "/" with
    // "/a//./b/../c" gives "/a/c". Since pos moves to end + 1, the loop ends after the last
    // component even when that is empty.
    while (pos <= rest.size())
    {
        std::size_t end = pos;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string part = rest.substr(pos, end - pos);
        if (part == "..")
        {
            // At the root there is nothing to pop, so a surplus ".." is ignored.
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = end + 1;
    }
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

}  // namespace

const char* PORT_getenv(const char*)
{
    return "C:/";
}

int PORT_lstat(const char* path, struct stat* st)
{
    if (!path || !st)
        return -1;
    // Follows links, so a link reports its target's data; PORT_resolveLinks needs the link itself
    // and therefore calls lstat directly.
    return stat(path, st);
}

int PORT_resolveLinks(const std::string& path, std::string& resolved)
{
    const int MAX_LINKS = 40;  // the system's own limit for one open
    resolved = path;
    for (int links = 0;; ++links)
    {
        struct stat st;
        // A missing name is a success, so a dangling link resolves to the target it names.
        if (lstat(resolved.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        // Tested only once the current path is known to be a link, so a chain of exactly 40 still
        // resolves.
        if (links == MAX_LINKS)
            return ELOOP;
        char target[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), target, sizeof target);
        if (length < 0)
            return errno;
        // readlink cuts long targets silently and adds no terminator, so a completely filled
        // buffer may hold a truncated target.
        if (length == (ssize_t)sizeof target)
            return ENAMETOOLONG;
        const std::string text(target, (std::size_t)length);
        const std::size_t slash = resolved.rfind('/');
        // For a link "/a/b", target "../c" gives "/a/../c", while "/c" replaces the whole path.
        if (text[0] == '/' || slash == std::string::npos)
            resolved = text;
        else
            resolved = resolved.substr(0, slash + 1) + text;
    }
}

bool PORT_realpath(const std::string& path, std::string& resolved)
{
    if (path.empty())
        return false;
    std::string root, rest;
    if (!splitRoot(path, root, rest))
        return false;
    resolved = joinComponents(root, rest);
    return true;
}

char* PORT_realpath(const char* path, char* resolved, unsigned int size)
{
    if (!path || !resolved || size == 0)
        return nullptr;
    std::string full;
    // Equality fails too, because the terminator needs one more byte: 9 characters require size
    // 10.
    if (!PORT_realpath(std::string(path), full) || full.size() >= size)
        return nullptr;
    std::memcpy(resolved, full.c_str(), full.size() + 1);
    return resolved;
}

struct tm* PORT_localtime_r(time_t time, struct tm* result)
{
    if (!result)
        return nullptr;
    return localtime_r(&time, result);
}

char* PORT_asctime_r(const struct tm* time, char* buffer, std::size_t size)
{
    if (!time || !buffer || size == 0)
        return nullptr;
    static const char DAYS[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char MONTHS[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const bool dayOk = time->tm_wday >= 0 && time->tm_wday < 7;
    const bool monthOk = time->tm_mon >= 0 && time->tm_mon < 12;
    const int written = std::snprintf(buffer, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %ld\n",
                                      dayOk ? DAYS[time->tm_wday] : "???",
                                      monthOk ? MONTHS[time->tm_mon] : "???", time->tm_mday,
                                      time->tm_hour, time->tm_min, time->tm_sec,
                                      1900L + time->tm_year);
    // snprintf returns the length without the terminator, so the usual 25-character text needs 26
    // bytes. Truncated text is cleared rather than left half written.
    if (written < 0 || static_cast<std::size_t>(written) >= size)
    {
        buffer[0] = '\0';
        return nullptr;
    }
    return buffer;
}

int PORT_symlink(const char*, const char*)
{
    return 0;
}

int PORT_mkdir(const char* path, unsigned short)
{
    if (!path)
        return -1;
    return mkdir(path, 0777);
}

bool PORT_getcwd(std::string& dir)
{
    std::vector<char> buf(256);
    // The buffer doubles from 256 bytes only while ERANGE reports it too small; the last attempt
    // uses 2 MiB.
    while (getcwd(buf.data(), buf.size()) == nullptr)
    {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return false;
        buf.resize(buf.size() * 2);
    }
    dir = buf.data();
    return true;
}

int PORT_listDirectory(const char* dir, std::vector<std::string>& names)
{
    if (!dir)
        return EINVAL;
    DIR* d = opendir(dir);
    if (!d)
        return errno ? errno : ENOENT;
    // Each name is copied at once, since a later readdir may overwrite the entry. Existing
    // elements of names are kept.
    while (const struct dirent* e = readdir(d))
        names.push_back(e->d_name);
    closedir(d);
    return 0;
}
