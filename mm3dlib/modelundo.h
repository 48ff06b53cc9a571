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

#include <list>

#include "glmath.h"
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

// Triangles added to groups; one entry per triangle (a later group replaces an earlier one).
class MU_AddToGroup : public ModelUndo
{
public:
    void undo(Model* model) override;   // takes each triangle out of its group, first to last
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

// ---- vertex geometry --------------------------------------------------------

// Vertices and bone joints moved to new positions; one entry per vertex or joint, holding the
// position before the first move and after the latest one.
class MU_MoveVertex : public ModelUndo
{
public:
    void undo(Model* model) override;   // old positions, ascending
    void redo(Model* model) override;   // new positions, ascending
    bool combine(Undo* other) override;
    unsigned size() const override;

    void addVertex(int number, double x, double y, double z, double oldx, double oldy,
                   double oldz);
    void addBoneJoint(int number, double x, double y, double z, double oldx, double oldy,
                      double oldz);

    struct MoveVertex_t
    {
        int number;
        double x, y, z;
        double oldx, oldy, oldz;
        bool isJoint;

        bool operator<(const MoveVertex_t& rhs) const;   // by number, a vertex before a joint
        bool operator==(const MoveVertex_t& rhs) const;  // same number and kind
    };

private:
    void add(const MoveVertex_t& entry);

    sorted_list<MoveVertex_t> m_vertices;
};

// Common part of the records of a transform of the selection: the matrix, and what the edit
// covered, so that undo and redo act on those vertices and joints whatever is selected when
// they run. The covered vertices carry their positions before the edit, and every joint whose
// local values the edit changed carries its local rotation and translation before the edit:
// a matrix that Matrix::getInverse cannot invert is undone by putting those back.
class SelectionTransformUndo : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;

    // Filled by the sender before it changes anything.
    void addVertex(unsigned vertex, const double* oldCoord);
    void addSelectedJoint(unsigned joint);
    void addJointState(unsigned joint, const double* oldRotation, const double* oldTranslation);

    const Matrix& getMatrix() const { return m_matrix; }

    struct VertexState_t
    {
        unsigned vertex;
        double coord[3];
    };

    struct JointState_t
    {
        unsigned joint;
        double rotation[3];
        double translation[3];
    };

protected:
    // The model operation that made the edit, with the given matrix.
    virtual void apply(Model* model, const Matrix& m) = 0;
    virtual const char* undoLine() const = 0;

    // Whether `other` covers the same vertices and joints.
    bool sameCoverage(const SelectionTransformUndo& other) const;
    // Absorbs a newer record that covers the same vertices and joints: this matrix becomes
    // this matrix times the newer one. False, and nothing changes, for another coverage.
    bool mergeMatrix(const SelectionTransformUndo& newer);
    // The size of the coverage lists, added to a record's fixed size.
    unsigned coverageSize() const;

    Matrix m_matrix;

private:
    void applyToCovered(Model* model, const Matrix& m);
    void restoreCovered(Model* model);

    std::list<VertexState_t> m_vertices;
    std::list<unsigned> m_selectedJoints;
    std::list<JointState_t> m_jointStates;
};

class MU_TranslateSelectedVertices : public SelectionTransformUndo
{
public:
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setMatrix(const Matrix& m);

protected:
    void apply(Model* model, const Matrix& m) override;
    const char* undoLine() const override;
};

class MU_RotateSelectedVerticesOnPoint : public SelectionTransformUndo
{
public:
    MU_RotateSelectedVerticesOnPoint();

    bool combine(Undo* other) override;
    unsigned size() const override;

    void setMatrixPoint(const Matrix& m, const double* point);

protected:
    void apply(Model* model, const Matrix& m) override;
    const char* undoLine() const override;

private:
    double m_point[3];
};

class MU_ApplyMatrix : public SelectionTransformUndo
{
public:
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setMatrix(const Matrix& m);

protected:
    void apply(Model* model, const Matrix& m) override;
    const char* undoLine() const override;
};

// Triangles given other corner vertices; one entry per triangle.
class MU_SetTriangleVertices : public ModelUndo
{
public:
    void undo(Model* model) override;   // old corners, last entry first
    void redo(Model* model) override;   // new corners, first entry first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setTriangleVertices(unsigned triangle, unsigned new0, unsigned new1, unsigned new2,
                             unsigned old0, unsigned old1, unsigned old2);

    struct TriangleVertices_t
    {
        unsigned triangle;
        unsigned newVertices[3];
        unsigned oldVertices[3];
    };

private:
    std::list<TriangleVertices_t> m_list;
};

// Triangles whose winding was reversed; a triangle reversed twice leaves no entry.
class MU_InvertNormal : public ModelUndo
{
public:
    void undo(Model* model) override;   // inverts each again, first to last
    void redo(Model* model) override;   // inverts each again, last to first
    bool combine(Undo* other) override;
    unsigned size() const override;

    void addTriangle(int triangle);     // records, or cancels, one inversion

private:
    std::list<int> m_triangles;
};

// ---- subdivision -------------------------------------------------------------

// First record of a subdivision: its redo subdivides the selected triangles again.
class MU_SubdivideSelected : public ModelUndo
{
public:
    void undo(Model* model) override;   // nothing
    void redo(Model* model) override;
    bool combine(Undo* other) override;
    unsigned size() const override;
};

// The splits of a subdivision and the vertices it added; undo merges the splits back and
// deletes the vertices, redo leaves the work to MU_SubdivideSelected.
class MU_SubdivideTriangle : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;   // nothing
    bool combine(Undo* other) override;
    unsigned size() const override;

    void subdivide(unsigned a, unsigned b, unsigned c, unsigned d);  // a split into a, b, c, d
    void addVertex(unsigned v);

    struct SubdivideTriangle_t
    {
        unsigned a, b, c, d;
    };

private:
    std::list<SubdivideTriangle_t> m_list;
    std::list<unsigned> m_vlist;
};

#endif
