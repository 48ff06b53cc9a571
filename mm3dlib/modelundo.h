#ifndef MM3D_MODELUNDO_H
#define MM3D_MODELUNDO_H

// The undo records of Model edits: one MU_ class per kind of edit. A record holds what it
// needs to take its edit back and make it again, and replays it through the model's public
// operations or its raw insertion and removal operations.
//
// Records that move element objects in and out of the model (creation and deletion) mark
// each entry with whether the record holds the element at the moment: an element changes
// hands only when the model's back-end reports that it acted, and the release hooks free
// exactly the elements the record holds.
//
// The record families follow one another in this header and in modelundo.cpp, each under its
// own heading; modelundo.cpp keeps the helpers they share at its top.

#include <array>
#include <list>
#include <string>

#include "model.h"
#include "sorted_list.h"
#include "undo.h"

// ---- common ----------------------------------------------------------------

// A record without data and without model replay; merges with another MU_NoOp.
class MU_NoOp : public Undo
{
public:
    bool combine(Undo* other) override;
};

// ---- element creation, deletion and group membership -----------------------

class MU_AddVertex : public ModelUndo
{
public:
    void undo(Model* model) override;   // removes the vertices, last entry first
    void redo(Model* model) override;   // inserts them again, first entry first
    bool combine(Undo* other) override;
    void undoRelease() override;        // frees vertices the record still holds
    void redoRelease() override;
    unsigned size() const override;

    void addVertex(unsigned index, Model::Vertex* vertex);  // null is ignored

    struct AddVertex_t
    {
        unsigned index;
        Model::Vertex* vertex;
        bool held;  // out of the model and owned by this record
    };

private:
    std::list<AddVertex_t> m_list;
};

class MU_AddTriangle : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void addTriangle(unsigned index, Model::Triangle* triangle);  // null is ignored

    struct AddTriangle_t
    {
        unsigned index;
        Model::Triangle* triangle;
        bool held;
    };

private:
    std::list<AddTriangle_t> m_list;
};

class MU_AddGroup : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void addGroup(unsigned index, Model::Group* group);  // null is ignored

    struct AddGroup_t
    {
        unsigned index;
        Model::Group* group;
        bool held;
    };

private:
    std::list<AddGroup_t> m_list;
};

class MU_AddTexture : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void addTexture(unsigned index, Model::Material* material);  // null is ignored

    struct AddTexture_t
    {
        unsigned index;
        Model::Material* material;
        bool held;
    };

private:
    std::list<AddTexture_t> m_list;
};

class MU_DeleteVertex : public ModelUndo
{
public:
    void undo(Model* model) override;   // inserts the vertices back, last entry first
    void redo(Model* model) override;   // removes them again, first entry first
    bool combine(Undo* other) override;
    void undoRelease() override;        // frees vertices the record still holds
    void redoRelease() override;
    unsigned size() const override;

    // Records a vertex already taken out of the model; the record owns it from now on.
    void deleteVertex(unsigned index, Model::Vertex* vertex);

    struct DeleteVertex_t
    {
        unsigned index;
        Model::Vertex* vertex;
        bool held;
    };

private:
    std::list<DeleteVertex_t> m_list;
};

class MU_DeleteTriangle : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void deleteTriangle(unsigned index, Model::Triangle* triangle);

    struct DeleteTriangle_t
    {
        unsigned index;
        Model::Triangle* triangle;
        bool held;
    };

private:
    std::list<DeleteTriangle_t> m_list;
};

class MU_DeleteGroup : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void deleteGroup(unsigned index, Model::Group* group);

    struct DeleteGroup_t
    {
        unsigned index;
        Model::Group* group;
        bool held;
    };

private:
    std::list<DeleteGroup_t> m_list;
};

class MU_DeleteTexture : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

    void deleteTexture(unsigned index, Model::Material* material);

    struct DeleteTexture_t
    {
        unsigned index;
        Model::Material* material;
        bool held;
    };

private:
    std::list<DeleteTexture_t> m_list;
};

// Triangles added to groups, one entry per addition: a triangle moved through several groups
// in one operation keeps an entry for each, so that undo takes every addition back.
class MU_AddToGroup : public ModelUndo
{
public:
    void undo(Model* model) override;   // takes each triangle out of its group, last to first
    void redo(Model* model) override;   // adds each again, first to last
    bool combine(Undo* other) override;
    unsigned size() const override;

