#ifndef MM3D_MODELFILTER_H
#define MM3D_MODELFILTER_H

// The interface of model file readers and writers, the doors through which
// they reach a model's element lists, the bounded binary reader, and the file
// handling the filters share: opening and reading a model file whole, and
// writing one whole or not at all.

#include <cstdio>
#include <cstring>
#include <list>
#include <stdint.h>
#include <string>
#include <vector>

#include "model.h"

class ModelFilter
{
public:
    ModelFilter();
    virtual ~ModelFilter();

    virtual Model::ModelError readFile(Model* model, const char* filename) = 0;
    virtual Model::ModelError writeFile(Model* model, const char* filename) = 0;

    // Whether the filter reads (writes) at all (NULL) or this file.
    virtual bool canRead(const char* filename = NULL) = 0;
    virtual bool canWrite(const char* filename = NULL) = 0;
    // Whether the file name belongs to this format.
    virtual bool isSupported(const char* filename) = 0;

    virtual std::list<std::string> getReadTypes() = 0;   // "*.ext" patterns
    virtual std::list<std::string> getWriteTypes() = 0;

protected:
    std::vector<Model::Vertex*>& getVertexList(Model* model) { return model->m_vertices; }
    std::vector<Model::Triangle*>& getTriangleList(Model* model) { return model->m_triangles; }
    std::vector<Model::Group*>& getGroupList(Model* model) { return model->m_groups; }
    std::vector<Model::Material*>& getMaterialList(Model* model) { return model->m_materials; }
    std::vector<Model::Joint*>& getJointList(Model* model) { return model->m_joints; }
    std::vector<Model::SkelAnim*>& getSkelList(Model* model) { return model->m_skelAnims; }
    std::vector<Model::FrameAnim*>& getFrameList(Model* model) { return model->m_frameAnims; }

    void setModelInitialized(Model* model, bool init) { model->m_initialized = init; }
    void setModelNumFrames(Model* model, int numFrames) { model->m_numFrames = numFrames; }

private:
    ModelFilter(const ModelFilter&);
    ModelFilter& operator=(const ModelFilter&);
};

// Packed byte images of fixed MM3D records, read whole with bin_read.
#pragma pack(push, 1)

struct MM3DFILE_SmoothAngle_t
{
    uint32_t groupIndex;
    uint8_t angle;          // degrees, 0 to 180
};

struct MM3DFILE_SkelKeyframe_t
{
    uint32_t jointIndex;
    uint8_t keyframeType;   // 0 rotation, 1 translation
    float param[3];
};

struct MM3DFILE_CanvasBackground_t
{
    uint16_t flags;
    uint8_t viewIndex;      // 0 to 5
    float scale;
    float center[3];
};

#pragma pack(pop)

// Copies sizeof(T) bytes as they stand from the cursor into value, moves the
// cursor on and lowers the remaining count. When fewer bytes remain it
// returns false and changes nothing.
template <typename T>
bool bin_read(T& value, unsigned char*& cursor, unsigned int& remaining)
{
    if (remaining < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    remaining -= sizeof(T);
    return true;
}

// ---- model files ---------------------------------------------------------------

// The result code of a failed open, from the system's error number: no such
// file or folder 4, no permission 5, a folder 10, anything else 6.
Model::ModelError modelFileOpenError(int err);

// fopen(filename, "rb") that never waits: a FIFO without a writer (or a device
// that would block) opens at once, and the readers then find it unreadable.
// Null with errno set on failure.
std::FILE* openForReading(const char* filename);

// Opens a model file for binary reading; a folder is refused (10) like the
// other open failures. On success the caller owns the open file.
Model::ModelError openModelFile(const char* filename, std::FILE*& file);

// Reads an open file from its start to its end into bytes: 7 when it cannot
// be read, 10 when it is 4 GiB or more (model files address their bytes with
// 32-bit offsets); the size is checked before anything is allocated.
Model::ModelError readModelFile(std::FILE* file, std::vector<unsigned char>& bytes);

// Writes a model file whole or not at all. A target that is a symbolic link is
// written through: the file the links lead to is the one replaced, and the
// links stay. The bytes go to a temporary file beside that file (its name and
// ".tmp"), which replaces it only once every write has succeeded; any failure
// leaves an existing file as it was and removes the temporary file. After the
// first failed write the others do nothing, so a writer may check once at the
// end.
class ModelFileWriter
{
public:
    explicit ModelFileWriter(const char* target);
    ~ModelFileWriter();                        // removes an unfinished temporary file

    // Whether the target could be written, without creating or emptying it:
    // ERROR_NONE, or the open-failure code of modelFileOpenError (links that
    // cannot be followed give the code of the error opening them would give).
    Model::ModelError checkTarget() const;

    bool open();                               // creates the temporary file
    bool write(const void* data, std::size_t size);
    template <typename T>
    bool put(const T& value) { return write(&value, sizeof(T)); }
    bool seek(uint64_t offset);                // to an absolute position
    uint64_t tell() const { return m_position; }
    bool commit();                             // completes the file and renames it over the target

    bool failed() const { return !m_error.empty(); }
    // What failed, naming the file and the system's reason.
    const std::string& errorText() const { return m_error; }

private:
    void fail(const char* what, const std::string& file, int err);

    std::string m_target;   // the file the links lead to
    int m_linkError;        // errno of following the links, 0 when they lead somewhere
    std::string m_temp;
    std::FILE* m_file;
    uint64_t m_position;
    std::string m_error;

    ModelFileWriter(const ModelFileWriter&);
    ModelFileWriter& operator=(const ModelFileWriter&);
};

#endif // MM3D_MODELFILTER_H
