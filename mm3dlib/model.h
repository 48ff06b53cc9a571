#ifndef MM3D_MODEL_H
#define MM3D_MODEL_H

// The model library's in-memory model: index-addressed vertices, triangles,
// groups, materials, bone joints and points, skeletal and frame animations,
// background images, opaque file-format blocks and a per-model undo history.
// Every link between elements is an index into one of the element lists.

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "glmath.h"
#include "sorted_list.h"

class MU_DeleteBoneJoint;
class Texture;
class Undo;
class UndoManager;
class UndoList;
class ModelFilter;

class Model
{
public:
    enum ModelError
    {
        ERROR_NONE = 0,
        ERROR_UNKNOWN_TYPE,
        ERROR_UNSUPPORTED_OPERATION,
        ERROR_BAD_ARGUMENT,
        ERROR_NO_FILE,
        ERROR_NO_ACCESS,
        ERROR_FILE_OPEN,
        ERROR_FILE_READ,
        ERROR_BAD_MAGIC,
        ERROR_UNSUPPORTED_VERSION,
        ERROR_BAD_DATA,
        ERROR_UNEXPECTED_EOF,
        ERROR_FILTER_SPECIFIC,
        ERROR_UNKNOWN
    };

    enum AnimationMode
    {
        ANIMMODE_NONE = 0,
        ANIMMODE_SKELETAL,
        ANIMMODE_FRAME,
        ANIMMODE_FRAMERELATIVE,
        ANIMMODE_MAX
    };

    enum SelectionMode
    {
        SelectNone = 0,
        SelectVertices,
        SelectTriangles,
        SelectGroups,
        SelectJoints
    };

    enum ProjectionDirection
    {
        View3d = 0,
        ViewFront,
        ViewBack,
        ViewLeft,
        ViewRight,
        ViewTop,
        ViewBottom
    };

    enum DrawJointMode_e
    {
        JOINTMODE_NONE = 0,
        JOINTMODE_LINES,
        JOINTMODE_BONES,
        JOINTMODE_MAX
    };

    // Option bits of draw().
    enum DrawOptions_e
    {
        DRAWOPT_NONE = 0,
        DRAWOPT_TEXTURES = 1,
        DRAWOPT_SMOOTH = 2,
        DRAWOPT_WIREFRAME = 4,
        DRAWOPT_BADTEXTURES = 8
    };

    // Number of editing views that have a background image.
    static const unsigned MAX_BACKGROUND_IMAGES = 6;

    // ---- element classes ------------------------------------------------
    // Pooled classes are obtained with get() and given back with release();
    // their objects are never created or deleted directly by model code.

    class Vertex
    {
    public:
        static Vertex* get();      // a recycled (reset) or new vertex
        void release();            // back to the pool
        void init();               // joint -1, unselected, visible
        static void flush();       // delete every pooled object
        static void stats();       // debug line "Vertex: pooled/live"

        int m_jointIndex;
        double m_coord[3];
        bool m_selected;
        bool m_visible;
        bool m_marked;

        static std::list<Vertex*> s_recycle;
        static int s_allocated;

    protected:
        Vertex();
        virtual ~Vertex();
    };

    class Triangle
    {
    public:
        static Triangle* get();
        void release();
        void init();
        static void flush();
        static void stats();

        unsigned int m_vertexIndices[3];
        float m_s[3];
        float m_t[3];
        double m_smoothNormals[3][3];
        double m_flatNormals[3][3];
        bool m_selected;
        bool m_visible;
        bool m_marked;

        static std::list<Triangle*> s_recycle;
        static int s_allocated;

    protected:
        Triangle();
        virtual ~Triangle();
    };

    class Group
    {
    public:
        static Group* get();
        void release();
        void init();
        static void flush();
        static void stats();

        std::string m_name;
        int m_materialIndex;
        std::vector<int> m_triangleIndices;
        unsigned char m_smooth;
        unsigned char m_angle;
        bool m_selected;
        bool m_visible;
        bool m_marked;

