/*
 * Puts a filter in front of the global allocation operators, which are otherwise thin layers over
 * malloc and free. Both basic forms of new ask refuse() first, and the array forms forward to
 * them. A Watch holds no data itself: it resets, arms and disarms the one file-level record that
 * refuse() updates, so building a second Watch clears the figures of the first.
 */
#include "tests/tg7/alloc_watch.h"

#include <cstdlib>
#include <new>

namespace {

struct State {
    bool on = false;
    std::size_t limit = 0;
    std::size_t fail_at = 0;
    std::size_t requests = 0;
    std::size_t refused_large = 0;
    std::size_t largest = 0;
    bool failed_nth = false;
};

State state;

// Whether the watch refuses this request; counts it.
bool refuse(std::size_t size)
{
    if (!state.on)
        return false;
    // Counted before either test, so a request refused for its size uses up a number too. With
    // limit 100 and fail_at 2, the sizes 50, 200, 10 give one large refusal at number 2;
    // failed_nth stays false and the third request is served.
    ++state.requests;
    if (size > state.largest)
        state.largest = size;
    if (size > state.limit) {
        ++state.refused_large;
        return true;
    }
    if (state.requests == state.fail_at) {
        state.failed_nth = true;
        return true;
    }
    return false;
}

}  // namespace

// Every unaligned form is replaced, so that all of them meet in malloc and free (the sanitizer
// build pairs allocations with their release by kind).
void* operator new(std::size_t size)
{
    if (refuse(size))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    return refuse(size) ? nullptr : std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::nothrow_t const&) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::nothrow_t const&) noexcept
{
    std::free(p);
}

namespace alloc_watch {

Watch::Watch(std::size_t limit, std::size_t fail_at)
{
    // The old figures go first and the switch comes last, so counting starts from zero with both
    // settings in place.
    state = State();
    state.limit = limit;
    state.fail_at = fail_at;
    state.on = true;
}

Watch::~Watch()
{
    stop();
}

void Watch::stop()
{
    state.on = false;
}

std::size_t Watch::requests() const
{
    return state.requests;
}

std::size_t Watch::refused_large() const
{
    return state.refused_large;
}

std::size_t Watch::largest() const
{
    return state.largest;
}

bool Watch::failed_nth() const
{
    return state.failed_nth;
}

}  // namespace alloc_watch
