// The MM3D model file filter: the format's tables, the reader and the writer.
//
// The reader decodes a file image in memory through a cursor that knows how
// many bytes remain. Every count is checked against the bytes that remain
// before anything is allocated for it, and every index from the file against
// the list it names; a failed read gives the model back empty.

#include "mm3dfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>

#include "log.h"
#include "misc.h"

// The array holds exactly eight elements and no terminating NUL, so sizeof gives the right length
// both for the comparison in readHeader and for the write in Writer::write.
const char Mm3dFilter::MAGIC[] = {0x4D, 0x49, 0x53, 0x46, 0x49, 0x54, 0x33, 0x44};
// These definitions give the class constants storage. They are needed because put() takes its
// argument by reference, which plain use of the value would not require.
const uint8_t Mm3dFilter::WRITE_VERSION_MAJOR;
const uint8_t Mm3dFilter::WRITE_VERSION_MINOR;
const uint16_t Mm3dFilter::OFFSET_TYPE_MASK;
const uint16_t Mm3dFilter::OFFSET_UNI_MASK;
const uint16_t Mm3dFilter::OFFSET_DIRTY_MASK;
const uint32_t Mm3dFilter::MAX_EMPTY_FRAMES;
const uint64_t Mm3dFilter::MAX_KEYFRAME_LISTS;

namespace
{

// ---- the format -------------------------------------------------------------------

enum Mm3dDataTypes_e
{
    // The enumerators index _mm3dOffsetTypes and _mm3dOffsetNames, so the three lists must keep
    // the same order and length. The numbers themselves are never stored in a file; only the codes
    // from the table are.
    MDT_Meta,
    MDT_TypeInfo,
    MDT_Groups,
    MDT_EmbTextures,
    MDT_ExtTextures,
    MDT_Materials,
    MDT_CanvasBackgrounds,
    MDT_SkelAnims,
    MDT_FrameAnims,
    MDT_FrameRelativeAnims,
    MDT_Vertices,
    MDT_Triangles,
    MDT_Joints,
    MDT_JointVertices,
    MDT_SmoothAngles,
    MDT_TexCoords,
    MDT_EndOfFile,
    // Sizes the two tables, and is also what kindOfCode returns for a code that is not in them, so
    // it must not be used as an index.
    MDT_MAX
};

// The on-disk kind code of each block kind.
const uint16_t _mm3dOffsetTypes[MDT_MAX] = {
    0x1001, 0x1002, 0x0101, 0x0141, 0x0142, 0x0161, 0x0191, 0x0301, 0x0321,
    0x0341, 0x0001, 0x0021, 0x0041, 0x0046, 0x0106, 0x0121, 0x3fff,
};

// Used for the log only, one name per enumerator in the same order.
const char* const _mm3dOffsetNames[MDT_MAX] = {
    "Meta information",
    "Type identity",
    "Groups",
    "Embedded textures",
    "External textures",
    "Materials",
    "Canvas Background Images",
    "Skeletal animations",
    "Frame animations",
    "Frame relative animations",
    "Vertices",
    "Triangles",
    "Joints",
    "Joint vertices",
    "Group smoothness angles",
    "Texture coordinates",
    "End of file",
};

// Eight magic bytes, the major and minor version, one byte written as 0 and the number of table
// entries at byte 11. The offset table follows at once, so with three entries the first block
// starts at 12 + 3 * 6 = 30.
const uint32_t HEADER_SIZE = 12;
// A 16-bit type word followed by a 32-bit offset from the start of the file.
const uint32_t OFFSET_ENTRY_SIZE = 6;
const unsigned MAX_OFFSETS = 255;      // the header's one-byte count

// Records of fixed size.
const uint32_t VERTEX_SIZE = 14;
// Flags (2 bytes) and three 32-bit vertex indices (12).
const uint32_t TRIANGLE_SIZE = 14;
// Flags 2, name field 40, parent 4, rotation 12 and translation 12 make 70.
const uint32_t JOINT_SIZE = 70;
// A 32-bit vertex index and a 32-bit joint index.
const uint32_t JOINT_VERTEX_SIZE = 8;
// A 32-bit group index and one byte for the angle.
const uint32_t SMOOTH_ANGLE_SIZE = 5;
// Flags 2, triangle index 4, three s values 12 and three t values 12 make 30.
const uint32_t TEXCOORD_SIZE = 30;
// The smallest elements of the blocks read field by field (empty strings and lists).
const uint32_t GROUP_MIN_SIZE = 12;
// Flags 2 and the NUL of an empty path.
const uint32_t EXT_TEXTURE_MIN_SIZE = 3;
// Flags 2, texture index 4, the NUL of an empty name, four colours of four floats (64) and the
// shininess 4 make 75.
const uint32_t MATERIAL_MIN_SIZE = 75;
// The canvas record and the NUL of an empty path; the writer adds the length of the path to get an
// element's size.
const uint32_t CANVAS_MIN_SIZE = 20;
// Flags 2, the NUL of an empty name, frame rate 4 and frame count 4 make 11. The frames themselves
// come on top.
const uint32_t ANIM_MIN_SIZE = 11;
// A joint index, a type byte and three floats, stored without padding between them.
const uint32_t KEYFRAME_SIZE = 17;
// Three 32-bit floats for each vertex in each frame.
const uint32_t FRAME_VERTEX_SIZE = 12;

// readString, putString and stringSize share this limit. The last two must agree on it, or the
// element sizes written in front of variable elements would not match the bytes that follow.
const size_t MAX_STRING = 1023;        // characters of a string, without its NUL
// The field has a fixed width, so at most 39 characters of a joint name survive a write.
const size_t JOINT_NAME_FIELD = 40;    // a joint's name field, NUL included
// Lower than MAX_STRING, so a texture path cut to this length is not shortened again by putString.
const size_t MAX_TEXTURE_PATH = 258;

// The bit marks the hidden state, so a flags word of 0 means visible and not selected.
const uint16_t FLAG_HIDDEN = 0x01;
const uint16_t FLAG_SELECTED = 0x02;
// The low four bits of a material's flags hold its kind and the two bits above them the clamping.
// A word of 0x1f, for example, is kind 0xf, which is type 1, clamped in s only.
const uint16_t MATERIAL_KIND_MASK = 0x0f;
const uint16_t MATERIAL_CLAMP_S = 0x10;
const uint16_t MATERIAL_CLAMP_T = 0x20;
const uint16_t MATERIAL_KIND_TEXTURE = 0x0;

// Larger angles in a file are lowered to this value by readSmoothAngles.
const unsigned char MAX_SMOOTH_ANGLE = 180;

// On-disk material kinds of the colour-only material types 1, 2 and 3.
uint16_t materialKind(int type)
{
    // The inverse of materialType for types 0 to 3; the two switches must be changed together. A
    // type outside 1 to 3 is stored as a textured material.
    switch (type)
    {
    case 1:
        return 0xf;
    case 2:
        return 0xd;
    case 3:
        return 0xe;
    default:
        return MATERIAL_KIND_TEXTURE;
    }
}

// Turns the low four flag bits back into a material type. A kind without a case sets known to
// false and is treated as type 1, so the material is kept without a texture and the read goes on.
int materialType(uint16_t kind, bool& known)
{
    known = true;
    switch (kind)
    {
    case MATERIAL_KIND_TEXTURE:
        return 0;
    case 0xf:
        return 1;
    case 0xd:
        return 2;
    case 0xe:
        return 3;
    default:
        known = false;
        return 1;
    }
}

// The model stores visibility and the file stores hiddenness, so the first bit is inverted here
// and again in setFlags.
uint16_t elementFlags(bool visible, bool selected)
{
    return (visible ? 0 : FLAG_HIDDEN) | (selected ? FLAG_SELECTED : 0);
}

// The finite test turns away infinity and NaN. Reader and writer both use this function, so the
// same rule holds in both directions.
bool validRate(double fps)
{
    return std::isfinite(fps) && fps > 0.0;
}

// ---- the offset table ---------------------------------------------------------------

struct Mm3dOffset_t
{
    // The type word carries the kind code in the bits of OFFSET_TYPE_MASK and flags in the others.
    // Code that compares kinds has to mask it first.
    uint16_t offsetType;
    uint32_t offsetValue;
};

// A block whose kind has no entry in _mm3dOffsetTypes. Its length is not stored in the file;
// readOffsets derives it from the offset of the following table entry.
struct UnknownData_t
{
    uint16_t offsetType;
    uint32_t offsetValue;
    uint32_t dataLength;
};

// Entries stay in file order. The reader insists on offsets that do not decrease, and the writer
// fills the list in the order in which it writes the blocks.
typedef std::vector<Mm3dOffset_t> OffsetList;

// The first entry of the kind, or null.
const Mm3dOffset_t* findOffset(Mm3dDataTypes_e kind, const OffsetList& list)
{
    // The flag bits are masked off, so an entry is found whether or not its block is uniform. When
    // a kind occurs twice, the first entry is used.
    for (size_t i = 0; i < list.size(); ++i)
        if ((list[i].offsetType & Mm3dFilter::OFFSET_TYPE_MASK) == _mm3dOffsetTypes[kind])
            return &list[i];
    return NULL;
}

// Overload for callers that change the entry. The returned pointer goes into the list's storage,
// so it is invalid after the next push_back.
Mm3dOffset_t* findOffset(Mm3dDataTypes_e kind, OffsetList& list)
{
    // The static_cast selects the const overload; without it this function would call itself
    // without end. Casting the const away is allowed because the list was passed in as non-const.
    return const_cast<Mm3dOffset_t*>(findOffset(kind, static_cast<const OffsetList&>(list)));
}

bool _offsetIncluded(Mm3dDataTypes_e kind, const OffsetList& list)
{
    return findOffset(kind, list) != NULL;
}

uint32_t _offsetGet(Mm3dDataTypes_e kind, const OffsetList& list)
{
    const Mm3dOffset_t* entry = findOffset(kind, list);
    // The 0 for a missing kind cannot be told from an offset that is really 0, so callers check
    // _offsetIncluded first, as Reader::read does.
    return entry ? entry->offsetValue : 0;
}

bool _offsetIsVariable(Mm3dDataTypes_e kind, const OffsetList& list)
{
    const Mm3dOffset_t* entry = findOffset(kind, list);
    // A missing kind also gives false, so a false result means uniform only when the kind is known
    // to be in the table.
    return entry && !(entry->offsetType & Mm3dFilter::OFFSET_UNI_MASK);
}

// Plans a block. The offset stays 0 until beginBlock, or write for the end entry, sets it, and the
// order of the calls becomes the order of the table.
void _addOffset(Mm3dDataTypes_e kind, bool include, OffsetList& list)
{
    if (!include)
        return;
    Mm3dOffset_t entry = {_mm3dOffsetTypes[kind], 0};
    list.push_back(entry);
    log_debug("adding offset type %04X\n", entry.offsetType);
}

void _setOffset(Mm3dDataTypes_e kind, unsigned offset, OffsetList& list)
{
    Mm3dOffset_t* entry = findOffset(kind, list);
    // A kind that was not planned has no entry to update, and the call does nothing.
    if (!entry)
        return;
    entry->offsetValue = offset;
    log_debug("updated offset for %04X to %08X\n", entry->offsetType, offset);
}

// Records in the type word which of the two layouts the block uses. The reader relies on it to
// know whether one size stands in the block header or one in front of each element.
void _setUniformOffset(Mm3dDataTypes_e kind, bool uniform, OffsetList& list)
{
    Mm3dOffset_t* entry = findOffset(kind, list);
    if (!entry)
        return;
    log_debug(uniform ? "before uniform: %04X\n" : "before variable: %04X\n", entry->offsetType);
    // Setting the layout to uniform leaves the other bits alone, while setting it to variable
    // keeps nothing but the kind code.
    if (uniform)
        entry->offsetType |= Mm3dFilter::OFFSET_UNI_MASK;
    else
        entry->offsetType &= Mm3dFilter::OFFSET_TYPE_MASK;
    log_debug(uniform ? "after uniform: %04X\n" : "after variable: %04X\n", entry->offsetType);
}

// The kind of a code, or MDT_MAX for a code the format does not know.
Mm3dDataTypes_e kindOfCode(uint16_t code)
{
    // Expects a code that is already masked; a flag bit left in it would make a known kind look
    // unknown.
    for (int k = 0; k < MDT_MAX; ++k)
        if (_mm3dOffsetTypes[k] == code)
            return (Mm3dDataTypes_e)k;
    return MDT_MAX;
}

// ---- the model's lists ----------------------------------------------------------------

struct ModelLists
{
    // References to the model's own vectors, not copies: whatever the reader appends is in the
    // model at once, and copying this struct copies only the references. The model must outlive
    // every holder of it.
    std::vector<Model::Vertex*>& vertices;
    std::vector<Model::Triangle*>& triangles;
    std::vector<Model::Group*>& groups;
    std::vector<Model::Material*>& materials;
    std::vector<Model::Joint*>& joints;
    std::vector<Model::SkelAnim*>& skelAnims;
    std::vector<Model::FrameAnim*>& frameAnims;
};

template <typename T>
void releaseAll(std::vector<T*>& list)
{
    // Each element is released while the list still names it and is then removed, so on return the
    // list is empty and holds no pointer to a released element.
    while (!list.empty())
    {
        list.back()->release();
        list.pop_back();
    }
}

// Points are not among the ModelLists, so the model is asked for the matrix of point 0 and the
// success of that call is taken as the answer. The matrix itself is not used.
bool hasPoints(const Model* model)
{
    Matrix unused;
    return model->getPointFinalMatrix(0, unused);
}

// Background images are not part of the test: a model that only has backgrounds counts as empty,
// which is why SavedBackgrounds has to keep them across a read.
bool isEmptyModel(const Model* model, const ModelLists& lists)
{
    return lists.vertices.empty() && lists.triangles.empty() && lists.groups.empty() &&
           lists.materials.empty() && lists.joints.empty() && lists.skelAnims.empty() &&
           lists.frameAnims.empty() && !hasPoints(model) && model->getFormatDataCount() == 0;
}

// The six background views as they were before a read, put back when it fails.
class SavedBackgrounds
{
public:
    // Takes its copies at construction, so it must be built before the reader runs.
    // readCanvasBackgrounds overwrites the views directly in the model.
    explicit SavedBackgrounds(const Model* model)
    {
        for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
        {
            // The name is copied into a std::string, so the saved value does not depend on the
            // model's buffer once the view is changed.
            m_views[v].file = model->getBackgroundImage(v);
            m_views[v].scale = model->getBackgroundScale(v);
            model->getBackgroundCenter(v, m_views[v].center[0], m_views[v].center[1],
                                       m_views[v].center[2]);
        }
    }

