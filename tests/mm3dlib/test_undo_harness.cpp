// Tests of the undo round-trip harness itself: records that are right pass it, and records
// that are deliberately wrong in the ways the real ones can be are reported.

#include "tests/mm3dlib/undo_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mm3dlib/modelundo.h"
#include "mm3dlib/texture.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{

using undo_harness::Case;
using undo_harness::Sequence;
using undo_harness::Step;

// ---- running the harness where it must fail ------------------------------------

// Runs a check and reports what it found as one failure, so that EXPECT_NONFATAL_FAILURE (which
// wants exactly one) can look for a text among all of them.
void reportAsOne(const std::function<void()>& check)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check();
    }
    std::string all;
    for (int i = 0; i < results.size(); ++i)
        all += std::string(results.GetTestPartResult(i).message()) + "\n";
    if (results.size() > 0)
        ADD_FAILURE() << results.size() << " failures:\n" << all;
}

// A row the harness must report, and a text its report must hold.
struct Broken
{
    Case row;
    std::string finding;
};

void expectCaught(const std::vector<Broken>& rows)
{
    for (const Broken& b : rows)
    {
        SCOPED_TRACE(b.row.name);
        EXPECT_NONFATAL_FAILURE(reportAsOne([&] { undo_harness::expectRoundTrip(b.row); }),
                                b.finding);
    }
}

void expectPass(const std::vector<Case>& rows)
{
    for (const Case& c : rows)
        undo_harness::expectRoundTrip(c);
}

std::string pointerText(const void* p)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// ---- fixture --------------------------------------------------------------------

// The shared fixture plus vertex 4 at (0.1, 0.2, 0.3), in no triangle.
void buildFixture(Model& m)
{
    model_fixture::build(m);
    m.addVertex(0.1, 0.2, 0.3);
}

// The fixture with a frame animation of three frames, frame f holding vertex v at (f, v, 0.5).
void buildWithFrames(Model& m)
{
    buildFixture(m);
    model_fixture::addFrameAnimation(m, 3);
    std::vector<Model::FrameAnimVertexList*>& frames = model_fixture::frameAnims(m)[0]->m_frames;
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t v = 0; v < frames[f]->size(); ++v)
        {
            double* c = (*frames[f])[v]->m_coord;
            c[0] = (double)f;
            c[1] = (double)v;
            c[2] = 0.5;
        }
}

Model::Keyframe* keyframeAt(Model& m, unsigned joint, unsigned place)
{
    return model_fixture::skelAnims(m)[0]->m_keyframesByJoint[joint][place];
}

void selectSkeletal(Model& m)
{
    undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
}

// ---- records of the tests' own edits -------------------------------------------

// Never merges and has a fixed size; each record says only how it replays and what it frees.
class FakeRecord : public ModelUndo
{
public:
    bool combine(Undo*) override { return false; }
    unsigned size() const override { return 16; }
};

// Holds one pooled element while it is out of the model, and gives it back to its pool when
// the record is dropped holding it.
template <typename T>
class HoldingRecord : public FakeRecord
{
public:
    explicit HoldingRecord(T* element) : m_element(element) {}
    void undoRelease() override { drop(); }
    void redoRelease() override { drop(); }

protected:
    void drop()
    {
        if (m_held)
            m_element->release();
        m_held = false;
    }
    T* m_element;
    bool m_held = true;
};

// Takes the element at `index` out of the model and holds it; the replay puts it back and
// takes it out through the back-end, or (broken) straight into and out of the model's list,
// which leaves the index links and the per-element data that the back-end keeps alone.
template <typename T>
class DeleteElement : public HoldingRecord<T>
{
public:
    using Insert = bool (Model::*)(unsigned, T*);
    using Remove = bool (Model::*)(unsigned);
    using List = std::vector<T*>& (*)(Model&);

