/*
 * A page's "Dialog.FileOpen" request opens a folder chooser. The chosen folder becomes the main
 * window's download folder and goes back to the page. ModalTurns lets only one chooser be open at
 * a time.
 */
#include "desk/browser/file_dialog.h"

#include <climits>
#include <vector>

#include "common/sysutil/path_join.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/web_client.h"
#include "desk/ui/modal_turn.h"
#include "platform/win/ui/dialogs.h"

namespace {

constexpr char kFileOpenMessage[] = "Dialog.FileOpen";

// The chosen folder's path; empty when the choice was cancelled or names
// nothing of the file system.
std::wstring AskForFolder(ModalTurns& turns, win::HWND owner) {
    // A turn not taken means a chooser is already open; this request ends with nothing chosen.
    ModalTurn turn(turns, L"the folder chooser");
    if (!turn.Taken()) {
        return {};
    }
    // Later requests while this turn is held call the forward action, raising the open chooser
    // instead of opening another.
    turn.SetForward([] { win::PresentOpenDialog(win::DialogKind::kFolder); });
    wchar_t display_name[win::MAX_PATH] = {};
    win::BROWSEINFOW info;
    info.hwndOwner = owner;
    info.pszDisplayName = display_name;
    info.lpszTitle = L"选择存储路径";
    info.ulFlags = win::BIF_EDITBOX | win::BIF_NEWDIALOGSTYLE | win::BIF_BROWSEFILEJUNCTIONS;
    // The call blocks until the user answers; an empty item means the chooser was cancelled.
    win::ItemIdList item = win::SHBrowseForFolderW(&info);
    if (!item) {
        return {};
    }
    // Any path the system takes, not only what fits a Windows path.
    std::vector<wchar_t> path(PATH_MAX + 1);
    if (!win::SHGetPathFromIDListEx(item.get(), path.data(),
                                    static_cast<win::DWORD>(path.size()))) {
        BridgeLog(BridgeLogLevel::kWarn, "the chosen folder has no path the program can use");
        return {};
    }
    return path.data();
}

}  // namespace

void ChooseStorageFolder(WebClient& client, CefRefPtr<CefBrowserHost> host) {
    // Without a host or an owner there is neither a browser to answer nor a window to change.
    if (!host || !client.Owner()) {
        return;
    }
    ModalTurns* turns = client.ModalWindows();
    if (!turns) {
        BridgeLog(BridgeLogLevel::kWarn,
                  "the main window takes no modal windows: no folder chooser");
        return;
    }
    const std::wstring path = AskForFolder(*turns, client.MainWindow());
    // The main window may have gone while the chooser was open.
    if (path.empty() || !client.Owner()) {
        return;
    }
    // The folder always ends with a separator, so file names can be appended directly.
    const std::wstring folder = mirel::WithTrailingSeparator(path);
    // The owner is updated before the reply, so a page reacting to the reply already finds the new
    // folder.
    client.Owner()->SetDownloadFolder(folder);
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(kFileOpenMessage);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, folder);
    // The folder is wrapped in a list of its own, giving the argument list the shape [[folder]].
    reply->GetArgumentList()->SetList(0, list);
    host->GetBrowser()->SendProcessMessage(PID_RENDERER, reply);
}
