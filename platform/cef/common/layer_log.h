#pragma once

// The layer's own traces: written to standard error when the debug setting
// (MIREL_DEBUG) is on; warnings always.

namespace cef_log {

void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cef_log