    DeleteElement(T* element, unsigned index, Insert insert, Remove remove, List list,
                  bool throughBackEnd)
        : HoldingRecord<T>(element),
          m_index(index),
          m_insert(insert),
          m_remove(remove),
          m_list(list),
          m_backEnd(throughBackEnd)
    {
    }
    void undo(Model* m) override
    {
        std::vector<T*>& list = m_list(*m);
        if (m_backEnd)
            (m->*m_insert)(m_index, this->m_element);
        else
            list.insert(list.begin() + m_index, this->m_element);
        this->m_held = false;
    }
    void redo(Model* m) override
    {
        std::vector<T*>& list = m_list(*m);
        if (m_backEnd)
            (m->*m_remove)(m_index);
        else
            list.erase(list.begin() + m_index);
        this->m_held = true;
    }

    // An edit that deletes the element at `index` and sends this record.
    static std::function<void(Model&)> edit(unsigned index, Insert insert, Remove remove,
                                            List list, bool throughBackEnd)
    {
        return [=](Model& m) {
            T* element = list(m)[index];
            (m.*remove)(index);
            undo_harness::sendUndo(
                m, new DeleteElement(element, index, insert, remove, list, throughBackEnd));
        };
    }

private:
    unsigned m_index;
    Insert m_insert;
    Remove m_remove;
    List m_list;
    bool m_backEnd;
};

// Sets a vertex to one position on undo and another on redo.
class MoveVertex : public FakeRecord
{
public:
    MoveVertex(unsigned vertex, const double* before, const double* after) : m_vertex(vertex)
    {
        std::copy(before, before + 3, m_before);
        std::copy(after, after + 3, m_after);
    }
    void undo(Model* m) override { set(*m, m_before); }
    void redo(Model* m) override { set(*m, m_after); }

private:
    void set(Model& m, const double* c) const
    {
        std::copy(c, c + 3, model_fixture::vertices(m)[m_vertex]->m_coord);
    }
    unsigned m_vertex;
    double m_before[3], m_after[3];
};

// Moves vertex 4 to `to`, recording `before` as where it was (a record built from a wrong
// old value when the two differ).
std::function<void(Model&)> moveVertex4(std::vector<double> to, std::vector<double> before)
{
    return [to, before](Model& m) {
        std::copy(to.begin(), to.end(), model_fixture::vertices(m)[4]->m_coord);
        undo_harness::sendUndo(m, new MoveVertex(4, before.data(), to.data()));
    };
}

// Adds an offset to a vertex and takes it away again, as a relative move does; undo takes
// away `undoScale` times the offset.
class ShiftVertex : public FakeRecord
{
public:
    ShiftVertex(unsigned vertex, double offset, double undoScale)
        : m_vertex(vertex), m_offset(offset), m_undoScale(undoScale)
    {
    }
    void undo(Model* m) override { shift(*m, -m_offset * m_undoScale); }
    void redo(Model* m) override { shift(*m, m_offset); }

    void shift(Model& m, double by) const
    {
        for (double& c : model_fixture::vertices(m)[m_vertex]->m_coord)
            c += by;
    }

private:
    unsigned m_vertex;
    double m_offset, m_undoScale;
};

std::function<void(Model&)> shiftVertex4(double undoScale)
{
    return [undoScale](Model& m) {
        ShiftVertex* record = new ShiftVertex(4, 0.7, undoScale);
        record->shift(m, 0.7);
        undo_harness::sendUndo(m, record);
    };
}

// Sets joint 1's translation; with `refresh` the replay derives the joint matrices again.
class MoveJoint : public FakeRecord
{
public:
    MoveJoint(const double* before, const double* after, bool refresh) : m_refresh(refresh)
    {
        std::copy(before, before + 3, m_before);
        std::copy(after, after + 3, m_after);
    }
    void undo(Model* m) override { set(*m, m_before); }
    void redo(Model* m) override { set(*m, m_after); }

private:
    void set(Model& m, const double* t) const
    {
        // Past the setter, which would have the replay derive the matrices again.
        std::copy(t, t + 3, model_fixture::joints(m)[1]->m_localTranslation);
        if (m_refresh)
            m.setupJoints();
    }
    double m_before[3], m_after[3];
    bool m_refresh;
};

std::function<void(Model&)> moveJoint1(bool refresh)
{
    return [refresh](Model& m) {
        const double before[3] = {0, 1, 0};
        const double after[3] = {0.5, 2, -1};
        // Past the setter, whose own record would derive the matrices again on replay.
        std::copy(after, after + 3, model_fixture::joints(m)[1]->m_localTranslation);
        m.setupJoints();
        undo_harness::sendUndo(m, new MoveJoint(before, after, refresh));
    };
}

