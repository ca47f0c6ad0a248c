#pragma once

// The pages' "playVideo" (title, address), a row of the video pop-up's own
// (desk/shell/message_routes.h): the pop-up opens on a later turn of the
// main window's loop, never inside the engine's call, and only on a video
// of the service.

#include "desk/browser/page_messages.h"
#include "desk/shell/video_popup_role.h"

// Adds the row over `video`, owned by `window` (both borrowed: the rows are
// made anew with the window's parts and go with them).
void AddVideoPageRows(PageMessageTable& rows, VideoPopup& video, MainWindowHost& window);
