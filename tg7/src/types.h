#ifndef TG7_TYPES_H
#define TG7_TYPES_H

namespace tg7 {

typedef float real;         // the library's scalar: the same type as GLfloat
typedef unsigned int uint;  // the same type as GLuint

static_assert(sizeof(real) == 4, "the scene file stores reals as 4-byte floats");
static_assert(sizeof(uint) == 4, "uint must be a 32-bit unsigned integer");

}  // namespace tg7

#endif