// Points material 0 at another image; undo points it at `restored`.
class SetImage : public FakeRecord
{
public:
    SetImage(Texture* restored, Texture* after) : m_restored(restored), m_after(after) {}
    void undo(Model* m) override { model_fixture::materials(*m)[0]->m_textureData = m_restored; }
    void redo(Model* m) override { model_fixture::materials(*m)[0]->m_textureData = m_after; }

private:
    Texture* m_restored;
    Texture* m_after;
};

// Takes a keyframe out of animation 0 and holds it. How undo brings it back:
enum Restore
{
    SAME_OBJECT,       // the very object: right
    FRESH_COPY,        // a copy from the pool, keeping the original until the record is dropped
    RELEASED_ON_REDO,  // the very object, but the first redo gives it back to its pool meanwhile
};

class DeleteKeyframe : public HoldingRecord<Model::Keyframe>
{
public:
    DeleteKeyframe(Model::Keyframe* keyframe, Restore restore, int* faults)
        : HoldingRecord(keyframe), m_restore(restore), m_faults(faults)
    {
    }
    void undo(Model* m) override
    {
        if (m_restore == FRESH_COPY)
        {
            Model::Keyframe* copy = Model::Keyframe::get();
            copy->m_jointIndex = m_element->m_jointIndex;
            copy->m_frame = m_element->m_frame;
            copy->m_time = m_element->m_time;
            copy->m_isRotation = m_element->m_isRotation;
            std::copy(m_element->m_values, m_element->m_values + 3, copy->m_values);
            m->insertSkelAnimKeyframe(0, copy);
            return;
        }
        m->insertSkelAnimKeyframe(0, m_element);
        m_held = false;
    }
    void redo(Model* m) override
    {
        // The copy of FRESH_COPY goes back to the pool; the original stays held.
        m->removeSkelAnimKeyframe(0, m_element->m_frame, m_element->m_jointIndex,
                                  m_element->m_isRotation, m_restore == FRESH_COPY);
        m_held = true;
        if (m_restore == RELEASED_ON_REDO && *m_faults > 0)
        {
            --*m_faults;
            m_element->release();
            m_held = false;
        }
    }

private:
    Restore m_restore;
    int* m_faults;
};

// Deletes joint 1's keyframe (frame 1, translation).
std::function<void(Model&)> deleteKeyframe(Restore restore, int* faults = nullptr)
{
    return [restore, faults](Model& m) {
        Model::Keyframe* k = keyframeAt(m, 1, 0);
        m.removeSkelAnimKeyframe(0, k->m_frame, 1, k->m_isRotation, false);
        undo_harness::sendUndo(m, new DeleteKeyframe(k, restore, faults));
    };
}

// Creates keyframes in animation 0; undo releases them, redo creates them again from the pool.
struct NewKeyframe
{
    int joint;
    unsigned frame;
    bool rotation;
    double values[3];
};

void addKeyframe(Model& m, const NewKeyframe& key)
{
    Model::Keyframe* k = Model::Keyframe::get();
    k->m_jointIndex = key.joint;
    k->m_frame = key.frame;
    k->m_time = key.frame * 0.1;
    k->m_isRotation = key.rotation;
    std::copy(key.values, key.values + 3, k->m_values);
    m.insertSkelAnimKeyframe(0, k);
}

class AddKeyframes : public FakeRecord
{
public:
    explicit AddKeyframes(std::vector<NewKeyframe> keyframes) : m_keyframes(keyframes) {}
    void undo(Model* m) override
    {
        for (const NewKeyframe& k : m_keyframes)
            m->removeSkelAnimKeyframe(0, k.frame, k.joint, k.rotation, true);
    }
    void redo(Model* m) override
    {
        for (const NewKeyframe& k : m_keyframes)
            addKeyframe(*m, k);
    }

private:
    std::vector<NewKeyframe> m_keyframes;
};

