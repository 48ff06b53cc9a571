/*
 * Builds model files byte by byte and checks the models read back from such files. In mm3d_bytes
 * small functions encode one value or record each as a string; block joins records, and file puts
 * the header and offset table in front of the blocks, while the readers and putU32 find and alter
 * bytes in the result. In mm3d_model, everyBlock fills a model with varied values and expectSame
 * compares it with a second, reloaded one. Two further checks, expectConsistent and isEmpty, need
 * only one model.
 */
#include "tests/mm3dlib/mm3d_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/mm3dlib/model_fixture.h"

namespace mm3d_bytes
{
namespace
{
// Copies the value's memory as it is, so the bytes come out in the machine's own order. The
// readers below use the same order, so both sides agree on one machine.
template <typename T>
std::string raw(const T& v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof(T));
}
}  // namespace

// The narrowing casts here and in u16 drop the high bits: u8(300) writes 44.
std::string u8(unsigned v) { return raw((uint8_t)v); }
std::string u16(unsigned v) { return raw((uint16_t)v); }
std::string u32(uint32_t v) { return raw(v); }
std::string s32(int32_t v) { return raw(v); }
std::string f32(float v) { return raw(v); }
std::string str(const std::string& s) { return s + std::string(1, '\0'); }
std::string magic() { return "\x4D\x49\x53\x46\x49\x54\x33\x44"; }

// A uniformSize other than 0 is written once after the count, and the elements follow without
// sizes; with 0 each element has its own size in front. Two elements of 3 bytes take 2 + 4 + 4 + 6
// = 16 bytes the first way and 2 + 4 + 2 * (4 + 3) = 20 the second. The given size is not compared
// with the elements.
std::string block(const std::vector<std::string>& elements, uint32_t uniformSize)
{
    std::string b = u16(0) + u32(elements.size());
    if (uniformSize)
        b += u32(uniformSize);
    for (const std::string& e : elements)
        b += (uniformSize ? "" : u32(e.size())) + e;
    return b;
}

std::string vertex(float x, float y, float z, unsigned flags)
{
    return u16(flags) + f32(x) + f32(y) + f32(z);
}

std::string triangle(uint32_t a, uint32_t b, uint32_t c, unsigned flags)
{
    return u16(flags) + u32(a) + u32(b) + u32(c);
}

// The triangle count comes from the list, so the two agree. The material is signed, which lets a
// negative index stand for no material.
std::string group(const std::string& name, const std::vector<uint32_t>& triangles,
                  int32_t material, unsigned smooth)
{
    std::string g = u16(0) + str(name) + u32(triangles.size());
    for (uint32_t t : triangles)
        g += u32(t);
    return g + u8(smooth) + s32(material);
}

std::string material(const std::string& name, unsigned flags, uint32_t texture)
{
    std::string m = u16(flags) + u32(texture) + str(name);
    // The values run from 0 to 2 in steps of 0.125. They all differ, so a reader that swaps two
    // fields is noticed, and each is exact as a float.
    for (int i = 0; i < 17; ++i)
        m += f32(0.125f * i);
    return m;
}

std::string externalTexture(const std::string& path) { return u16(0) + str(path); }

// The name has a fixed field of 40 bytes. Cutting it to 39 characters before padding keeps a zero
// at the end even for a long name, and makes each joint 2 + 40 + 4 + 24 = 70 bytes.
std::string joint(const std::string& name, int32_t parent)
{
    std::string field = name.substr(0, 39);
    field.resize(40, '\0');
    std::string j = u16(0) + field + s32(parent);
    for (int i = 0; i < 6; ++i)
        j += f32(0.5f * i);
    return j;
}

std::string jointVertex(uint32_t vertex, int32_t joint) { return u32(vertex) + s32(joint); }

std::string smoothAngle(uint32_t group, unsigned angle) { return u32(group) + u8(angle); }

// The three s values come first and then the three t values, not pairs for each corner. Only the
// first of each is chosen by the caller.
std::string texCoords(uint32_t triangle, float s0, float t0)
{
    return u16(0) + u32(triangle) + f32(s0) + f32(0.5f) + f32(1.0f) + f32(t0) + f32(0.25f) +
           f32(0.75f);
}

