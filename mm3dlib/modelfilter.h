#ifndef MM3D_MODELFILTER_H
#define MM3D_MODELFILTER_H

// The interface of model file readers and writers, the doors through which
// they reach a model's element lists, and the bounded binary reader.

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

#endif // MM3D_MODELFILTER_H
