/*
 * Checks that an edit of a Model can be undone and redone with the same values, the same objects
 * and nothing leaked. snapshot() turns a model into text, a list of numbers compared with a
 * tolerance, and lists of object addresses; the round trips take snapshots around an edit and
 * compare later ones with them in expectState(). Where a case names its own undo or redo state,
 * that state is built first on a separate model. counts() is read before everything and again
 * after each run's models are gone, so a leftover element or record shows as a difference.
 */
#include "tests/mm3dlib/undo_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    // Naming the member through Peek satisfies the protected access rule, while the pointer's type
    // still belongs to Model, where the member is declared. That is why model.*Peek::vertices
    // works on any Model and needs no cast.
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
    // This one points to a member function, so a call needs brackets around the whole
    // model.*Peek::send expression.
    static constexpr auto send = &Peek::sendUndo;
};

// Writes values exactly (doubles and floats round-trip through %.17g) into the full text and
// into the exact text; numbers written with approx() go to the full text marked '~' and to a
// list of their own, so that they can be compared within a tolerance.
class Writer
{
public:
    // Starts a field in both texts and restarts the numbering of approximate values. Returning the
    // writer lets calls chain: ("joint").num(3) adds " joint=3,".
    Writer& operator()(const char* label)
    {
        both(std::string(" ") + label + "=");
        m_label = label;
        m_labelIndex = 0;
        return *this;
    }
    // Indices, flags and enum values come through here as doubles too; an int converts without
    // loss, so they still compare exactly.
    Writer& num(double v)
    {
        both(format(v) + ",");
        return *this;
    }
    template <typename T>
    Writer& nums(const T* v, int n)
    {
        for (int i = 0; i < n; ++i)
            num(v[i]);
        return *this;
    }
    Writer& approx(double v)
    {
        m_text << '~' << format(v) << ',';
        // The placeholder keeps the number and position of approximate values in the exact text,
        // so a missing coordinate fails there, while a slightly different one does not.
        m_exact << "~,";
        m_approx.push_back(v);
        // Gives each approximate value a readable place for failure messages, such as "vertex
        // 3:coord[1]" for the y coordinate of vertex 3.
        m_where.push_back(m_line + m_label + "[" + std::to_string(m_labelIndex++) + "]");
        return *this;
    }
    template <typename T>
    Writer& approxs(const T* v, int n)
    {
        for (int i = 0; i < n; ++i)
            approx(v[i]);
        return *this;
    }
    Writer& matrix(const Matrix& m)
    {
        // Written row by row, so row 1, column 2 is reported as index 6 of its label.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                approx(m.get(r, c));
        return *this;
    }
    Writer& text(const std::string& s)
    {
        // The quotes make an empty name or a trailing blank visible in a failure message.
        both('"' + s + '"');
        return *this;
    }
    // An object outside the model, compared by its address.
    Writer& object(const void* p)
    {
        char buf[32];
        snprintf(buf, sizeof buf, "%p", p);
        both(p ? buf : "none");
        return *this;
    }
    Writer& line(const char* kind, size_t index)
    {
        // Kept as the prefix for the places of all approx() values that follow, until the next
        // line() call.
        m_line = std::string(kind) + " " + std::to_string(index) + ":";
        both("\n" + m_line);
        return *this;
    }

    // Fills the value half of a snapshot only; snapshot() adds the object addresses afterwards.
    void fill(Snapshot& s) const
    {
        s.text = m_text.str();
        s.exact = m_exact.str();
        s.approx = m_approx;
        s.approxWhere = m_where;
    }

private:
    static std::string format(double v)
    {
        char buf[32];
        // 17 significant digits tell any two different doubles apart, and the longest result,
        // about 24 characters, fits the buffer.
        snprintf(buf, sizeof buf, "%.17g", v);
        return buf;
    }
    void both(const std::string& s)
    {
        m_text << s;
        m_exact << s;
    }

