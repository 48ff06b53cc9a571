#ifndef KORVANADE_TESTS_FILE_SIZE_LIMIT_H
#define KORVANADE_TESTS_FILE_SIZE_LIMIT_H

#include <sys/resource.h>

#include <csignal>

// Lowers the largest file this process may write while it lives; SIGXFSZ is ignored meanwhile,
// so a write past the limit fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_limit);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_limit;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    rlimit old_limit;
    void (*old_handler)(int);
};

#endif
