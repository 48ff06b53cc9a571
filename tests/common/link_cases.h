#ifndef KORVANADE_TESTS_LINK_CASES_H
#define KORVANADE_TESTS_LINK_CASES_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// Symbolic links standing where a writer is told to write: the cases every file writer of the
// project is tested with, and a scratch folder that holds one of them.
namespace link_cases {

struct Link {
    std::string name;
    std::string target;  // a leading '@' stands for the scratch folder
};

struct Case {
    std::string what;
    std::vector<Link> links;  // made in order; the writer writes to "out", the first of them
    std::string reaches;      // the file that takes the bytes, "" when the write fails
    int error;                // the errno open(2) gives for "out", 0 when it succeeds
};

std::string const OLD_CONTENT = "old content";

// A chain out -> l1 -> ... -> l(n-1) -> real of n links.
inline std::vector<Link> chain(int n)
{
    std::vector<Link> links;
    for (int i = 0; i < n; ++i)
        links.push_back({i == 0 ? "out" : "l" + std::to_string(i),
                         i + 1 == n ? "real" : "l" + std::to_string(i + 1)});
    return links;
}

// The folder holds the files "real" and "store/real" (OLD_CONTENT) and the folder "deep/er".
inline std::vector<Case> cases()
{
    return {
        {"relative link", {{"out", "store/real"}}, "store/real", 0},
        {"absolute link", {{"out", "@/store/real"}}, "store/real", 0},
        // A relative target is taken from the folder of its own link, not of the first one.
        {"chain of links",
         {{"out", "store/one"}, {"store/one", "two"}, {"store/two", "@/real"}},
         "real",
         0},
        // "via/../new" is deep/new to the system, and not "new" as text would fold it.
        {"relative link below a linked folder",
         {{"out", "via/link"}, {"via", "deep/er"}, {"deep/er/link", "../new"}},
         "deep/new",
         0},
        {"40 links", chain(40), "real", 0},
        {"41 links", chain(41), "", ELOOP},
        {"dangling link", {{"out", "store/new"}}, "store/new", 0},
        {"dangling link into a missing folder", {{"out", "nowhere/new"}}, "", ENOENT},
        {"dangling link below a file", {{"out", "real/new"}}, "", ENOTDIR},
        {"loop", {{"out", "again"}, {"again", "out"}}, "", ELOOP},
    };
}

// A scratch folder with the files of the cases and one case's links, removed with the object.
class Folder {
public:
    explicit Folder(Case const& c)
    {
        char pattern[] = "/tmp/link_cases_XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_directories(dir + "/store");
        std::filesystem::create_directories(dir + "/deep/er");
        std::ofstream(dir + "/real") << OLD_CONTENT;
        std::ofstream(dir + "/store/real") << OLD_CONTENT;
        for (Link const& link : c.links) {
            std::string const target =
                link.target.compare(0, 1, "@") == 0 ? dir + link.target.substr(1) : link.target;
            EXPECT_EQ(symlink(target.c_str(), path(link.name).c_str()), 0) << link.name;
        }
        // The case says what the system itself does with the path.
        if (c.error != 0) {
            errno = 0;
            int const fd = open(path("out").c_str(), O_WRONLY | O_CREAT, 0666);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            if (fd >= 0)
                close(fd);
        }
    }
    ~Folder() { std::filesystem::remove_all(dir); }
    Folder(Folder const&) = delete;
    Folder& operator=(Folder const&) = delete;

    std::string path(std::string const& name) const { return dir + "/" + name; }

    // Every entry below the folder, links not followed: its kind and its content or target.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> entries;
        list(std::filesystem::path(dir), entries);
        return entries;
    }

    // The entries that were added, removed or changed since the snapshot.
    std::set<std::string> changed(std::map<std::string, std::string> const& before) const
    {
        std::map<std::string, std::string> const after = snapshot();
        std::set<std::string> names;
        for (auto const& e : before)
            if (after.count(e.first) == 0 || after.at(e.first) != e.second)
                names.insert(e.first);
        for (auto const& e : after)
            if (before.count(e.first) == 0)
                names.insert(e.first);
        return names;
    }

private:
    void list(std::filesystem::path const& folder, std::map<std::string, std::string>& entries) const
    {
        namespace fs = std::filesystem;
        for (fs::directory_entry const& e : fs::directory_iterator(folder)) {
            std::string const name = e.path().lexically_relative(dir).string();
            fs::file_status const status = fs::symlink_status(e.path());
            if (fs::is_symlink(status)) {
                entries[name] = "link to " + fs::read_symlink(e.path()).string();
            } else if (fs::is_directory(status)) {
                entries[name] = "folder";
                list(e.path(), entries);
            } else {
                std::ifstream in(e.path(), std::ios::binary);
                entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
    }

    std::string dir;
};

}  // namespace link_cases

#endif
