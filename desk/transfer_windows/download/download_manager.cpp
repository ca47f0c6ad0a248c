/*
 * Runs the download manager window on the UI thread. Once the skin is built, the window registers
 * with the task list and builds its rows from a copy taken under the list lock. Task reports
 * arrive as posted messages whose wParam is a payload key; TakeTask turns the key into an owned
 * task before the row handlers run. A stall timer runs only while some row shows a speed. When the
 * window goes, it unregisters from the list and drops its row records and control pointers.
 */
#include "desk/transfer_windows/download/download_manager.h"
#include "desk/core/posted/posted_payload.h"

#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/task_files.h"
#include "desk/transfer_windows/download/download_files.h"
#include "desk/transfer_windows/download/download_texts.h"
#include "desk/ui/find_controls.h"
#include "desk/ui/screen_centre.h"

using namespace DuiLib;

namespace {

constexpr DWORD kManagerStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU |
                                win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;

// A running row's speed is looked at once a second; Grablet reports once a
// second while bytes come, so a row two seconds without a report receives
// nothing now.
constexpr win::UINT_PTR kStallTimer = 2;
constexpr win::UINT kStallCheckMs = 1000;
// The check runs every 1000 ms, and a row is reset once its last report is at least 2 s old. A
// silent row therefore shows zero speed between 2 and 3 s after its last report.
constexpr std::chrono::seconds kStallAfter{2};

// The report handed over under the key in wParam, owned from here on; null
// for a number that no download handed over.
std::unique_ptr<DownloadTaskInfo> TakeTask(WPARAM wParam) {
    return TakePayload<DownloadTaskInfo>(wParam);
}

}  // namespace

DownloadManager::DownloadManager(DownloadList& list, MessagePopups* notices)
    : FramelessWindow(L"downloadManager.xml", MinimisedActivation::kDefaultAnswers),
      m_List(list),
      m_Notices(notices) {}

DownloadManager::~DownloadManager() {
    // OnWindowGone may already have run, so DestroyWindow is called only on a live handle.
    if (win::IsWindow(m_hWnd))
        win::DestroyWindow(m_hWnd);
}

LPCTSTR DownloadManager::GetWindowClassName() const {
    return L"DownloadManager";
}

void DownloadManager::OnSkinBuilt() {
    FindCaptionControls();
    // The list learns the window before the rows are built. Copy and build both run under the list
    // lock, so no task changes between them.
    m_List.SetManagerWindow(m_hWnd);
    DownloadListGuard lock(m_List.Lock());
    BuildTaskRows(m_List.Copy());
}

void DownloadManager::FindCaptionControls() {
    CControlUI* list = nullptr;
    FindControls(m_pm, {{L"closebtn", &m_pCloseBtn},
                        {L"maxbtn", &m_pMaxBtn},
                        {L"restorebtn", &m_pRestoreBtn},
                        {L"minbtn", &m_pMinBtn},
                        {L"domainlist", &list},
                        {L"VerticalLayoutBK", &m_pBackground}});
    // m_pList stays null when "domainlist" is missing or is not a list.
    m_pList = dynamic_cast<CListUI*>(list);
}

void DownloadManager::OnWindowGone() {
    m_List.SetManagerWindow(nullptr);
    // The controls die with the window while this object lives on, so the row records and pointers
    // must not survive into a later ShowFor.
    m_rows.clear();
    m_speedShown.clear();
    m_pCloseBtn = m_pMaxBtn = m_pRestoreBtn = m_pMinBtn = m_pBackground = nullptr;
    m_pList = nullptr;
    m_bShown = false;
}

void DownloadManager::Hide() {
    m_bShown = false;
    ShowWindow(false, false);
}

void DownloadManager::OnDesktopClose() {
    Hide();
}

