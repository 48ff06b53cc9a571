#ifndef MM3D_TESTS_MM3D_BUILDER_H
#define MM3D_TESTS_MM3D_BUILDER_H

// MM3D test support: a byte builder for hand-made files, a parser of a file's
// offset table, file helpers, a sample model with every kind of block, and
// comparisons of models.

#include <stdint.h>
#include <string>
#include <vector>

#include "mm3dlib/model.h"

namespace mm3d_bytes
{
// Little-endian values as they stand in a file.
std::string u8(unsigned v);
std::string u16(unsigned v);
std::string u32(uint32_t v);
std::string s32(int32_t v);
std::string f32(float v);
std::string str(const std::string& s);   // characters and a NUL
std::string magic();                      // the eight bytes a file starts with

// Kind codes.
const uint16_t VERTICES = 0x0001;
const uint16_t TRIANGLES = 0x0021;
const uint16_t JOINTS = 0x0041;
const uint16_t JOINT_VERTICES = 0x0046;
const uint16_t GROUPS = 0x0101;
const uint16_t SMOOTH_ANGLES = 0x0106;
const uint16_t TEXCOORDS = 0x0121;
const uint16_t EXT_TEXTURES = 0x0142;
const uint16_t MATERIALS = 0x0161;
const uint16_t CANVAS = 0x0191;
const uint16_t SKEL_ANIMS = 0x0301;
const uint16_t FRAME_ANIMS = 0x0321;
const uint16_t META = 0x1001;
const uint16_t END_OF_FILE = 0x3fff;
const uint16_t UNIFORM = 0x8000;
const uint16_t DIRTY = 0x4000;

// A block: flags 0, the count and, when uniform (size not 0), the shared
// size; a variable block puts each element's size before it.
std::string block(const std::vector<std::string>& elements, uint32_t uniformSize = 0);

// Elements (without their size field).
std::string vertex(float x, float y, float z, unsigned flags = 0);
std::string triangle(uint32_t a, uint32_t b, uint32_t c, unsigned flags = 0);
std::string group(const std::string& name, const std::vector<uint32_t>& triangles,
                  int32_t material = -1, unsigned smooth = 255);
std::string material(const std::string& name, unsigned flags, uint32_t texture = 0);
std::string externalTexture(const std::string& path);
std::string joint(const std::string& name, int32_t parent);
std::string jointVertex(uint32_t vertex, int32_t joint);
std::string smoothAngle(uint32_t group, unsigned angle);
std::string texCoords(uint32_t triangle, float s0, float t0);
struct Keyframe
{
    uint32_t joint;
    unsigned kind;   // 0 rotation, 1 translation
    float x, y, z;
};
std::string skelAnim(const std::string& name, float fps,
                     const std::vector<std::vector<Keyframe>>& frames);
// `positions` holds three floats per vertex and frame.
std::string frameAnim(const std::string& name, float fps, uint32_t frames,
                      const std::vector<float>& positions);

struct Entry
{
    uint16_t type;
    std::string data;
};
// Header (version 1.minor), table and the blocks in order; the end-of-file
// entry comes last when asked for.
std::string file(const std::vector<Entry>& blocks, bool endEntry = true, unsigned minor = 3);

struct TableEntry
{
    uint16_t type;
    uint32_t offset;
};
std::vector<TableEntry> table(const std::string& file);
// The offset of the first entry of the kind (flag bits ignored), or 0.
uint32_t blockOffset(const std::string& file, uint16_t code);
uint32_t readU32(const std::string& bytes, size_t at);
uint16_t readU16(const std::string& bytes, size_t at);
void putU32(std::string& bytes, size_t at, uint32_t v);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
}  // namespace mm3d_bytes

namespace mm3d_model
{
// A model with every kind of block the writer writes, its texture and
// backgrounds in `folder` (absolute, ending in '/'), and one kept block.
// With animations it also has a skeletal and a frame animation.
void everyBlock(Model& model, const std::string& folder, bool animations);

// Elements, backgrounds and kept blocks of two models are the same (the
// first's values narrowed to float where the file holds floats).
void expectSame(Model& expected, Model& actual);
// Every index of the model is in range and no joint is its own ancestor.
void expectConsistent(Model& model);
// No element, kept block or background image.
bool isEmpty(Model& model);
}  // namespace mm3d_model

#endif // MM3D_TESTS_MM3D_BUILDER_H
