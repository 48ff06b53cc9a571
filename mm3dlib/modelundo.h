#ifndef MM3D_MODELUNDO_H
#define MM3D_MODELUNDO_H

// The undo records of Model edits: one MU_ class per kind of edit. A record holds what it
// needs to take its edit back and make it again, and replays it through the model's public
// operations or its raw insertion and removal operations (MU_DeleteBoneJoint also puts the
// deleted joint's points back through a protected helper of the model).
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

// ---- animations ------------------------------------------------------------
// Records of whole animations. Most end their replay by making the animation they changed
// current again while the model shows an animation, so that the change is seen.

// Shared by MU_AddAnimation and MU_DeleteAnimation: one animation, skeletal or frame, that
// the record holds (and frees in its release hooks) while the animation is out of the model.
class AnimationHolder : public ModelUndo
{
public:
    void undoRelease() override;   // frees the animation when the record holds it
    void redoRelease() override;
    unsigned size() const override;

protected:
    void store(unsigned index, Model::SkelAnim* anim, bool held);
    void store(unsigned index, Model::FrameAnim* anim, bool held);
    // Takes the animation out and shows the one now at its place (or the one before it);
    // leaves animation mode when none of that kind is left while that kind is shown.
    void takeOut(Model* model);
    // Puts the animation back at its index and shows it while an animation is shown.
    void putBack(Model* model);

    unsigned m_index = 0;
    Model::SkelAnim* m_skelAnim = nullptr;
    Model::FrameAnim* m_frameAnim = nullptr;
    bool m_held = false;   // out of the model and owned by this record

private:
    void releaseHeld(const char* line);
};

class MU_AddAnimation : public AnimationHolder
{
public:
    void undo(Model* model) override;   // takes the animation out
    void redo(Model* model) override;   // puts it back
    bool combine(Undo* other) override; // never merges

    // Records an animation already in the model at `index`.
    void addAnimation(const unsigned& index, Model::SkelAnim* anim);
    void addAnimation(const unsigned& index, Model::FrameAnim* anim);
};

class MU_DeleteAnimation : public AnimationHolder
{
public:
    void undo(Model* model) override;   // puts the animation back
    void redo(Model* model) override;   // takes it out again
    bool combine(Undo* other) override; // never merges

    // Records an animation already taken out of the model; the record owns it from now on.
    void deleteAnimation(const unsigned& index, Model::SkelAnim* anim);
    void deleteAnimation(const unsigned& index, Model::FrameAnim* anim);
};

class MU_MoveAnimation : public ModelUndo
{
public:
    void undo(Model* model) override;   // moves the animation from the new index back
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void moveAnimation(const Model::AnimationMode& mode, const unsigned& oldIndex,
                       const unsigned& newIndex);

private:
    Model::AnimationMode m_mode = Model::ANIMMODE_NONE;
    unsigned m_oldIndex = 0;
    unsigned m_newIndex = 0;
};

// Shared by the records that change one value of one animation: its kind and index and the
// value after and before the edit. undo replays the old value, redo the new one.
template <typename Value>
class AnimValueUndo : public ModelUndo
{
public:
    void undo(Model* model) override { replay(model, m_old); }
    void redo(Model* model) override { replay(model, m_new); }

protected:
    void store(Model::AnimationMode mode, unsigned animation, const Value& newValue,
               const Value& oldValue)
    {
        m_mode = mode;
        m_animation = animation;
        m_new = newValue;
        m_old = oldValue;
    }
    // Sets the value on the model and selects what the record's rule says.
    virtual void replay(Model* model, const Value& value) = 0;
    // While an animation of any kind is shown, shows this record's animation unless it is
    // shown already.
    void showUnlessShown(Model* model) const
    {
        const Model::AnimationMode shown = model->getAnimationMode();
        if (shown != Model::ANIMMODE_NONE &&
            (shown != m_mode || model->getCurrentAnimation() != m_animation))
            model->setCurrentAnimation(m_mode, m_animation);
    }

    Model::AnimationMode m_mode = Model::ANIMMODE_NONE;
    unsigned m_animation = 0;
    Value m_new{};
    Value m_old{};
};