    std::ostringstream m_text, m_exact;
    std::vector<double> m_approx;
    std::vector<std::string> m_where;
    std::string m_line, m_label;
    int m_labelIndex = 0;
};

template <typename T>
std::vector<const void*> identities(const std::vector<T*>& list)
{
    // The order of the list is kept, so an index here is the element's index in the model.
    return std::vector<const void*>(list.begin(), list.end());
}

void writeVertices(Writer& w, const std::vector<Model::Vertex*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Vertex* v = list[i];
        w.line("vertex", i)("coord").approxs(v->m_coord, 3)("joint").num(v->m_jointIndex);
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
        // Sorts the copy, so the model's own order is untouched. Groups holding 5, 2, 9 and 2, 9,
        // 5 both write 2,5,9.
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
        // Only the address is compared, so putting back another texture object with the same
        // pixels counts as a difference.
        w("image").object(m->m_textureData);
    }
}

void writeJoints(Writer& w, const std::vector<Model::Joint*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Joint* j = list[i];
        w.line("joint", i)("name").text(j->m_name)("parent").num(j->m_parent);
        w("rot").approxs(j->m_localRotation, 3)("trans").approxs(j->m_localTranslation, 3);
        w("selected").num(j->m_selected)("visible").num(j->m_visible);
        w("absolute").matrix(j->m_absolute)("relative").matrix(j->m_relative);
        w("final").matrix(j->m_final);
    }
}

