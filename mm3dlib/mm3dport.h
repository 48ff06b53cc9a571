#ifndef MM3D_MM3DPORT_H
#define MM3D_MM3DPORT_H

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>

// Thin wrappers over runtime-library calls that differ between systems. Every other part of the
// model library reaches the file system only through these. Paths accept both '/' and '\\' as
// separators; resolved paths use '/'.

const char* PORT_getenv(const char* name);  // "C:/" for every name: the program has no environment settings
int PORT_lstat(const char* path, struct stat* st);  // stat(); 0 on success, -1 for null arguments

// The file that opening path would reach. Symbolic links are followed as open(2) follows them: a
// relative target is taken from the folder of the link that holds it, joined as text (".." is
// left to the system), and a 41st link gives ELOOP. A path that names nothing resolves to itself.
// Returns 0, or the errno that open(2) would give; resolved holds the last path reached.
int PORT_resolveLinks(const std::string& path, std::string& resolved);

// The absolute form of path: relative paths are taken from the current folder, "." and ".."
// components are resolved by text (never above the root) and the file need not exist.
// Returns resolved, or null when the path cannot be resolved or does not fit in size characters
// including the terminator.
char* PORT_realpath(const char* path, char* resolved, unsigned int size);
bool PORT_realpath(const std::string& path, std::string& resolved);  // false when unresolvable

struct tm* PORT_localtime_r(time_t time, struct tm* result);  // null when result is null or time is invalid
// The asctime text ("Sun Sep 16 01:03:52 1973\n"); null when an argument is null or the text
// does not fit in size bytes.
char* PORT_asctime_r(const struct tm* time, char* buffer, std::size_t size);

int PORT_symlink(const char* target, const char* link);  // does nothing; returns 0
int PORT_mkdir(const char* path, unsigned short mode);   // mode is ignored; 0 on success

bool PORT_getcwd(std::string& dir);  // the current folder; false when it cannot be read
// Appends the entry names of dir in the order read ("." and ".." included). Returns 0, or the
// errno of the failure when dir cannot be opened.
int PORT_listDirectory(const char* dir, std::vector<std::string>& names);

#endif