// Each frame starts with its own keyframe count, so an empty frame still takes four bytes. A
// keyframe is 4 + 1 + 12 = 17 bytes.
std::string skelAnim(const std::string& name, float fps,
                     const std::vector<std::vector<Keyframe>>& frames)
{
    std::string a = u16(0) + str(name) + f32(fps) + u32(frames.size());
    for (const std::vector<Keyframe>& frame : frames)
    {
        a += u32(frame.size());
        for (const Keyframe& k : frame)
            a += u32(k.joint) + u8(k.kind) + f32(k.x) + f32(k.y) + f32(k.z);
    }
    return a;
}

// Positions are one flat run of floats, with no vertex count written. The frame count is taken as
// given and need not fit the number of positions.
std::string frameAnim(const std::string& name, float fps, uint32_t frames,
                      const std::vector<float>& positions)
{
    std::string a = u16(0) + str(name) + f32(fps) + u32(frames);
    for (float p : positions)
        a += f32(p);
    return a;
}

// The header is 12 bytes, the magic's eight and four single ones, and each table entry is 6.
// Blocks of 10 and 20 bytes with an end entry make three entries, so the blocks start at 12 + 18 =
// 30 and 40, and the end entry holds 60, the length of the file. The entry count is one byte, so
// it can't go above 255.
std::string file(const std::vector<Entry>& blocks, bool endEntry, unsigned minor)
{
    const size_t entries = blocks.size() + (endEntry ? 1 : 0);
    std::string head = magic() + u8(1) + u8(minor) + u8(0) + u8(entries);
    uint32_t offset = 12 + 6 * entries;
    std::string tableBytes, body;
    for (const Entry& b : blocks)
    {
        tableBytes += u16(b.type) + u32(offset);
        body += b.data;
        // Advanced only after the table entry is written, since an entry holds the start of its
        // block.
        offset += b.data.size();
    }
    if (endEntry)
        tableBytes += u16(END_OF_FILE) + u32(offset);
    return head + tableBytes + body;
}

// Copies instead of casting the pointer, because a value in the file can lie at an unaligned
// address. The caller must keep at + 2 within the string; readU32 and putU32 need four bytes
// there.
uint16_t readU16(const std::string& bytes, size_t at)
{
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof(v));
    return v;
}

uint32_t readU32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof(v));
    return v;
}

// Overwrites in place, so the length and the other offsets stay valid.
void putU32(std::string& bytes, size_t at, uint32_t v)
{
    std::memcpy(&bytes[at], &v, sizeof(v));
}

// Reads the table back in file order, the end entry included. Entry 1 has its type at byte 18 and
// its offset at byte 20. The string must hold the header and as many entries as it claims.
std::vector<TableEntry> table(const std::string& file)
{
    std::vector<TableEntry> entries;
    // Through unsigned char, as a count of 128 or more would turn negative where char is signed.
    const unsigned count = (unsigned char)file[11];
    for (unsigned i = 0; i < count; ++i)
        entries.push_back({readU16(file, 12 + 6 * i), readU32(file, 14 + 6 * i)});
    return entries;
}

// Finds the first entry whose type matches once its top two bits are masked off, so 0x4500 is
// found by the code 0x0500. The code passed in must have those bits clear. A result of 0 means not
// found; it can't be a block of file(), whose blocks start at 12 or later.
uint32_t blockOffset(const std::string& file, uint16_t code)
{
    for (const TableEntry& e : table(file))
        if ((e.type & 0x3fff) == code)
            return e.offset;
    return 0;
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes can be read back at once.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), bytes.size());
}
}  // namespace mm3d_bytes