        static std::list<Group*> s_recycle;
        static int s_allocated;

    protected:
        Group();
        virtual ~Group();
    };

    class Material
    {
    public:
        static Material* get();
        void release();
        void init();
        static void flush();
        static void stats();

        std::string m_name;
        int m_type;                    // 0 textured, 1 to 3 colour only
        float m_ambient[4];
        float m_diffuse[4];
        float m_specular[4];
        float m_emissive[4];
        float m_shininess;
        unsigned char m_color[4][4];
        bool m_sClamp;
        bool m_tClamp;
        unsigned int m_glTexture;
        std::string m_filename;
        std::string m_alphaFilename;
        Texture* m_textureData;        // owned by the texture manager

        static std::list<Material*> s_recycle;
        static int s_allocated;

    protected:
        Material();
        virtual ~Material();
    };

    class Keyframe
    {
    public:
        static Keyframe* get();
        void release();
        void init();
        static void flush();
        static void stats();

        bool operator==(const Keyframe& rhs) const;  // same frame and kind
        bool operator<(const Keyframe& rhs) const;   // by frame, translation first

        int m_jointIndex;
        unsigned int m_frame;
        double m_time;
        double m_values[3];
        bool m_isRotation;

        static std::list<Keyframe*> s_recycle;
        static int s_allocated;

    protected:
        Keyframe();
        virtual ~Keyframe();
    };

    class Joint
    {
    public:
        static Joint* get();
        void release();
        void init();
        static void flush();
        static void stats();

        std::string m_name;
        double m_localRotation[3];
        double m_localTranslation[3];
        Matrix m_absolute;
        Matrix m_relative;
        Matrix m_final;
        int m_parent;
        bool m_selected;
        bool m_visible;
        bool m_marked;

        static std::list<Joint*> s_recycle;
        static int s_allocated;

    protected:
        Joint();
        virtual ~Joint();
    };

    class Point
    {
    public:
        static Point* get();
        void release();
        void init();
        static void flush();
        static void stats();

        std::string m_name;
        int m_jointIndex;
        double m_translation[3];
        double m_rotation[3];
        double m_localTranslation[3];
        double m_localRotation[3];
        bool m_selected;
        bool m_visible;

        static std::list<Point*> s_recycle;
        static int s_allocated;

    protected:
        Point();
        virtual ~Point();
    };

    typedef sorted_ptr_list<Keyframe*> KeyframeList;

    class SkelAnim
    {
    public:
        static SkelAnim* get();   // handed out as released (already reset)
        void release();           // releases its keyframes, then pools itself
        void init();              // name "Skel", keyframes released, lists gone
        static void flush();
        static void stats();

        std::string m_name;
        std::vector<KeyframeList> m_keyframesByJoint;
        double m_framesPerSecond;
        double m_secondsPerFrame;
        unsigned int m_frameCount;
        bool m_normalsValid;

        static std::list<SkelAnim*> s_recycle;
        static int s_allocated;

    protected:
        SkelAnim();
        virtual ~SkelAnim();
    };

    class FrameAnimVertex;
    typedef std::vector<FrameAnimVertex*> FrameAnimVertexList;

    class FrameAnim
    {
    public:
        static FrameAnim* get();
        void release();           // releases its frame vertices, then pools itself
        void init();              // name "Frame", frames released and deleted
        static void flush();
        static void stats();

        std::string m_name;
        std::vector<FrameAnimVertexList*> m_frames;   // lists owned
        double m_framesPerSecond;
        bool m_normalsValid;

        static std::list<FrameAnim*> s_recycle;
        static int s_allocated;

    protected:
        FrameAnim();
        virtual ~FrameAnim();
    };

    class FrameAnimVertex
    {
    public:
        static FrameAnimVertex* get();
        void release();
        void init();              // position and normal zero
        static void flush();
        static void stats();

