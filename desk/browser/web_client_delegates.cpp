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

#include "desk/browser/file_dialog.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/web_client.h"

void WebClient::CreateFileDialogDelegates(PageMessageTable& delegates) {
    // The page asks for its download folder; what it sends with the
    // message is not read.
    delegates.Add("Dialog.FileOpen", "|v*", [](const PageMessage& page) {
        ChooseStorageFolder(page.client, page.browser->GetHost());
        return true;
    });
}

void WebClient::CreateBindingDelegates(PageMessageTable& delegates) {
    binding_::AddBindingRows(delegates);
}