    // Sets all views, including those the failed read did not touch and those without an image,
    // which get their empty name back.
    void restore(Model* model) const
    {
        for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
        {
            model->setBackgroundImage(v, m_views[v].file.c_str());
            model->setBackgroundScale(v, m_views[v].scale);
            model->setBackgroundCenter(v, m_views[v].center[0], m_views[v].center[1],
                                       m_views[v].center[2]);
        }
    }

private:
    struct View
    {
        std::string file;
        float scale;
        float center[3];
    };
    View m_views[Model::MAX_BACKGROUND_IMAGES];
};

// Gives every element of a model that was empty before the read back to its pool.
void emptyModel(Model* model, ModelLists& lists, const SavedBackgrounds& backgrounds)
{
    // This may clear whole lists only because readFile refuses a model that already has elements.
    // Everything found here was added by the failed read, including an element that was only
    // partly filled.
    releaseAll(lists.vertices);
    releaseAll(lists.triangles);
    releaseAll(lists.groups);
    releaseAll(lists.materials);
    releaseAll(lists.skelAnims);
    releaseAll(lists.joints);
    releaseAll(lists.frameAnims);
    // Deleted from the end, so the indices of the remaining entries do not shift during the loop.
    while (model->getFormatDataCount() > 0)
        model->deleteFormatData(model->getFormatDataCount() - 1);
    backgrounds.restore(model);
}

// ---- reading ----------------------------------------------------------------------

const Model::ModelError READ_OK = Model::ERROR_NONE;
// Returned when a field, a record or a counted list needs more bytes than the file has left. BAD
// is for bytes that are present but break a rule of the format.
const Model::ModelError SHORT = Model::ERROR_UNEXPECTED_EOF;
const Model::ModelError BAD = Model::ERROR_BAD_DATA;

// A read position in the file image that knows how many bytes remain.
class Cursor
{
public:
    // An empty cursor, used as a target for take() or for the block that openBlock fills in.
    Cursor() : m_pos(NULL), m_remaining(0) {}
    Cursor(unsigned char* pos, uint32_t remaining) : m_pos(pos), m_remaining(remaining) {}

    // Gives false when the value could not be read. Callers may ignore the result only where the
    // size was checked before, as for fixed records or after fits().
    template <typename T>
    bool read(T& value)
    {
        return bin_read(value, m_pos, m_remaining);
    }

    // A string that ends with its NUL inside the remaining bytes; the value
    // keeps at most MAX_STRING characters and the cursor steps past the NUL.
    bool readString(std::string& value)
    {
        // The search is limited to the remaining bytes, so a string without a NUL fails instead of
        // running past the file image.
        const void* nul = std::memchr(m_pos, 0, m_remaining);
        if (!nul)
            return false;
        const uint32_t length = (uint32_t)((const unsigned char*)nul - m_pos);
        // Only the kept text is limited. A string of 2000 characters gives a value of 1023, yet
        // the cursor moves on by 2001, so the next field is still read from the right place.
        value.assign((const char*)m_pos, std::min<size_t>(length, MAX_STRING));
        m_pos += length + 1;
        m_remaining -= length + 1;
        return true;
    }

    // The next size bytes as a cursor of their own, stepped over here.
    bool take(uint32_t size, Cursor& part)
    {
        // Checked before anything changes, so after a failure both this cursor and part are as
        // they were.
        if (size > m_remaining)
            return false;
        part = Cursor(m_pos, size);
        m_pos += size;
        m_remaining -= size;
        return true;
    }

    uint32_t remaining() const { return m_remaining; }

private:
    unsigned char* m_pos;
    uint32_t m_remaining;
};

// Whether count elements of at least size bytes each fit in the bytes that remain.
bool fits(uint64_t count, uint64_t size, const Cursor& c)
{
    // Dividing avoids the overflow that count * size could have. With 100 bytes left and 18 bytes
    // an element the limit is 100 / 18 = 5, so a count of 6 is refused. The test for 0 guards the
    // division.
    return size == 0 || count <= c.remaining() / size;
}

// A block being read: its elements follow in data.
struct Block
{
    // Starts right after the block header and runs to the end of the file, not to the next block,
    // because the length of a block is not stored.
    Cursor data;
    uint32_t count;
    bool uniform;
    // Stays 0 for a variable block, where nextRecord reads a size for each element instead.
    uint32_t size;   // the shared element size of a uniform block
};

class Reader
{
public:
    // Keeps a pointer into file's storage, so the vector must neither be resized nor destroyed
    // while the reader is in use. A reader serves one read: its offsets, textures and failure flag
    // are not reset.
    Reader(Model* model, const ModelLists& lists, std::vector<unsigned char>& file,
           const std::string& folder)
        : m_model(model),
          m_lists(lists),
          m_file(file.data()),
          m_length((uint32_t)file.size()),
          m_folder(folder),
          m_failed(false),
          m_emptyFrames(0)
    {
    }

    // Everything but the joint set-up; a fault found by the reference checks
    // gives 10 after all of them have run.
    Model::ModelError read();

private:
    // One method for each block kind, each called only when the table has that kind and everything
    // before it succeeded.
    typedef Model::ModelError (Reader::*BlockReader)();

    Model::ModelError readHeader();
    Model::ModelError readOffsets();
    Model::ModelError readVertices();
    Model::ModelError readTriangles();
    Model::ModelError readGroups();
    Model::ModelError readExternalTextures();
    Model::ModelError readMaterials();
    Model::ModelError readTextureCoordinates();
    Model::ModelError readCanvasBackgrounds();
    Model::ModelError readJoints();
    Model::ModelError readJointVertices();
    Model::ModelError readSmoothAngles();
    Model::ModelError readSkelAnims();
    Model::ModelError readFrameAnims();
    Model::ModelError keepUnknownBlocks();
    void checkReferences();
    void checkJointChains();

