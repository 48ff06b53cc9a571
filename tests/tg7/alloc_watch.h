#ifndef KORVANADE_TESTS_TG7_ALLOC_WATCH_H
#define KORVANADE_TESTS_TG7_ALLOC_WATCH_H

#include <cstddef>

// Watches the program's operator new while a Watch is alive: it counts the requests, refuses
// (with std::bad_alloc) every request above a size limit and, when asked, the n-th request.
// Outside a Watch, and after stop(), operator new behaves as usual. One Watch at a time.
namespace alloc_watch {

class Watch {
public:
    // limit: the largest request served; fail_at: the number (from 1) of the request to refuse, 0 for none.
    explicit Watch(std::size_t limit, std::size_t fail_at = 0);
    ~Watch();                            // stops watching
    void stop();                         // stops watching; the figures stay readable
    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

    std::size_t requests() const;        // requests made so far
    std::size_t refused_large() const;   // requests refused for their size
    std::size_t largest() const;         // the largest request made, served or not
    bool failed_nth() const;             // whether the fail_at-th request came and was refused
};

}  // namespace alloc_watch

#endif
