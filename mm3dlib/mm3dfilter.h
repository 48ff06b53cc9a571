#ifndef MM3D_MM3DFILTER_H
#define MM3D_MM3DFILTER_H

// The model file filter of the MM3D format: a little-endian, packed file of a
// 12-byte header, an offset table naming the kind and position of each data
// block, and one block for each kind of element the model has.

#include <list>
#include <stdint.h>
#include <string>

#include "model.h"
#include "modelfilter.h"

class Mm3dFilter : public ModelFilter
{
public:
    Mm3dFilter();
    ~Mm3dFilter() override;

    // Reads the file into an empty model (3 for a model that is not empty). A
    // failed read leaves the model empty, with the file's name set once the
    // file could be opened.
    Model::ModelError readFile(Model* model, const char* filename) override;
    // Writes the model as version 1.3, whole or not at all; the model is not
    // changed. 12, with the model's filter-specific text, when the model
    // cannot be written as MM3D or a write fails.
    Model::ModelError writeFile(Model* model, const char* filename) override;

    bool canRead(const char* = NULL) override { return true; }
    bool canWrite(const char* = NULL) override { return true; }

    bool isSupported(const char* filename) override;  // a name ending in ".mm3d", any case
    std::list<std::string> getReadTypes() override;    // "*.mm3d"
    std::list<std::string> getWriteTypes() override;   // "*.mm3d"

    static const char MAGIC[];                         // 4D 49 53 46 49 54 33 44, 8 bytes
    static const uint8_t WRITE_VERSION_MAJOR = 1;
    static const uint8_t WRITE_VERSION_MINOR = 3;

    static const uint16_t OFFSET_TYPE_MASK = 0x3fff;   // the kind code of a type word
    static const uint16_t OFFSET_UNI_MASK = 0x8000;    // elements share one size, stored once
    static const uint16_t OFFSET_DIRTY_MASK = 0x4000;  // a kept block written back unread

    // Bounds on what a file may make the reader allocate beyond its own bytes.
    // Frames of a frame animation in a model without vertices hold nothing in
    // the file; the total over all such animations is capped.
    static const uint32_t MAX_EMPTY_FRAMES = 1u << 16;
    // Every skeletal animation keeps one keyframe list per joint, so their
    // product is capped.
    static const uint64_t MAX_KEYFRAME_LISTS = 1u << 22;
};

#endif // MM3D_MM3DFILTER_H
