#pragma once

// A window of one given process. The window layer's look-up by class
// answers with the first window of the class among all of this user's
// processes, and tests run side by side: another test's program may own the
// window it finds.

#include <sys/types.h>

#include "platform/win/ui/types.h"

namespace mirel::test {

// The window of the class that `pid` owns; null when it has none (yet).
win::HWND WindowOfProcess(pid_t pid, const wchar_t* window_class);

}  // namespace mirel::test
