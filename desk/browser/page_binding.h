#pragma once

// The vocabulary of the main window's pages: the rows that
// WebClient::CreateBindingDelegates adds to the client's table, and what
// they ask of the main window. The rows convert the pages' arguments, keep
// what belongs to the browser side (the next page download, the skip-home
// choice, the error box, the payment page) and hand the rest to the main
// window through PageBindingTarget, which the main window installs in the
// client (WebClient::m_PageTarget) while it lives. Without it those rows do
// nothing of the main window's part. The features' messages are the
// features' own rows (FeatureRows below).

#include <functional>
#include <string>

#include "desk/browser/page_messages.h"
#include "platform/win/ui/types.h"

// What the pages' messages ask of the main window. The main window does the
// work of its own; the messages of the program's features (transfers, the
// recorder, the video pop-up, the native pages) are their own rows. A message
// the target does not take does nothing: the browser side's own tests
// implement only what they watch.
//
// A new message is the row of the feature that does its work, routed
// through the main window (desk/shell/message_routes.h, FeatureRows below),
// never a new method here.
class PageBindingTarget {
public:
    // The rows the program's features registered with the main window
    // (desk/shell/message_routes.h), which the client consults after its
    // own; they go with the target.
    virtual const PageMessageTable* FeatureRows() const { return nullptr; }

protected:
    ~PageBindingTarget() = default;
};

// A call of the target that runs on a later turn of the main window's loop,
// as its window message WM_MRDK_PAGE_CALL, never inside the engine's call
// that brought the page's message.
using PageCall = std::function<void(PageBindingTarget&)>;

// Posts the call to the main window; the message carries the key of a
// payload this process handed over (posted_payload.h), never an address.
// False when there is no window to post to (the call is dropped).
bool PostPageCall(win::HWND main_window, PageCall call);

// The main window's side of WM_MRDK_PAGE_CALL: runs the call handed over
// under the key with the target. A number this process did not hand over
// (another program's post, a key taken before) finds nothing; false then.
bool RunPostedPageCall(win::WPARAM key, PageBindingTarget& target);

namespace binding_ {

// Adds the rows of the main window's pages to the table.
void AddBindingRows(PageMessageTable& delegates);

}  // namespace binding_