void addTwoKeyframes(Model& m)
{
    const std::vector<NewKeyframe> keyframes = {{0, 3, true, {1, 2, 3}}, {2, 4, true, {4, 5, 6}}};
    for (const NewKeyframe& k : keyframes)
        addKeyframe(m, k);
    undo_harness::sendUndo(m, new AddKeyframes(keyframes));
}

// Sets the values of joint 1's keyframe.
class SetKeyframeValues : public FakeRecord
{
public:
    SetKeyframeValues(const double* before, const double* after)
    {
        std::copy(before, before + 3, m_before);
        std::copy(after, after + 3, m_after);
    }
    void undo(Model* m) override { set(*m, m_before); }
    void redo(Model* m) override { set(*m, m_after); }

private:
    static void set(Model& m, const double* v)
    {
        std::copy(v, v + 3, keyframeAt(m, 1, 0)->m_values);
    }
    double m_before[3], m_after[3];
};

// Shows the skeletal animation after its replay, as the animation records do.
class SelectOnReplay : public FakeRecord
{
public:
    SelectOnReplay(bool onUndo, bool onRedo) : m_onUndo(onUndo), m_onRedo(onRedo) {}
    void undo(Model* m) override
    {
        if (m_onUndo)
            selectSkeletal(*m);
    }
    void redo(Model* m) override
    {
        if (m_onRedo)
            selectSkeletal(*m);
    }

private:
    bool m_onUndo, m_onRedo;
};

// Sets joint 1's keyframe to `to` and sends the selecting record after it.
std::function<void(Model&)> setKeyframeSelecting(std::vector<double> to, bool onUndo, bool onRedo)
{
    return [to, onUndo, onRedo](Model& m) {
        double* values = keyframeAt(m, 1, 0)->m_values;
        const std::vector<double> before(values, values + 3);
        std::copy(to.begin(), to.end(), values);
        undo_harness::sendUndo(m, new SetKeyframeValues(before.data(), to.data()));
        undo_harness::sendUndo(m, new SelectOnReplay(onUndo, onRedo));
    };
}

// Appends joint 3 ("spare", a root without keyframes): every animation gets an empty list.
void buildWithSpareJoint(Model& m)
{
    buildFixture(m);
    Model::Joint* j = Model::Joint::get();
    j->m_name = "spare";
    j->m_parent = -1;
    std::fill(j->m_localRotation, j->m_localRotation + 3, 0.0);
    std::fill(j->m_localTranslation, j->m_localTranslation + 3, 2.0);
    m.insertBoneJoint(3, j);
    m.setupJoints();
}

// Deletes joint 3; the broken replay forgets the joint's empty keyframe list.
std::function<void(Model&)> deleteSpareJoint(bool throughBackEnd)
{
    return DeleteElement<Model::Joint>::edit(3, &Model::insertBoneJoint, &Model::removeBoneJoint,
                                             model_fixture::joints, throughBackEnd);
}

// Takes frame 1 out of frame animation 0 and holds its list. How undo brings it back:
enum FrameRestore
{
    SAME_LIST,        // the very list with its vertices: right
    NEW_LIST,         // a new list of copied vertices; the original stays held
    COPIED_VERTICES,  // the very list, its vertices swapped for copies held until redo
};

void freeFrame(Model::FrameAnimVertexList* list)
{
    for (Model::FrameAnimVertex* v : *list)
        v->release();
    delete list;
}

Model::FrameAnimVertex* copyOf(const Model::FrameAnimVertex* v)
{
    Model::FrameAnimVertex* c = Model::FrameAnimVertex::get();
    std::copy(v->m_coord, v->m_coord + 3, c->m_coord);
    return c;
}

