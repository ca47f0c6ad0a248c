#pragma once

// The browser side's own rows of the main window's pages, which
// WebClient::CreateBindingDelegates adds to the client's table: they convert
// the pages' arguments and keep what belongs to the browser side (the next
// page download, the skip-home choice, the error box, the payment page).
// Every other message is the row of the feature that does its work, which
// the feature adds to the main window's table (desk/shell/message_routes.h)
// and the window lends the client while it lives (WebClient::SetOwner).

#include <functional>
#include <string>

#include "desk/browser/page_messages.h"
#include "platform/win/ui/types.h"

// A row's work that runs on a later turn of the main window's loop, as the
// row's own window message (mrdk_messages.h: WM_MRDK_RECORD_START,
// WM_MRDK_MXHJ_SCHOOL_FOLLOWED, ...), never inside the engine's call that
// brought the page's message.
using PageCall = std::function<void()>;

// Posts the call to the main window as `message`; the message carries the
// key of a payload this process handed over (posted_payload.h), never an
// address. False when there is no window to post to (the call is dropped).
bool PostPageCall(win::HWND main_window, win::UINT message, PageCall call);

// The main window's side of those messages: runs the call handed over
// under the key. A number this process did not hand over (another
// program's post, a key taken before) finds nothing; false then.
bool RunPostedPageCall(win::WPARAM key);

namespace binding_ {

// Adds the rows of the main window's pages to the table.
void AddBindingRows(PageMessageTable& delegates);

}  // namespace binding_