    // The common start of the block readers. fixedRecords tells whether the shared size of a
    // uniform block is used to step from one element to the next.
    Model::ModelError openBlock(Mm3dDataTypes_e kind, uint32_t minSize, bool fixedRecords,
                                Block& block);
    // For blocks whose elements have one known layout. start runs once before the first record,
    // and apply gets a cursor limited to that single record.
    template <typename Start, typename Apply>
    Model::ModelError forEachRecord(Mm3dDataTypes_e kind, uint32_t recordSize, Start start,
                                    Apply apply);
    // Builds on forEachRecord for blocks in which each record becomes a new pooled element of a
    // model list.
    template <typename T, typename Decode>
    Model::ModelError readElements(Mm3dDataTypes_e kind, uint32_t recordSize,
                                   std::vector<T*>& list, Decode decode);
    // Used with fixed records, and gives a cursor for one element.
    Model::ModelError nextRecord(Block& block, uint32_t recordSize, Cursor& record);
    // Used by the blocks that contain strings or lists, and by the smoothness angles. It leaves
    // block.data at the first field of the element.
    Model::ModelError beginFields(Block& block);
    Model::ModelError readAnimHeader(Block& block, std::string& name, float& fps,
                                     uint32_t& frames);
    // ok is false when the string has no NUL in the remaining bytes; the returned path is then
    // empty.
    std::string filePath(Cursor& c, bool& ok) const;
    // Notes a fault without ending the read, so that the later checks still run and log what they
    // find. read() turns it into BAD at the end.
    void fail() { m_failed = true; }

    Model* m_model;
    ModelLists m_lists;
    unsigned char* m_file;
    uint32_t m_length;
    std::string m_folder;
    OffsetList m_offsets;
    // Filled by readOffsets in table order and turned into format data by keepUnknownBlocks.
    std::vector<UnknownData_t> m_unknown;
    // Materials name their file by an index into this list, so it must be filled before
    // readMaterials runs.
    std::vector<std::string> m_textures;   // external texture files of this read
    bool m_failed;
    uint32_t m_emptyFrames;                 // frames read for a model without vertices
};

Model::ModelError Reader::read()
{
    Model::ModelError e = readHeader();
    if (e == READ_OK)
        e = readOffsets();

    // Joints come before the animations, which keep one keyframe list per joint.
    static const struct
    {
        Mm3dDataTypes_e kind;
        BlockReader read;
    } blocks[] = {
        {MDT_Vertices, &Reader::readVertices},
        {MDT_Triangles, &Reader::readTriangles},
        {MDT_Groups, &Reader::readGroups},
        {MDT_ExtTextures, &Reader::readExternalTextures},
        {MDT_Materials, &Reader::readMaterials},
        {MDT_TexCoords, &Reader::readTextureCoordinates},
        {MDT_CanvasBackgrounds, &Reader::readCanvasBackgrounds},
        {MDT_Joints, &Reader::readJoints},
        {MDT_JointVertices, &Reader::readJointVertices},
        {MDT_SmoothAngles, &Reader::readSmoothAngles},
        {MDT_SkelAnims, &Reader::readSkelAnims},
        {MDT_FrameAnims, &Reader::readFrameAnims},
    };
    // The order is that of the array and not of the file, because each block is found through its
    // offset. Materials need the textures, texture coordinates the triangles, joint assignments
    // both vertices and joints, and frame animations the number of vertices.
    for (const auto& b : blocks)
        if (e == READ_OK && _offsetIncluded(b.kind, m_offsets))
            e = (this->*b.read)();

    // Unknown blocks are copied only after the known ones have been read without error.
    if (e == READ_OK)
        e = keepUnknownBlocks();
    if (e != READ_OK)
        return e;
    // Runs only on a complete model, since an index can be judged only when the list it refers to
    // has its final length.
    checkReferences();
    return m_failed ? BAD : READ_OK;
}

Model::ModelError Reader::readHeader()
{
    // The fixed bytes read below, up to number 11, exist only if this test passes.
    if (m_length < HEADER_SIZE)
        return SHORT;
    if (std::memcmp(m_file, Mm3dFilter::MAGIC, sizeof(Mm3dFilter::MAGIC)) != 0)
        return BAD;
    const unsigned major = m_file[8];
    const unsigned minor = m_file[9];
    const unsigned offsets = m_file[11];
    // Only the major version decides; the minor version is logged and otherwise ignored.
    if (major != Mm3dFilter::WRITE_VERSION_MAJOR)
        return Model::ERROR_UNSUPPORTED_VERSION;
    log_debug("MM3D file:\n");
    log_debug("  major:   %d\n", major);
    log_debug("  minor:   %d\n", minor);
    log_debug("  offsets: %d\n", offsets);
    // The count is one byte, so the sum is at most 12 + 255 * 6 = 1542 and cannot overflow. Once
    // it has passed, readOffsets can build its cursor without another check.
    if (HEADER_SIZE + offsets * OFFSET_ENTRY_SIZE > m_length)
        return SHORT;
    return READ_OK;
}

Model::ModelError Reader::readOffsets()
{
    const unsigned count = m_file[11];
    Cursor c(m_file + HEADER_SIZE, count * OFFSET_ENTRY_SIZE);
    log_debug("Offset information:\n");
    // Offset of the previous entry. It starts at 0, so the first entry passes the order test with
    // any value.
    uint32_t last = 0;
    bool lastUnknown = false;
    m_offsets.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        Mm3dOffset_t entry;
        if (!c.read(entry.offsetType) || !c.read(entry.offsetValue))
            return SHORT;
        // Equal offsets are accepted. Order matters because the length of an unknown block is the
        // difference of two neighbouring offsets, which would wrap around if the second were
        // smaller.
        if (entry.offsetValue < last)
        {
            log_error("Offset are out of order\n");
            return BAD;
        }
        // The entry before this one was unknown, and its length is now determined: an unknown
        // block at 200 followed by an entry at 260 holds 60 bytes. An unknown block in the last
        // entry keeps the length 0.
        if (lastUnknown)
        {
            m_unknown.back().dataLength = entry.offsetValue - last;
            log_warning("unknown data size = %d\n", m_unknown.back().dataLength);
        }
        m_offsets.push_back(entry);
        last = entry.offsetValue;

        const Mm3dDataTypes_e kind = kindOfCode(entry.offsetType & Mm3dFilter::OFFSET_TYPE_MASK);
        lastUnknown = kind == MDT_MAX;
        // The continue is needed as well, because MDT_MAX is one past the end of the table of
        // names used below.
        if (lastUnknown)
        {
            log_debug("  %08X Unknown type %04X\n", entry.offsetValue, entry.offsetType);
            UnknownData_t unknown = {entry.offsetType, entry.offsetValue, 0};
            m_unknown.push_back(unknown);
            continue;
        }
        log_debug("  %08X %s\n", entry.offsetValue, _mm3dOffsetNames[kind]);
        // The end entry must state the exact length of the file. A smaller value means extra bytes
        // and gives BAD, a larger one means that the file was cut short and gives SHORT.
        if (kind == MDT_EndOfFile && entry.offsetValue != m_length)
            return entry.offsetValue < m_length ? BAD : SHORT;
    }
    return READ_OK;
}

// The block header of the kind's first entry. The count must fit in the rest
// of the file: minSize bytes an element at least, plus its size field in a
// variable block, or the shared size of a uniform block of fixed records,
// which may not be below the record's own size.
Model::ModelError Reader::openBlock(Mm3dDataTypes_e kind, uint32_t minSize, bool fixedRecords,
                                    Block& block)
{
    const uint32_t offset = _offsetGet(kind, m_offsets);
    // An offset equal to the length leaves no byte for the block header. The test also keeps the
    // subtraction in the next statement from wrapping.
    if (offset >= m_length)
        return SHORT;
    block.data = Cursor(m_file + offset, m_length - offset);
    block.uniform = !_offsetIsVariable(kind, m_offsets);
    block.size = 0;
    uint16_t flags;
    // The block's flags are read only to step over them.
    if (!block.data.read(flags) || !block.data.read(block.count))
        return SHORT;
    // A variable element has its own 4-byte size in front. For triangles that makes 4 + 14 = 18
    // bytes each, so 180 remaining bytes allow a count of at most 10.
    uint64_t perElement = sizeof(uint32_t) + minSize;
    if (block.uniform)
    {
        if (!block.data.read(block.size))
            return SHORT;
        log_debug("read size %d\n", block.size);
        // A larger shared size is accepted, and nextRecord steps over the extra bytes. A smaller
        // one would leave the decoders without the bytes they count on.
        if (fixedRecords && block.size < minSize)
            return BAD;
        perElement = fixedRecords ? block.size : minSize;
    }
    // This test comes before any caller reserves memory, so a count in the file cannot ask for
    // more elements than its remaining bytes could hold.
    return fits(block.count, perElement, block.data) ? READ_OK : SHORT;
}

// The next fixed record; the element's full size is stepped over.
Model::ModelError Reader::nextRecord(Block& block, uint32_t recordSize, Cursor& record)
{
    uint32_t size = block.size;
    if (!block.uniform)
    {
        if (!block.data.read(size))
            return SHORT;
        // From here on a record has at least recordSize bytes. That is why the decode functions do
        // not check the results of their reads.
        if (size < recordSize)
            return BAD;
    }
    // The whole stated size is taken. A vertex stored with 20 bytes is decoded from the first 14,
    // and the next record still starts 20 bytes further on.
    return block.data.take(size, record) ? READ_OK : SHORT;
}

// Elements read field by field: a variable block's element size is read and not used.
Model::ModelError Reader::beginFields(Block& block)
{
    uint32_t size;
    if (!block.uniform && !block.data.read(size))
        return SHORT;
    return READ_OK;
}

// A stored image path: backslashes become slashes, and a relative path is
// taken from the model's folder. An empty path stays empty.
std::string Reader::filePath(Cursor& c, bool& ok) const
{
    std::string path;
    ok = c.readString(path);
    replaceBackslash(path);
    log_debug("  filename is %s\n", path.c_str());
    // getAbsolutePath would turn an empty path into the folder itself, so an empty one is returned
    // before that.
    return path.empty() ? path : getAbsolutePath(m_folder, path);
}

