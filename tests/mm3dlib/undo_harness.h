#ifndef MM3D_TEST_UNDO_HARNESS_H
#define MM3D_TEST_UNDO_HARNESS_H

// Round-trip checks for undo records: an edit, undone and redone, must give back the model
// before and after it, bring back the very element objects the records hold, and leave no
// element or record behind once the history and the model are gone.
//
// What is compared:
// - values: every persistent field of the model and its elements, keyframe lists (their number
//   per animation, empty ones included), frames and frame vertices, and which Texture object a
//   material points to. Coordinates (vertices, points, frame vertices), joint rotations and
//   translations and the three joint matrices are compared within the row's tolerance (an
//   absolute difference); every other field exactly. Normals and their validity flags are
//   derived and not compared; joint matrices are compared as the replay leaves them.
// - identity: the objects at every place of the model (top-level elements, keyframes, frame
//   lists, frame vertices) must be the objects that stood there in the live model before
//   (for undo) or after (for redo) the edit. A keyframe or frame vertex that was seen waiting
//   in its pool at an earlier check of the same model counts as released and taken fresh
//   again: it is compared by value only, as the pools hand objects back last in, first out.
// - pools: no object of the model waits in its pool, no object stands twice in the model or
//   twice in a pool, and once the model is gone every pooled class and the undo records are
//   back at the counts they had before the row.

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/model.h"

class Undo;

namespace undo_harness
{

// Every persistent field of a model as text (for value comparison and readable diffs), and
// the element objects at each place (for identity).
struct Snapshot
{
    std::string text;                      // all fields; numbers with a tolerance marked '~'
    std::string exact;                     // text with the tolerant numbers left out
    std::vector<double> approx;            // the tolerant numbers in text order
    std::vector<std::string> approxWhere;  // where each of them stands, for messages

    std::vector<const void*> vertices, triangles, groups, materials, joints, points;
    std::vector<const void*> skelAnims, frameAnims;
    std::vector<std::vector<std::vector<const void*>>> keyframes;  // [animation][joint][place]
    std::vector<std::vector<const void*>> frameLists;              // [animation][frame]
    std::vector<std::vector<std::vector<const void*>>> frameVertices;  // [animation][frame][vertex]
};

Snapshot snapshot(Model& model);

// Live objects of each pooled class that are not waiting in their pool, plus live undo records.
struct Counts
{
    std::vector<int> inUse;
    int records = 0;
    bool operator==(const Counts& other) const;
};
Counts counts();
std::string describe(const Counts& c);

// Hands a record to the model's undo history as the model's own edits do.
void sendUndo(Model& model, Undo* record);

// The model's animation mode, set directly to make the raw back-ends refuse to act.
Model::AnimationMode& animationMode(Model& model);

// A state the model must be in, described as a change applied to a model built by the row's
// fixture (or, for sequences, to the state reached by the steps before), e.g. selecting an
// animation. State functions run with undo off.
using StateFn = std::function<void(Model&)>;

// One row: a fixture that fills a new model (undo is off while it runs), and an edit.
//
// Without undoState and redoState, undo must give the model as build left it (S0) and redo
// the model as the edit left it (S1). Where the replay does not give those back exactly:
// - undoState: undo must give a fresh model with build, then undoState applied;
// - redoState: redo must give a fresh model with build, the edit (undo off), then redoState.
// Identity is then checked at the places that both the expected state and the live S0 (for
// undo) or S1 (for redo) have.
struct Case
{
    std::string name;
    std::function<void(Model&)> build;
    std::function<void(Model&)> edit;
    // The edit sends a record that changes nothing; its undo/redo change nothing.
    bool noOp = false;
    // When set, the state undo must give: build's model with this applied.
    StateFn undoState = {};
    // When set, the state redo must give: build's model with edit, then this applied.
    StateFn redoState = {};
    // For coordinates, joint translations/rotations and joint matrices.
    double tolerance = 0;
};

// edit -> S1, undo -> U, redo -> R, undo -> U; then the same ending in the done state (redo
// -> R), after a new edit made from U (the model must equal a fresh build, undoState, edit;
// its undo a fresh build, undoState, undoState), undone while its operation is still open
// (undo -> U, redo -> R), and with undo off; after each model is destroyed the counts are
// back at their baseline. U is S0 and R is S1 where the row names no state. Failures are
// reported through gtest under the row's name.
void expectRoundTrip(const Case& c);

// expectRoundTrip for each row of a table.
void expectRoundTrips(const std::vector<Case>& cases);

struct Step
{
    std::string name;
    // One operation (the harness calls operationComplete after it).
    std::function<void(Model&)> edit;
    bool noOp = false;
    // As in Case, relative to the states before and after this step.
    StateFn undoState = {}, redoState = {};
};

// Several operations in a row: S0 from build, S(i+1) from step i's edit on S(i). The undo of
// step i must give S(i), or a fresh model with build, the edits of the steps before and step
// i's undoState; its redo S(i+1), or a fresh model with build, the edits up to step i and its
// redoState. What a replay selects stays selected while the steps after it in the walk are
// replayed, so their states name it too.
struct Sequence
{
    std::string name;
    std::function<void(Model&)> build;
    std::vector<Step> steps;
    double tolerance = 0;
};

// Makes every step, then undoes them one by one back to the start and redoes them to the
// end, comparing the model after every undo and redo; once ending with everything done and
// once ending after the undo walk with everything undone, each followed by the count check.
void expectSequence(const Sequence& s);

}  // namespace undo_harness

#endif