void writePoints(Writer& w, const std::vector<Model::Point*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Model::Point* p = list[i];
        w.line("point", i)("name").text(p->m_name)("joint").num(p->m_jointIndex);
        w("trans").approxs(p->m_translation, 3)("rot").approxs(p->m_rotation, 3);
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
        // The number of joint lists is written even when they are all empty, so an undo that
        // forgets to remove or restore a joint's list is noticed.
        w("lists").num(a->m_keyframesByJoint.size());
        for (size_t j = 0; j < a->m_keyframesByJoint.size(); ++j)
        {
            w.line("  keyframes of joint", j)("count").num(a->m_keyframesByJoint[j].size());
            for (const Model::Keyframe* k : a->m_keyframesByJoint[j])
            {
                w.line("    keyframe of joint", j)("joint").num(k->m_jointIndex);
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
        w("frames").num(a->m_frames.size());
        for (size_t f = 0; f < a->m_frames.size(); ++f)
        {
            w.line("  frame", f)("vertices").num(a->m_frames[f]->size());
            for (const Model::FrameAnimVertex* v : *a->m_frames[f])
                w("v").approxs(v->m_coord, 3);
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
        w("type").num(fd->m_offsetType);
        // A block without data is written as zero bytes, whatever its length says, so a null
        // pointer is never read.
        w("bytes").nums(fd->m_data, fd->m_data ? (int)fd->m_length : 0);
    }
    for (unsigned v = 0; v < Model::MAX_BACKGROUND_IMAGES; ++v)
    {
        const Model::BackgroundImage* b = (model.*Peek::background)[v];
        w.line("background", v)("file").text(b->m_filename)("scale").num(b->m_scale);
        w("center").nums(b->m_center, 3);
    }
}

// Keeps the nesting that the failure messages rely on: keyframes by animation, joint and place,
// frame vertices by animation, frame and vertex.
void collectAnimationObjects(Snapshot& s, Model& model)
{
    for (const Model::SkelAnim* a : model.*Peek::skelAnims)
    {
        // Added before the inner loop so that an animation without any list still takes its place
        // and later animations keep their index.
        s.keyframes.emplace_back();
        for (const Model::KeyframeList& list : a->m_keyframesByJoint)
            s.keyframes.back().push_back(identities(list));
    }
    for (const Model::FrameAnim* a : model.*Peek::frameAnims)
    {
        s.frameLists.push_back(identities(a->m_frames));
        s.frameVertices.emplace_back();
        for (const Model::FrameAnimVertexList* frame : a->m_frames)
            s.frameVertices.back().push_back(identities(*frame));
    }
}

// ---- pools ------------------------------------------------------------------------

// Objects a class holds in its pool, and live objects outside it.
template <typename T>
int inUse()
{
    // s_allocated includes the objects waiting in the pool, so these are subtracted: 12 allocated
    // with 5 pooled means 7 in use. Releasing an object to the pool instead of the heap therefore
    // gives the same count.
    return T::s_allocated - static_cast<int>(T::s_recycle.size());
}

// Keyframes and frame vertices seen waiting in their pools at a check: a replay released
// them, so an object standing in their place later may be one taken fresh from the pool.
class Released
{
public:
    void observe()
    {
        // Entries are only ever added. An object that has since left its pool stays known as
        // released, because it may now be in use at some other place.
        m_seen.insert(Model::Keyframe::s_recycle.begin(), Model::Keyframe::s_recycle.end());
        m_seen.insert(Model::FrameAnimVertex::s_recycle.begin(),
                      Model::FrameAnimVertex::s_recycle.end());
    }
    bool contains(const void* p) const { return m_seen.count(p) != 0; }

private:
    std::set<const void*> m_seen;
};

void expectDistinct(const std::vector<const void*>& list, const char* kind)
{
    std::set<const void*> seen;
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE(seen.insert(list[i]).second)
            << kind << " " << i << " stands twice in the model";
}

// No object waits twice in its pool, and no object of the model waits in one.
template <typename T>
void expectNotPooled(const std::vector<const void*>& list, const char* kind)
{
    // The set drops repeated addresses, so it comes out smaller than the pool when one object was
    // released twice.
    const std::set<const void*> pooled(T::s_recycle.begin(), T::s_recycle.end());
    EXPECT_EQ(pooled.size(), T::s_recycle.size()) << kind << " released twice";
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(pooled.count(list[i]), 0u) << kind << " " << i << " is in the model and its pool";
    expectDistinct(list, kind);
}

// Ends the recursion of the template below. It has to be declared before the template, since its
// argument types lie in std and a later declaration in this namespace would not be found.
std::vector<const void*> flatten(const std::vector<const void*>& list) { return list; }

template <typename T>
std::vector<const void*> flatten(const std::vector<std::vector<T>>& nested)
{
    std::vector<const void*> all;
    for (const std::vector<T>& inner : nested)
    {
        const std::vector<const void*> part = flatten(inner);
        // Appending in order keeps positions stable: with inner lists of 3 and 2 elements, the
        // second list's first element gets index 3.
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

void expectSane(Model& model)
{
    const Snapshot s = snapshot(model);
    expectNotPooled<Model::Vertex>(s.vertices, "vertex");
    expectNotPooled<Model::Triangle>(s.triangles, "triangle");
    expectNotPooled<Model::Group>(s.groups, "group");
    expectNotPooled<Model::Material>(s.materials, "material");
    expectNotPooled<Model::Joint>(s.joints, "joint");
    expectNotPooled<Model::Point>(s.points, "point");
    expectNotPooled<Model::SkelAnim>(s.skelAnims, "skeletal animation");
    expectNotPooled<Model::FrameAnim>(s.frameAnims, "frame animation");
    // Places of the nested objects count over all animations, lists and frames in order.
    expectNotPooled<Model::Keyframe>(flatten(s.keyframes), "keyframe");
    expectNotPooled<Model::FrameAnimVertex>(flatten(s.frameVertices), "frame vertex");
    // Frame lists are only checked for standing twice; no pool is consulted for them.
    expectDistinct(flatten(s.frameLists), "frame list");
}

// ---- comparison -------------------------------------------------------------------

bool closeEnough(double want, double got, double tolerance)
{
    // The equality test also accepts equal infinities, whose difference would be NaN. Two NaN
    // values match, but a NaN against a number fails, because a comparison with NaN is false.
    if (want == got || (std::isnan(want) && std::isnan(got)))
        return true;
    return std::fabs(want - got) <= tolerance;
}

void expectValues(const Snapshot& want, const Snapshot& got, double tolerance)
{
    // A difference in structure or exact values makes a value by value comparison pointless, so
    // the full texts are compared instead and the failure shows both.
    if (got.exact != want.exact || got.approx.size() != want.approx.size())
    {
        EXPECT_EQ(got.text, want.text);
        return;
    }
    const size_t shown = 8;
    std::ostringstream out;
    out.precision(17);
    size_t off = 0;
    for (size_t i = 0; i < want.approx.size(); ++i)
    {
        if (closeEnough(want.approx[i], got.approx[i], tolerance))
            continue;
        // Every difference is counted but only the first 8 are described. With 10 of them the
        // message lists 8 and ends with dots.
        if (off++ < shown)
            out << "\n  " << want.approxWhere[i] << ": want " << want.approx[i] << ", got "
                << got.approx[i] << ", off by " << std::fabs(want.approx[i] - got.approx[i]);
    }
    if (off == 0)
        return;
    std::ostringstream head;
    head.precision(17);
    head << off << " coordinates or joint values differ by more than the tolerance " << tolerance
         << ":";
    ADD_FAILURE() << head.str() << out.str() << (off > shown ? "\n  ..." : "");
}

// Places that the live reference (ref) and the expected state (shape) both have, where the
// model (got) now holds another object than the reference did. Objects in `released` may
// have been replaced by objects taken fresh from the pool and are compared by value only.
void collectReplaced(const std::vector<const void*>& ref, const std::vector<const void*>& shape,
                     const std::vector<const void*>& got, const Released* released,
                     const std::string& where, std::vector<std::string>& out)
{
    // Only places present in all three lists are compared. If the reference had 5 elements and the
    // expected state has 4, the fifth is skipped; a wrong length is reported by expectValues(),
    // which sees it in the text.
    const size_t n = std::min({ref.size(), shape.size(), got.size()});
    for (size_t i = 0; i < n; ++i)
        if (got[i] != ref[i] && !(released && released->contains(ref[i])))
            out.push_back(where + std::to_string(i));
}

// Descends one level at a time and collects the path, so "0 2 5" stands for animation 0, joint 2,
// place 5. For a flat list of addresses the overload above also matches and wins as the
// non-template, which ends the recursion.
template <typename T>
void collectReplaced(const std::vector<T>& ref, const std::vector<T>& shape,
                     const std::vector<T>& got, const Released* released,
                     const std::string& where, std::vector<std::string>& out)
{
    const size_t n = std::min({ref.size(), shape.size(), got.size()});
    for (size_t i = 0; i < n; ++i)
        collectReplaced(ref[i], shape[i], got[i], released, where + std::to_string(i) + " ", out);
}

template <typename T>
void expectObjects(const T& ref, const T& shape, const T& got, const Released* released,
                   const char* kind, const char* places)
{
    // All places are gathered first, so one kind of object gives one failure message rather than
    // one for each element.
    std::vector<std::string> replaced;
    collectReplaced(ref, shape, got, released, "", replaced);
    if (replaced.empty())
        return;
    std::ostringstream out;
    for (const std::string& place : replaced)
        out << " [" << place << "]";
    ADD_FAILURE() << kind << " objects differ at " << places << ":" << out.str();
}

// The model `got` against the expected values `want` and the objects of the live `ref`.
void expectState(const Snapshot& want, const Snapshot& ref, const Snapshot& got, double tolerance,
                 const Released* released, const std::string& step)
{
    SCOPED_TRACE(step);
    // Values come from `want` and objects from `ref`. For a plain undo both are the same snapshot;
    // they differ when a case names its own state, because a model built separately has the right
    // values but other objects.
    expectValues(want, got, tolerance);
    expectObjects(ref.vertices, want.vertices, got.vertices, nullptr, "vertex", "index");
    expectObjects(ref.triangles, want.triangles, got.triangles, nullptr, "triangle", "index");
    expectObjects(ref.groups, want.groups, got.groups, nullptr, "group", "index");
    expectObjects(ref.materials, want.materials, got.materials, nullptr, "material", "index");
    expectObjects(ref.joints, want.joints, got.joints, nullptr, "joint", "index");
    expectObjects(ref.points, want.points, got.points, nullptr, "point", "index");
    expectObjects(ref.skelAnims, want.skelAnims, got.skelAnims, nullptr, "skeletal animation",
                  "index");
    expectObjects(ref.frameAnims, want.frameAnims, got.frameAnims, nullptr, "frame animation",
                  "index");
    // Only keyframes and frame vertices get the released set. Any other element must come back as
    // the very same object, even if it has been in a pool.
    expectObjects(ref.keyframes, want.keyframes, got.keyframes, released, "keyframe",
                  "animation joint place");
    expectObjects(ref.frameLists, want.frameLists, got.frameLists, nullptr, "frame list",
                  "animation frame");
    expectObjects(ref.frameVertices, want.frameVertices, got.frameVertices, released,
                  "frame vertex", "animation frame vertex");
}

// A model built fresh with undo off: the changes applied in order, then its snapshot.
Snapshot freshState(const std::vector<std::function<void(Model&)>>& changes)
{
    Model model;
    for (const std::function<void(Model&)>& change : changes)
        change(model);
    // The model dies on return, so the addresses in this snapshot point to objects it no longer
    // has. As an expected state, its address lists serve for their lengths only.
    return snapshot(model);
}

void expectBaseline(const Counts& baseline)
{
    // Each model and record created since the baseline must be destroyed by now, which holds
    // because the runs keep their models as local variables and have returned.
    const Counts after = counts();
    EXPECT_TRUE(after == baseline) << "before: " << describe(baseline) << "\nafter:  "
                                   << describe(after);
}

// ---- single rows ------------------------------------------------------------------

// The states a row names, built before the live model so that the pools it uses are not
// stirred in the middle of a round trip.
struct Expected
{
    Snapshot undo, redo;               // undo -> U, redo -> R
    Snapshot newEdit, newEditUndone;   // the edit made anew from U, and its undo
};

Expected expectedStates(const Case& c)
{
    Expected e;
    if (c.undoState)
    {
        // A case without an undoState leaves these snapshots empty, and the checks then fall back
        // on the state recorded before the edit.
        e.undo = freshState({c.build, c.undoState});
        e.newEdit = freshState({c.build, c.undoState, c.edit});
        // undoState is applied twice: the first undo leads to it, the edit is made again from
        // there, and undoing that edit applies it once more.
        e.newEditUndone = freshState({c.build, c.undoState, c.undoState});
    }
    if (c.redoState)
        e.redo = freshState({c.build, c.edit, c.redoState});
    return e;
}

// One live model of a row: its states before and after the edit and the released objects.
class Live
{
public:
    explicit Live(const Case& c, const Expected& e) : m_case(c), m_expected(e)
    {
        m_case.build(m_model);
        // Switched on only after building, so the build steps leave nothing on the undo stack and
        // the first operation is the edit.
        m_model.setUndoEnabled(true);
        m_s0 = snapshot(m_model);
    }

    Model& model() { return m_model; }
    const Snapshot& s0() const { return m_s0; }
    const Snapshot& s1() const { return m_s1; }

    // The edit; `complete` closes its operation under the row's name.
    void edit(bool complete)
    {
        m_case.edit(m_model);
        if (complete)
            m_model.operationComplete(m_case.name.c_str());
        m_s1 = snapshot(m_model);
        // The edit itself may have sent objects to a pool, and a later replay may take others in
        // their place.
        m_released.observe();
        if (m_case.noOp)
            expectState(m_s0, m_s0, m_s1, m_case.tolerance, nullptr, "a no-op edit");
        else
            EXPECT_NE(m_s1.text, m_s0.text) << "the edit changed nothing";
    }

    void expectUndone(const char* step)
    {
        // The values may come from the named state, but the objects are always judged against the
        // live model before the edit.
        check(m_case.undoState ? m_expected.undo : m_s0, m_s0, step);
    }
    void expectRedone(const char* step)
    {
        check(m_case.redoState ? m_expected.redo : m_s1, m_s1, step);
    }

private:
    void check(const Snapshot& want, const Snapshot& ref, const char* step)
    {
        expectState(want, ref, snapshot(m_model), m_case.tolerance, &m_released, step);
        // Comes after the comparison, so an object first seen in its pool at this check is excused
        // from the next one on, not from this one.
        m_released.observe();
    }

    const Case& m_case;
    const Expected& m_expected;
    Model m_model;
    Snapshot m_s0, m_s1;
    Released m_released;
};

// How a round trip ends before the model is destroyed.
enum Ending
{
    END_UNDONE,    // the edit stands undone on the redo stack
    END_DONE,      // undone and redone again: the edit stands done on the undo stack
    END_NEW_EDIT,  // after undo the edit is made anew, which drops the undone operation
};

void roundTrip(const Case& c, const Expected& e, Ending ending)
{
    Live live(c, e);
    Model& model = live.model();
    live.edit(true);
    // A no-op edit has to send a record too. The assertion leaves only this function; the caller
    // goes on with the next ending.
    ASSERT_TRUE(model.canUndo()) << "the edit sent no record";
    EXPECT_EQ(model.getUndoOpName(), c.name);

    model.undo();
    live.expectUndone("undo");
    model.redo();
    live.expectRedone("redo");
    // Replays the same record again, so one that damages its saved values during the first undo or
    // redo is caught.
    model.undo();
    live.expectUndone("second undo");

    if (ending == END_DONE)
    {
        model.redo();
        live.expectRedone("second redo");
    }
    else if (ending == END_NEW_EDIT)
    {
        // Calls the edit directly and not through live.edit(), so the recorded state after the
        // first edit stays available for the comparison below.
        c.edit(model);
        model.operationComplete(c.name.c_str());
        EXPECT_FALSE(model.canRedo());
        {
            SCOPED_TRACE("edit made anew");
            // Only values are compared, since an edit made anew may create different objects from
            // the first one.
            expectValues(c.undoState ? e.newEdit : live.s1(), snapshot(model), c.tolerance);
        }
        model.undo();
        SCOPED_TRACE("edit made anew, undone");
        expectValues(c.undoState ? e.newEditUndone : live.s0(), snapshot(model), c.tolerance);
    }
    expectSane(model);
}

// The edit's operation is still open when it is undone.
void undoOpenOperation(const Case& c, const Expected& e)
{
    Live live(c, e);
    Model& model = live.model();
    live.edit(false);

    // Since the edit was not completed, this takes the pending records and puts them on the redo
    // stack under the fixed name checked below.
    model.undoCurrent();
    live.expectUndone("undo of the open operation");
    EXPECT_STREQ(model.getRedoOpName(), "Partial operation");
    model.redo();
    live.expectRedone("redo of the partial operation");
    expectSane(model);
}

void withUndoOff(const Case& c)
{
    Model model;
    c.build(model);
    // A second model with undo on supplies the expected result, because switching undo off must
    // not change what the edit does.
    Model probe;
    c.build(probe);
    probe.setUndoEnabled(true);
    c.edit(probe);
    const Snapshot want = snapshot(probe);

    c.edit(model);  // records are dropped at once
    // Uses the full text, so coordinates and joint values must agree to the last digit here; the
    // tolerance of the case is not applied.
    EXPECT_EQ(snapshot(model).text, want.text) << "edit with undo off";
    EXPECT_FALSE(model.canUndo());
    expectSane(model);
}

// ---- sequences --------------------------------------------------------------------

struct SequenceStates
{
    std::vector<Snapshot> undo, redo;  // per step, where the step names its state
};

SequenceStates expectedStates(const Sequence& s)
{
    SequenceStates e;
    // Holds the build and the edits of the steps already passed. For step 2, counting from 0, the
    // undo state is build, edit 0, edit 1 and then its undoState; the redo state has edit 2 before
    // its redoState.
    std::vector<std::function<void(Model&)>> reached = {s.build};
    for (const Step& step : s.steps)
    {
        std::vector<std::function<void(Model&)>> changes = reached;
        if (step.undoState)
            changes.push_back(step.undoState);
        // An empty snapshot fills the place of a step without a named state, so the vectors stay
        // in line with the step numbers.
        e.undo.push_back(step.undoState ? freshState(changes) : Snapshot());
        reached.push_back(step.edit);
        changes = reached;
        if (step.redoState)
            changes.push_back(step.redoState);
        e.redo.push_back(step.redoState ? freshState(changes) : Snapshot());
    }
    return e;
}

std::string stepTrace(const char* what, const Step& step)
{
    return std::string(what) + " of step '" + step.name + "'";
}

void runSequence(const Sequence& s, const SequenceStates& e, bool endUndone)
{
    Model model;
    s.build(model);
    model.setUndoEnabled(true);
    std::vector<Snapshot> states = {snapshot(model)};  // S(i) before step i, S(n) at the end
    Released released;
    const size_t n = s.steps.size();

    for (size_t i = 0; i < n; ++i)
    {
        const Step& step = s.steps[i];
        SCOPED_TRACE("step '" + step.name + "'");
        step.edit(model);
        model.operationComplete(step.name.c_str());
        states.push_back(snapshot(model));
        released.observe();
        if (step.noOp)
            expectState(states[i], states[i], states[i + 1], s.tolerance, nullptr, "a no-op edit");
        else
            EXPECT_NE(states[i + 1].text, states[i].text) << "the edit changed nothing";
        // If the step sent nothing, the top of the stack still carries the previous name. The run
        // stops then, because the loops below count on one operation for each step. Neighbouring
        // steps need different names for this to work.
        if (model.getUndoOpName() != step.name)
        {
            ADD_FAILURE() << "the step sent no record";
            return;
        }
    }

    // As in Live::check(), the pools are observed after the comparison, so newly released objects
    // are excused from the next check on.
    auto check = [&](const Snapshot& want, const Snapshot& ref, const std::string& step) {
        expectState(want, ref, snapshot(model), s.tolerance, &released, step);
        released.observe();
    };
    // Counts down from n - 1 to 0 without letting the unsigned index wrap. Undoing step i has to
    // lead back to states[i], the snapshot taken before it.
    for (size_t i = n; i-- > 0;)
    {
        model.undo();
        const Step& step = s.steps[i];
        check(step.undoState ? e.undo[i] : states[i], states[i], stepTrace("undo", step));
    }
    EXPECT_FALSE(model.canUndo()) << "records left after undoing every step";
    if (!endUndone)
    {
        for (size_t i = 0; i < n; ++i)
        {
            model.redo();
            const Step& step = s.steps[i];
            // Redoing step i leads to states[i + 1], the snapshot taken after its edit.
            check(step.redoState ? e.redo[i] : states[i + 1], states[i + 1],
                  stepTrace("redo", step));
        }
        EXPECT_FALSE(model.canRedo()) << "records left after redoing every step";
    }
    expectSane(model);
}

// Empties the element pools once every test has run: pooled objects live for the whole
// process, and the leak checker of the sanitizer build would report them at exit.
class FlushPools : public ::testing::Environment
{
public:
    void TearDown() override { model_free_primitives(); }
};

// Initialised before main() runs the tests. GoogleTest owns the registered environment and deletes
// it, so the pointer only serves to make the call happen.
const ::testing::Environment* const s_flushPools =
    ::testing::AddGlobalTestEnvironment(new FlushPools);

}  // namespace

Snapshot snapshot(Model& model)
{
    // The sections are written in a fixed order, so two texts line up and a difference points at
    // the element that changed.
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
    w.fill(s);
    // Addresses are kept apart from the text because equal values can sit in different objects,
    // and the two are judged against different references.
    s.vertices = identities(model.*Peek::vertices);
    s.triangles = identities(model.*Peek::triangles);
    s.groups = identities(model.*Peek::groups);
    s.materials = identities(model.*Peek::materials);
    s.joints = identities(model.*Peek::joints);
    s.points = identities(model.*Peek::points);
    s.skelAnims = identities(model.*Peek::skelAnims);
    s.frameAnims = identities(model.*Peek::frameAnims);
    collectAnimationObjects(s, model);
    return s;
}

bool Counts::operator==(const Counts& other) const
{
    return inUse == other.inUse && records == other.records;
}

Counts counts()
{
    Counts c;
    // The order must match the names in describe(), which pairs them by index.
    c.inUse = {inUse<Model::Vertex>(),   inUse<Model::Triangle>(),  inUse<Model::Group>(),
               inUse<Model::Material>(), inUse<Model::Keyframe>(),  inUse<Model::Joint>(),
               inUse<Model::Point>(),    inUse<Model::SkelAnim>(),  inUse<Model::FrameAnim>(),
               inUse<Model::FrameAnimVertex>()};
    // Counts every live record, those on a stack and those still pending, so it returns to the
    // baseline only when a destroyed model has freed both.
    c.records = ModelUndo::s_allocated;
    return c;
}

std::string describe(const Counts& c)
{
    // Needs one name for each counter, since the loop below indexes it by the length of inUse.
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

// Returns a reference, so a test can set the mode directly without going through the model's own
// methods.
Model::AnimationMode& animationMode(Model& model) { return model.*Peek::animationMode; }

void expectRoundTrip(const Case& c)
{
    SCOPED_TRACE(c.name);
    // Taken before the expected states are built, so the comparisons also cover the models used
    // for those.
    const Counts baseline = counts();
    const Expected e = expectedStates(c);
    const struct
    {
        Ending ending;
        const char* name;
    } endings[] = {{END_UNDONE, "ends undone"}, {END_DONE, "ends done"},
                   {END_NEW_EDIT, "new edit after undo"}};
    for (const auto& end : endings)
    {
        SCOPED_TRACE(end.name);
        // The ending decides which stack holds the operation when the live model is destroyed, so
        // freeing from either side is covered by the count that follows.
        roundTrip(c, e, end.ending);
        expectBaseline(baseline);
    }

    {
        SCOPED_TRACE("open operation");
        undoOpenOperation(c, e);
        expectBaseline(baseline);
    }
    SCOPED_TRACE("undo off");
    withUndoOff(c);
    expectBaseline(baseline);
}

void expectRoundTrips(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        expectRoundTrip(c);
}

void expectSequence(const Sequence& s)
{
    SCOPED_TRACE(s.name);
    const Counts baseline = counts();
    const SequenceStates e = expectedStates(s);
    {
        SCOPED_TRACE("ends done");
        // The steps run twice with the same expected states: here the operations end on the undo
        // stack, below on the redo stack, and both must be freed with their model.
        runSequence(s, e, false);
        expectBaseline(baseline);
    }
    SCOPED_TRACE("ends undone");
    runSequence(s, e, true);
    expectBaseline(baseline);
}

}  // namespace undo_harness