// Calls apply for each fixed record of the kind's block, after starting with
// the record count.
template <typename Start, typename Apply>
Model::ModelError Reader::forEachRecord(Mm3dDataTypes_e kind, uint32_t recordSize, Start start,
                                        Apply apply)
{
    Block b;
    Model::ModelError e = openBlock(kind, recordSize, true, b);
    if (e != READ_OK)
        return e;
    // The count has passed openBlock by now, so start may use it to reserve memory.
    start(b.count);
    for (uint32_t i = 0; i < b.count; ++i)
    {
        Cursor r;
        // An error ends the loop, but the records already applied stay in the model; readFile
        // removes them.
        if ((e = nextRecord(b, recordSize, r)) != READ_OK)
            return e;
        apply(r, i, b.count);
    }
    return READ_OK;
}

// A new element of the list for each fixed record; room for all of them is
// made first, so that appending cannot fail once an element is taken.
template <typename T, typename Decode>
Model::ModelError Reader::readElements(Mm3dDataTypes_e kind, uint32_t recordSize,
                                       std::vector<T*>& list, Decode decode)
{
    return forEachRecord(
        kind, recordSize, [&](uint32_t count) { list.reserve(list.size() + count); },
        [&](Cursor& r, uint32_t i, uint32_t count) {
            // The element joins the list before it is decoded, so the list always owns it and
            // emptyModel can release it. With the room reserved, push_back does not allocate and
            // cannot throw between the two steps.
            T* element = T::get();
            list.push_back(element);
            decode(r, element, i, count);
        });
}

template <typename T>
void setFlags(T* element, uint16_t flags)
{
    // The counterpart of elementFlags; other bits of the word are ignored.
    element->m_visible = !(flags & FLAG_HIDDEN);
    element->m_selected = (flags & FLAG_SELECTED) != 0;
}

Model::ModelError Reader::readVertices()
{
    return readElements(MDT_Vertices, VERTEX_SIZE, m_lists.vertices,
                        [](Cursor& r, Model::Vertex* v, uint32_t, uint32_t) {
                            uint16_t flags = 0;
                            float coord[3] = {0, 0, 0};
                            r.read(flags);
                            for (int k = 0; k < 3; ++k)
                                r.read(coord[k]);
                            // No joint. The assignments are a block of their own, which is read
                            // later and may be absent.
                            v->m_jointIndex = -1;
                            for (int k = 0; k < 3; ++k)
                                v->m_coord[k] = coord[k];
                            setFlags(v, flags);
                        });
}

Model::ModelError Reader::readTriangles()
{
    return readElements(MDT_Triangles, TRIANGLE_SIZE, m_lists.triangles,
                        [](Cursor& r, Model::Triangle* t, uint32_t, uint32_t) {
                            uint16_t flags = 0;
                            uint32_t corner[3] = {0, 0, 0};
                            r.read(flags);
                            for (int k = 0; k < 3; ++k)
                                r.read(corner[k]);
                            // The indices are stored unchecked and must not be followed yet;
                            // checkReferences compares them with the number of vertices.
                            for (int k = 0; k < 3; ++k)
                                t->m_vertexIndices[k] = corner[k];
                            setFlags(t, flags);
                        });
}