class DeleteFrame : public FakeRecord
{
public:
    DeleteFrame(Model::FrameAnimVertexList* list, FrameRestore restore)
        : m_list(list), m_restore(restore)
    {
    }
    void undo(Model* m) override
    {
        if (m_restore == NEW_LIST)
        {
            Model::FrameAnimVertexList* fresh = new Model::FrameAnimVertexList;
            for (const Model::FrameAnimVertex* v : *m_list)
                fresh->push_back(copyOf(v));
            m->insertFrameAnimFrame(0, 1, fresh);
            return;
        }
        if (m_restore == COPIED_VERTICES)
            for (Model::FrameAnimVertex*& v : *m_list)
            {
                m_originals.push_back(v);
                v = copyOf(v);
            }
        m->insertFrameAnimFrame(0, 1, m_list);
        m_held = false;
    }
    void redo(Model* m) override
    {
        Model::FrameAnimVertexList* inModel = model_fixture::frameAnims(*m)[0]->m_frames[1];
        m->removeFrameAnimFrame(0, 1);
        if (m_restore == NEW_LIST)
            freeFrame(inModel);
        for (size_t i = 0; i < m_originals.size(); ++i)
        {
            (*m_list)[i]->release();
            (*m_list)[i] = m_originals[i];
        }
        m_originals.clear();
        m_held = true;
    }
    void undoRelease() override { drop(); }
    void redoRelease() override { drop(); }

private:
    void drop()
    {
        if (m_held)
            freeFrame(m_list);
        m_held = false;
        for (Model::FrameAnimVertex* v : m_originals)
            v->release();
        m_originals.clear();
    }
    Model::FrameAnimVertexList* m_list;
    FrameRestore m_restore;
    bool m_held = true;
    std::vector<Model::FrameAnimVertex*> m_originals;
};

std::function<void(Model&)> deleteFrame1(FrameRestore restore)
{
    return [restore](Model& m) {
        Model::FrameAnimVertexList* list = model_fixture::frameAnims(m)[0]->m_frames[1];
        m.removeFrameAnimFrame(0, 1);
        undo_harness::sendUndo(m, new DeleteFrame(list, restore));
    };
}

// Drops the last vertex of every frame to the pool, as a smaller frame vertex count does;
// undo appends fresh pool objects at the zero position again.
class ShrinkFrames : public FakeRecord
{
public:
    void undo(Model* m) override
    {
        for (Model::FrameAnimVertexList* frame : model_fixture::frameAnims(*m)[0]->m_frames)
            frame->push_back(Model::FrameAnimVertex::get());
    }
    void redo(Model* m) override { shrink(*m); }

    static void shrink(Model& m)
    {
        for (Model::FrameAnimVertexList* frame : model_fixture::frameAnims(m)[0]->m_frames)
        {
            frame->back()->release();
            frame->pop_back();
        }
    }
};

void shrinkFrames(Model& m)
{
    ShrinkFrames::shrink(m);
    undo_harness::sendUndo(m, new ShrinkFrames);
}

// Deletes vertex 4; the broken replay leaves the triangles' corner indices where they are,
// which a single round trip cannot tell when no triangle names a vertex above 4.
std::function<void(Model&)> deleteVertex4(bool throughBackEnd)
{
    return DeleteElement<Model::Vertex>::edit(4, &Model::insertVertex, &Model::removeVertex,
                                              model_fixture::vertices, throughBackEnd);
}

// Objects that a deliberately broken record released while the model still held them are
// given back a second time when the model goes; this takes the second entry out again.
template <typename T>
void removePoolDuplicates()
{
    std::set<T*> seen;
    T::s_recycle.remove_if([&seen](T* p) { return !seen.insert(p).second; });
}

// ---- identity of nested objects --------------------------------------------------

TEST(UndoHarness, HeldAnimationObjectsMustComeBackThemselves)
{
    expectPass({
        {"keyframe held by its record", buildFixture, deleteKeyframe(SAME_OBJECT)},
        {"frame list held by its record", buildWithFrames, deleteFrame1(SAME_LIST)},
    });
    expectCaught({
        {{"keyframe restored as a copy", buildFixture, deleteKeyframe(FRESH_COPY)},
         "keyframe objects differ at animation joint place: [0 1 0]"},
        {{"frame restored as a new list", buildWithFrames, deleteFrame1(NEW_LIST)},
         "frame list objects differ at animation frame: [0 1]"},
        {{"frame restored with copied vertices", buildWithFrames, deleteFrame1(COPIED_VERTICES)},
         "frame vertex objects differ at animation frame vertex: [0 1 0] [0 1 1]"},
    });
}

