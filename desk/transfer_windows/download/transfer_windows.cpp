/*
 * Runs the download side of the transfer windows. It routes the task list's failure texts to the
 * popups, loads the stored list on a worker thread, makes the download manager on demand and
 * passes the pages' downloads to the download routes. The loader thread is joined before any new
 * load and in the destructor. DownloadObject does nothing until AttachMainWindow has given it a
 * live main window.
 */
#include "desk/transfer_windows/download/transfer_windows.h"

#include <future>

#include "common/settings/user_settings.h"
#include "desk/browser/page_download.h"
#include "desk/browser/web_client.h"
#include "desk/core/messages/message_store.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_popups_role.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer_windows/download/download_manager.h"
#include "platform/win/utf8.h"

DownloadTransferWindows::DownloadTransferWindows(DownloadList& downloads, ModalTurns& turns,
                                                 MessagePopups* notices,
                                                 const VideoWindowKeeper* video,
                                                 const UserSettings* settings)
    : m_Downloads(downloads),
      m_Turns(turns),
      m_Prompts(turns),
      m_Notices(notices),
      m_Video(video),
      m_Settings(settings) {
    // The callback captures the popups pointer, not `this`, and is set only when there are popups.
    if (m_Notices)
        m_Downloads.SetFailureNotice([notices = m_Notices](const std::string& text) {
            notices->PushLocalNotice(kDownloadFailedNotice, win::utf8::Decode(text));
        });
}

DownloadTransferWindows::~DownloadTransferWindows() {
    // Takes back the callback only when the constructor set one.
    if (m_Notices)
        m_Downloads.SetFailureNotice(nullptr);
    if (loader_.joinable())
        loader_.join();
}

void DownloadTransferWindows::ShowDownloadManager(win::HWND parent) {
    // The manager is made once and reused; CloseDownloadManager drops it, and the next show makes
    // a new one.
    if (!m_DownloadManager)
        m_DownloadManager = std::make_unique<DownloadManager>(m_Downloads, m_Notices);
    m_DownloadManager->ShowFor(parent);
}

void DownloadTransferWindows::ShowDownloadsFromTray(win::HWND parent) {
    if (m_DownloadManager && m_DownloadManager->IsShown())
        return;
    ShowDownloadManager(parent);
}

void DownloadTransferWindows::CloseDownloadManager() {
    m_DownloadManager.reset();
}

// The argument is ignored: the path always comes from DownloadListFilePath.
void DownloadTransferWindows::LoadDownloadList(const std::wstring&) {
    // Only one loader runs at a time, so a reload first waits for the previous load.
    if (loader_.joinable())
        loader_.join();
    const std::wstring path = DownloadListFilePath();
    m_Downloads.SetPath(path);
    // The promise is fulfilled only after the thread has taken the list's lock, and the wait below
    // blocks until then, so anything that locks the list after this call waits for the load to
    // finish.
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    loader_ = std::thread([this, path, holding = std::move(holding)]() mutable {
        DownloadListGuard lock(m_Downloads.Lock());
        holding.set_value();
        ::LoadDownloadList(m_Downloads, path);
    });
    held.wait();
}

void DownloadTransferWindows::AttachMainWindow(MainWindowHost& frame) {
    frame_ = MainWindowRef(frame);
}

void DownloadTransferWindows::DownloadObject(const std::wstring& url, const std::wstring& name,
                                             DownloadCause cause) {
    MainWindowHost* frame = frame_.Get();
    // With no attached main window, or one that has gone, the download is dropped.
    if (!frame)
        return;
    DownloadHost host;
    host.owner = frame->GetHWND();
    // Without settings the folder is an empty string.
    host.user_folder = m_Settings ? m_Settings->GetDownloadFolder() : std::wstring();
    host.list = &m_Downloads;
    host.prompter = &m_Prompts;
    host.cause = cause;
    const WebClient* client = frame->GetWebClient();
    ::DownloadObject(host, client ? client->PageDownload() : PageDownloadPlan(), url, name,
                     m_Video ? m_Video->VideoWindow() : nullptr);
}