        double m_coord[3];
        double m_normal[3];

        static std::list<FrameAnimVertex*> s_recycle;
        static int s_allocated;

    protected:
        FrameAnimVertex();
        virtual ~FrameAnimVertex();
    };

    // An opaque block of a model file, kept so that it can be written back.
    class FormatData
    {
    public:
        FormatData();
        virtual ~FormatData();     // frees m_data
        virtual void serialize();  // does nothing

        unsigned short m_offsetType;
        std::string m_formatName;
        unsigned int m_index;
        unsigned int m_length;
        unsigned char* m_data;     // m_length bytes, owned (array)

    private:
        FormatData(const FormatData&);
        FormatData& operator=(const FormatData&);
    };

    // The background picture of one editing view.
    class BackgroundImage
    {
    public:
        BackgroundImage();
        virtual ~BackgroundImage();

        std::string m_filename;
        float m_scale;
        float m_center[3];
    };

    // OpenGL texture names of the materials for one drawing context.
    class TextureContext
    {
    public:
        TextureContext();

        unsigned int m_context;
        std::vector<int> m_textures;   // per material, -1 none
        bool m_valid;
    };

    // Per-vertex joint-space position and normals for skeletal posing.
    struct KeyframeVertex
    {
        double m_coord[3];
        double m_normal[3];
        double m_rotatedNormal[3];
    };

    // Per-triangle corner normals of the posed model.
    struct KeyframeTriangle
    {
        double m_normals[3][3];
    };

    // ---- construction, errors -----------------------------------------

    Model();
    virtual ~Model();

    static const char* errorToString(Model::ModelError e, Model* model = NULL);

    void setFilename(const char* name)   // a null or empty name is ignored
    {
        if (name && name[0])
            m_filename = name;
    }

    const char* getFilterSpecificError() const { return m_filterSpecificError.c_str(); }
    void setFilterSpecificError(const char* text);
    static const char* getLastFilterSpecificError() { return s_lastFilterError.c_str(); }

    // ---- state switches and counts -----------------------------------

    bool setUndoEnabled(bool on)          // returns the previous setting
    {
        bool old = m_undoEnabled;
        m_undoEnabled = on;
        return old;
    }
    void forceAddOrDelete(bool force) { m_forceAddOrDelete = force; }
    void setSaved(bool saved) { m_saved = saved; }

    int getVertexCount() const { return (int)m_vertices.size(); }
    int getTriangleCount() const { return (int)m_triangles.size(); }
    int getGroupCount() const { return (int)m_groups.size(); }
    int getBoneJointCount() const { return (int)m_joints.size(); }

    AnimationMode getAnimationMode() const { return m_animationMode; }

    // ---- format data blocks (model_meta) ---------------------------------

    int addFormatData(FormatData* fd);             // its index; -1 for null
    bool deleteFormatData(unsigned int index);     // false when out of range
    unsigned int getFormatDataCount() const;
    FormatData* getFormatData(unsigned int index) const;
    FormatData* getFormatDataByFormat(const char* format, unsigned int index = 0) const;

    // ---- queries ------------------------------------------------------

    int getNumFrames() const;                      // frames of all skeletal animations
    std::list<int> getBoneJointVertices(const int& joint) const;
    int getBoneJointParent(const unsigned int& joint) const;
    const char* getBoneJointName(const unsigned int& joint) const;
    int getVertexBoneJoint(const unsigned int& vertex) const;
    int getTriangleVertex(unsigned int triangle, unsigned int corner) const;
    bool getNormal(unsigned int triangle, unsigned int corner, float* normal) const;
    bool getVertexCoords(const unsigned int& vertex, double* coord) const;
    bool getVertexCoords2d(const unsigned int& vertex, const ProjectionDirection& dir,
                           double* coord) const;
    bool getBoneJointCoords(const unsigned int& joint, double* coord) const;
    bool getBoneJointFinalMatrix(const unsigned int& joint, Matrix& m) const;
    bool getPointFinalMatrix(const unsigned int& point, Matrix& m) const;

