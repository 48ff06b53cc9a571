#ifndef MM3D_UNDOMGR_H
#define MM3D_UNDOMGR_H

#include <list>

class Undo;

// One operation: its records in the order in which they were sent. Owns its name, not its
// records (the manager frees those with the right release hook).
class UndoList : public std::list<Undo*>
{
public:
    UndoList();
    virtual ~UndoList();

    UndoList(const UndoList&) = delete;  // the name is owned
    UndoList& operator=(const UndoList&) = delete;

    const char* getOpName() const { return m_operationName; }  // NULL while unnamed
    void setOpName(const char* name);  // stores a copy; NULL leaves the list unnamed

protected:
    char* m_operationName;
};

typedef std::list<UndoList*> AtomicList;

// The undo history of one model: the open operation, the completed operations (undo stack)
// and the undone ones (redo stack), trimmed by an operation count, a byte size and a fixed cap.
class UndoManager
{
public:
    UndoManager();
    virtual ~UndoManager();  // frees both stacks and an operation that is still open

    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void clear();  // frees both stacks; the open operation stays
    void setSizeLimit(unsigned int bytes) { m_sizeLimit = bytes; }       // 0: no limit
    void setCountLimit(unsigned int count) { m_countLimit = count; }     // 0: no limit

    void addUndo(Undo* u);  // adds a record to the open operation; NULL is ignored
    void operationComplete(const char* name);  // closes the open operation under the name

    // Move one operation between the stacks and return it (still owned here), or NULL.
    UndoList* undo();
    UndoList* redo();
    UndoList* undoCurrent();  // the open operation as "Partial operation"; NULL when none

    const char* getUndoOpName() const;  // "" when an operation is open or none is done
    const char* getRedoOpName() const;  // "" when nothing is undone

    bool canUndo() const { return !m_undoStack.empty(); }  // an open operation does not count
    bool canRedo() const { return !m_redoStack.empty(); }

    void showStatistics() const;

    static constexpr unsigned int MAX_TOTAL_SIZE = 20000000;  // bytes kept at most, besides the limits

protected:
    void clearRedo();
    void checkSize();
    void pushUndoToList(Undo* u);
    void dropOldest();
    void freePending();

    Undo* m_pendingUndo;      // newest record of the open operation; NULL when none is open
    UndoList* m_pendingList;  // the open operation's earlier records
    AtomicList m_undoStack;   // completed operations, newest first
    AtomicList m_redoStack;   // undone operations, most recently undone first
    unsigned int m_sizeLimit;
    unsigned int m_countLimit;
};

#endif
