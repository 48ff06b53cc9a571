/*
 * Handles file paths as text and matches file names against real folder contents. Overloads that
 * take a const char* settle null pointers and then work on a std::string. The conversions between
 * relative and absolute paths never look at the disk and recognise only '/' as a folder boundary,
 * so backslashes have to be replaced beforehand. The case-fixing functions and getFileList read a
 * folder listing and compare names without regard to letter case.
 */
#include "misc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include <strings.h>
#include <sys/stat.h>

#include "basename.h"
#include "dirname.h"
#include "log.h"
#include "mm3dport.h"
#include "sorted_list.h"

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// An empty folder would turn into the root "/", so callers rule that out first.
std::string withTrailingSlash(const std::string& dir)
{
    return (!dir.empty() && dir.back() == '/') ? dir : dir + '/';
}

// Length of the root of a folder that ends in '/': "C:/" 3, "/" 1, a relative folder 0.
std::size_t rootLength(const std::string& d)
{
    if (d.size() >= 2 && std::isalpha(static_cast<unsigned char>(d[0])) && d[1] == ':')
        return d.size() >= 3 && d[2] == '/' ? 3 : 2;
    return (!d.empty() && d[0] == '/') ? 1 : 0;
}

// Matches a whole component only: "../" and "a/../" qualify, "a../" does not.
bool endsWithParentFolder(const std::string& d)
{
    const std::size_t n = d.size();
    return n >= 3 && d.compare(n - 3, 3, "../") == 0 && (n == 3 || d[n - 4] == '/');
}

// Drops the last folder of d (which ends in '/'), never cutting into its root. A relative
// folder with nothing left to drop climbs with "../" instead.
void dropLastFolder(std::string& d)
{
    const std::size_t root = rootLength(d);
    if (d.size() <= root)
    {
        if (root == 0)
            d += "../";
        return;
    }
    // A path that already climbs has no named folder left to drop, so it climbs once more: "../"
    // becomes "../../".
    if (endsWithParentFolder(d))
    {
        d += "../";
        return;
    }
    // The search starts before the closing slash, so "a/b/" is cut to "a/". With no earlier slash,
    // only the root remains, which turns "a/" into an empty string.
    const std::size_t slash = d.find_last_of('/', d.size() - 2);
    if (slash == std::string::npos || slash + 1 < root)
        d.erase(root);
    else
        d.erase(slash + 1);
}

// Returns the spelling found in the folder. If several entries differ only in case, the first one
// listed wins; without a match the name comes back unchanged.
std::string caseMatch(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& entry : names)
        if (strcasecmp(entry.c_str(), name.c_str()) == 0)
            return entry;
    return name;
}

}  // namespace

void replaceSlash(char* s)
{
    for (; s && *s; ++s)
        if (*s == '/')
            *s = '\\';
}

void replaceSlash(std::string& s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
}

void replaceBackslash(char* s)
{
    for (; s && *s; ++s)
        if (*s == '\\')
            *s = '/';
}

void replaceBackslash(std::string& s)
{
    for (char& c : s)
        if (c == '\\')
            c = '/';
}

bool pathIsAbsolute(const char* path)
{
    return path && pathIsAbsolute(std::string(path));
}

// A drive letter with a colon is enough, so "C:x" counts as absolute; a leading backslash does
// not. The cast is needed because isalpha is undefined for negative char values.
bool pathIsAbsolute(const std::string& path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return true;
    return !path.empty() && path[0] == '/';
}

std::string getFilePathFromPath(const char* path)
{
    return path ? dirname(std::string(path)) : std::string(".");
}

std::string getFilePathFromPath(const std::string& path)
{
    return dirname(path);
}

std::string getFileNameFromPath(const char* path)
{
    return path ? basename(std::string(path)) : std::string(".");
}

std::string getFileNameFromPath(const std::string& path)
{
    return basename(path);
}

std::string replaceExtension(const char* file, const char* ext)
{
    if (!file)
        return "";
    return replaceExtension(std::string(file), std::string(ext ? ext : ""));
}

// The extension is passed without its dot. Only a dot in the last component counts: with "png",
// "a.b/file" gives "a.b/file.png" and "x.tar.gz" gives "x.tar.png".
std::string replaceExtension(const std::string& file, const std::string& ext)
{
    std::size_t componentStart = file.size();
    while (componentStart > 0 && !isSeparator(file[componentStart - 1]))
        --componentStart;
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot < componentStart)
        return file + "." + ext;
    return file.substr(0, dot + 1) + ext;
}

std::string getRelativePath(const char* dir, const char* path)
{
    if (!dir || !path)
        return "";
    return getRelativePath(std::string(dir), std::string(path));
}