    // ---- element edits (model.cpp) --------------------------------------

    int addVertex(double x, double y, double z);
    int addTriangle(unsigned int v1, unsigned int v2, unsigned int v3);
    int addBoneJoint(const char* name, const double& x, const double& y, const double& z,
                     const double& xrot, const double& yrot, const double& zrot,
                     const int& parent = -1);
    int addPoint(const char* name, const double& x, const double& y, const double& z,
                 const double& xrot, const double& yrot, const double& zrot,
                 const int& joint = -1);
    bool setTriangleVertices(unsigned int triangle, unsigned int v1, unsigned int v2,
                             unsigned int v3);

    void deleteVertex(unsigned int vertex);
    void deleteTriangle(unsigned int triangle);
    void deleteBoneJoint(unsigned int joint);
    void deletePoint(unsigned int point);
    void deleteOrphanedVertices();
    void deleteFlattenedTriangles();
    void deleteSelected();

    bool moveVertex(unsigned int vertex, double x, double y, double z);
    bool moveBoneJoint(unsigned int joint, double x, double y, double z);
    bool relocateBoneJoint(unsigned int joint, double x, double y, double z);
    bool setVertexBoneJoint(const unsigned int& vertex, const int& joint);
    bool setBoneJointName(const unsigned int& joint, const char* name);
    bool setBoneJointParent(const unsigned int& joint, const int& parent = -1);
    bool setBoneJointRotation(const unsigned int& joint, const double* rotation);
    bool setBoneJointTranslation(const unsigned int& joint, const double* translation);

    // ---- undo history ---------------------------------------------------

    void setUndoSizeLimit(unsigned int bytes);     // 0 = no limit
    void setUndoCountLimit(unsigned int count);    // 0 = no limit
    void operationComplete(const char* opname = NULL);
    bool canUndo() const;
    bool canRedo() const;
    const char* getUndoOpName() const;
    const char* getRedoOpName() const;
    void undo();
    void redo();
    void undoCurrent();

    // ---- geometry (model.cpp) -----------------------------------------

    void rescale(double factor);                   // no undo record
    void translateSelectedVertices(const Matrix& m);
    void rotateSelectedVerticesOnPoint(const Matrix& m, double* point);
    void applyMatrix(const Matrix& m);
    void subdivideSelectedTriangles();
    void unsubdivideTriangles(unsigned int t, unsigned int a, unsigned int b, unsigned int c);
    bool getBoundingRegion(double* x1, double* y1, double* z1,
                           double* x2, double* y2, double* z2) const;
    void invertNormals(unsigned int triangle);

    // ---- hiding (model_select) -------------------------------------------

    bool hideVertex(unsigned int vertex);
    bool unhideVertex(unsigned int vertex);
    bool hideTriangle(unsigned int triangle);
    bool unhideTriangle(unsigned int triangle);
    bool hideJoint(unsigned int joint);
    bool unhideJoint(unsigned int joint);
    bool hideSelected();
    bool hideUnselected();
    bool unhideAll();

    // ---- selection (model_select) ----------------------------------------