namespace mm3d_model
{
using namespace model_fixture;

namespace
{
// Gives the sixteen components different values, 0.0625 apart: a base of 0.25 runs from 0.25 to
// 1.1875, with a shininess of 2.5. Such sums are exact as floats, which the comparisons without
// tolerance rely on.
void setColours(Model::Material* m, float base)
{
    float* colours[4] = {m->m_ambient, m->m_diffuse, m->m_specular, m->m_emissive};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            colours[c][k] = base + 0.0625f * (4 * c + k);
    m->m_shininess = base * 10;
}

void addMaterial(Model& model, const char* name, int type, const std::string& file, bool sClamp,
                 bool tClamp)
{
    Model::Material* m = Model::Material::get();
    m->m_name = name;
    m->m_type = type;
    m->m_filename = file;
    m->m_sClamp = sClamp;
    m->m_tClamp = tClamp;
    std::memset(m->m_color, 255, sizeof(m->m_color));
    // Must come before the push: the base depends on how many materials there already are, 0.25
    // for the first and 0.5 for the second, so neighbouring materials differ.
    setColours(m, 0.25f * (materials(model).size() + 1));
    materials(model).push_back(m);
}

void flags(std::vector<Model::Vertex*>& list, size_t i, bool visible, bool selected)
{
    list[i]->m_visible = visible;
    list[i]->m_selected = selected;
}
}  // namespace

// Fills the model with at least one of each kind of content, with a mix of set and unset flags,
// names and paths. The order of the calls fixes the indices that triangles, groups, joints and
// keyframes use, so inserting an element in the middle shifts those references. With animations
// false both animation lists are left as they were.
void everyBlock(Model& model, const std::string& folder, bool animations)
{
    appendVertex(model, 0, 0, 0);
    appendVertex(model, 1, 0, 0, 0);
    appendVertex(model, 0, 1, 0, 1);
    appendVertex(model, 1, 1, 0.5, 2);
    appendVertex(model, 0.25, -2, 3);
    flags(vertices(model), 2, false, false);
    flags(vertices(model), 3, true, true);

    appendTriangle(model, 0, 1, 2);
    appendTriangle(model, 1, 3, 2);
    appendTriangle(model, 2, 3, 4);
    Model::Triangle* t = triangles(model)[0];
    t->m_s[0] = 0.5f;
    t->m_s[1] = 0.75f;
    t->m_t[2] = 0.125f;
    triangles(model)[1]->m_visible = false;
    triangles(model)[2]->m_selected = true;

    appendGroup(model, {0, 1}, 45, 128);
    appendGroup(model, {2}, 180, 0);
    groups(model)[0]->m_name = "body";
    // Index 1 is "skin", the second material added below.
    groups(model)[0]->m_materialIndex = 1;
    groups(model)[1]->m_name = "rest";
    groups(model)[1]->m_selected = true;

    addMaterial(model, "paint", 1, "", true, false);
    // This path lies under folder, as does the front background, while the top background lies
    // outside it; both kinds of path are covered.
    addMaterial(model, "skin", 0, folder + "tex/skin.png", false, false);
    addMaterial(model, "glow", 2, "", false, false);
    addMaterial(model, "shade", 3, "", false, true);
    addMaterial(model, "bare", 0, "", true, true);

    model.setBackgroundImage(0, (folder + "front.png").c_str());
    model.setBackgroundScale(0, 2.5f);
    model.setBackgroundCenter(0, 1, 2, 3);
    model.setBackgroundImage(4, "/elsewhere/top.png");

    const double r0[3] = {0, 0, 0.5}, t0[3] = {0, 1, 0};
    const double r1[3] = {0.25, 0, 0}, t1[3] = {1, 0, 0};
    // A chain in which each parent is appended before its child: the root has parent -1, "arm"
    // hangs on it and "hand" on "arm".
    appendJoint(model, -1, r0, t0);
    appendJoint(model, 0, r1, t1);
    appendJoint(model, 1, r1, t0);
    joints(model)[0]->m_name = "root";
    joints(model)[1]->m_name = "arm";
    joints(model)[1]->m_visible = false;
    joints(model)[2]->m_name = "hand";
    joints(model)[2]->m_selected = true;

    Model::FormatData* kept = new Model::FormatData();
    kept->m_offsetType = 0x0500;
    kept->m_length = 7;
    // The zero in the middle shows up code that treats the data as text and stops there. The
    // length must match the seven bytes, and the buffer is handed over with its object, not freed
    // here.
    kept->m_data = new unsigned char[7]{'k', 'e', 'p', 't', 0, 1, 2};
    model.addFormatData(kept);

    if (animations)
    {
        appendSkelAnim(model, "wave", 4, 10.0);
        appendKeyframe(model, 0, 0, 0, true, 0.5, 0, 0);
        appendKeyframe(model, 0, 1, 1, false, 0, 1, 0);
        // Together with the next call this puts a rotation and a translation on the same joint in
        // the same frame, which must not replace each other.
        appendKeyframe(model, 0, 2, 2, true, 0, 0, 0.25);
        appendKeyframe(model, 0, 2, 2, false, 1, 1, 1);
        appendKeyframe(model, 0, 0, 3, false, -1, 0, 2);
        appendFrameAnim(model, "morph", 2, 5.0);
        for (size_t f = 0; f < 2; ++f)
            for (Model::FrameAnimVertex* v : *frameAnims(model)[0]->m_frames[f])
                v->m_coord[1] += 0.5 * (f + 1);
    }
    model.setupJoints();
}

namespace
{
// Compares exactly, with no tolerance. The expected element is converted to the other side's type
// first.
template <typename A, typename B>
void expectSameArray(const A* a, const B* b, int n, const char* what, size_t index)
{
    for (int k = 0; k < n; ++k)
        EXPECT_EQ((B)a[k], b[k]) << what << " " << index << " [" << k << "]";
}

// The assertion on the sizes leaves only this function when it fails. The caller then goes on to
// the joints, so one run can report both.
void expectSameMaterials(Model& e, Model& a)
{
    ASSERT_EQ(materials(e).size(), materials(a).size());
    for (size_t i = 0; i < materials(e).size(); ++i)
    {
        const Model::Material* x = materials(e)[i];
        const Model::Material* y = materials(a)[i];
        EXPECT_EQ(x->m_name, y->m_name) << i;
        EXPECT_EQ(x->m_type, y->m_type) << i;
        EXPECT_EQ(x->m_filename, y->m_filename) << i;
        EXPECT_EQ(x->m_sClamp, y->m_sClamp) << i;
        EXPECT_EQ(x->m_tClamp, y->m_tClamp) << i;
        expectSameArray(x->m_ambient, y->m_ambient, 4, "ambient", i);
        expectSameArray(x->m_diffuse, y->m_diffuse, 4, "diffuse", i);
        expectSameArray(x->m_specular, y->m_specular, 4, "specular", i);
        expectSameArray(x->m_emissive, y->m_emissive, 4, "emissive", i);
        EXPECT_EQ(x->m_shininess, y->m_shininess) << i;
        // The colour bytes are compared only for types other than 0; of the materials in
        // everyBlock, "skin" and "bare" are passed over here.
        if (x->m_type != 0)
        {
            EXPECT_EQ(std::memcmp(x->m_color, y->m_color, sizeof(x->m_color)), 0) << i;
        }
    }
}

// Expects the caller to have found equal numbers of vertices and joints already, as it uses the
// counts of e for both models.
void expectSameAnimations(Model& e, Model& a)
{
    ASSERT_EQ(skelAnims(e).size(), skelAnims(a).size());
    for (size_t i = 0; i < skelAnims(e).size(); ++i)
    {
        const Model::SkelAnim* x = skelAnims(e)[i];
        const Model::SkelAnim* y = skelAnims(a)[i];
        EXPECT_EQ(x->m_name, y->m_name);
        // Only the expected rate is rounded to float, the precision the file keeps.
        EXPECT_EQ((float)x->m_framesPerSecond, y->m_framesPerSecond);
        EXPECT_EQ(x->m_frameCount, y->m_frameCount);
        for (size_t j = 0; j < joints(e).size(); ++j)
        {
            // The list by joint may be shorter than the number of joints; a missing entry counts
            // as no keyframes, the same as an empty one.
            const size_t nx = j < x->m_keyframesByJoint.size() ? x->m_keyframesByJoint[j].size() : 0;
            const size_t ny = j < y->m_keyframesByJoint.size() ? y->m_keyframesByJoint[j].size() : 0;
            // Fatal, because the loop below indexes both lists up to nx.
            ASSERT_EQ(nx, ny) << "keyframes of joint " << j;
            for (size_t k = 0; k < nx; ++k)
            {
                const Model::Keyframe* kx = x->m_keyframesByJoint[j][k];
                const Model::Keyframe* ky = y->m_keyframesByJoint[j][k];
                EXPECT_EQ(kx->m_frame, ky->m_frame);
                EXPECT_EQ(kx->m_isRotation, ky->m_isRotation);
                expectSameArray(kx->m_values, ky->m_values, 3, "keyframe", k);
            }
        }
    }
    ASSERT_EQ(frameAnims(e).size(), frameAnims(a).size());
    for (size_t i = 0; i < frameAnims(e).size(); ++i)
    {
        EXPECT_EQ(frameAnims(e)[i]->m_name, frameAnims(a)[i]->m_name);
        EXPECT_EQ((float)frameAnims(e)[i]->m_framesPerSecond, frameAnims(a)[i]->m_framesPerSecond);
        const unsigned frames = e.getAnimFrameCount(Model::ANIMMODE_FRAME, i);
        ASSERT_EQ(frames, a.getAnimFrameCount(Model::ANIMMODE_FRAME, i));
        for (unsigned f = 0; f < frames; ++f)
            for (unsigned v = 0; v < vertices(e).size(); ++v)
            {
                double x[3], y[3];
                e.getFrameAnimVertexCoords(i, f, v, x[0], x[1], x[2]);
                a.getFrameAnimVertexCoords(i, f, v, y[0], y[1], y[2]);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ((double)(float)x[k], y[k]) << "frame " << f << " vertex " << v;
            }
    }
}
}  // namespace

// The order of the arguments matters: e is the model as it was built, and a is the one that came
// back from a file. Expected values are brought to what the format can hold before they are
// compared. A fatal size mismatch here ends the whole comparison, as the loops index both lists
// together.
void expectSame(Model& e, Model& a)
{
    ASSERT_EQ(vertices(e).size(), vertices(a).size());
    for (size_t i = 0; i < vertices(e).size(); ++i)
    {
        const Model::Vertex* x = vertices(e)[i];
        const Model::Vertex* y = vertices(a)[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ((double)(float)x->m_coord[k], y->m_coord[k]) << "vertex " << i;
        EXPECT_EQ(x->m_jointIndex, y->m_jointIndex) << "vertex " << i;
        EXPECT_EQ(x->m_visible, y->m_visible) << "vertex " << i;
        EXPECT_EQ(x->m_selected, y->m_selected) << "vertex " << i;
    }
    ASSERT_EQ(triangles(e).size(), triangles(a).size());
    for (size_t i = 0; i < triangles(e).size(); ++i)
    {
        const Model::Triangle* x = triangles(e)[i];
        const Model::Triangle* y = triangles(a)[i];
        expectSameArray(x->m_vertexIndices, y->m_vertexIndices, 3, "triangle", i);
        expectSameArray(x->m_s, y->m_s, 3, "s", i);
        expectSameArray(x->m_t, y->m_t, 3, "t", i);
        EXPECT_EQ(x->m_visible, y->m_visible) << "triangle " << i;
        EXPECT_EQ(x->m_selected, y->m_selected) << "triangle " << i;
    }
    ASSERT_EQ(groups(e).size(), groups(a).size());
    for (size_t i = 0; i < groups(e).size(); ++i)
    {
        const Model::Group* x = groups(e)[i];
        const Model::Group* y = groups(a)[i];
        EXPECT_EQ(x->m_name, y->m_name);
        EXPECT_EQ(x->m_triangleIndices, y->m_triangleIndices);
        EXPECT_EQ(x->m_materialIndex, y->m_materialIndex);
        EXPECT_EQ(x->m_smooth, y->m_smooth);
        EXPECT_EQ(x->m_angle, y->m_angle);
        EXPECT_EQ(x->m_visible, y->m_visible);
        EXPECT_EQ(x->m_selected, y->m_selected);
    }
    expectSameMaterials(e, a);
    ASSERT_EQ(joints(e).size(), joints(a).size());
    for (size_t i = 0; i < joints(e).size(); ++i)
    {
        const Model::Joint* x = joints(e)[i];
        const Model::Joint* y = joints(a)[i];
        // A longer name loses its tail in the fixed field that joint() also writes.
        EXPECT_EQ(x->m_name.substr(0, 39), y->m_name);
        EXPECT_EQ(x->m_parent, y->m_parent);
        expectSameArray(x->m_localRotation, y->m_localRotation, 3, "rotation", i);
        expectSameArray(x->m_localTranslation, y->m_localTranslation, 3, "translation", i);
        EXPECT_EQ(x->m_visible, y->m_visible);
        EXPECT_EQ(x->m_selected, y->m_selected);
    }
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
    {
        EXPECT_STREQ(e.getBackgroundImage(v), a.getBackgroundImage(v)) << "view " << v;
        EXPECT_EQ(e.getBackgroundScale(v), a.getBackgroundScale(v)) << "view " << v;
        float x[3], y[3];
        e.getBackgroundCenter(v, x[0], x[1], x[2]);
        a.getBackgroundCenter(v, y[0], y[1], y[2]);
        expectSameArray(x, y, 3, "centre of view", v);
    }
    ASSERT_EQ(e.getFormatDataCount(), a.getFormatDataCount());
    for (unsigned i = 0; i < e.getFormatDataCount(); ++i)
    {
        const Model::FormatData* x = e.getFormatData(i);
        const Model::FormatData* y = a.getFormatData(i);
        // The type comes back with bit 0x4000 set: 0x0500 is expected as 0x4500.
        EXPECT_EQ(x->m_offsetType | 0x4000, y->m_offsetType);
        // Fatal, so that memcmp can't read past the shorter buffer.
        ASSERT_EQ(x->m_length, y->m_length);
        EXPECT_EQ(std::memcmp(x->m_data, y->m_data, x->m_length), 0);
    }
    // Stands after the vertices and joints, whose equal counts it depends on.
    expectSameAnimations(e, a);
}

// Checks that references between the lists stay in range, for a model with no known expected
// content. Joint and material indices have only an upper bound, so a negative one, meaning none,
// passes.
void expectConsistent(Model& m)
{
    const size_t v = vertices(m).size(), t = triangles(m).size();
    // Signed counts, because -1 compared with an unsigned size would become a huge number and
    // fail.
    const int mats = (int)materials(m).size(), js = (int)joints(m).size();
    for (const Model::Vertex* x : vertices(m))
        EXPECT_LT(x->m_jointIndex, js);
    for (const Model::Triangle* x : triangles(m))
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(x->m_vertexIndices[k], v);
    for (const Model::Group* g : groups(m))
    {
        for (int i : g->m_triangleIndices)
            EXPECT_LT((unsigned)i, t);
        EXPECT_LT(g->m_materialIndex, mats);
    }
    for (int j = 0; j < js; ++j)
    {
        int k = j;
        // Follows the parents for at most js + 1 steps. A chain without a loop reaches a negative
        // parent in js steps or fewer. With two joints that are each other's parent, joint 0 goes
        // to 1, 0 and 1, so k is still 1 at the end and the check below fails.
        for (int steps = 0; k >= 0 && steps <= js; ++steps)
        {
            // Fatal, as the next line uses k as an index.
            ASSERT_LT(k, js);
            k = joints(m)[k]->m_parent;
        }
        EXPECT_LT(k, 0) << "joint " << j << " is its own ancestor";
    }
}

// True only if none of the lists, the kept format data and the background images holds anything.
bool isEmpty(Model& m)
{
    bool backgrounds = false;
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
        backgrounds = backgrounds || m.getBackgroundImage(v)[0];
    return vertices(m).empty() && triangles(m).empty() && groups(m).empty() &&
           materials(m).empty() && joints(m).empty() && skelAnims(m).empty() &&
           frameAnims(m).empty() && m.getFormatDataCount() == 0 && !backgrounds;
}
}  // namespace mm3d_model