// Pools hand objects back last in, first out: two keyframes released and taken again come
// back in each other's place, and frame vertices the same way across frames.
TEST(UndoHarness, ObjectsReleasedAndTakenFreshAreComparedByValue)
{
    expectPass({
        {"new keyframes", buildFixture, addTwoKeyframes},
        {"fewer frame vertices", [](Model& m) {
             buildFixture(m);
             model_fixture::addFrameAnimation(m, 3);
         },
         shrinkFrames},
    });
}

// The record gives its keyframe back to the pool once, in the first round trip, and then
// puts it into the model again; the model later gives it back a second time.
TEST(UndoHarness, PoolCheckCoversKeyframes)
{
    int faults = 1;
    expectCaught({{{"keyframe released while the model holds it", buildFixture,
                    deleteKeyframe(RELEASED_ON_REDO, &faults)},
                   "keyframe 1 is in the model and its pool"}});
    EXPECT_EQ(faults, 0);
    removePoolDuplicates<Model::Keyframe>();
}

// ---- values the snapshot must hold ------------------------------------------------

TEST(UndoHarness, SnapshotHoldsKeyframeListsAndImageObjects)
{
    Texture first, second, lookalike;
    auto setImage = [&](Texture* restored) {
        return [&, restored](Model& m) {
            model_fixture::materials(m)[0]->m_textureData = &second;
            undo_harness::sendUndo(m, new SetImage(restored, &second));
        };
    };
    auto buildWithImage = [&first](Model& m) {
        buildFixture(m);
        model_fixture::materials(m)[0]->m_textureData = &first;
    };
    expectPass({
        {"joint deleted with its empty keyframe list", buildWithSpareJoint, deleteSpareJoint(true)},
        {"image swapped", buildWithImage, setImage(&first)},
    });
    expectCaught({
        {{"empty keyframe list forgotten", buildWithSpareJoint, deleteSpareJoint(false)},
         "lists=3,"},
        {{"image restored as a lookalike", buildWithImage, setImage(&lookalike)},
         "image=" + pointerText(&lookalike)},
    });
}

// ---- tolerance --------------------------------------------------------------------

TEST(UndoHarness, CoordinatesComparedWithinTheRowsTolerance)
{
    Case shifted = {"shift by an offset", buildFixture, shiftVertex4(1.0)};
    shifted.tolerance = 1e-12;
    Case offByMore = {"undo takes away a little too much", buildFixture, shiftVertex4(1.001)};
    offByMore.tolerance = 1e-6;
    Case exact = shifted;
    exact.name = "shift without tolerance";
    exact.tolerance = 0;
    expectPass({shifted,
                {"joint matrices derived again", buildFixture, moveJoint1(true)}});
    expectCaught({
        // 0.1 + 0.7 - 0.7 is not 0.1 in double precision.
        {exact, "vertex 4:coord[0]: want 0.10000000000000001, got 0.099999999999999978"},
        {offByMore, "by more than the tolerance 9.9999999999999995e-07"},
        // Rotation and translation come back; the matrices stay as the redo left them.
        {{"joint matrices left stale", buildFixture, moveJoint1(false)}, "joint 1:relative[13]"},
    });
}

// ---- no-op edits and the states undo and redo must give ----------------------------

TEST(UndoHarness, NoOpRows)
{
    Case noOp = {"move to where it is", buildFixture,
                 moveVertex4({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3})};
    noOp.noOp = true;
    Case wrongOld = noOp;
    wrongOld.name = "no-op recorded from a wrong position";
    wrongOld.edit = moveVertex4({0.1, 0.2, 0.3}, {9, 9, 9});
    Case noRecord = noOp;
    noRecord.name = "no record";
    noRecord.edit = [](Model&) {};
    Case changes = noOp;
    changes.name = "no-op that moves";
    changes.edit = moveVertex4({1, 2, 3}, {0.1, 0.2, 0.3});
    expectPass({noOp});
    expectCaught({
        {wrongOld, "vertex 4:coord[0]: want 0.10000000000000001, got 9"},
        {noRecord, "the edit sent no record"},
        {changes, "a no-op edit"},
        {{"plain row whose edit changes nothing", buildFixture,
          moveVertex4({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3})},
         "the edit changed nothing"},
    });
}

