#include "tests/mm3dlib/undo_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <set>
#include <sstream>

#include "mm3dlib/undo.h"

namespace undo_harness
{

namespace
{

// Reaches the model's protected members through pointers to members formed in a derived class;
// the class itself is never instantiated.
struct Peek : Model
{
    static constexpr auto vertices = &Peek::m_vertices;
    static constexpr auto triangles = &Peek::m_triangles;
    static constexpr auto groups = &Peek::m_groups;
    static constexpr auto materials = &Peek::m_materials;
    static constexpr auto joints = &Peek::m_joints;
    static constexpr auto points = &Peek::m_points;
    static constexpr auto skelAnims = &Peek::m_skelAnims;
    static constexpr auto frameAnims = &Peek::m_frameAnims;
    static constexpr auto background = &Peek::m_background;
    static constexpr auto animationMode = &Peek::m_animationMode;
    static constexpr auto currentAnim = &Peek::m_currentAnim;
    static constexpr auto currentFrame = &Peek::m_currentFrame;
    static constexpr auto currentTime = &Peek::m_currentTime;
    static constexpr auto selectionMode = &Peek::m_selectionMode;
    static constexpr auto numFrames = &Peek::m_numFrames;
    static constexpr auto filename = &Peek::m_filename;
    static constexpr auto formatData = &Peek::m_formatData;
    static constexpr auto send = &Peek::sendUndo;
};

// Writes values exactly: doubles and floats round-trip through %.17g.
class Writer
{
public:
    Writer& operator()(const char* label) { m_out << ' ' << label << '='; return *this; }
    Writer& num(double v)
    {
        char buf[32];
        snprintf(buf, sizeof buf, "%.17g", v);
        m_out << buf << ',';
        return *this;
    }
    template <typename T>
    Writer& nums(const T* v, int n)
    {
        for (int i = 0; i < n; ++i)
            num(v[i]);
        return *this;
    }
    Writer& text(const std::string& s) { m_out << '"' << s << '"'; return *this; }
    Writer& line(const char* kind, size_t index)
    {
        m_out << '\n' << kind << ' ' << index << ':';
        return *this;
    }
    std::string str() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

template <typename T>
std::vector<const void*> identities(const std::vector<T*>& list)
{
    return std::vector<const void*>(list.begin(), list.end());
}

void writeVertices(Writer& w, const std::vector<Model::Vertex*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Vertex* v = list[i];
        w.line("vertex", i)("coord").nums(v->m_coord, 3)("joint").num(v->m_jointIndex);
        w("selected").num(v->m_selected)("visible").num(v->m_visible);
    }
}

void writeTriangles(Writer& w, const std::vector<Model::Triangle*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Triangle* t = list[i];
        w.line("triangle", i)("corners").nums(t->m_vertexIndices, 3);
        w("s").nums(t->m_s, 3)("t").nums(t->m_t, 3);
        w("selected").num(t->m_selected)("visible").num(t->m_visible);
    }
}

void writeGroups(Writer& w, const std::vector<Model::Group*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Group* g = list[i];
        w.line("group", i)("name").text(g->m_name)("material").num(g->m_materialIndex);
        // Membership as a set: a triangle put back by undo goes to the end of its group.
        std::vector<int> members = g->m_triangleIndices;
        std::sort(members.begin(), members.end());
        w("triangles").nums(members.data(), (int)members.size());
        w("smooth").num(g->m_smooth)("angle").num(g->m_angle);
        w("selected").num(g->m_selected)("visible").num(g->m_visible);
    }
}

void writeMaterials(Writer& w, const std::vector<Model::Material*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Material* m = list[i];
        w.line("material", i)("name").text(m->m_name)("type").num(m->m_type);
        w("ambient").nums(m->m_ambient, 4)("diffuse").nums(m->m_diffuse, 4);
        w("specular").nums(m->m_specular, 4)("emissive").nums(m->m_emissive, 4);
        w("shininess").num(m->m_shininess);
        for (int c = 0; c < 4; ++c)
            w("color").nums(m->m_color[c], 4);
        w("sclamp").num(m->m_sClamp)("tclamp").num(m->m_tClamp);
        w("file").text(m->m_filename)("alpha").text(m->m_alphaFilename);
        w("image").num(m->m_textureData != nullptr);
    }
}

void writeJoints(Writer& w, const std::vector<Model::Joint*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Joint* j = list[i];
        w.line("joint", i)("name").text(j->m_name)("parent").num(j->m_parent);
        w("rot").nums(j->m_localRotation, 3)("trans").nums(j->m_localTranslation, 3);
        w("selected").num(j->m_selected)("visible").num(j->m_visible);
    }
}

void writePoints(Writer& w, const std::vector<Model::Point*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Point* p = list[i];
        w.line("point", i)("name").text(p->m_name)("joint").num(p->m_jointIndex);
        w("trans").nums(p->m_translation, 3)("rot").nums(p->m_rotation, 3);
        w("selected").num(p->m_selected)("visible").num(p->m_visible);
    }
}

