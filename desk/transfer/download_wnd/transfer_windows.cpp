/*
 * Passes the main window's download calls to the shared download routines, giving them the user's
 * store path and the main frame's window and download folder.
 */
#include "desk/transfer/download_wnd/transfer_windows.h"

#include "desk/browser/page_download.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store.h"

void DownloadTransferWindows::LoadDownloadList(const std::wstring&) {
    const std::wstring path = DownloadListFilePath();
    SetDownloadListPath(path);
    DownloadListGuard lock(DownloadListLock());
    ::LoadDownloadList(path);
}

void DownloadTransferWindows::DownloadObject(const std::wstring& url, const std::wstring& name) {
    // With no main frame there is no owner window or folder to hand on, so the request is dropped.
    if (!g_MainFrame)
        return;
    DownloadHost host;
    host.owner = g_MainFrame->GetHWND();
    host.user_folder = g_MainFrame->DownloadFolder();
    ::DownloadObject(host, url, name);
}
