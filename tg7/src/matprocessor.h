#ifndef TG7_MATPROCESSOR_H
#define TG7_MATPROCESSOR_H

#include <GL/glew.h>

#include <cstdint>

namespace tg7 {

// A hook that a material calls around drawing with it. The library only calls it;
// it neither creates nor deletes processors.
class MatProcessor {
public:
    virtual void process(bool drawing) = 0; // true just before a polygon is drawn
    virtual ~MatProcessor() = default;

    std::uint32_t tex_unit_mask = 0; // bit i: texture unit i's texture matrix is saved around a draw
    GLbitfield attrib_mask = 0;      // attribute groups (as for glPushAttrib) saved around a draw
};

} // namespace tg7

#endif
