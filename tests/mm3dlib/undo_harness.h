#ifndef MM3D_TEST_UNDO_HARNESS_H
#define MM3D_TEST_UNDO_HARNESS_H

// Round-trip checks for undo records: an edit, undone and redone, must give back exactly the
// model before and after it, bring back the very element objects, and leave no element or
// record behind once the history and the model are gone.

#include <functional>
#include <string>
#include <vector>

#include "mm3dlib/model.h"

class Undo;

namespace undo_harness
{

// Every persistent field of a model as text (for value comparison and readable diffs), and
// the element objects in list order (for identity).
struct Snapshot
{
    std::string text;
    std::vector<const void*> vertices, triangles, groups, materials, joints, points;
    std::vector<const void*> skelAnims, frameAnims;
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

// One row: a fixture that fills a new model (undo is off while it runs), and an edit.
struct Case
{
    std::string name;
    std::function<void(Model&)> build;
    std::function<void(Model&)> edit;
};

// edit -> S1, undo -> S0, redo -> S1 (same objects), undo -> S0; then the same ending in the
// done state, after a new edit, undone while its operation is still open, and with undo off;
// after each model is destroyed the counts are back at their baseline. Failures are reported through gtest under the row's name.
void expectRoundTrip(const Case& c);

}  // namespace undo_harness

#endif
