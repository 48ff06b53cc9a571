/*
 * Deletes undo records on request and counts live ModelUndo objects.
 */
#include "undo.h"

int ModelUndo::s_allocated = 0;

void Undo::release()
{
    delete this;
}

ModelUndo::ModelUndo()
{
    ++s_allocated;
}

ModelUndo::~ModelUndo()
{
    --s_allocated;
}