void writeSkelAnims(Writer& w, const std::vector<Model::SkelAnim*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::SkelAnim* a = list[i];
        w.line("skel", i)("name").text(a->m_name)("fps").num(a->m_framesPerSecond);
        w("spf").num(a->m_secondsPerFrame)("frames").num(a->m_frameCount);
        for (size_t j = 0; j < a->m_keyframesByJoint.size(); ++j)
        {
            for (const Model::Keyframe* k : a->m_keyframesByJoint[j])
            {
                w.line("  keyframe of joint", j)("joint").num(k->m_jointIndex);
                w("frame").num(k->m_frame)("time").num(k->m_time);
                w("rotation").num(k->m_isRotation)("values").nums(k->m_values, 3);
            }
        }
    }
}

void writeFrameAnims(Writer& w, const std::vector<Model::FrameAnim*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::FrameAnim* a = list[i];
        w.line("frame anim", i)("name").text(a->m_name)("fps").num(a->m_framesPerSecond);
        for (size_t f = 0; f < a->m_frames.size(); ++f)
        {
            w.line("  frame", f);
            for (const Model::FrameAnimVertex* v : *a->m_frames[f])
                w("v").nums(v->m_coord, 3);
        }
    }
}

void writeModel(Writer& w, Model& model)
{
    w.line("model", 0)("file").text(model.*Peek::filename);
    w("mode").num(model.*Peek::animationMode)("anim").num(model.*Peek::currentAnim);
    w("frame").num(model.*Peek::currentFrame)("time").num(model.*Peek::currentTime);
    w("numFrames").num(model.*Peek::numFrames)("selection").num(model.*Peek::selectionMode);
    const std::vector<Model::FormatData*>& blocks = model.*Peek::formatData;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const Model::FormatData* fd = blocks[i];
        w.line("format data", i)("format").text(fd->m_formatName)("index").num(fd->m_index);
        w("type").num(fd->m_offsetType)("bytes").nums(fd->m_data, fd->m_data ? (int)fd->m_length : 0);
    }
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
    {
        const Model::BackgroundImage* b = (model.*Peek::background)[v];
        w.line("background", v)("file").text(b->m_filename)("scale").num(b->m_scale);
        w("center").nums(b->m_center, 3);
    }
}

// Objects a class holds in its pool, and live objects outside it.
template <typename T>
int inUse()
{
    return T::s_allocated - static_cast<int>(T::s_recycle.size());
}

// No object waits twice in its pool, and no object of the model waits in one.
template <typename T>
void expectNotPooled(const std::vector<T*>& list, const char* kind)
{
    const std::set<T*> pooled(T::s_recycle.begin(), T::s_recycle.end());
    EXPECT_EQ(pooled.size(), T::s_recycle.size()) << kind << " released twice";
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(pooled.count(list[i]), 0u) << kind << " " << i << " is in the model and its pool";
}

void expectSane(Model& model)
{
    expectNotPooled(model.*Peek::vertices, "vertex");
    expectNotPooled(model.*Peek::triangles, "triangle");
    expectNotPooled(model.*Peek::groups, "group");
    expectNotPooled(model.*Peek::materials, "material");
    expectNotPooled(model.*Peek::joints, "joint");
    expectNotPooled(model.*Peek::points, "point");
    expectNotPooled(model.*Peek::skelAnims, "skeletal animation");
    expectNotPooled(model.*Peek::frameAnims, "frame animation");
}

void expectSame(const Snapshot& want, const Snapshot& got, const char* step)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.vertices, want.vertices) << "vertex objects differ";
    EXPECT_EQ(got.triangles, want.triangles) << "triangle objects differ";
    EXPECT_EQ(got.groups, want.groups) << "group objects differ";
    EXPECT_EQ(got.materials, want.materials) << "material objects differ";
    EXPECT_EQ(got.joints, want.joints) << "joint objects differ";
    EXPECT_EQ(got.points, want.points) << "point objects differ";
    EXPECT_EQ(got.skelAnims, want.skelAnims) << "skeletal animation objects differ";
    EXPECT_EQ(got.frameAnims, want.frameAnims) << "frame animation objects differ";
}

// How a round trip ends before the model is destroyed.
enum Ending
{
    END_UNDONE,    // the edit stands undone on the redo stack
    END_DONE,      // undone and redone again: the edit stands done on the undo stack
    END_NEW_EDIT,  // after undo the edit is made anew, which drops the undone operation
};

void roundTrip(const Case& c, Ending ending)
{
    Model model;
    c.build(model);
    model.setUndoEnabled(true);
    const Snapshot s0 = snapshot(model);

    c.edit(model);
    model.operationComplete(c.name.c_str());
    const Snapshot s1 = snapshot(model);
    EXPECT_NE(s1.text, s0.text) << "the edit changed nothing";
    ASSERT_TRUE(model.canUndo());
    EXPECT_EQ(model.getUndoOpName(), c.name);

    model.undo();
    expectSame(s0, snapshot(model), "undo");
    model.redo();
    expectSame(s1, snapshot(model), "redo");
    model.undo();
    expectSame(s0, snapshot(model), "second undo");

    if (ending == END_DONE)
    {
        model.redo();
        expectSame(s1, snapshot(model), "second redo");
    }
    else if (ending == END_NEW_EDIT)
    {
        c.edit(model);
        model.operationComplete(c.name.c_str());
        EXPECT_FALSE(model.canRedo());
        EXPECT_EQ(snapshot(model).text, s1.text) << "edit made anew";
        model.undo();
        EXPECT_EQ(snapshot(model).text, s0.text) << "edit made anew, undone";
    }
    expectSane(model);
}