    void setSelectionMode(SelectionMode mode);
    bool selectVertex(unsigned int vertex);
    bool unselectVertex(unsigned int vertex);
    bool selectTriangle(unsigned int triangle);
    bool unselectTriangle(unsigned int triangle);
    bool selectGroup(unsigned int group);
    bool unselectGroup(unsigned int group);
    bool selectBoneJoint(unsigned int joint);
    bool unselectBoneJoint(unsigned int joint);
    // One element's selected flag as it stands in an undo record: no record, nothing
    // derived from it; false for a kind without elements or an index out of range.
    bool setSelectionState(SelectionMode kind, unsigned int index, bool selected);
    bool isVertexSelected(unsigned int vertex) const;
    bool isTriangleSelected(unsigned int triangle) const;
    bool isGroupSelected(unsigned int group) const;
    bool isBoneJointSelected(unsigned int joint) const;
    std::list<int> getSelectedVertices() const;
    std::list<int> getSelectedTriangles() const;
    std::list<int> getSelectedGroups() const;
    std::list<int> getSelectedBoneJoints() const;
    unsigned getSelectedVertexCount() const;
    unsigned getSelectedTriangleCount() const;
    unsigned getSelectedBoneJointCount() const;
    bool getSelectedBoundingRegion(double* x1, double* y1, double* z1,
                                   double* x2, double* y2, double* z2) const;
    bool selectInVolumeXY(double x1, double y1, double x2, double y2);
    bool selectInVolumeXZ(double x1, double z1, double x2, double z2);
    bool selectInVolumeYZ(double y1, double z1, double y2, double z2);
    bool unselectInVolumeXY(double x1, double y1, double x2, double y2);
    bool unselectInVolumeXZ(double x1, double z1, double x2, double z2);
    bool unselectInVolumeYZ(double y1, double z1, double y2, double z2);
    bool invertSelection();
    bool unselectAll();
    bool unselectAllVertices();
    bool unselectAllTriangles();
    bool unselectAllGroups();
    bool unselectAllBoneJoints();

    // ---- groups (model_group) ---------------------------------------------

    int addGroup(const char* name);
    void deleteGroup(unsigned int group);
    bool setGroupSmooth(const unsigned int& group, const unsigned char& smooth);
    bool setGroupAngle(const unsigned int& group, const unsigned char& angle);
    bool setGroupName(unsigned int group, const char* name);
    void addTriangleToGroup(unsigned int group, unsigned int triangle);
    void removeTriangleFromGroup(unsigned int group, unsigned int triangle);
    void addSelectedToGroup(unsigned int group);
    void setSelectedAsGroup(unsigned int group);
    const char* getGroupName(unsigned int group) const;
    int getGroupByName(const char* name, bool ignoreCase = false) const;
    unsigned char getGroupSmooth(const unsigned int& group) const;   // 0 out of range
    unsigned char getGroupAngle(const unsigned int& group) const;    // 180 out of range
    std::list<int> getGroupTriangles(unsigned int group) const;
    int getTriangleGroup(unsigned int triangle) const;
    std::list<int> getUngroupedTriangles() const;

    // ---- materials and textures (model_texture) ---------------------------

    int addTexture(Texture* texture);
    int addColorMaterial(const char* name);
    void deleteTexture(unsigned int material);
    bool setGroupTextureId(unsigned int group, int material);
    int getGroupTextureId(unsigned int group) const;
    bool setTextureCoords(const unsigned int& triangle, const unsigned int& corner,
                          const float& s, const float& t);
    bool getTextureCoords(const unsigned int& triangle, const unsigned int& corner,
                          float& s, float& t) const;
    bool setTextureAmbient(unsigned int material, const float* values);
    bool setTextureDiffuse(unsigned int material, const float* values);
    bool setTextureSpecular(unsigned int material, const float* values);
    bool setTextureEmissive(unsigned int material, const float* values);
    bool setTextureShininess(unsigned int material, const float& shininess);
    void setTextureName(unsigned int material, const char* name);
    bool setTextureSClamp(unsigned int material, bool clamp);
    bool setTextureTClamp(unsigned int material, bool clamp);
    bool getTextureAmbient(unsigned int material, float* values) const;
    bool getTextureDiffuse(unsigned int material, float* values) const;
    bool getTextureSpecular(unsigned int material, float* values) const;
    bool getTextureEmissive(unsigned int material, float* values) const;
    bool getTextureShininess(unsigned int material, float& shininess) const;
    bool getTextureSClamp(unsigned int material) const;
    bool getTextureTClamp(unsigned int material) const;
    const char* getTextureName(unsigned int material) const;
    const char* getTextureFilename(unsigned int material) const;
    Texture* getTextureData(unsigned int material) const;
    int getMaterialColor(unsigned int material, unsigned int c, unsigned int v = 0) const;
    int getMaterialType(unsigned int material) const;
    int getMaterialByName(const char* name, bool ignoreCase = false) const;
    bool loadTextures(unsigned int contextId = 0);
    void removeContext(unsigned int contextId);

