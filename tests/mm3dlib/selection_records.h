#ifndef MM3D_TESTS_SELECTION_RECORDS_H
#define MM3D_TESTS_SELECTION_RECORDS_H

// Helpers for tests of selection and hiding: the element flags of a model as short text,
// flags set from such text, and the selection and visibility records an operation sent.
//
// Flag text lists each kind by its letter, then one digit per element in index order:
// "v 0110000 t 0100 g 001 j 000" (v vertices, t triangles, g groups, j joints).

#include <functional>
#include <string>
#include <vector>

class Model;
class ModelProbe;
class Undo;

namespace selection_records
{

// The selected flags of every vertex, triangle, group and joint.
std::string selected(Model& model);
// The visibility of every vertex, triangle and joint (groups have none that changes).
std::string shown(Model& model);

// Sets the selected flags, or the visibility, of the kinds the text lists; every other
// element's flag becomes false (selected) or true (shown). Nothing is recorded.
void setSelected(Model& model, const std::string& text);
void setShown(Model& model, const std::string& text);

// Closes the model's open operation and hands back its records in the order they were sent,
// without replaying them (the operation moves to the redo stack, which still owns the
// records). Empty when the operation held no record.
std::vector<Undo*> takeOperation(ModelProbe& model);

// Replays an operation that takeOperation handed back, with the model as the operation left
// it: redo (over its own result), undo, redo. `state` must give `after` after each redo and
// `before` after the undo.
void expectReplays(ModelProbe& model, const std::function<std::string(Model&)>& state,
                   const std::string& before, const std::string& after);

// The records as "select v1, hide t2, mode": the class (select, hide, mode, or other), the
// kind of element (of a selection record found by replaying it on a model of the selection
// fixture) and the number of entries.
std::string describe(const std::vector<Undo*>& records);

}  // namespace selection_records

#endif
