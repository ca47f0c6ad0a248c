#pragma once

// The log lines of refused download requests. A page can ask without end
// (twenty times a second, each request refused), and each refusal would be
// a line on disk pushing the start's lines out of the rotated log: a page's
// own refusals are thinned per place (each format), as the bridge's are
// (common/logger/line_budget.h). The user's are written every time.

#include "desk/transfer/download_queue.h"

// A warning of the "MirelDesk" log for a request of `cause` refused.
void LogDownloadRefusal(DownloadCause cause, const wchar_t* format, ...);