    // ---- background images (model_meta) -----------------------------------

    void setBackgroundImage(unsigned int view, const char* file);
    void setBackgroundScale(unsigned int view, float scale);
    void setBackgroundCenter(unsigned int view, float x, float y, float z);
    const char* getBackgroundImage(unsigned int view) const;
    float getBackgroundScale(unsigned int view) const;
    void getBackgroundCenter(unsigned int view, float& x, float& y, float& z) const;

    // ---- drawing (model_draw) -------------------------------------------

    void draw(unsigned int drawOptions = DRAWOPT_TEXTURES, unsigned int contextId = 0);
    void drawLines();
    void drawPoints();
    void drawJoints();

    // ---- normals (model_draw) -------------------------------------------

    void calculateNormals();
    void calculateSkelNormals();
    void calculateFrameNormals(const unsigned int& animIndex);
    void invalidateNormals();

    // ---- animation sets, frames and keyframes (model_anim) ---------------

    int addAnimation(const AnimationMode& mode, const char* name);
    void deleteAnimation(const AnimationMode& mode, const unsigned& index);
    unsigned getAnimCount(const AnimationMode& mode) const;
    const char* getAnimName(const AnimationMode& mode, const unsigned& index) const;
    bool setAnimName(const AnimationMode& mode, const unsigned& index, const char* name);
    unsigned getAnimFrameCount(const AnimationMode& mode, const unsigned& index) const;
    bool setAnimFrameCount(const AnimationMode& mode, const unsigned& index,
                           const unsigned& count);
    double getAnimFPS(const AnimationMode& mode, const unsigned& index) const;
    bool setAnimFPS(const AnimationMode& mode, const unsigned& index, const double& fps);
    bool moveAnimation(const AnimationMode& mode, const unsigned& oldIndex,
                       const unsigned& newIndex);

