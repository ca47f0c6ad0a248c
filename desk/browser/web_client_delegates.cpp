// The page messages of the main browser client, as rows of its table: the
// folder chooser's and the vocabulary of the main window's pages add theirs
// here as they are built, one row per message name:
//
//   delegates.Add("msctSkipHome", "|s", [](const PageMessage& page) { ...; return false; });
//
// The signature (message_table.h) says what the handler reads. A page's
// values are read as sent: one that is missing or of another kind reads as
// empty or 0, so a handler passes on only what a getter of the list gives.
// Until a name has its row, the client answers its messages as not handled.

#include "desk/browser/bridge_log.h"
#include "desk/browser/file_dialog.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/page_download.h"
#include "desk/browser/web_client.h"
#include "desk/transfer/page_add_bound.h"

void WebClient::CreateFileDialogDelegates(PageMessageTable& delegates) {
    // The page asks for its download folder; what it sends with the
    // message is not read.
    delegates.Add("Dialog.FileOpen", "|v*", [](const PageMessage& page) {
        // A page that asks on its own, in a loop, would bring the chooser
        // back as soon as the user closed it: such asks share the one box
        // of their span with the pages' own downloads.
        const DownloadCause cause = WhoAsks(page.browser, page.message->IsSentInUserEvent());
        if (cause == DownloadCause::kPageAlone && !page.client.MayShowPageBox()) {
            BridgeRefusal(
                "folder chooser of a page's own request not shown: a page's own "
                "request showed a box in the last %lld seconds",
                static_cast<long long>(PageAddBound::kSpan.count()));
            return true;
        }
        ChooseStorageFolder(page.client, page.browser->GetHost());
        return true;
    });
}

void WebClient::CreateBindingDelegates(PageMessageTable& delegates) {
    binding_::AddBindingRows(delegates);
}
