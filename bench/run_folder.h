#ifndef KORVANADE_BENCH_RUN_FOLDER_H
#define KORVANADE_BENCH_RUN_FOLDER_H

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

// A scratch folder under /tmp for one benchmark run: the build's data/ (beside the bench/ folder
// of the program) is linked into it, and it becomes the working folder, as the game expects its
// data and its settings file there. The destructor removes the link, the settings file and the
// folder again.
class RunFolder {
public:
    RunFolder(char const* argv0, char const* name)
    {
        std::string exe_dir = argv0;
        std::string::size_type const slash = exe_dir.rfind('/');
        exe_dir = slash == std::string::npos ? std::string(".") : exe_dir.substr(0, slash);
        char resolved[PATH_MAX];
        build = realpath((exe_dir + "/..").c_str(), resolved) ? resolved : "..";

        std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        path = pattern;
        made = symlink((build + "/data").c_str(), (path + "/data").c_str()) == 0 && chdir(path.c_str()) == 0;
    }
    RunFolder(RunFolder const&) = delete;
    RunFolder& operator=(RunFolder const&) = delete;
    ~RunFolder()
    {
        if (path.empty())
            return;
        for (char const* file : {"/data", "/korvanade.cfg", "/korvanade.cfg.tmp"})
            unlink((path + file).c_str());
        if (chdir("/") == 0)
            rmdir(path.c_str());
    }

    bool ok() const { return made; }                            // linked and entered
    std::string const& build_dir() const { return build; }      // where data/ and the game lie
    std::string const& folder() const { return path; }

    // The settings file: its first line, then the 18 values (see GameOptions).
    bool write_settings(char const* values) const
    {
        std::ofstream out("korvanade.cfg");
        out << "Korvanade settings\n" << values << "\n";
        return static_cast<bool>(out);
    }

private:
    std::string build;
    std::string path;
    bool made = false;
};

#endif
