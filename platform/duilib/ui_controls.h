#pragma once

// The simple controls: label, text (with mark-up), button, option (and check
// box), progress bar and scroll bar, with the containers they live in.

#include "platform/duilib/ui_button.h"
#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_label.h"
#include "platform/duilib/ui_progress.h"
#include "platform/duilib/ui_scrollbar.h"