TEST(UndoHarness, UndoAndRedoStates)
{
    auto row = [](const char* name, bool onUndo, bool onRedo, bool states) {
        Case c = {name, buildFixture, setKeyframeSelecting({7, 8, 9}, onUndo, onRedo)};
        if (states)
            c.undoState = c.redoState = selectSkeletal;
        return c;
    };
    Case noOp = row("no-op that selects", true, true, true);
    noOp.edit = setKeyframeSelecting({1, 1, 0}, true, true);  // the keyframe's own values
    noOp.noOp = true;
    Case copyWhileSelecting = {"keyframe restored as a copy while selecting", buildFixture,
                               [](Model& m) {
                                   deleteKeyframe(FRESH_COPY)(m);
                                   undo_harness::sendUndo(m, new SelectOnReplay(true, true));
                               },
                               false, selectSkeletal, selectSkeletal};
    expectPass({row("selects on undo and redo", true, true, true), noOp});
    expectCaught({
        {row("selection not declared", true, true, false), "mode=1,"},
        {row("undo forgets to select", false, true, true), "mode=0,"},
        {copyWhileSelecting, "keyframe objects differ at animation joint place: [0 1 0]"},
    });
}

// ---- sequences --------------------------------------------------------------------

// Index links shift across operations: the triangle made by the first step names vertices
// above the one the second step deletes.
std::vector<Step> shiftingSteps(bool throughBackEnd)
{
    return {
        {"add vertices and a triangle",
         [](Model& m) {
             m.addVertex(5, 5, 5);
             m.addVertex(6, 6, 6);
             m.addTriangle(5, 6, 3);
         }},
        {"delete vertex 4", deleteVertex4(throughBackEnd)},
        {"add group", [](Model& m) { m.addGroup("late"); }},
    };
}

TEST(UndoHarness, SequencesOfCreationAndDeletionRecordsPass)
{
    const std::vector<Step> steps = {
        {"add vertex", [](Model& m) { m.addVertex(7, 8, 9); }},
        {"add triangle", [](Model& m) { m.addTriangle(4, 5, 0); }},
        {"delete triangle 0", [](Model& m) { m.deleteTriangle(0); }},
        {"delete vertex 5",
         [](Model& m) {
             m.deleteTriangle(m.getTriangleCount() - 1);
             m.deleteVertex(5);
         }},
        {"add to group", [](Model& m) { m.addTriangleToGroup(1, 0); }},
        {"delete group 0", [](Model& m) { m.deleteGroup(0); }},
        {"add material", [](Model& m) { m.addColorMaterial("green"); }},
        {"delete material 0", [](Model& m) { m.deleteTexture(0); }},
    };
    undo_harness::expectSequence({"real records", buildFixture, steps});
    undo_harness::expectSequence({"index shifts", buildFixture, shiftingSteps(true)});
}

// The last step selects the animation on undo; the selection stays while the earlier steps
// are undone and then redone, so every step names it. (With an animation shown the model
// refuses to add or delete elements, so none of these steps does.)
TEST(UndoHarness, SequenceStepsNameTheirStates)
{
    Sequence s = {"states", buildFixture,
                  {{"move vertex 4 to where it is", moveVertex4({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}),
                    true},
                   {"shift vertex 4", shiftVertex4(1.0)},
                   {"set keyframe, selecting", setKeyframeSelecting({7, 8, 9}, true, true)}}};
    for (Step& step : s.steps)
        step.undoState = step.redoState = selectSkeletal;
    s.tolerance = 1e-12;
    undo_harness::expectSequence(s);

    Sequence undeclared = s;
    undeclared.name = "selection not declared";
    undeclared.steps[1].undoState = nullptr;
    EXPECT_NONFATAL_FAILURE(reportAsOne([&] { undo_harness::expectSequence(undeclared); }),
                            "undo of step 'shift vertex 4'");
}

TEST(UndoHarness, SequenceFindsTheStepWhoseReplayBreaksAnIndexShift)
{
    const Sequence broken = {"corners not moved back", buildFixture, shiftingSteps(false)};
    EXPECT_NONFATAL_FAILURE(reportAsOne([&] { undo_harness::expectSequence(broken); }),
                            "undo of step 'delete vertex 4'");
}

}  // namespace
