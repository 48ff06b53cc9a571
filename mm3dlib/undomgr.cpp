/*
 * Keeps a linear history of edits as lists of records that move between an undo and a redo stack.
 * Records given to addUndo merge into the newest one or queue behind it until operationComplete
 * closes the operation, puts it on the undo stack and trims old ones. undo and redo only move a
 * list and return it; replaying its records is left to the caller. A new record empties the redo
 * stack.
 */
#include "undomgr.h"

#include <cstdlib>
#include <cstring>

#include "log.h"
#include "undo.h"

namespace
{

// The text belongs to the list and lasts until the list is renamed or deleted. Lists closed by
// undo() itself have no name.
const char* nameOrEmpty(const UndoList* list)
{
    const char* name = list->getOpName();
    return name ? name : "";
}

// Frees every record of a dropped list with the hook of the side it was dropped from.
void releaseList(UndoList* list, bool undoSide)
{
    for (Undo* u : *list)
    {
        if (!u)
            continue;
        // The hook has to run before release(), which deletes the record.
        if (undoSide)
            u->undoRelease();
        else
            u->redoRelease();
        u->release();
    }
    delete list;
}

unsigned long long listSize(const UndoList* list)
{
    unsigned long long total = 0;
    for (const Undo* u : *list)
        if (u)
            total += u->size();
    return total;
}

unsigned long long stackSize(const AtomicList& stack)
{
    unsigned long long total = 0;
    for (const UndoList* list : stack)
        total += listSize(list);
    return total;
}

unsigned stackItems(const AtomicList& stack)
{
    unsigned items = 0;
    for (const UndoList* list : stack)
        items += list->size();
    return items;
}

}  // namespace

UndoList::UndoList() : m_operationName(NULL)
{
}

UndoList::~UndoList()
{
    free(m_operationName);
}

void UndoList::setOpName(const char* name)
{
    free(m_operationName);
    m_operationName = name ? strdup(name) : NULL;
}

UndoManager::UndoManager()
    : m_pendingUndo(NULL), m_pendingList(NULL), m_sizeLimit(0), m_countLimit(0)
{
}

UndoManager::~UndoManager()
{
    clear();
    // clear() leaves the open operation alone, so it is freed separately.
    freePending();
}

// An operation still open at destruction stays done: its records free what they hold.
void UndoManager::freePending()
{
    if (m_pendingList)
        releaseList(m_pendingList, true);
    // The newest record is not in the pending list yet, so the call above has not freed it.
    if (m_pendingUndo)
    {
        m_pendingUndo->undoRelease();
        m_pendingUndo->release();
    }
    m_pendingList = NULL;
    m_pendingUndo = NULL;
}

void UndoManager::clear()
{
    clearRedo();
    while (!m_undoStack.empty())
    {
        releaseList(m_undoStack.front(), true);
        m_undoStack.pop_front();
    }
}

void UndoManager::clearRedo()
{
    while (!m_redoStack.empty())
    {
        releaseList(m_redoStack.front(), false);
        m_redoStack.pop_front();
    }
}

void UndoManager::addUndo(Undo* u)
{
    if (!u)
        return;

    // The undone operations no longer fit once a new edit is made, even if u is merged below.
    clearRedo();
    if (!m_pendingUndo)
    {
        m_pendingUndo = u;
    }
    else if (m_pendingUndo->combine(u))
    {
        u->release();
    }
    else
    {
        // The newest record stays out of the list so that it can still combine with the next one.
        // If A takes in B but not C, A goes to the list and C waits.
        pushUndoToList(m_pendingUndo);
        m_pendingUndo = u;
    }
}

void UndoManager::pushUndoToList(Undo* u)
{
    if (!m_pendingList)
        m_pendingList = new UndoList();
    m_pendingList->push_back(u);
}

void UndoManager::operationComplete(const char* name)
{
    // A pending list exists only alongside a pending record, so testing the record is enough and
    // the resets below lose nothing.
    if (m_pendingUndo)
    {
        log_debug("operation complete: %s\n", name ? name : "");
        pushUndoToList(m_pendingUndo);
        m_pendingList->setOpName(name);
        m_undoStack.push_front(m_pendingList);
    }
    else
    {
        log_debug("nothing to undo\n");
    }

    m_pendingUndo = NULL;
    m_pendingList = NULL;

    checkSize();
    showStatistics();
}