class MU_SetAnimName : public AnimValueUndo<std::string>
{
public:
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void setName(Model::AnimationMode mode, unsigned animation, const char* newName,
                 const char* oldName);   // both non-null

private:
    void replay(Model* model, const std::string& name) override;
};

// The frame count of a skeletal animation.
class MU_SetAnimFrameCount : public AnimValueUndo<unsigned>
{
public:
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void setAnimFrameCount(Model::AnimationMode mode, unsigned animation, unsigned newCount,
                           unsigned oldCount);

private:
    void replay(Model* model, const unsigned& count) override;
};

class MU_SetAnimFPS : public AnimValueUndo<double>
{
public:
    // Takes the newer record's rate when it changes the same animation.
    bool combine(Undo* other) override;
    unsigned size() const override;

    void setFPS(Model::AnimationMode mode, unsigned animation, double newFps, double oldFps);

private:
    void replay(Model* model, const double& fps) override;
};

// Entering or leaving animation mode.
class MU_ChangeAnimState : public ModelUndo
{
public:
    void undo(Model* model) override;   // back to the old mode, animation and frame
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void setState(Model::AnimationMode newMode, Model::AnimationMode oldMode,
                  unsigned animation, unsigned frame);

private:
    void enter(Model* model, Model::AnimationMode mode) const;

    Model::AnimationMode m_mode = Model::ANIMMODE_NONE;
    Model::AnimationMode m_oldMode = Model::ANIMMODE_NONE;
    unsigned m_animation = 0;
    unsigned m_frame = 0;
};

// ---- keyframes and animation frames ----------------------------------------
// Records of edits inside animations. Those that hold an animation end their replay by
// showing it, and the frame that changed, while the model shows an animation.

// Keyframes of one kind at one frame of one skeletal animation, set for one or more joints.
class MU_SetAnimKeyframe : public ModelUndo
{
public:
    void undo(Model* model) override;   // removes new keyframes, restores the others
    void redo(Model* model) override;   // sets every keyframe again
    bool combine(Undo* other) override; // same animation, frame and kind only
    unsigned size() const override;

    void setAnimationData(const unsigned& animation, const unsigned& frame,
                          const bool& isRotation);
    // A joint already held takes only the new values.
    void addBoneJoint(int joint, bool isNew, double x, double y, double z, double oldx,
                      double oldy, double oldz);

    struct SetKeyframe_t
    {
        int joint;      // the key
        bool isNew;     // the keyframe did not exist before the first change
        double x, y, z;
        double oldx, oldy, oldz;
        bool operator==(const SetKeyframe_t& rhs) const { return joint == rhs.joint; }
        bool operator<(const SetKeyframe_t& rhs) const { return joint < rhs.joint; }
    };

private:
    sorted_list<SetKeyframe_t> m_list;
    unsigned m_animation = 0;
    unsigned m_frame = 0;
    bool m_isRotation = false;
};

// Keyframes taken out of one skeletal animation, in the order they were deleted. Each entry
// keeps the place (joint, frame, kind) it was deleted from: while the edit stands undone the
// keyframe belongs to the model, which may give it back to its pool and reuse it, so redo
// takes out whatever keyframe stands at that place and holds that one.
class MU_DeleteKeyframe : public ModelUndo
{
public:
    void undo(Model* model) override;   // puts the keyframes back, last first
    void redo(Model* model) override;   // takes them out again, first first
    bool combine(Undo* other) override; // same animation only
    void undoRelease() override;        // frees the keyframes the record holds
    void redoRelease() override;
    unsigned size() const override;

    void setAnimationData(const unsigned& animation);
    // Records a keyframe already taken out of its list; the record owns it from now on.
    void deleteKeyframe(Model::Keyframe* keyframe);

    struct DeleteKeyframe_t
    {
        Model::Keyframe* keyframe;
        bool held;   // out of the model and owned by this record
        int joint;
        unsigned frame;
        bool isRotation;
    };

private:
    void show(Model* model, const DeleteKeyframe_t* last) const;

    std::list<DeleteKeyframe_t> m_list;
    unsigned m_animation = 0;
};

