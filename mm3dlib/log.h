#ifndef MM3D_LOG_H
#define MM3D_LOG_H

// Logging of the model library at three levels. Each level prints its prefix and the
// printf-formatted text (no newline added) to the standard error stream, but only while its
// switch is on; all three switches are off at start.

#if defined(__GNUC__)
#define MM3D_LOG_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define MM3D_LOG_PRINTF_FORMAT
#endif

void log_debug(const char* format, ...) MM3D_LOG_PRINTF_FORMAT;    // "debug:   "
void log_warning(const char* format, ...) MM3D_LOG_PRINTF_FORMAT;  // "warning: "
void log_error(const char* format, ...) MM3D_LOG_PRINTF_FORMAT;    // "error:   "

void log_enable_debug(bool enable);
void log_enable_warning(bool enable);
void log_enable_error(bool enable);

#endif