UndoList* UndoManager::undo()
{
    // Closes an open operation without a name, so that the edit in progress is the one undone.
    operationComplete(NULL);
    if (m_undoStack.empty())
        return NULL;

    UndoList* list = m_undoStack.front();
    m_undoStack.pop_front();
    m_redoStack.push_front(list);
    showStatistics();
    log_debug("Undo: %s\n", nameOrEmpty(list));
    return list;
}

UndoList* UndoManager::redo()
{
    // An open operation has already emptied the redo stack in addUndo, so closing one here leads
    // to NULL.
    operationComplete(NULL);
    if (m_redoStack.empty())
        return NULL;

    UndoList* list = m_redoStack.front();
    m_redoStack.pop_front();
    m_undoStack.push_front(list);
    showStatistics();
    log_debug("Redo: %s\n", nameOrEmpty(list));
    return list;
}

UndoList* UndoManager::undoCurrent()
{
    if (!m_pendingUndo)
        return NULL;

    operationComplete("Partial operation");
    // The front is the operation just closed: checkSize keeps the newest one even when it exceeds
    // the limits.
    UndoList* list = m_undoStack.front();
    m_undoStack.pop_front();
    m_redoStack.push_front(list);
    log_debug("Undo: %s\n", nameOrEmpty(list));
    return list;
}

const char* UndoManager::getUndoOpName() const
{
    if (m_pendingUndo || m_undoStack.empty())
        return "";
    return nameOrEmpty(m_undoStack.front());
}

const char* UndoManager::getRedoOpName() const
{
    if (m_redoStack.empty())
        return "";
    return nameOrEmpty(m_redoStack.front());
}

void UndoManager::dropOldest()
{
    // Operations are pushed at the front, so the back is the oldest. The stack must not be empty.
    releaseList(m_undoStack.back(), true);
    m_undoStack.pop_back();
}

// Drops the oldest operations beyond the limits; the newest one always stays.
void UndoManager::checkSize()
{
    if (m_countLimit != 0)
    {
        // With a limit of 3 and 5 operations, two are dropped. A lowered limit takes effect here,
        // not in the setter.
        while (m_undoStack.size() > 1 && m_undoStack.size() > m_countLimit)
            dropOldest();
    }

    unsigned long long total = stackSize(m_undoStack);
    // A single operation of 30000000 bytes stays, although it is above MAX_TOTAL_SIZE. Redo
    // records are not counted.
    while (m_undoStack.size() > 1
           && ((m_sizeLimit != 0 && total > m_sizeLimit) || total > MAX_TOTAL_SIZE))
    {
        log_debug("Undo list size is %d, freeing a list\n", static_cast<int>(total));
        dropOldest();
        total = stackSize(m_undoStack);
    }
}

// Covers completed and undone operations; the open one is left out.
void UndoManager::showStatistics() const
{
    log_debug("Undo:\n");
    for (const UndoList* list : m_undoStack)
        log_debug("  %s\n", nameOrEmpty(list));
    log_debug("\n");
    log_debug("Redo:\n");
    for (const UndoList* list : m_redoStack)
        log_debug("  %s\n", nameOrEmpty(list));
    log_debug("\n");

    const unsigned long long undoSize = stackSize(m_undoStack);
    const unsigned long long redoSize = stackSize(m_redoStack);
    const unsigned undoItems = stackItems(m_undoStack);
    const unsigned redoItems = stackItems(m_redoStack);
    const unsigned undoLists = m_undoStack.size();
    const unsigned redoLists = m_redoStack.size();
    log_debug("--------------- Undo statistics ---------------\n");
    log_debug(" undo:  %7d size, %5d items, %5d lists\n",
              static_cast<int>(undoSize), undoItems, undoLists);
    log_debug(" redo:  %7d size, %5d items, %5d lists\n",
              static_cast<int>(redoSize), redoItems, redoLists);
    log_debug(" total: %7d size, %5d items, %5d lists\n",
              static_cast<int>(undoSize + redoSize), undoItems + redoItems, undoLists + redoLists);
    log_debug("-----------------------------------------------\n");
}