    void addToGroup(unsigned group, unsigned triangle);

    struct _AddToGroup
    {
        unsigned group;
        unsigned triangle;
    };

private:
    std::list<_AddToGroup> m_list;
};

// Triangles taken out of groups, one entry per removal.
class MU_RemoveFromGroup : public ModelUndo
{
public:
    void undo(Model* model) override;   // adds each triangle back to its group, first to last
    void redo(Model* model) override;   // takes each out again, first to last
    bool combine(Undo* other) override;
    unsigned size() const override;

    void removeFromGroup(unsigned group, unsigned triangle);

    struct _RemoveFromGroup
    {
        unsigned group;
        unsigned triangle;
    };

private:
    std::list<_RemoveFromGroup> m_list;
};

// ---- material and texture properties ---------------------------------------

// Colours of materials: one entry per material, each colour kind replayed only when recorded.
class MU_SetLightProperties : public ModelUndo
{
public:
    enum LightType
    {
        LIGHT_AMBIENT = 0,
        LIGHT_DIFFUSE = 1,
        LIGHT_SPECULAR = 2,
        LIGHT_EMISSIVE = 3,
    };

    void undo(Model* model) override;   // old colours, last entry first
    void redo(Model* model) override;   // new colours, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    // Four floats each; a kind already recorded keeps its first old colour.
    void setLightProperties(unsigned material, LightType kind, const float* newColor,
                            const float* oldColor);

    struct LightProperties_t
    {
        unsigned material;
        float newColor[4][4];
        float oldColor[4][4];
        bool isSet[4];
    };

private:
    std::list<LightProperties_t> m_list;
};

// Materials of groups; one entry per group.
class MU_SetTexture : public ModelUndo
{
public:
    void undo(Model* model) override;   // old materials, first entry first
    void redo(Model* model) override;   // new materials, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setTexture(unsigned group, int texture, int oldTexture);

    struct SetTexture_t
    {
        unsigned group;
        int texture;
        int oldTexture;
    };

private:
    std::list<SetTexture_t> m_list;
};

// Texture coordinates of triangle corners; one entry per corner, in ascending order.
class MU_SetTextureCoords : public ModelUndo
{
public:
    void undo(Model* model) override;   // old coordinates, ascending
    void redo(Model* model) override;   // new coordinates, ascending
    bool combine(Undo* other) override;
    unsigned size() const override;

    void addTextureCoords(unsigned triangle, unsigned corner, float s, float t, float oldS,
                          float oldT);

    struct SetTextureCoords_t
    {
        unsigned triangle;
        unsigned corner;
        float t;
        float s;
        float oldt;
        float olds;

        bool operator==(const SetTextureCoords_t& rhs) const;  // same triangle and corner
        bool operator<(const SetTextureCoords_t& rhs) const;   // by triangle, then corner
    };

private:
    sorted_list<SetTextureCoords_t> m_list;
};

// Shininess of materials; one entry per material.
class MU_SetShininess : public ModelUndo
{
public:
    void undo(Model* model) override;   // old values, last entry first
    void redo(Model* model) override;   // new values, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setShininess(unsigned material, const float& newValue, const float& oldValue);

    struct Shininess_t
    {
        unsigned material;
        float oldValue;
        float newValue;
    };

private:
    std::list<Shininess_t> m_list;
};

// The name of one material; merges with a later rename of the same material.
class MU_SetTextureName : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setTextureName(unsigned material, const char* newName, const char* oldName);

private:
    unsigned m_index = 0;
    std::string m_newName;
    std::string m_oldName;
};

// The s or t clamp flag of one material; never merges.
class MU_SetMaterialClamp : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setMaterialClamp(const unsigned& material, const bool& isS, const bool& newClamp,
                          const bool& oldClamp);

private:
    unsigned m_index = 0;
    bool m_isS = false;  // true for the s coordinate, false for t
    bool m_oldClamp = false;
    bool m_newClamp = false;
};

// ---- group and background properties ---------------------------------------

// Smoothness of groups; one entry per group.
class MU_SetGroupSmooth : public ModelUndo
{
public:
    void undo(Model* model) override;   // old values, first entry first
    void redo(Model* model) override;   // new values, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setGroupSmooth(const unsigned& group, const unsigned char& smooth,
                        const unsigned char& oldSmooth);

    struct SetSmooth_t
    {
        unsigned group;
        unsigned char smooth;
        unsigned char oldSmooth;
    };

