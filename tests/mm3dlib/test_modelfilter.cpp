// The filter base's access doors to a model and the bounded binary reader.

#include "mm3dlib/modelfilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/mm3dlib/model_fixture.h"

namespace
{
// Reads one T from `bytes` remaining bytes; returns success and what is left.
template <typename T>
bool readOne(unsigned int bytes, unsigned int& left, long& moved)
{
    // One spare byte keeps the buffer non-empty when no bytes are to be offered, as in the u8 case
    // that is one short. Only `left` bounds the read, so the spare byte must never be consumed.
    std::vector<unsigned char> buf(bytes + 1, 0xAB);
    unsigned char* cursor = buf.data();
    left = bytes;
    T value{};
    bool ok = bin_read(value, cursor, left);
    // bin_read takes the cursor by reference, so its distance from the start is the number of
    // bytes consumed, 0 after a refusal.
    moved = cursor - buf.data();
    return ok;
}
}  // namespace

// The reader copies sizeof(T) bytes, so padding would shift every field read afterwards. A
// four-byte index and a one-byte angle make 5 here, where usual alignment would give 8.
static_assert(sizeof(MM3DFILE_SmoothAngle_t) == 5, "packed smoothing-angle record");
static_assert(sizeof(MM3DFILE_SkelKeyframe_t) == 17, "packed keyframe record");
static_assert(sizeof(MM3DFILE_CanvasBackground_t) == 19, "packed canvas background record");

TEST(ModelFilter, AccessDoorsReachTheModelsLists)
{
    ModelProbe m;
    model_fixture::build(m);
    FilterAccess f;
    // Comparing addresses rather than contents proves that each door returns the model's own list,
    // so a filter's changes land in the model and not in a copy.
    EXPECT_EQ(&f.getVertexList(&m), &m.m_vertices);
    EXPECT_EQ(&f.getTriangleList(&m), &m.m_triangles);
    EXPECT_EQ(&f.getGroupList(&m), &m.m_groups);
    EXPECT_EQ(&f.getMaterialList(&m), &m.m_materials);
    EXPECT_EQ(&f.getJointList(&m), &m.m_joints);
    EXPECT_EQ(&f.getSkelList(&m), &m.m_skelAnims);
    EXPECT_EQ(&f.getFrameList(&m), &m.m_frameAnims);

    f.setModelInitialized(&m, false);
    EXPECT_FALSE(m.m_initialized);
    f.setModelNumFrames(&m, 12);
    EXPECT_EQ(m.m_numFrames, 12);
}

TEST(ModelFilter, BinReadRefusesReadsPastTheEnd)
{
    // Sizes are written out instead of taken from sizeof, so a changed record layout fails here
    // too.
    const struct
    {
        const char* type;
        unsigned size;
        bool (*read)(unsigned int, unsigned int&, long&);
    } cases[] = {
        {"u8", 1, readOne<unsigned char>},
        {"u16", 2, readOne<unsigned short>},
        {"u32", 4, readOne<unsigned int>},
        {"float", 4, readOne<float>},
        {"smooth angle", 5, readOne<MM3DFILE_SmoothAngle_t>},
        {"keyframe", 17, readOne<MM3DFILE_SkelKeyframe_t>},
        {"canvas", 19, readOne<MM3DFILE_CanvasBackground_t>},
    };
    for (const auto& c : cases)
    {
        unsigned int left;
        long moved;
        // One byte short must consume nothing: a keyframe offered 16 bytes leaves 16 and the
        // cursor unmoved.
        EXPECT_FALSE(c.read(c.size - 1, left, moved)) << c.type;
        EXPECT_EQ(left, c.size - 1) << c.type;
        EXPECT_EQ(moved, 0) << c.type;
        EXPECT_TRUE(c.read(c.size, left, moved)) << c.type;  // exactly what remains
        EXPECT_EQ(left, 0u) << c.type;
        EXPECT_EQ(moved, (long)c.size) << c.type;
        // With surplus input only the value's own size is taken, so 20 bytes offered to a smooth
        // angle's 5 plus 3, that is 8, leave 3.
        EXPECT_TRUE(c.read(c.size + 3, left, moved)) << c.type;
        EXPECT_EQ(left, 3u) << c.type;
    }
}

TEST(ModelFilter, BinReadCopiesLittleEndianBytesAndLeavesTheValueOnFailure)
{
    // Three four-byte values back to back; the lowest byte comes first, so 01 02 03 04 reads as
    // 0x04030201.
    unsigned char bytes[12] = {0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x00, 0x00,
                               0xFF, 0xFF, 0xFF, 0xFF};
    unsigned char* cursor = bytes;
    unsigned int left = sizeof(bytes);
    unsigned int v = 0;
    for (unsigned int expected : {0x04030201u, 0x10u, 0xFFFFFFFFu})
    {
        ASSERT_TRUE(bin_read(v, cursor, left));
        EXPECT_EQ(v, expected);
    }
    EXPECT_EQ(left, 0u);
    // A marker value: a refused read that still wrote to its target would replace the 7.
    v = 7;
    EXPECT_FALSE(bin_read(v, cursor, left));
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(cursor, bytes + sizeof(bytes));

    // The first four bytes give the index 2 and the fifth the angle 45.
    unsigned char rec[5] = {0x02, 0x00, 0x00, 0x00, 45};
    cursor = rec;
    left = sizeof(rec);
    MM3DFILE_SmoothAngle_t angle;
    ASSERT_TRUE(bin_read(angle, cursor, left));
    EXPECT_EQ(angle.groupIndex, 2u);
    EXPECT_EQ(angle.angle, 45);
}

TEST(ModelFilter, ModelAccessorsForFilters)
{
    ModelProbe m;
    // Empty and null names are ignored, so the first name survives both later calls.
    m.setFilename("a.mm3d");
    m.setFilename("");
    m.setFilename(nullptr);
    EXPECT_EQ(m.m_filename, "a.mm3d");
    Model p;
    // The static getter reports the latest error set on any model, while the other model's own
    // error stays empty.
    p.setFilterSpecificError("x");
    EXPECT_STREQ(Model::getLastFilterSpecificError(), "x");
    EXPECT_STREQ(m.getFilterSpecificError(), "");
    EXPECT_FALSE(p.setUndoEnabled(true));
}
