#ifndef TG7_EXCEPTIONS_H
#define TG7_EXCEPTIONS_H

#include <exception>

namespace tg7 {

// Base of every exception the scene library throws (except Color::exInvalidConstruction).
// Library classes nest their own ex... classes derived from it; they are thrown by value
// and caught by reference.
class exGeneric : public std::exception {
public:
    ~exGeneric() override;
    char const* what() const noexcept override;  // "tg7 library generic"
};

// A broken internal invariant, e.g. an empty slot met while writing a scene file.
class exInternalError : public exGeneric {
public:
    char const* what() const noexcept override;  // "tg7 library internal error"
};

}  // namespace tg7

#endif
