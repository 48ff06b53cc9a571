#ifndef MM3D_MODELSTATUS_H
#define MM3D_MODELSTATUS_H

class Model;

// Kinds of status message.
enum StatusType_e
{
    StatusNormal = 0,
    StatusError = 1
};

// Display times of status messages, in milliseconds.
enum StatusTime_e
{
    STATUSTIME_NONE = 0,
    STATUSTIME_SHORT = 750,
    STATUSTIME_LONG = 6500
};

#if defined(__GNUC__)
#define MM3D_STATUS_PRINTF_FORMAT __attribute__((format(printf, 4, 5)))
#else
#define MM3D_STATUS_PRINTF_FORMAT
#endif

// Status-bar message of an editing host: model, kind, display time and a
// printf text. This program shows nothing, so the body is empty.
void model_status(Model* model, int type, int ms, const char* format, ...)
    MM3D_STATUS_PRINTF_FORMAT;

#endif // MM3D_MODELSTATUS_H
