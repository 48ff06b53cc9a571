/*
 * Supplies the fixed message texts that handlers of std::exception read through what().
 */
#include "exceptions.h"

namespace tg7 {

exGeneric::~exGeneric() = default;

char const* exGeneric::what() const noexcept
{
    return "tg7 library generic";
}

char const* exInternalError::what() const noexcept
{
    return "tg7 library internal error";
}

}  // namespace tg7
