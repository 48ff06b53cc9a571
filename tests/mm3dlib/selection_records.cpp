/*
 * Turns a model's selection and visibility flags into short text and back, and takes finished
 * operations off the undo stack so that tests can inspect their records. writeFlags and readFlags
 * do the text work for all the public getters and setters, with a pointer to member choosing the
 * flag. takeOperation has to come first: it leaves the operation on the redo stack, where
 * expectReplays picks it up, and its records can go to describe.
 */
#include "tests/mm3dlib/selection_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "mm3dlib/modelundo.h"
#include "mm3dlib/undomgr.h"
#include "tests/mm3dlib/model_fixture.h"

namespace selection_records
{

namespace
{

// The lists must be in index order, since a digit's position is the element's index.
template <typename T>
void writeFlags(std::ostringstream& out, char kind, const std::vector<T*>& list, bool T::*flag)
{
    if (out.tellp() > 0)
        out << ' ';
    out << kind << ' ';
    for (const T* e : list)
        out << (e->*flag ? '1' : '0');
}

template <typename T>
void readFlags(const std::string& text, char kind, std::vector<T*>& list, bool T::*flag,
               bool otherwise)
{
    std::istringstream in(text);
    std::string letter, bits;
    // Reset first, so kinds the text leaves out end up at `otherwise`.
    for (T* e : list)
        e->*flag = otherwise;
    while (in >> letter >> bits)
    {
        if (letter.size() != 1 || letter[0] != kind)
            continue;
        // A fatal failure returns from this function only; the caller goes on, with this kind's
        // flags still at `otherwise`.
        ASSERT_EQ(bits.size(), list.size()) << "flags of kind " << kind;
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->*flag = bits[i] == '1';
    }
}

// The kinds of element whose flags differ between two texts, as their letters.
std::string changedKinds(const std::string& before, const std::string& after)
{
    std::istringstream a(before), b(after);
    std::string kind, bitsA, kindB, bitsB, changed;
    // Compares kind by kind: "v 00 t 0" against "v 01 t 0" gives "v".
    while (a >> kind >> bitsA && b >> kindB >> bitsB)
        if (bitsA != bitsB)
            changed += kind;
    return changed;
}

// Replays the record forwards on fixture models with every flag off, then on, and names the
// kind whose flags it set.
std::string kindOf(MU_Select* record)
{
    std::string kinds;
    // Both starts are needed: a record that selects changes nothing when all flags are on, and one
    // that deselects changes nothing when all are off.
    for (const char* start : {"", "v 1111111 t 1111 g 111 j 111"})
    {
        Model model;
        model_fixture::buildSelection(model);
        setSelected(model, start);
        const std::string before = selected(model);
        record->redo(&model);
        kinds += changedKinds(before, selected(model));
    }
    // Both replays may add a letter, so the first stands for the record; "?" means neither changed
    // a flag.
    return kinds.empty() ? "?" : kinds.substr(0, 1);
}

std::string kindOf(const MU_Hide* record)
{
    switch (record->getSelectionMode())
    {
    case Model::SelectVertices: return "v";
    case Model::SelectTriangles: return "t";
    case Model::SelectGroups: return "g";
    case Model::SelectJoints: return "j";
    default: return "?";
    }
}

}  // namespace

std::string selected(Model& m)
{
    std::ostringstream out;
    writeFlags(out, 'v', model_fixture::vertices(m), &Model::Vertex::m_selected);
    writeFlags(out, 't', model_fixture::triangles(m), &Model::Triangle::m_selected);
    writeFlags(out, 'g', model_fixture::groups(m), &Model::Group::m_selected);
    writeFlags(out, 'j', model_fixture::joints(m), &Model::Joint::m_selected);
    return out.str();
}

std::string shown(Model& m)
{
    std::ostringstream out;
    writeFlags(out, 'v', model_fixture::vertices(m), &Model::Vertex::m_visible);
    writeFlags(out, 't', model_fixture::triangles(m), &Model::Triangle::m_visible);
    writeFlags(out, 'j', model_fixture::joints(m), &Model::Joint::m_visible);
    return out.str();
}

void setSelected(Model& m, const std::string& text)
{
    readFlags(text, 'v', model_fixture::vertices(m), &Model::Vertex::m_selected, false);
    readFlags(text, 't', model_fixture::triangles(m), &Model::Triangle::m_selected, false);
    readFlags(text, 'g', model_fixture::groups(m), &Model::Group::m_selected, false);
    readFlags(text, 'j', model_fixture::joints(m), &Model::Joint::m_selected, false);
}

void setShown(Model& m, const std::string& text)
{
    readFlags(text, 'v', model_fixture::vertices(m), &Model::Vertex::m_visible, true);
    readFlags(text, 't', model_fixture::triangles(m), &Model::Triangle::m_visible, true);
    readFlags(text, 'j', model_fixture::joints(m), &Model::Joint::m_visible, true);
}

std::vector<Undo*> takeOperation(ModelProbe& m)
{
    // Makes each name new. expectReplays leaves its operation on the undo stack, and a repeated
    // name would match that one when nothing new was recorded.
    static int s_taken = 0;
    const std::string name = "taken operation " + std::to_string(++s_taken);
    m.operationComplete(name.c_str());
    if (name != m.getUndoOpName())
        return {};
    // Asks the undo manager directly, so the model's flags stay as the operation left them. The
    // pointers are copied, not the records.
    UndoList* list = m.m_undoMgr->undo();
    return std::vector<Undo*>(list->begin(), list->end());
}

void expectReplays(ModelProbe& m, const std::function<std::string(Model&)>& state,
                   const std::string& before, const std::string& after)
{
    // Works on the operation takeOperation put on the redo stack, so nothing may be recorded in
    // between.
    m.redo();
    EXPECT_EQ(state(m), after) << "redo";
    m.undo();
    EXPECT_EQ(state(m), before) << "undo";
    m.redo();
    EXPECT_EQ(state(m), after) << "second redo";
}

std::string describe(const std::vector<Undo*>& records)
{
    std::ostringstream out;
    for (Undo* u : records)
    {
        if (out.tellp() > 0)
            out << ", ";
        if (MU_Select* s = dynamic_cast<MU_Select*>(u))
            out << "select " << kindOf(s) << s->diffCount();
        else if (MU_Hide* h = dynamic_cast<MU_Hide*>(u))
            out << "hide " << kindOf(h) << (h->size() - 12) / 8;
        else if (dynamic_cast<MU_SelectionMode*>(u))
            out << "mode";
        else
            out << "other";
    }
    return out.str();
}

}  // namespace selection_records