// The edit's operation is still open when it is undone.
void undoOpenOperation(const Case& c)
{
    Model model;
    c.build(model);
    model.setUndoEnabled(true);
    const Snapshot s0 = snapshot(model);
    c.edit(model);
    const Snapshot s1 = snapshot(model);

    model.undoCurrent();
    expectSame(s0, snapshot(model), "undo of the open operation");
    EXPECT_STREQ(model.getRedoOpName(), "Partial operation");
    model.redo();
    expectSame(s1, snapshot(model), "redo of the partial operation");
    expectSane(model);
}

void withUndoOff(const Case& c)
{
    Model model;
    c.build(model);
    Model probe;
    c.build(probe);
    probe.setUndoEnabled(true);
    c.edit(probe);
    const Snapshot want = snapshot(probe);

    c.edit(model);  // records are dropped at once
    EXPECT_EQ(snapshot(model).text, want.text) << "edit with undo off";
    EXPECT_FALSE(model.canUndo());
    expectSane(model);
}

// Empties the element pools once every test has run: pooled objects live for the whole
// process, and the leak checker of the sanitizer build would report them at exit.
class FlushPools : public ::testing::Environment
{
public:
    void TearDown() override { model_free_primitives(); }
};

const ::testing::Environment* const s_flushPools =
    ::testing::AddGlobalTestEnvironment(new FlushPools);

}  // namespace

Snapshot snapshot(Model& model)
{
    Writer w;
    writeModel(w, model);
    writeVertices(w, model.*Peek::vertices);
    writeTriangles(w, model.*Peek::triangles);
    writeGroups(w, model.*Peek::groups);
    writeMaterials(w, model.*Peek::materials);
    writeJoints(w, model.*Peek::joints);
    writePoints(w, model.*Peek::points);
    writeSkelAnims(w, model.*Peek::skelAnims);
    writeFrameAnims(w, model.*Peek::frameAnims);

    Snapshot s;
    s.text = w.str();
    s.vertices = identities(model.*Peek::vertices);
    s.triangles = identities(model.*Peek::triangles);
    s.groups = identities(model.*Peek::groups);
    s.materials = identities(model.*Peek::materials);
    s.joints = identities(model.*Peek::joints);
    s.points = identities(model.*Peek::points);
    s.skelAnims = identities(model.*Peek::skelAnims);
    s.frameAnims = identities(model.*Peek::frameAnims);
    return s;
}

bool Counts::operator==(const Counts& other) const
{
    return inUse == other.inUse && records == other.records;
}

Counts counts()
{
    Counts c;
    c.inUse = {inUse<Model::Vertex>(),   inUse<Model::Triangle>(),  inUse<Model::Group>(),
               inUse<Model::Material>(), inUse<Model::Keyframe>(),  inUse<Model::Joint>(),
               inUse<Model::Point>(),    inUse<Model::SkelAnim>(),  inUse<Model::FrameAnim>(),
               inUse<Model::FrameAnimVertex>()};
    c.records = ModelUndo::s_allocated;
    return c;
}

std::string describe(const Counts& c)
{
    static const char* const names[] = {"vertices",  "triangles", "groups",     "materials",
                                        "keyframes", "joints",    "points",     "skeletal",
                                        "frame",     "frame vertices"};
    std::ostringstream out;
    for (size_t i = 0; i < c.inUse.size(); ++i)
        out << names[i] << " " << c.inUse[i] << ", ";
    out << "records " << c.records;
    return out.str();
}

void sendUndo(Model& model, Undo* record)
{
    (model.*Peek::send)(record);
}

Model::AnimationMode& animationMode(Model& model) { return model.*Peek::animationMode; }

namespace
{
void expectBaseline(const Counts& baseline)
{
    const Counts after = counts();
    EXPECT_TRUE(after == baseline) << "before: " << describe(baseline) << "\nafter:  "
                                   << describe(after);
}
}  // namespace

void expectRoundTrip(const Case& c)
{
    SCOPED_TRACE(c.name);
    const Counts baseline = counts();
    const struct
    {
        Ending ending;
        const char* name;
    } endings[] = {{END_UNDONE, "ends undone"}, {END_DONE, "ends done"},
                   {END_NEW_EDIT, "new edit after undo"}};
    for (const auto& e : endings)
    {
        SCOPED_TRACE(e.name);
        roundTrip(c, e.ending);
        expectBaseline(baseline);
    }

    {
        SCOPED_TRACE("open operation");
        undoOpenOperation(c);
        expectBaseline(baseline);
    }
    SCOPED_TRACE("undo off");
    withUndoOff(c);
    expectBaseline(baseline);
}

}  // namespace undo_harness
