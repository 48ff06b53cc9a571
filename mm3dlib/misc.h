#ifndef MM3D_MISC_H
#define MM3D_MISC_H

#include <cmath>
#include <list>
#include <string>

// Path helpers of the model library. Paths use '/' as separator; the functions that take paths
// from files or the system also accept '\\'. The const char* forms treat a null argument as
// stated and otherwise forward to the std::string forms.

void replaceSlash(char* s);              // every '/' becomes '\\'; null is ignored
void replaceSlash(std::string& s);
void replaceBackslash(char* s);          // every '\\' becomes '/'; null is ignored
void replaceBackslash(std::string& s);

// True for a drive ("c:...") or a leading '/'; false for null and for a leading '\\'.
bool pathIsAbsolute(const char* path);
bool pathIsAbsolute(const std::string& path);

std::string getFilePathFromPath(const char* path);  // dirname(path); null gives "."
std::string getFilePathFromPath(const std::string& path);
std::string getFileNameFromPath(const char* path);  // basename(path); null gives "."
std::string getFileNameFromPath(const std::string& path);

// file with the text after the last '.' of its last component replaced by ext, or
// file + "." + ext when that component has no '.'. Null file gives "".
std::string replaceExtension(const char* file, const char* ext);
std::string replaceExtension(const std::string& file, const std::string& ext);

// An absolute path written relative to folder dir ("./../tex/hull.png"). A path that is not
// absolute, or that shares no folder with dir, comes back unchanged; null arguments give "".
std::string getRelativePath(const char* dir, const char* path);
std::string getRelativePath(const std::string& dir, const std::string& path);

// A relative path made absolute by prefixing folder dir, resolving its leading "./" and "../"
// (never above the root of dir). An absolute path comes back unchanged; null arguments give "".
std::string getAbsolutePath(const char* dir, const char* path);
std::string getAbsolutePath(const std::string& dir, const std::string& path);

// For an absolute path: its file name, spelled as the entry of dir that matches it regardless
// of case (as written when none matches). Other paths unchanged; null arguments give "".
std::string fixAbsolutePath(const char* dir, const char* path);
std::string fixAbsolutePath(const std::string& dir, const std::string& path);

// file spelled as the first entry of dir that equals it regardless of case; otherwise file.
std::string fixFileCase(const char* dir, const char* file);
std::string fixFileCase(const std::string& dir, const std::string& file);

// full: the absolute form of path with '/' separators; dir: its folder, ending in '/';
// base: the last component of path as passed in. An unresolvable path is used as given.
void normalizePath(const char* path, std::string& full, std::string& dir, std::string& base);
void normalizePath(const std::string& path, std::string& full, std::string& dir,
                   std::string& base);
// The absolute form of path (relative paths are taken from the current folder when relative
// is not null); path unchanged when it cannot be resolved.
std::string normalizePath(const char* path, const char* relative);

// Appends to list the names of the entries of dir whose beginning equals prefix regardless of
// case, in byte order; a folder that cannot be opened adds nothing.
void getFileList(std::list<std::string>& list, const char* dir, const char* prefix);
bool file_exists(const char* path);  // PORT_lstat succeeds; false for null

// Divides v[0..2] by their Euclidean length; null or a zero vector is left unchanged.
template <typename T>
void normalize3(T* v)
{
    if (!v)
        return;
    const T len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > T(0))
    {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

#endif