LRESULT DownloadManager::OnSystemCommand(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The maximised state is read before and after the desktop's handling, and the caption buttons
    // swap only when it changed. IsWindow covers a command that destroyed the window.
    const BOOL zoomed = win::IsZoomed(m_hWnd);
    const LRESULT result = FramelessWindow::OnSystemCommand(uMsg, wParam, lParam);
    if (win::IsWindow(m_hWnd) && win::IsZoomed(m_hWnd) != zoomed) {
        const bool now_zoomed = win::IsZoomed(m_hWnd) != FALSE;
        if (m_pMaxBtn)
            m_pMaxBtn->SetVisible(!now_zoomed);
        if (m_pRestoreBtn)
            m_pRestoreBtn->SetVisible(now_zoomed);
    }
    return result;
}

bool DownloadManager::OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM, LRESULT* result) {
    *result = 0;
    switch (uMsg) {
        case win::WM_TIMER:
            if (wParam != kStallTimer)
                return false;
            ClearStalledSpeeds();
            return true;
        case WM_MRDK_DOWNLOAD_ADDED:
            // A key that no download handed over yields null and is dropped, but the message still
            // counts as handled.
            if (auto task = TakeTask(wParam))
                OnTaskAdded(*task);
            return true;
        case WM_MRDK_DOWNLOAD_PROGRESS:
            if (auto task = TakeTask(wParam))
                OnTaskProgress(*task);
            return true;
        case WM_MRDK_DOWNLOAD_FINISHED:
            if (auto task = TakeTask(wParam))
                OnTaskFinished(*task);
            return true;
        default:
            return false;
    }
}

bool DownloadManager::DeletePartialFile(const DownloadTaskInfo& task,
                                        std::vector<std::string>* kept) {
    // kKept still returns true: the task may go, and the other file's path is listed in `kept`,
    // which must be non-null. Only kFailed returns false.
    switch (RemovePartialFile(task)) {
        case PartialRemoval::kGone:
            return true;
        case PartialRemoval::kKept:
            kept->push_back(PartialPath(task));
            return true;
        case PartialRemoval::kFailed:
            break;
    }
    return false;
}

void DownloadManager::NoteSpeedShown(int id) {
    // The timer starts with the first noted row and is killed in ClearStalledSpeeds once the map
    // is empty. Noting again only moves the row's time forward.
    if (m_speedShown.empty())
        win::SetTimer(m_hWnd, kStallTimer, kStallCheckMs, nullptr);
    m_speedShown[id] = std::chrono::steady_clock::now();
}

void DownloadManager::ShowSpeedText(int id, const wchar_t* text) {
    if (CControlUI* speed = FindSpeedText(id))
        speed->SetText(text);
    // Showing a text here ends the stall watch for the row; only NoteSpeedShown starts it again.
    m_speedShown.erase(id);
}

void DownloadManager::ClearStalledSpeeds() {
    const auto now = std::chrono::steady_clock::now();
    // The lock is held because finding a row reads the task list for the id's name and folder.
    DownloadListGuard lock(m_List.Lock());
    for (auto it = m_speedShown.begin(); it != m_speedShown.end();) {
        // A speed noted at 10.0 s and checked at 11.5 s stays; checked at 12.5 s, it is reset to
        // SpeedText(0) and erased.
        if (now - it->second < kStallAfter) {
            ++it;
            continue;
        }
        // What a report of nothing in the last second would show.
        if (CControlUI* speed = FindSpeedText(it->first))
            speed->SetText(SpeedText(0).c_str());
        it = m_speedShown.erase(it);
    }
    if (m_speedShown.empty())
        win::KillTimer(m_hWnd, kStallTimer);
}

void DownloadManager::ShowFor(HWND parent) {
    if (!win::IsWindow(m_hWnd)) {
        HWND hwnd = Create(parent, L"下载管理器", kManagerStyle, 0, 0, 0, 600, 320);
        // If creation fails, nothing is shown and m_bShown is left as it was.
        if (!hwnd)
            return;
        const POINT at = ScreenCentredOrigin(hwnd);
        // The new window is moved to the centred origin with SWP_HIDEWINDOW, and only then does
        // ShowWindow show and activate it.
        win::SetWindowPos(
            hwnd, nullptr, at.x, at.y, 0, 0,
            win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    }
    ShowWindow(true, true);
    SetShown(true);
}
