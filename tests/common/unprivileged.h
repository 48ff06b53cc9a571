#ifndef KORVANADE_TESTS_UNPRIVILEGED_H
#define KORVANADE_TESTS_UNPRIVILEGED_H

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs body in a child process, as an unprivileged user when the tests run as root so that
// file permissions apply, and hands back its result and the text it reports.
inline int asUnprivileged(const std::function<int(std::string&)>& body, std::string& text)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(channel[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(255);
        std::string out;
        const int result = body(out);
        if (write(channel[1], out.data(), out.size()) < 0)
            _exit(254);
        _exit(result);
    }
    close(channel[1]);
    char buffer[512];
    ssize_t n;
    text.clear();
    while ((n = ::read(channel[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