// Replaces the shared leading folders with one "../" for each folder of dir below them. From
// "/a/b/c" to "/a/d/x.png" the shared part is "/a/", "b/c/" adds two climbs, and the result is
// "./../../d/x.png". The comparison is case-sensitive.
std::string getRelativePath(const std::string& dir, const std::string& path)
{
    if (dir.empty() || !pathIsAbsolute(path))
        return path;
    const std::string d = withTrailingSlash(dir);

    const std::size_t n = std::min(d.size(), path.size());
    std::size_t same = 0;
    while (same < n && d[same] == path[same])
        ++same;
    // Backs up to a folder boundary, so that "/ab/" and "/ac/" share only "/" and not "/a".
    const std::size_t p = d.find_last_of('/', same == 0 ? 0 : same - 1);
    if (same == 0 || p == std::string::npos)
        return path;  // no folder in common: keep the absolute path

    std::string rel = "./";
    for (std::size_t i = p + 1; i < d.size(); ++i)
        if (d[i] == '/')
            rel += "../";
    rel += path.substr(p + 1);
    log_debug("relative path is %s\n", rel.c_str());
    return rel;
}

std::string getAbsolutePath(const char* dir, const char* path)
{
    if (!dir || !path)
        return "";
    return getAbsolutePath(std::string(dir), std::string(path));
}

// Reverses getRelativePath: "/a/b/c" with "./../../d/x.png" gives "/a/d/x.png". Only leading "./"
// and "../" steps are resolved; those after a folder name stay in the text.
std::string getAbsolutePath(const std::string& dir, const std::string& path)
{
    if (dir.empty() || pathIsAbsolute(path))
        return path;
    std::string d = withTrailingSlash(dir);
    std::size_t pos = 0;
    // The position moves only over text that matched, so it never passes the end of path and
    // compare cannot throw.
    for (;;)
    {
        if (path.compare(pos, 2, "./") == 0)
            pos += 2;
        else if (path.compare(pos, 3, "../") == 0)
        {
            pos += 3;
            dropLastFolder(d);
        }
        else
            break;
    }
    const std::string abs = d + path.substr(pos);
    log_debug("absolute path is %s\n", abs.c_str());
    return abs;
}

std::string fixAbsolutePath(const char* dir, const char* path)
{
    if (!dir || !path)
        return "";
    return fixAbsolutePath(std::string(dir), std::string(path));
}

// Looks up the last component of an absolute path in dir and returns the bare name, without a
// folder, even when the listing fails. A relative path, or one ending in '/', is returned whole.
std::string fixAbsolutePath(const std::string& dir, const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (!pathIsAbsolute(path) || slash == std::string::npos || slash + 1 == path.size())
        return path;
    const std::string name = path.substr(slash + 1);
    std::vector<std::string> names;
    const int err = PORT_listDirectory(dir.c_str(), names);
    if (err != 0)
    {
        log_error("%s: %s\n", dir.c_str(), std::strerror(err));
        return name;
    }
    return caseMatch(names, name);
}

std::string fixFileCase(const char* dir, const char* file)
{
    if (!file)
        return "";
    if (!dir)
        return file;
    return fixFileCase(std::string(dir), std::string(file));
}

std::string fixFileCase(const std::string& dir, const std::string& file)
{
    std::vector<std::string> names;
    if (PORT_listDirectory(dir.c_str(), names) != 0)
        return file;
    return caseMatch(names, file);
}

void normalizePath(const char* path, std::string& full, std::string& dir, std::string& base)
{
    normalizePath(std::string(path ? path : ""), full, dir, base);
}

// If the path cannot be resolved, its own text serves as the full path. The base name comes from
// the path as given, so it can differ from the end of full.
void normalizePath(const std::string& path, std::string& full, std::string& dir,
                   std::string& base)
{
    if (!PORT_realpath(path, full))
        full = path;
    // Slashes are unified before the split; otherwise dir could end in a backslash and get a
    // second separator.
    replaceBackslash(full);
    dir = dirname(full);
    if (dir.back() != '/')
        dir += '/';
    base = basename(path);
    replaceBackslash(base);
}

std::string normalizePath(const char* path, const char* relative)
{
    if (!path)
        return "";
    std::string text = path;
    std::string cwd;
    if (!pathIsAbsolute(text) && relative && PORT_getcwd(cwd))
        text = cwd + "/" + text;
    std::string full;
    // On failure the caller gets its original text back, without the working directory in front.
    return PORT_realpath(text, full) ? full : std::string(path);
}

void getFileList(std::list<std::string>& list, const char* dir, const char* prefix)
{
    std::vector<std::string> names;
    if (!dir || PORT_listDirectory(dir, names) != 0)
        return;
    const char* want = prefix ? prefix : "";
    // A null or empty prefix has length 0, and comparing zero characters matches every name.
    const std::size_t len = std::strlen(want);
    sorted_list<std::string> sorted;
    for (const std::string& name : names)
        if (strncasecmp(name.c_str(), want, len) == 0)
            sorted.insert_sorted(name);
    // Only the new names are sorted; entries already in the caller's list stay in front of them.
    list.insert(list.end(), sorted.begin(), sorted.end());
}

bool file_exists(const char* path)
{
    struct stat st;
    // The type of the entry is not examined, so a folder counts as existing too.
    return path && PORT_lstat(path, &st) == 0;
}