private:
    std::list<SetSmooth_t> m_list;
};

// Smoothing angles of groups; one entry per group.
class MU_SetGroupAngle : public ModelUndo
{
public:
    void undo(Model* model) override;   // old values, first entry first
    void redo(Model* model) override;   // new values, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setGroupAngle(const unsigned& group, const unsigned char& angle,
                       const unsigned char& oldAngle);

    struct SetAngle_t
    {
        unsigned group;
        unsigned char angle;
        unsigned char oldAngle;
    };

private:
    std::list<SetAngle_t> m_list;
};

// The name of one group; merges with a later rename of the same group.
class MU_SetGroupName : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setGroupName(unsigned group, const char* newName, const char* oldName);

private:
    unsigned m_index = 0;
    std::string m_newName;
    std::string m_oldName;
};

// The image file of one background view ("" for none); merges with a later change of the view.
class MU_SetBackgroundImage : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setBackgroundImage(const unsigned& view, const char* newFile, const char* oldFile);

private:
    unsigned m_index = 0;
    std::string m_newFile;
    std::string m_oldFile;
};

// The scale of one background view; merges with a later change of the view.
class MU_SetBackgroundScale : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setBackgroundScale(const unsigned& view, float newScale, float oldScale);

private:
    unsigned m_index = 0;
    float m_newScale = 0.0f;
    float m_oldScale = 0.0f;
};

// The centre of one background view; merges with a later change of the view.
class MU_SetBackgroundCenter : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setBackgroundCenter(const unsigned& view, float x, float y, float z, float oldX,
                             float oldY, float oldZ);

private:
    unsigned m_index = 0;
    std::array<float, 3> m_newCenter = {{0.0f, 0.0f, 0.0f}};  // x, y, z
    std::array<float, 3> m_oldCenter = {{0.0f, 0.0f, 0.0f}};
};

// ---- selection and visibility ------------------------------------------------
// These records hold no element objects and keep the empty release hooks. Each entry of
// MU_Select and MU_Hide keeps the element's state before the first change it records and
// after the last, and replays set exactly that state, one element at a time.

// A change of the model's selection mode.
class MU_SelectionMode : public ModelUndo
{
public:
    void undo(Model* model) override;   // back to the mode before the first change
    void redo(Model* model) override;   // to the mode after the last change
    bool combine(Undo* other) override; // takes a newer mode change's new mode
    unsigned size() const override;

    void setSelectionMode(Model::SelectionMode mode, Model::SelectionMode oldMode);

private:
    Model::SelectionMode m_mode = Model::SelectNone;
    Model::SelectionMode m_oldMode = Model::SelectNone;
};

// The selected flags of elements of one kind (a selection mode names the kind).
class MU_Select : public ModelUndo
{
public:
    explicit MU_Select(Model::SelectionMode mode);

    void undo(Model* model) override;   // each element back to its old flag, ascending
    void redo(Model* model) override;   // each element to its new flag, ascending
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    // An element already listed takes the new flag and keeps its old one.
    void setSelectionDifference(int number, bool selected, bool oldSelected);
    unsigned diffCount() const { return static_cast<unsigned>(m_diff.size()); }

    struct SelectionDifference_t
    {
        int number;
        bool selected;
        bool oldSelected;

        bool operator==(const SelectionDifference_t& rhs) const { return number == rhs.number; }
        bool operator<(const SelectionDifference_t& rhs) const { return number < rhs.number; }
    };

private:
    Model::SelectionMode m_mode;
    sorted_list<SelectionDifference_t> m_diff;
};

// The visibility of elements of one kind: vertices, triangles or joints.
class MU_Hide : public ModelUndo
{
public:
    explicit MU_Hide(Model::SelectionMode mode);

    void undo(Model* model) override;   // each element back to its old visibility, first to last
    void redo(Model* model) override;   // each element to its new visibility, first to last
    bool combine(Undo* other) override; // takes the entries of a newer record of the same kind
    unsigned size() const override;

    // An element already listed takes the new visibility and keeps its old one.
    void setHideDifference(int number, bool visible, bool oldVisible);
    Model::SelectionMode getSelectionMode() const { return m_mode; }

    struct HideDifference_t
    {
        int number;
        bool visible;
        bool oldVisible;
    };

private:
    Model::SelectionMode m_mode;
    std::list<HideDifference_t> m_diff;
};

#endif