Model::ModelError Reader::readGroups()
{
    Block b;
    Model::ModelError e = openBlock(MDT_Groups, GROUP_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    m_lists.groups.reserve(m_lists.groups.size() + b.count);
    for (uint32_t i = 0; i < b.count; ++i)
    {
        if ((e = beginFields(b)) != READ_OK)
            return e;
        Model::Group* g = Model::Group::get();
        // Appended before its fields are read, so that a group cut off by the end of the file is
        // still released by emptyModel.
        m_lists.groups.push_back(g);
        uint16_t flags;
        uint32_t triangles;
        // The fits test has to stay ahead of the resize below. Otherwise a few bytes in the file
        // could demand a list of four billion indices.
        if (!b.data.read(flags) || !b.data.readString(g->m_name) || !b.data.read(triangles) ||
            !fits(triangles, sizeof(uint32_t), b.data))
            return SHORT;
        g->m_triangleIndices.resize(triangles);
        for (uint32_t t = 0; t < triangles; ++t)
        {
            uint32_t index = 0;
            // The result needs no check, since fits() has made sure of 4 bytes for every index.
            b.data.read(index);
            g->m_triangleIndices[t] = (int)index;
        }
        int32_t material;
        if (!b.data.read(g->m_smooth) || !b.data.read(material))
            return SHORT;
        // May be negative, meaning no material. Only an index at or past the number of materials
        // is refused later.
        g->m_materialIndex = material;
        setFlags(g, flags);
    }
    return READ_OK;
}

Model::ModelError Reader::readExternalTextures()
{
    Block b;
    Model::ModelError e = openBlock(MDT_ExtTextures, EXT_TEXTURE_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    m_textures.reserve(b.count);
    for (uint32_t i = 0; i < b.count; ++i)
    {
        log_debug("reading external texture %d/%d\n", i, b.count);
        uint16_t flags;
        bool ok;
        if ((e = beginFields(b)) != READ_OK)
            return e;
        if (!b.data.read(flags))
            return SHORT;
        // Appended even when the string was bad, which does no harm because the read ends in the
        // next statement.
        m_textures.push_back(filePath(b.data, ok));
        if (!ok)
            return SHORT;
    }
    return READ_OK;
}

Model::ModelError Reader::readMaterials()
{
    Block b;
    Model::ModelError e = openBlock(MDT_Materials, MATERIAL_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    m_lists.materials.reserve(m_lists.materials.size() + b.count);
    for (uint32_t i = 0; i < b.count; ++i)
    {
        log_debug("reading material %d/%d\n", i, b.count);
        if ((e = beginFields(b)) != READ_OK)
            return e;
        Model::Material* m = Model::Material::get();
        m_lists.materials.push_back(m);
        uint16_t flags;
        uint32_t texture;
        if (!b.data.read(flags) || !b.data.read(texture) || !b.data.readString(m->m_name))
            return SHORT;
        log_debug("  material name: %s\n", m->m_name.c_str());
        // The order of these four pointers is the order of the colours in the file, and must match
        // the one in writeMaterials.
        float* colours[4] = {m->m_ambient, m->m_diffuse, m->m_specular, m->m_emissive};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                if (!b.data.read(colours[c][k]))
                    return SHORT;
        if (!b.data.read(m->m_shininess))
            return SHORT;

        bool known;
        m->m_type = materialType(flags & MATERIAL_KIND_MASK, known);
        // Only a textured material uses the texture index; for the others it is read and ignored.
        if (m->m_type == 0)
        {
            log_debug("  got external texture %d\n", texture);
            // An index past the texture list gives the material an empty file name and does not
            // fail the read.
            m->m_filename = texture < m_textures.size() ? m_textures[texture] : std::string();
        }
        else
        {
            if (!known)
                log_debug("  got unknown material type\n");
            m->m_filename.clear();
            // Sets every byte of the colour to 255, the highest value, for materials without a
            // texture. The colours read from the file are in the separate fields above.
            std::memset(m->m_color, 255, sizeof(m->m_color));
        }
        m->m_sClamp = (flags & MATERIAL_CLAMP_S) != 0;
        m->m_tClamp = (flags & MATERIAL_CLAMP_T) != 0;
    }
    return READ_OK;
}

Model::ModelError Reader::readTextureCoordinates()
{
    return forEachRecord(
        MDT_TexCoords, TEXCOORD_SIZE, [](uint32_t) {},
        [&](Cursor& r, uint32_t, uint32_t) {
            uint16_t flags = 0;
            uint32_t triangle = 0;
            float s[3] = {0, 0, 0};
            float t[3] = {0, 0, 0};
            r.read(flags);
            r.read(triangle);
            for (int k = 0; k < 3; ++k)
                r.read(s[k]);
            for (int k = 0; k < 3; ++k)
                r.read(t[k]);
            // A coordinate record for a missing triangle is skipped without failing the read,
            // unlike a joint assignment for a missing vertex.
            if (triangle >= m_lists.triangles.size())
                return;
            Model::Triangle* tri = m_lists.triangles[triangle];
            std::copy(s, s + 3, tri->m_s);
            std::copy(t, t + 3, tri->m_t);
        });
}

Model::ModelError Reader::readCanvasBackgrounds()
{
    Block b;
    Model::ModelError e = openBlock(MDT_CanvasBackgrounds, CANVAS_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    for (uint32_t i = 0; i < b.count; ++i)
    {
        log_debug("reading canvas background %d/%d\n", i, b.count);
        MM3DFILE_CanvasBackground_t rec;
        bool ok;
        if ((e = beginFields(b)) != READ_OK)
            return e;
        if (!b.data.read(rec))
            return SHORT;
        const std::string path = filePath(b.data, ok);
        if (!ok)
            return SHORT;
        // The fields are copied to plain variables first, because members of the packed record may
        // be unaligned and should not be passed on by reference.
        const unsigned view = rec.viewIndex;
        const float scale = rec.scale;
        const float x = rec.center[0], y = rec.center[1], z = rec.center[2];
        m_model->setBackgroundImage(view, path.c_str());
        m_model->setBackgroundScale(view, scale);
        m_model->setBackgroundCenter(view, x, y, z);
    }
    return READ_OK;
}

Model::ModelError Reader::readJoints()
{
    const Model::ModelError e = readElements(
        MDT_Joints, JOINT_SIZE, m_lists.joints,
        [](Cursor& r, Model::Joint* j, uint32_t i, uint32_t count) {
            log_debug("reading joint %d/%d\n", i, count);
            uint16_t flags = 0;
            char name[JOINT_NAME_FIELD] = {0};
            int32_t parent = -1;
            float rotation[3] = {0, 0, 0};
            float translation[3] = {0, 0, 0};
            r.read(flags);
            r.read(name);
            r.read(parent);
            for (int k = 0; k < 3; ++k)
                r.read(rotation[k]);
            for (int k = 0; k < 3; ++k)
                r.read(translation[k]);
            // Byte 40 of the field is never taken as text, so a name that fills the field without
            // a NUL becomes 39 characters long.
            j->m_name.assign(name, strnlen(name, JOINT_NAME_FIELD - 1));
            // Stored as read: a parent may come later in the file than its child, so it can be
            // checked only when all joints are there.
            j->m_parent = parent;
            std::copy(rotation, rotation + 3, j->m_localRotation);
            std::copy(translation, translation + 3, j->m_localTranslation);
            setFlags(j, flags);
        });
    log_debug("read %d joints\n", (int)m_lists.joints.size());
    return e;
}

Model::ModelError Reader::readJointVertices()
{
    uint32_t read = 0;
    const Model::ModelError e = forEachRecord(
        MDT_JointVertices, JOINT_VERTEX_SIZE, [&](uint32_t count) { read = count; },
        [&](Cursor& r, uint32_t, uint32_t) {
            uint32_t vertex = 0;
            int32_t joint = 0;
            r.read(vertex);
            r.read(joint);
            // The cast turns a negative joint into a very large number, so one comparison covers
            // both ends of the range: -1 becomes 4294967295. If a vertex is listed twice, the
            // later record wins.
            if (vertex < m_lists.vertices.size() && (uint32_t)joint < m_lists.joints.size())
                m_lists.vertices[vertex]->m_jointIndex = joint;
            else
            {
                log_error("vertex %d or joint %d out of range\n", vertex, joint);
                // The loop goes on after this, so that every bad assignment in the block is logged
                // before the read is refused.
                fail();
            }
        });
    log_debug("read %d joints vertices\n", read);
    return e;
}

Model::ModelError Reader::readSmoothAngles()
{
    Block b;
    Model::ModelError e = openBlock(MDT_SmoothAngles, SMOOTH_ANGLE_SIZE, false, b);
    if (e != READ_OK)
        return e;
    for (uint32_t i = 0; i < b.count; ++i)
    {
        MM3DFILE_SmoothAngle_t rec;
        if ((e = beginFields(b)) != READ_OK)
            return e;
        if (!b.data.read(rec))
            return SHORT;
        // Copied out of the packed record, which may sit at any address.
        const unsigned group = rec.groupIndex;
        const unsigned char angle = std::min(rec.angle, MAX_SMOOTH_ANGLE);
        // An angle for a missing group is dropped without an error.
        if (group < m_lists.groups.size())
            m_model->setGroupAngle(group, angle);
    }
    log_debug("read %d group smoothness angles\n", b.count);
    return READ_OK;
}

// Flags, name, rate and frame count of an animation; the rate must be a
// finite number above 0.
Model::ModelError Reader::readAnimHeader(Block& b, std::string& name, float& fps,
                                         uint32_t& frames)
{
    uint16_t flags;
    Model::ModelError e = beginFields(b);
    if (e != READ_OK)
        return e;
    if (!b.data.read(flags) || !b.data.readString(name) || !b.data.read(fps) ||
        !b.data.read(frames))
        return SHORT;
    log_debug("  name is %s\n", name.c_str());
    // Checked here, before any caller adds the animation to the model.
    if (!validRate(fps))
    {
        log_error("animation %s has an invalid frame rate\n", name.c_str());
        return BAD;
    }
    return READ_OK;
}

Model::ModelError Reader::readSkelAnims()
{
    Block b;
    Model::ModelError e = openBlock(MDT_SkelAnims, ANIM_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    const Model::AnimationMode mode = Model::ANIMMODE_SKELETAL;
    for (uint32_t i = 0; i < b.count; ++i)
    {
        log_debug("reading skel anim %d/%d\n", i, b.count);
        std::string name;
        float fps;
        uint32_t frames;
        if ((e = readAnimHeader(b, name, fps, frames)) != READ_OK)
            return e;
        // Each frame starts with a 4-byte count of keyframes, even an empty one, so the remaining
        // bytes limit the number of frames.
        if (!fits(frames, sizeof(uint32_t), b.data))
            return SHORT;
        // The model keeps a keyframe list per joint in each animation, and those lists take no
        // bytes of the file. Hence a cap on animations times joints, tested with the new animation
        // included: the fourth one on 50 joints counts as 4 * 50 = 200.
        if ((uint64_t)(m_lists.skelAnims.size() + 1) * m_lists.joints.size() >
            Mm3dFilter::MAX_KEYFRAME_LISTS)
            return BAD;
        const int index = m_model->addAnimation(mode, name.c_str());
        // The frame count is set before any keyframe is added, so that the frames the keyframes
        // name exist.
        if (index < 0 || !m_model->setAnimFPS(mode, index, fps) ||
            !m_model->setAnimFrameCount(mode, index, frames))
            return Model::ERROR_UNKNOWN;
        for (uint32_t f = 0; f < frames; ++f)
        {
            uint32_t keyframes;
            // After this test all keyframes of the frame are known to be present, and the reads in
            // the loop cannot run short.
            if (!b.data.read(keyframes) || !fits(keyframes, KEYFRAME_SIZE, b.data))
                return SHORT;
            for (uint32_t k = 0; k < keyframes; ++k)
            {
                MM3DFILE_SkelKeyframe_t rec = {0, 0, {0, 0, 0}};
                b.data.read(rec);
                // A keyframe of a joint the model lacks is dropped.
                const unsigned joint = rec.jointIndex;
                const double x = rec.param[0], y = rec.param[1], z = rec.param[2];
                // Type 0 is a rotation, and every other value is taken as a translation.
                m_model->setSkelAnimKeyframe(index, f, joint, rec.keyframeType == 0, x, y, z);
            }
        }
    }
    return READ_OK;
}

Model::ModelError Reader::readFrameAnims()
{
    Block b;
    Model::ModelError e = openBlock(MDT_FrameAnims, ANIM_MIN_SIZE, false, b);
    if (e != READ_OK)
        return e;
    const Model::AnimationMode mode = Model::ANIMMODE_FRAME;
    // Fixes the size of a frame, which is not stored in the file. This is why the vertices must
    // have been read before.
    const uint32_t vertices = m_lists.vertices.size();
    for (uint32_t i = 0; i < b.count; ++i)
    {
        std::string name;
        float fps;
        uint32_t frames;
        if ((e = readAnimHeader(b, name, fps, frames)) != READ_OK)
            return e;
        // With 3 vertices a frame takes 36 bytes, so 100 remaining bytes allow two frames. The
        // product is formed in 64 bits so that it cannot wrap.
        if (vertices > 0 && !fits(frames, (uint64_t)FRAME_VERTEX_SIZE * vertices, b.data))
            return SHORT;
        if (vertices == 0)
        {
            // Such frames take no bytes of the file, so only the cap bounds them.
            if (frames > Mm3dFilter::MAX_EMPTY_FRAMES - m_emptyFrames)
                return BAD;
            // The sum runs over all animations of the file, so many small ones cannot exceed the
            // cap together. It never passes the cap, which keeps the subtraction above from
            // wrapping.
            m_emptyFrames += frames;
        }
        const int index = m_model->addAnimation(mode, name.c_str());
        if (index < 0 || !m_model->setAnimFPS(mode, index, fps) ||
            !m_model->setAnimFrameCount(mode, index, frames))
            return Model::ERROR_UNKNOWN;
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t v = 0; v < vertices; ++v)
            {
                float c[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k)
                    b.data.read(c[k]);
                m_model->setFrameAnimVertexCoords(index, f, v, c[0], c[1], c[2]);
            }
    }
    return READ_OK;
}

// Every block of a kind the format does not know is kept as format data, with
// its type word as read and its bytes up to the next table entry.
Model::ModelError Reader::keepUnknownBlocks()
{
    for (size_t i = 0; i < m_unknown.size(); ++i)
    {
        const UnknownData_t& u = m_unknown[i];
        // The first half keeps the subtraction in the second from wrapping.
        if (u.offsetValue > m_length || u.dataLength > m_length - u.offsetValue)
            return SHORT;
        // Owned here until the model has accepted it. If an allocation throws or addFormatData
        // refuses the data, the unique_ptr deletes the object.
        std::unique_ptr<Model::FormatData> data(new Model::FormatData());
        data->m_offsetType = u.offsetType;
        data->m_length = u.dataLength;
        if (u.dataLength > 0)
        {
            data->m_data = new unsigned char[u.dataLength];
            std::memcpy(data->m_data, m_file + u.offsetValue, u.dataLength);
        }
        if (m_model->addFormatData(data.get()) >= 0)
            data.release();
    }
    return READ_OK;
}

void Reader::checkReferences()
{
    const size_t vertices = m_lists.vertices.size();
    const size_t triangles = m_lists.triangles.size();
    const int materials = (int)m_lists.materials.size();
    const int joints = (int)m_lists.joints.size();
    // Only indices past the end are faults; a negative one marks a vertex without a joint.
    for (size_t v = 0; v < vertices; ++v)
        if (m_lists.vertices[v]->m_jointIndex >= joints)
        {
            log_error("Vertex %d uses missing bone joint %d\n", (int)v,
                      m_lists.vertices[v]->m_jointIndex);
            fail();
        }
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            if (m_lists.triangles[t]->m_vertexIndices[k] >= vertices)
            {
                log_error("Triangle %d uses missing vertex %d\n", (int)t,
                          m_lists.triangles[t]->m_vertexIndices[k]);
                fail();
            }
    for (size_t g = 0; g < m_lists.groups.size(); ++g)
    {
        const Model::Group* group = m_lists.groups[g];
        // The cast makes a negative triangle index very large, so it is refused as well.
        for (size_t i = 0; i < group->m_triangleIndices.size(); ++i)
            if ((unsigned)group->m_triangleIndices[i] >= triangles)
            {
                log_error("Group %d uses missing triangle %d\n", (int)g,
                          group->m_triangleIndices[i]);
                fail();
            }
        if (group->m_materialIndex >= materials)
        {
            log_error("Group %d uses missing texture %d\n", (int)g, group->m_materialIndex);
            fail();
        }
    }
    // A negative parent marks a root and passes.
    for (int j = 0; j < joints; ++j)
        if (m_lists.joints[j]->m_parent >= joints)
        {
            log_error("Joint %d has missing parent joint %d\n", j, m_lists.joints[j]->m_parent);
            fail();
        }
    // Runs even after missing parents have been found, so the walk has to cope with them by
    // itself.
    checkJointChains();
}

// Every joint's chain of parents must end at a root: a joint that is its own
// parent or its own ancestor is refused, as the joint edits refuse it. Each
// joint is walked once.
void Reader::checkJointChains()
{
    enum
    {
        UNSEEN,
        ON_CHAIN,
        REACHES_ROOT
    };
    const int joints = (int)m_lists.joints.size();
    // One state per joint. ON_CHAIN belongs to the walk in progress only, and every walk ends by
    // moving its joints to REACHES_ROOT.
    std::vector<unsigned char> state(joints, UNSEEN);
    std::vector<int> chain;
    for (int j = 0; j < joints; ++j)
    {
        chain.clear();
        int k = j;
        // Stops at a root, at a parent out of range, which has been reported already, or at a
        // joint seen before.
        while (k >= 0 && k < joints && state[k] == UNSEEN)
        {
            state[k] = ON_CHAIN;
            chain.push_back(k);
            k = m_lists.joints[k]->m_parent;
        }
        // Only a joint of the present walk can be ON_CHAIN, so meeting one means a loop. With
        // parents 0 to 1, 1 to 2 and 2 to 0, the walk from 0 marks all three, comes back to 0 and
        // reports it.
        if (k >= 0 && k < joints && state[k] == ON_CHAIN)
        {
            log_error("Joint %d is its own ancestor\n", k);
            fail();
        }
        // Joints of a loop are marked this way too, so a loop is reported once and later walks
        // that run into it simply stop.
        for (size_t c = 0; c < chain.size(); ++c)
            state[chain[c]] = REACHES_ROOT;
    }
}

// ---- writing ----------------------------------------------------------------------

// Writes the blocks through a buffer of its own, so that small fields do not
// each cost a call into the stream.
class Writer
{
public:
    // Plans the offset table at once, because refusal() needs its size before a file is opened.
    // Pointers to the kept blocks are held from here on, so the model must not change until
    // write() has returned.
    Writer(Model* model, const ModelLists& lists, const std::string& folder)
        : m_model(model), m_lists(lists), m_folder(folder), m_file(NULL)
    {
        planOffsets();
    }

    // Why the model cannot be written as an MM3D file; empty when it can.
    std::string refusal() const;
    // Writes the whole file; false when it grew past what the table's 32-bit
    // offsets address. The caller checks the file for failed writes.
    bool write(ModelFileWriter& file);

private:
    // As in the reader, one method per block kind; each one begins with beginBlock, which records
    // where the block starts.
    typedef void (Writer::*BlockWriter)();

    void planOffsets();
    void writeVertices();
    void writeTriangles();
    void writeGroups();
    void writeMaterials();
    void writeExternalTextures();
    void writeTextureCoordinates();
    void writeCanvasBackgrounds();
    void writeJoints();
    void writeJointVertices();
    void writeSmoothAngles();
    void writeSkelAnims();
    void writeFrameAnims();
    void writeKeptBlocks();
    void writeTable();

    void beginBlock(Mm3dDataTypes_e kind, bool uniform, uint32_t count, uint32_t size = 0);
    template <typename T>
    void put(const T& value)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        m_buffer.insert(m_buffer.end(), bytes, bytes + sizeof(T));
        if (m_buffer.size() >= BUFFER_SIZE)
            flush();
    }
    void putString(const std::string& s);
    void flush();
    // Counts the bytes still in the buffer, so it is the true file position without a flush. It
    // needs m_file, which is null until write() sets it.
    uint64_t position() const { return m_file->tell() + m_buffer.size(); }
    std::string filePath(const std::string& file, size_t limit) const;
    bool hasBackgrounds() const;
    std::vector<const Model::Material*> texturedMaterials() const;

    static const size_t BUFFER_SIZE = 1 << 16;

    Model* m_model;
    ModelLists m_lists;
    std::string m_folder;
    OffsetList m_offsets;
    // Runs parallel to m_kept: entry i gives the place in m_offsets that belongs to kept block i.
    std::vector<size_t> m_keptEntries;   // the table entry of each kept block
    std::vector<const Model::FormatData*> m_kept;
    ModelFileWriter* m_file;
    std::vector<unsigned char> m_buffer;
};

const size_t Writer::BUFFER_SIZE;

bool Writer::hasBackgrounds() const
{
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
        if (m_model->getBackgroundImage(v)[0])
            return true;
    return false;
}

// Keeps the order of the materials, on which the texture indices in writeMaterials depend.
std::vector<const Model::Material*> Writer::texturedMaterials() const
{
    std::vector<const Model::Material*> textured;
    for (size_t m = 0; m < m_lists.materials.size(); ++m)
        if (m_lists.materials[m]->m_type == 0)
            textured.push_back(m_lists.materials[m]);
    return textured;
}

void Writer::planOffsets()
{
    // The calls below must follow the order of the array in write(). The reader refuses a table
    // whose offsets decrease, so an entry planned out of order would make the file unreadable.
    const bool materials = !m_lists.materials.empty();
    _addOffset(MDT_Vertices, !m_lists.vertices.empty(), m_offsets);
    _addOffset(MDT_Triangles, !m_lists.triangles.empty(), m_offsets);
    _addOffset(MDT_Groups, !m_lists.groups.empty(), m_offsets);
    _addOffset(MDT_Materials, materials, m_offsets);
    // Planned whenever there are materials, even if none has a texture; the block then simply has
    // a count of 0.
    _addOffset(MDT_ExtTextures, materials, m_offsets);
    _addOffset(MDT_TexCoords, materials, m_offsets);
    _addOffset(MDT_CanvasBackgrounds, hasBackgrounds(), m_offsets);
    _addOffset(MDT_Joints, !m_lists.joints.empty(), m_offsets);
    _addOffset(MDT_JointVertices, !m_lists.joints.empty(), m_offsets);
    _addOffset(MDT_SmoothAngles, !m_lists.groups.empty(), m_offsets);
    _addOffset(MDT_SkelAnims, m_model->getAnimCount(Model::ANIMMODE_SKELETAL) != 0, m_offsets);
    _addOffset(MDT_FrameAnims, m_model->getAnimCount(Model::ANIMMODE_FRAME) != 0, m_offsets);
    for (unsigned i = 0; i < m_model->getFormatDataCount(); ++i)
    {
        const Model::FormatData* data = m_model->getFormatData(i);
        // A type word of 0 carries no kind, so such data is left out of the file.
        if (data->m_offsetType == 0)
            continue;
        // The mark is added to the copy in the table only; the model's own data keeps its type
        // word.
        Mm3dOffset_t entry = {(uint16_t)(data->m_offsetType | Mm3dFilter::OFFSET_DIRTY_MASK), 0};
        log_warning("adding uknown data type %04x\n", entry.offsetType);
        m_keptEntries.push_back(m_offsets.size());
        m_kept.push_back(data);
        m_offsets.push_back(entry);
    }
    // Must come last. Besides stating the length of the file, it is the entry from which a reader
    // derives the length of the last kept block.
    _addOffset(MDT_EndOfFile, true, m_offsets);
}

std::string Writer::refusal() const
{
    char text[160];
    // The number of entries is stored in one byte, and 256 would be written as 0. The planned end
    // entry is included in the count.
    if (m_offsets.size() > MAX_OFFSETS)
    {
        std::snprintf(text, sizeof(text),
                      "An MM3D file holds at most %u data blocks; this model needs %u.",
                      MAX_OFFSETS, (unsigned)m_offsets.size());
        return text;
    }
    // The checks from here on match limits that the reader enforces, so the user learns of the
    // problem now and not when the saved file is opened.
    for (size_t a = 0; a < m_lists.skelAnims.size(); ++a)
        if (!validRate(m_lists.skelAnims[a]->m_framesPerSecond))
            return "Skeletal animation \"" + m_lists.skelAnims[a]->m_name +
                   "\" has a frame rate that is not above 0.";
    uint64_t frames = 0;
    for (size_t a = 0; a < m_lists.frameAnims.size(); ++a)
    {
        if (!validRate(m_lists.frameAnims[a]->m_framesPerSecond))
            return "Frame animation \"" + m_lists.frameAnims[a]->m_name +
                   "\" has a frame rate that is not above 0.";
        frames += m_lists.frameAnims[a]->m_frames.size();
    }
    // The sum covers all frame animations, as m_emptyFrames does in the reader. With vertices the
    // limit does not apply, since the frames then take up bytes of the file.
    if (m_lists.vertices.empty() && frames > Mm3dFilter::MAX_EMPTY_FRAMES)
    {
        std::snprintf(text, sizeof(text),
                      "A model without vertices may have at most %u animation frames.",
                      Mm3dFilter::MAX_EMPTY_FRAMES);
        return text;
    }
    if ((uint64_t)m_lists.skelAnims.size() * m_lists.joints.size() >
        Mm3dFilter::MAX_KEYFRAME_LISTS)
        return "The model has too many skeletal animations for its number of joints.";
    return std::string();
}

bool Writer::write(ModelFileWriter& file)
{
    m_file = &file;
    // Goes straight to the file, which is in order only because the buffer is still empty here.
    m_file->write(Mm3dFilter::MAGIC, sizeof(Mm3dFilter::MAGIC));
    put(Mm3dFilter::WRITE_VERSION_MAJOR);
    put(Mm3dFilter::WRITE_VERSION_MINOR);
    put((uint8_t)0);
    // Fits into the byte because refusal() has turned away more than 255 entries; it must be
    // called before write().
    put((uint8_t)m_offsets.size());
    // The offsets are not known yet. This first table reserves the room, so that the blocks start
    // behind it and it can be overwritten in place.
    writeTable();
    log_debug("wrote %d offsets\n", (int)m_offsets.size());

    static const struct
    {
        Mm3dDataTypes_e kind;
        BlockWriter write;
    } blocks[] = {
        {MDT_Vertices, &Writer::writeVertices},
        {MDT_Triangles, &Writer::writeTriangles},
        {MDT_Groups, &Writer::writeGroups},
        {MDT_Materials, &Writer::writeMaterials},
        {MDT_ExtTextures, &Writer::writeExternalTextures},
        {MDT_TexCoords, &Writer::writeTextureCoordinates},
        {MDT_CanvasBackgrounds, &Writer::writeCanvasBackgrounds},
        {MDT_Joints, &Writer::writeJoints},
        {MDT_JointVertices, &Writer::writeJointVertices},
        {MDT_SmoothAngles, &Writer::writeSmoothAngles},
        {MDT_SkelAnims, &Writer::writeSkelAnims},
        {MDT_FrameAnims, &Writer::writeFrameAnims},
    };
    for (const auto& b : blocks)
        if (_offsetIncluded(b.kind, m_offsets))
            (this->*b.write)();
    // After the known blocks, as in the planned table.
    writeKeptBlocks();

    const uint64_t length = position();
    _setOffset(MDT_EndOfFile, (unsigned)length, m_offsets);
    // Needed before the seek: buffered bytes are written wherever the file stands, so the rest of
    // the last block would otherwise land on top of the table.
    flush();
    m_file->seek(HEADER_SIZE);
    // The same number of entries as the first time, now with the real offsets, so exactly the
    // reserved bytes are replaced.
    writeTable();
    flush();
    log_debug("wrote %d updated offsets\n", (int)m_offsets.size());
    // Offsets only grow from block to block, so if the end of the file fits into 32 bits, all of
    // them do.
    return length <= 0xFFFFFFFFull;
}

void Writer::writeTable()
{
    for (size_t i = 0; i < m_offsets.size(); ++i)
    {
        put(m_offsets[i].offsetType);
        put(m_offsets[i].offsetValue);
    }
}

void Writer::flush()
{
    if (!m_buffer.empty())
        m_file->write(m_buffer.data(), m_buffer.size());
    // Clearing keeps the memory of the vector, so the buffer is not allocated anew after each
    // flush.
    m_buffer.clear();
}

void Writer::beginBlock(Mm3dDataTypes_e kind, bool uniform, uint32_t count, uint32_t size)
{
    // The position is taken before the first byte of the header goes out, so the offset names the
    // flags word, where openBlock starts to read.
    _setOffset(kind, (unsigned)position(), m_offsets);
    _setUniformOffset(kind, uniform, m_offsets);
    put((uint16_t)0);
    put(count);
    // A variable block has no shared size; its writer must put a size in front of each element
    // instead.
    if (uniform)
        put(size);
}

// The characters the format holds of a string, and its NUL.
void Writer::putString(const std::string& s)
{
    const size_t length = std::min(s.size(), MAX_STRING);
    m_buffer.insert(m_buffer.end(), s.begin(), s.begin() + length);
    m_buffer.push_back(0);
    if (m_buffer.size() >= BUFFER_SIZE)
        flush();
}

uint32_t stringSize(const std::string& s)
{
    // Leaves out the NUL, because the smallest sizes already contain it. It must cut at the same
    // length as putString.
    return (uint32_t)std::min(s.size(), MAX_STRING);
}

// An image path as stored: relative to the model's folder where possible,
// with backslashes, at most limit characters.
std::string Writer::filePath(const std::string& file, size_t limit) const
{
    // Cut before the separators are exchanged; the exchange does not alter the length, so the
    // limit still holds.
    std::string path = getRelativePath(m_folder, file).substr(0, limit);
    replaceSlash(path);
    return path;
}

void Writer::writeVertices()
{
    beginBlock(MDT_Vertices, true, m_lists.vertices.size(), VERTEX_SIZE);
    for (size_t i = 0; i < m_lists.vertices.size(); ++i)
    {
        const Model::Vertex* v = m_lists.vertices[i];
        put(elementFlags(v->m_visible, v->m_selected));
        // The model's coordinates are converted to 32-bit floats, as the format stores them.
        for (int k = 0; k < 3; ++k)
            put((float)v->m_coord[k]);
    }
    log_debug("wrote %d vertices\n", (int)m_lists.vertices.size());
}

void Writer::writeTriangles()
{
    beginBlock(MDT_Triangles, true, m_lists.triangles.size(), TRIANGLE_SIZE);
    for (size_t i = 0; i < m_lists.triangles.size(); ++i)
    {
        const Model::Triangle* t = m_lists.triangles[i];
        put(elementFlags(t->m_visible, t->m_selected));
        for (int k = 0; k < 3; ++k)
            put((uint32_t)t->m_vertexIndices[k]);
    }
    log_debug("wrote %d triangles\n", (int)m_lists.triangles.size());
}

void Writer::writeGroups()
{
    beginBlock(MDT_Groups, false, m_lists.groups.size());
    for (size_t i = 0; i < m_lists.groups.size(); ++i)
    {
        const Model::Group* g = m_lists.groups[i];
        const uint32_t triangles = g->m_triangleIndices.size();
        // The size counts what follows it, not itself. A group named Body with 2 triangles gives
        // 12 + 4 + 8 = 24: flags 2, name 5, count 4, indices 8, smoothness 1 and material 4.
        put((uint32_t)(GROUP_MIN_SIZE + stringSize(g->m_name) + 4 * triangles));
        put(elementFlags(g->m_visible, g->m_selected));
        putString(g->m_name);
        put(triangles);
        for (uint32_t t = 0; t < triangles; ++t)
            put((uint32_t)g->m_triangleIndices[t]);
        put((uint8_t)g->m_smooth);
        put((int32_t)g->m_materialIndex);
    }
    log_debug("wrote %d groups\n", (int)m_lists.groups.size());
}

void Writer::writeMaterials()
{
    beginBlock(MDT_Materials, false, m_lists.materials.size());
    // Doubles as the index of the next textured material in the external texture block.
    uint32_t textured = 0;
    for (size_t i = 0; i < m_lists.materials.size(); ++i)
    {
        const Model::Material* m = m_lists.materials[i];
        const uint16_t flags = materialKind(m->m_type) | (m->m_sClamp ? MATERIAL_CLAMP_S : 0) |
                               (m->m_tClamp ? MATERIAL_CLAMP_T : 0);
        put((uint32_t)(MATERIAL_MIN_SIZE + stringSize(m->m_name)));
        put(flags);
        // For materials of types 0, 1 and 0 the values written are 0, 1 and 1. The texture block
        // then holds the files of the first and third material at 0 and 1, and the value of the
        // second is not used when reading.
        put(textured);
        putString(m->m_name);
        const float* colours[4] = {m->m_ambient, m->m_diffuse, m->m_specular, m->m_emissive};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                put(colours[c][k]);
        put(m->m_shininess);
        if (m->m_type == 0)
            ++textured;
    }
    log_debug("wrote %d materials with %d internal textures\n", (int)m_lists.materials.size(),
              (int)textured);
}

void Writer::writeExternalTextures()
{
    // One entry for each textured material, in material order. Two materials with the same file
    // get two entries, which keeps the indices from writeMaterials right.
    const std::vector<const Model::Material*> textured = texturedMaterials();
    beginBlock(MDT_ExtTextures, false, textured.size());
    for (size_t i = 0; i < textured.size(); ++i)
    {
        const std::string path = filePath(textured[i]->m_filename, MAX_TEXTURE_PATH);
        log_debug("material file is %s\n", path.c_str());
        put((uint32_t)(EXT_TEXTURE_MIN_SIZE + stringSize(path)));
        put((uint16_t)0);
        putString(path);
    }
    log_debug("wrote %d external textures\n", (int)textured.size());
}

void Writer::writeTextureCoordinates()
{
    // Written for every triangle, in order, whether or not its group has a material.
    beginBlock(MDT_TexCoords, true, m_lists.triangles.size(), TEXCOORD_SIZE);
    for (size_t i = 0; i < m_lists.triangles.size(); ++i)
    {
        const Model::Triangle* t = m_lists.triangles[i];
        put((uint16_t)0);
        put((uint32_t)i);
        for (int k = 0; k < 3; ++k)
            put(t->m_s[k]);
        for (int k = 0; k < 3; ++k)
            put(t->m_t[k]);
    }
    log_debug("wrote %d texture coordinates\n", (int)m_lists.triangles.size());
}

void Writer::writeCanvasBackgrounds()
{
    uint32_t views = 0;
    // Counted first because the block header with the number of elements comes before them. The
    // condition must be the same as in the loop below.
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
        if (m_model->getBackgroundImage(v)[0])
            ++views;
    beginBlock(MDT_CanvasBackgrounds, false, views);
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
    {
        const std::string file = m_model->getBackgroundImage(v);
        if (file.empty())
            continue;
        const std::string path = filePath(file, MAX_STRING);
        MM3DFILE_CanvasBackground_t rec;
        rec.flags = 0;
        // Only views with an image are stored, so each record has to say which view it belongs to.
        rec.viewIndex = (uint8_t)v;
        rec.scale = m_model->getBackgroundScale(v);
        float center[3];
        m_model->getBackgroundCenter(v, center[0], center[1], center[2]);
        std::copy(center, center + 3, rec.center);
        put((uint32_t)(CANVAS_MIN_SIZE + stringSize(path)));
        put(rec);
        putString(path);
    }
    log_debug("wrote %d canvas backgrounds\n", (int)views);
}

void Writer::writeJoints()
{
    beginBlock(MDT_Joints, true, m_lists.joints.size(), JOINT_SIZE);
    for (size_t i = 0; i < m_lists.joints.size(); ++i)
    {
        const Model::Joint* j = m_lists.joints[i];
        char name[JOINT_NAME_FIELD] = {0};
        // std::string::copy adds no NUL. The array is filled with zeros and at most 39 characters
        // are copied, so the field is always terminated and its unused bytes are 0.
        j->m_name.copy(name, JOINT_NAME_FIELD - 1);
        put(elementFlags(j->m_visible, j->m_selected));
        // The argument is the array itself, so all 40 bytes are written, whatever the length of
        // the name.
        put(name);
        put((int32_t)j->m_parent);
        for (int k = 0; k < 3; ++k)
            put((float)j->m_localRotation[k]);
        for (int k = 0; k < 3; ++k)
            put((float)j->m_localTranslation[k]);
    }
    log_debug("wrote %d joints\n", (int)m_lists.joints.size());
}

void Writer::writeJointVertices()
{
    // The block lists only vertices with a joint, so their number has to be found before the
    // header is written.
    uint32_t bound = 0;
    for (size_t v = 0; v < m_lists.vertices.size(); ++v)
        if (m_lists.vertices[v]->m_jointIndex >= 0)
            ++bound;
    beginBlock(MDT_JointVertices, true, bound, JOINT_VERTEX_SIZE);
    for (size_t v = 0; v < m_lists.vertices.size(); ++v)
        if (m_lists.vertices[v]->m_jointIndex >= 0)
        {
            put((uint32_t)v);
            put((int32_t)m_lists.vertices[v]->m_jointIndex);
        }
    log_debug("wrote %d joint vertex assignments\n", (int)bound);
}

void Writer::writeSmoothAngles()
{
    beginBlock(MDT_SmoothAngles, true, m_lists.groups.size(), SMOOTH_ANGLE_SIZE);
    for (size_t g = 0; g < m_lists.groups.size(); ++g)
    {
        MM3DFILE_SmoothAngle_t rec;
        // Every group gets a record, whatever its angle.
        rec.groupIndex = (uint32_t)g;
        rec.angle = m_model->getGroupAngle(g);
        put(rec);
    }
    log_debug("wrote %d group smoothness angles\n", (int)m_lists.groups.size());
}

// Each frame lists the keyframes at that frame, joint by joint, each joint's
// in its list order; keyframes at or past the frame count are left out.
void Writer::writeSkelAnims()
{
    beginBlock(MDT_SkelAnims, false, m_lists.skelAnims.size());
    for (size_t a = 0; a < m_lists.skelAnims.size(); ++a)
    {
        const Model::SkelAnim* anim = m_lists.skelAnims[a];
        const uint32_t frames = anim->m_frameCount;
        const std::vector<Model::KeyframeList>& lists = anim->m_keyframesByJoint;
        uint64_t keyframes = 0;
        for (size_t j = 0; j < lists.size(); ++j)
            for (size_t k = 0; k < lists[j].size(); ++k)
                if (lists[j][k]->m_frame < frames)
                    ++keyframes;
        // An animation named Walk with 10 frames and 6 keyframes gives 11 + 4 + 4 * 10 + 17 * 6 =
        // 157 bytes. The 4 bytes per frame are its keyframe count.
        put((uint32_t)(ANIM_MIN_SIZE + stringSize(anim->m_name) + 4ull * frames +
                       KEYFRAME_SIZE * keyframes));
        put((uint16_t)0);
        putString(anim->m_name);
        put((float)anim->m_framesPerSecond);
        put(frames);

        // Relies on each joint's list being sorted by frame. The scan stops at the first keyframe
        // of another frame, so one out of order would hold back all that follow it.
        std::vector<size_t> next(lists.size(), 0);   // per joint, its first keyframe not written
        for (uint32_t f = 0; f < frames; ++f)
        {
            uint32_t count = 0;
            // Counts without moving next, since the count precedes the keyframes and the second
            // loop has to start from the same place.
            for (size_t j = 0; j < lists.size(); ++j)
                for (size_t k = next[j]; k < lists[j].size() && lists[j][k]->m_frame == f; ++k)
                    ++count;
            put(count);
            for (size_t j = 0; j < lists.size(); ++j)
                for (; next[j] < lists[j].size() && lists[j][next[j]]->m_frame == f; ++next[j])
                {
                    const Model::Keyframe* kf = lists[j][next[j]];
                    MM3DFILE_SkelKeyframe_t rec;
                    rec.jointIndex = (uint32_t)j;
                    // The reader tests for 0 to recognise a rotation, so these two values must
                    // stay as they are.
                    rec.keyframeType = kf->m_isRotation ? 0 : 1;
                    for (int k = 0; k < 3; ++k)
                        rec.param[k] = (float)kf->m_values[k];
                    put(rec);
                }
        }
    }
    log_debug("wrote %d skel anims\n", (int)m_lists.skelAnims.size());
}

// Every frame holds one position for each model vertex; a vertex its frame
// list does not reach is at its base position.
void Writer::writeFrameAnims()
{
    beginBlock(MDT_FrameAnims, false, m_lists.frameAnims.size());
    const size_t vertices = m_lists.vertices.size();
    for (size_t a = 0; a < m_lists.frameAnims.size(); ++a)
    {
        const Model::FrameAnim* anim = m_lists.frameAnims[a];
        const uint32_t frames = anim->m_frames.size();
        // For 3 vertices, 2 frames and the name Run this is 11 + 3 + 12 * 3 * 2 = 86. The size of
        // a frame follows from the vertex count alone, which is why each vertex must be written in
        // every frame.
        put((uint32_t)(ANIM_MIN_SIZE + stringSize(anim->m_name) +
                       (uint64_t)FRAME_VERTEX_SIZE * vertices * frames));
        put((uint16_t)0);
        putString(anim->m_name);
        put((float)anim->m_framesPerSecond);
        put(frames);
        for (uint32_t f = 0; f < frames; ++f)
        {
            const Model::FrameAnimVertexList* list = anim->m_frames[f];
            for (size_t v = 0; v < vertices; ++v)
            {
                // Covers both a frame without a list and a list shorter than the model's vertices.
                const double* c = (list && v < list->size()) ? (*list)[v]->m_coord
                                                             : m_lists.vertices[v]->m_coord;
                for (int k = 0; k < 3; ++k)
                    put((float)c[k]);
            }
        }
    }
}

void Writer::writeKeptBlocks()
{
    for (size_t i = 0; i < m_kept.size(); ++i)
    {
        // Found by its index in the table, because _setOffset can only look up the kinds the
        // format knows.
        Mm3dOffset_t& entry = m_offsets[m_keptEntries[i]];
        entry.offsetValue = (uint32_t)position();
        log_warning("setting uknown data type %04x offset at %08x\n", entry.offsetType,
                    entry.offsetValue);
        // The data goes to the file directly, past the buffer, so anything buffered has to be
        // written first to keep the order.
        flush();
        if (m_kept[i]->m_data && m_kept[i]->m_length > 0)
            m_file->write(m_kept[i]->m_data, m_kept[i]->m_length);
    }
}

const char EXTENSION[] = ".mm3d";
// Five characters; the NUL is not counted.
const size_t EXTENSION_LENGTH = sizeof(EXTENSION) - 1;

}  // namespace

// ---- the filter ---------------------------------------------------------------------

Mm3dFilter::Mm3dFilter()
{
}

Mm3dFilter::~Mm3dFilter()
{
}

Model::ModelError Mm3dFilter::readFile(Model* model, const char* filename)
{
    // Covers null and the empty name before the model is touched.
    if (!filename || !filename[0])
        return Model::ERROR_BAD_ARGUMENT;
    ModelLists lists = {getVertexList(model), getTriangleList(model), getGroupList(model),
                        getMaterialList(model), getJointList(model), getSkelList(model),
                        getFrameList(model)};
    // Indices in the file count from the file's first element.
    if (!isEmptyModel(model, lists))
    {
        log_error("MM3D files are read into empty models only\n");
        return Model::ERROR_BAD_ARGUMENT;
    }
    std::FILE* file = NULL;
    Model::ModelError result = openModelFile(filename, file);
    // Nothing has been changed up to here, so these early returns need no clean-up.
    if (result != Model::ERROR_NONE)
        return result;

    const SavedBackgrounds backgrounds(model);
    // Nothing of a read goes to the history, so a failed read can be taken back.
    const bool undo = model->setUndoEnabled(false);
    bool outOfMemory = false;
    try
    {
        std::string full, folder, base;
        // folder ends in a slash and is what the reader uses to make relative image paths
        // absolute.
        normalizePath(filename, full, folder, base);
        model->setFilename(full.c_str());
        std::vector<unsigned char> bytes;
        result = readModelFile(file, bytes);
        std::fclose(file);
        // Marks the file as closed. If the reader runs out of memory afterwards, the fclose below
        // the handler must not close it a second time.
        file = NULL;
        if (result == Model::ERROR_NONE)
            result = Reader(model, lists, bytes, folder).read();
        // Only after checkReferences has passed, which guarantees that each joint's parent exists
        // and that no chain of parents is a loop.
        if (result == Model::ERROR_NONE)
            model->setupJoints();
    }
    catch (const std::bad_alloc&)
    {
        outOfMemory = true;
        result = Model::ERROR_FILTER_SPECIFIC;
    }
    // Reached with an open file only when an exception came before the fclose above.
    if (file)
        std::fclose(file);
    // One clean-up for read errors and lack of memory alike. It runs while the history is still
    // off, so neither the releases nor the restored backgrounds are recorded.
    if (result != Model::ERROR_NONE)
        emptyModel(model, lists, backgrounds);
    if (outOfMemory)
        model->setFilterSpecificError("Not enough memory to read the MM3D file.");
    // Puts back the earlier setting, which need not have been on.
    model->setUndoEnabled(undo);
    return result;
}

Model::ModelError Mm3dFilter::writeFile(Model* model, const char* filename)
{
    if (!filename || !filename[0])
        return Model::ERROR_BAD_ARGUMENT;
    ModelFileWriter file(filename);
    // Tested before the model is examined or anything is written.
    Model::ModelError result = file.checkTarget();
    if (result != Model::ERROR_NONE)
        return result;
    std::string text;
    try
    {
        std::string full, folder, base;
        normalizePath(filename, full, folder, base);
        ModelLists lists = {getVertexList(model), getTriangleList(model), getGroupList(model),
                            getMaterialList(model), getJointList(model), getSkelList(model),
                            getFrameList(model)};
        Writer writer(model, lists, folder);
        text = writer.refusal();
        // open() is reached only when the model can be stored, so a refusal never opens the file
        // for writing.
        if (text.empty() && file.open())
        {
            // write() returns false only for the 32-bit limit. A failed stream may show as well,
            // and then its own message is the better one, so that case goes on to commit() and
            // errorText().
            if (!writer.write(file) && !file.failed())
                text = "The model is too large for an MM3D file.";
            else if (file.commit())
                return Model::ERROR_NONE;
        }
        // An empty text here means that open or commit did not succeed, so the reason is taken
        // from the file object.
        if (text.empty())
            text = file.errorText();
    }
    catch (const std::bad_alloc&)
    {
        text = "Not enough memory to write the MM3D file.";
    }
    model->setFilterSpecificError(text.c_str());
    return Model::ERROR_FILTER_SPECIFIC;
}

bool Mm3dFilter::isSupported(const char* filename)
{
    if (!filename)
        return false;
    const size_t length = std::strlen(filename);
    // The length test comes first, because for a shorter name the pointer would lie before the
    // start of the string. Case is ignored, so ship.MM3D is accepted, and so is a name that
    // consists of the extension alone.
    return length >= EXTENSION_LENGTH &&
           strcasecmp(filename + length - EXTENSION_LENGTH, EXTENSION) == 0;
}

std::list<std::string> Mm3dFilter::getReadTypes()
{
    return std::list<std::string>(1, "*.mm3d");
}

std::list<std::string> Mm3dFilter::getWriteTypes()
{
    return std::list<std::string>(1, "*.mm3d");
}
