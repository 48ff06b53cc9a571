#ifndef MM3D_UNDO_H
#define MM3D_UNDO_H

class Model;

// One undo record. The undo history stores, merges, sizes and discards records; a record
// knows how to take its edit back and make it again.
class Undo
{
public:
    Undo() {}

    // Merges `other`, the record sent right after this one; true when this record has taken
    // over all of other's content (the caller then deletes `other` with release() alone).
    virtual bool combine(Undo* other) = 0;

    // Frees what the record holds while its edit stays done (history cleared or trimmed,
    // or undo switched off when the record was sent).
    virtual void undoRelease() {}

    // Frees what the record holds while its edit stays undone (redo history dropped).
    virtual void redoRelease() {}

    // Deletes the record; never calls undoRelease or redoRelease. Only ever called on a
    // live record: callers that may hold a null pointer test it first.
    virtual void release();

    // Bytes the record stands for, summed by the history for its size limits.
    virtual unsigned size() const { return 4; }

    virtual ~Undo() {}

    Undo(const Undo&) = delete;  // records are never copied
    Undo& operator=(const Undo&) = delete;
};

// Base of every record of a Model edit: replays the edit on a model.
class ModelUndo : public Undo
{
public:
    ModelUndo();
    ~ModelUndo() override;

    virtual void undo(Model* model) = 0;  // restores the model's state before the edit
    virtual void redo(Model* model) = 0;  // makes the edit on the model again

    static int s_allocated;  // live ModelUndo objects (statistics only)
};

#endif
