// The status-message sink of the model library; this program shows nothing.

#include "modelstatus.h"

void model_status(Model*, int, int, const char*, ...)
{
}