// Vertex positions set in one frame of one frame animation. The frame's list may have grown
// to reach the vertices: undo cuts it back to its old length and keeps the cut entries for
// redo.
class MU_MoveFrameVertex : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // same animation and frame only
    void undoRelease() override;        // frees the cut entries the record holds
    void redoRelease() override;
    unsigned size() const override;

    void setAnimationData(const unsigned& animation, const unsigned& frame);
    // The number of entries the frame's list had before the first change.
    void setFrameLength(const unsigned& length);

    static const unsigned NO_LENGTH = ~0u;
    // A vertex already held takes only the new position.
    void addVertex(int vertex, double x, double y, double z, double oldx, double oldy,
                   double oldz);

    struct MoveFrameVertex_t
    {
        int vertex;     // the key
        double x, y, z;
        double oldx, oldy, oldz;
        bool operator==(const MoveFrameVertex_t& rhs) const { return vertex == rhs.vertex; }
        bool operator<(const MoveFrameVertex_t& rhs) const { return vertex < rhs.vertex; }
    };

private:
    sorted_list<MoveFrameVertex_t> m_list;
    unsigned m_animation = 0;
    unsigned m_frame = 0;
    unsigned m_oldLength = NO_LENGTH;     // no length given: undo cuts nothing
    Model::FrameAnimVertexList m_held;   // entries cut off by undo, owned by this record
};

// Shared by MU_AddFrameAnimFrame and MU_DeleteFrameAnimFrame: whole frames of one frame
// animation, each with its vertex list, which the record holds (and frees in its release
// hooks) while the frame is out of the model.
class FrameListHolder : public ModelUndo
{
public:
    void undoRelease() override;   // frees the frames the record holds
    void redoRelease() override;

    struct Frame_t
    {
        unsigned frame;
        Model::FrameAnimVertexList* vertices;
        bool held;   // out of the model and owned by this record
    };

protected:
    void append(unsigned frame, Model::FrameAnimVertexList* vertices, bool held);
    void appendFrom(FrameListHolder& newer);
    void putBackForward(Model* model);
    void putBackReverse(Model* model);
    void takeOutForward(Model* model);
    void takeOutReverse(Model* model);
    // Shows frame 0 of the animation while an animation is shown.
    void show(Model* model) const;
    // 12 bytes, plus per frame a fixed amount and 56 per vertex.
    unsigned framesSize(unsigned perFrame) const;

    std::list<Frame_t> m_list;
    unsigned m_animation = 0;

private:
    void releaseHeld();
};

// Frames appended to a frame animation.
class MU_AddFrameAnimFrame : public FrameListHolder
{
public:
    typedef Frame_t AddFrame_t;

    void undo(Model* model) override;   // takes the frames out, last first
    void redo(Model* model) override;   // puts them back, first first
    bool combine(Undo* other) override; // same animation only
    unsigned size() const override;

    void setAnimationData(const unsigned& animation);
    // Records a frame already in the model; a null list is ignored.
    void addFrame(const unsigned& frame, Model::FrameAnimVertexList* vertices);
};

// Frames taken off the end of a frame animation, last frame first.
class MU_DeleteFrameAnimFrame : public FrameListHolder
{
public:
    typedef Frame_t DeleteFrame_t;

    void undo(Model* model) override;   // puts the frames back, last entry first
    void redo(Model* model) override;   // takes them out again
    bool combine(Undo* other) override; // same animation only
    unsigned size() const override;

    void setAnimationData(const unsigned& animation);
    // Records a frame already taken out of the model; the record owns it from now on.
    void deleteFrame(const unsigned& frame, Model::FrameAnimVertexList* vertices);
};

// The vertex count of every frame of every frame animation. Each frame whose length the
// edit changed is kept with its old length; the entries on the far side of a change (cut off
// by the edit, or by undoing a growth) stay with the record, so that undo and redo bring back
// the very entries with their positions.
class MU_SetFrameAnimVertexCount : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    void undoRelease() override;        // frees the entries the record holds
    void redoRelease() override;
    unsigned size() const override;

    void setCount(const unsigned& newCount, const unsigned& oldCount);
    // Records a frame that had `oldLength` entries before the edit; `cut` holds the entries
    // the edit took off it (moved to the record, which owns them from now on).
    void addFrame(const unsigned& animation, const unsigned& frame, const unsigned& oldLength,
                  Model::FrameAnimVertexList& cut);

    struct FrameLength_t
    {
        unsigned animation;
        unsigned frame;
        unsigned oldLength;
        Model::FrameAnimVertexList held;   // out of the model, owned by this record
    };

