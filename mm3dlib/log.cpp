/*
 * Each log function passes its arguments, prefix and level switch to one shared routine, which
 * either writes prefix and text to standard error or does nothing.
 */
#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace
{

bool _log_show_debug = false;
bool _log_show_warning = false;
bool _log_show_error = false;

// A null format prints nothing, not even the prefix. The argument list is used up here, but va_end
// stays with the caller that started it.
void logLine(bool show, const char* prefix, const char* format, va_list args)
{
    if (!show || !format)
        return;
    std::fputs(prefix, stderr);
    std::vfprintf(stderr, format, args);
}

}  // namespace

void log_debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(_log_show_debug, "debug:   ", format, args);
    va_end(args);
}

void log_warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(_log_show_warning, "warning: ", format, args);
    va_end(args);
}

void log_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(_log_show_error, "error:   ", format, args);
    va_end(args);
}

void log_enable_debug(bool enable)
{
    _log_show_debug = enable;
}

void log_enable_warning(bool enable)
{
    _log_show_warning = enable;
}

void log_enable_error(bool enable)
{
    _log_show_error = enable;
}