    int setSkelAnimKeyframe(const unsigned& anim, const unsigned& frame, const unsigned& joint,
                            const bool& isRotation, const double& x, const double& y,
                            const double& z);
    bool deleteSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation);
    bool hasSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                             const unsigned& joint, const bool& isRotation) const;
    bool getSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                             const unsigned& joint, const bool& isRotation,
                             double& x, double& y, double& z) const;

    void setFrameAnimVertexCount(const unsigned& count);
    bool setFrameAnimVertexCoords(const unsigned& anim, const unsigned& frame,
                                  const unsigned& vertex, const double& x, const double& y,
                                  const double& z);
    bool getFrameAnimVertexCoords(const unsigned& anim, const unsigned& frame,
                                  const unsigned& vertex, double& x, double& y,
                                  double& z) const;
    bool getFrameAnimVertexNormal(const unsigned& anim, const unsigned& frame,
                                  const unsigned& vertex, double& x, double& y,
                                  double& z) const;

    // Raw animation back-ends used by the edits and the undo records; they record
    // nothing. Each returns whether it moved the element: an insert takes the element
    // over only when it returns true (null is refused), a remove hands it back to the
    // caller without freeing it unless a release is asked for.
    bool insertSkelAnim(const unsigned& index, SkelAnim* anim);
    bool insertFrameAnim(const unsigned& index, FrameAnim* anim);
    bool removeSkelAnim(const unsigned& index);
    bool removeFrameAnim(const unsigned& index);
    bool insertSkelAnimKeyframe(const unsigned& anim, Keyframe* keyframe);
    // False also when no keyframe of that frame and kind is in the joint's list; the
    // keyframe taken out is written to `removed` when given (null when released).
    bool removeSkelAnimKeyframe(const unsigned& anim, const unsigned& frame,
                                const unsigned& joint, const bool& isRotation,
                                bool release = false, Keyframe** removed = NULL);
    bool insertFrameAnimFrame(const unsigned& anim, const unsigned& frame,
                              FrameAnimVertexList* list);
    bool removeFrameAnimFrame(const unsigned& anim, const unsigned& frame);
    // Cuts a frame's vertex list to `length` entries and appends the cut entries, in list
    // order, to `removed`; false when the frame does not exist or is not longer.
    bool removeFrameAnimVertices(const unsigned& anim, const unsigned& frame,
                                 const unsigned& length, FrameAnimVertexList& removed);
    // Moves `vertices` (emptied) to the end of a frame's vertex list; false when the frame
    // does not exist or `vertices` is empty or holds a null entry.
    bool insertFrameAnimVertices(const unsigned& anim, const unsigned& frame,
                                 FrameAnimVertexList& vertices);

    // ---- compound animation edits (model_anim) ----------------------------

    int copyAnimation(const AnimationMode& mode, const unsigned& index, const char* newName);
    int splitAnimation(const AnimationMode& mode, const unsigned& index, const char* newName,
                       const unsigned& frame);
    bool joinAnimations(const AnimationMode& mode, const unsigned& index1,
                        const unsigned& index2);
    bool mergeAnimations(const AnimationMode& mode, const unsigned& index1,
                         const unsigned& index2);
    int convertAnimToFrame(const AnimationMode& mode, const unsigned& index,
                           const char* newName, const unsigned& frameCount);
    bool clearAnimFrame(const AnimationMode& mode, const unsigned& index,
                        const unsigned& frame);

    // ---- pose engine (model_anim) -------------------------------------------

    bool setCurrentAnimation(const AnimationMode& mode, const char* name);
    bool setCurrentAnimation(const AnimationMode& mode, unsigned index);
    bool setCurrentAnimationFrame(unsigned frame);
    bool setCurrentAnimationTime(double seconds);
    unsigned getCurrentAnimation() const { return m_currentAnim; }
    unsigned getCurrentAnimationFrame() const { return m_currentFrame; }
    double getCurrentAnimationTime() const { return m_currentTime; }
    void setAnimationLooping(bool loop) { m_animationLoop = loop; }
    bool isAnimationLooping() const { return m_animationLoop; }
    void setNoAnimation();
    void setupJoints();

    // ---- raw insertion and removal (model_insert) ---------------------------
    // Used by the edits and by undo and redo. Each acts only without an
    // animation mode and with the index in range, shifts the index links that
    // the move invalidates, and returns whether it acted. An insert takes the
    // element over only when it returns true; a remove hands the element back
    // to the caller without releasing it.

    bool insertVertex(unsigned int index, Vertex* vertex);
    bool removeVertex(unsigned int index);
    bool insertTriangle(unsigned int index, Triangle* triangle);
    bool removeTriangle(unsigned int index);
    bool insertGroup(unsigned int index, Group* group);
    bool removeGroup(unsigned int index);
    bool insertBoneJoint(unsigned int index, Joint* joint);
    bool removeBoneJoint(unsigned int index);
    bool insertPoint(unsigned int index, Point* point);
    bool removePoint(unsigned int index);
    bool insertTexture(unsigned int index, Material* material);
    bool removeTexture(unsigned int index);

    // Class-wide statistics.
    static int s_glTextures;               // OpenGL texture names held