private:
    void resize(Model* model, FrameLength_t& entry, unsigned length);

    std::list<FrameLength_t> m_list;
    unsigned m_newCount = 0;
    unsigned m_oldCount = 0;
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

// ---- skeleton ----------------------------------------------------------------

// The one joint that a creation or deletion record moves in and out of the model, with
// whether the record holds it at the moment: the joint changes hands only when the model's
// back-end acted, and the release hooks free it only while the record holds it.
class JointElementUndo : public ModelUndo
{
public:
    void undoRelease() override;
    void redoRelease() override;
    unsigned size() const override;

protected:
    void store(unsigned index, Model::Joint* joint, bool held);
    bool putBack(Model* model);  // inserts the held joint at its index; whether it acted
    void takeOut(Model* model);  // removes the joint at the index and holds it

    unsigned m_index = 0;
    Model::Joint* m_joint = nullptr;
    bool m_held = false;  // out of the model and owned by this record
};

// A joint appended to the model. Once undone the record holds the joint taken out again.
class MU_AddBoneJoint : public JointElementUndo
{
public:
    void undo(Model* model) override;   // takes the joint out of the model
    void redo(Model* model) override;   // puts it back at its index
    bool combine(Undo* other) override; // never merges

    void addBoneJoint(unsigned index, Model::Joint* joint);
};

// A joint taken out of the model; the record holds it until it is undone. Taking the joint
// out moves the points on it to its parent, so the record also keeps the points that were on
// it, to put them back.
class MU_DeleteBoneJoint : public JointElementUndo
{
public:
    void undo(Model* model) override;   // puts the joint back at its index, then its points
    void redo(Model* model) override;   // takes it out again
    bool combine(Undo* other) override; // never merges

    // Records a joint already taken out of the model; the record owns it from now on.
    void deleteBoneJoint(unsigned index, Model::Joint* joint);
    // A point that was on the joint, with the joint it was on.
    void addPointJoint(unsigned point, int oldJoint);

    struct PointJoint_t
    {
        unsigned point;
        int oldJoint;
    };

private:
    std::list<PointJoint_t> m_points;
};

class MU_SetJointName : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void setName(unsigned joint, const char* newName, const char* oldName);

private:
    unsigned m_index = 0;
    std::string m_newName;
    std::string m_oldName;
};

class MU_SetJointParent : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    void setJointParent(unsigned joint, int newParent, int oldParent);

private:
    unsigned m_index = 0;
    int m_newParent = -1;
    int m_oldParent = -1;
};

// A joint's local rotation (Euler angles relative to its parent).
class MU_SetJointRotation : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    // A null triple leaves that triple as it was.
    void setJointRotation(const unsigned& joint, const double* newRotation,
                          const double* oldRotation);

private:
    unsigned m_index = 0;
    double m_newRotation[3] = {0, 0, 0};
    double m_oldRotation[3] = {0, 0, 0};
};

// A joint's local translation (relative to its parent).
class MU_SetJointTranslation : public ModelUndo
{
public:
    void undo(Model* model) override;
    void redo(Model* model) override;
    bool combine(Undo* other) override; // never merges
    unsigned size() const override;

    // A null triple leaves that triple as it was.
    void setJointTranslation(const unsigned& joint, const double* newTranslation,
                             const double* oldTranslation);

private:
    unsigned m_index = 0;
    double m_newTranslation[3] = {0, 0, 0};
    double m_oldTranslation[3] = {0, 0, 0};
};

// Vertices bound to joints; one entry per vertex.
class MU_SetVertexBoneJoint : public ModelUndo
{
public:
    void undo(Model* model) override;   // binds each vertex to its old joint, first to last
    void redo(Model* model) override;   // binds each to its new joint, first to last
    bool combine(Undo* other) override;
    unsigned size() const override;

    // A vertex the record already holds takes only the new joint.
    void setVertexBoneJoint(const unsigned& vertex, const int& newJoint, const int& oldJoint);

    struct SetJoint_t
    {
        unsigned vertex;
        int joint;     // after the change, -1 none
        int oldJoint;  // before
    };

private:
    std::list<SetJoint_t> m_list;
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