protected:
    friend class ModelFilter;
    friend class MU_DeleteBoneJoint;  // puts the deleted joint's points back on undo

    // Every edit hands its undo record here (see model.cpp).
    void sendUndo(Undo* undo);

    // Reports the frame-animation refusal of adding or deleting primitives.
    void displayFrameAnimPrimitiveError();
    // Whether primitives may be added or deleted now.
    bool canAddOrDelete() const;

    void adjustVertexIndices(unsigned int index, int amount);
    void removeJointKeyframes(unsigned int joint);   // part of removeBoneJoint
    // Puts a point on a joint without a record; false for a point out of range or while an
    // animation is shown.
    bool setPointBoneJoint(unsigned int point, int joint);
    void setupPoint(Point* point);                   // part of setupJoints
    void adjustTriangleIndices(unsigned int index, int amount);

    // Selection helpers (model_select).
    bool parentJointSelected(int joint) const;
    bool directParentJointSelected(int joint) const;
    bool selectVerticesInVolume(bool select, int c1, int c2, double a1, double b1,
                                double a2, double b2);
    bool selectTrianglesInVolume(bool select, int c1, int c2, double a1, double b1,
                                 double a2, double b2);
    bool selectGroupsInVolume(bool select, int c1, int c2, double a1, double b1,
                              double a2, double b2);
    bool selectBoneJointsInVolume(bool select, int c1, int c2, double a1, double b1,
                                  double a2, double b2);
    // The worker of the current selection mode; true without change for SelectNone.
    bool selectInVolume(bool select, int c1, int c2, double a1, double b1, double a2,
                        double b2);
    void selectVerticesFromTriangles();
    void selectTrianglesFromGroups();
    void selectTrianglesFromVertices(bool all = true);
    void selectGroupsFromTriangles(bool all = true);
    void beginSelectionDifference();
    void endSelectionDifference();

    // Hiding helpers (model_select).
    void hideTrianglesFromVertices();
    void unhideTrianglesFromVertices();
    void hideVerticesFromTriangles();
    void unhideVerticesFromTriangles();
    void beginHideDifference();
    void endHideDifference();

    // Texture contexts (model_texture).
    TextureContext* getTextureContext(unsigned int contextId);
    void invalidateTextures();
    void deleteGlTextures(unsigned int contextId);
    void noTexture(unsigned int material);

    // Members in declaration order.
    bool m_initialized;
    std::string m_filename;
    std::string m_filterSpecificError;

    std::vector<Vertex*> m_vertices;
    std::vector<Triangle*> m_triangles;
    std::vector<Group*> m_groups;
    std::vector<Material*> m_materials;
    std::vector<Joint*> m_joints;
    std::vector<Point*> m_points;
    std::vector<FrameAnim*> m_frameAnims;
    std::vector<SkelAnim*> m_skelAnims;
    std::list<TextureContext*> m_textureContexts;

    std::vector<KeyframeVertex> m_keyframeVertices;
    std::vector<KeyframeTriangle> m_keyframeTriangles;

    std::vector<FormatData*> m_formatData;

    int m_canvasDrawMode;
    DrawJointMode_e m_drawJoints;
    bool m_validNormals;
    bool m_validJoints;
    bool m_forceAddOrDelete;
    int m_numFrames;

    AnimationMode m_animationMode;
    bool m_animationLoop;
    unsigned m_currentFrame;
    unsigned m_currentAnim;
    double m_currentTime;

    BackgroundImage* m_background[MAX_BACKGROUND_IMAGES];

    bool m_saved;
    SelectionMode m_selectionMode;

    UndoManager* m_undoMgr;
    bool m_undoEnabled;

    Matrix m_localMatrix;

    static std::string s_lastFilterError;

private:
    // Replays one operation of the history (backwards for undo) with recording off.
    void replayUndoList(UndoList* list, bool backwards);

    Model(const Model&);
    Model& operator=(const Model&);
};

// Debug output of the pools' and the library's allocation counts.
void model_show_alloc_stats();
// Deletes every pooled element object.
void model_free_primitives();

#endif // MM3D_MODEL_H
