#include "desk/notices/local_notices.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <utility>

#include "common/sysutil/text_conversion.h"
#include "common/xmlstore/xml_store.h"
#include "desk/core/messages/message_store.h"
#include "desk/core/messages/store_document.h"
#include "desk/notices/about_dialog.h"
#include "desk/notices/message_centre_wnd.h"
#include "desk/notices/notice_view.h"
#include "desk/notices/popup_message_wnd.h"
#include "desk/ui/screen_centre.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"

namespace {

constexpr win::DWORD kSmallWindowStyle = 0x96C80000;
// Notices held in memory at most, each kind: the oldest go first.
constexpr std::size_t kMaxKeptNotices = 50;

// The local date as the store writes it, "YYYY-MM-DD".
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return "";
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

// The notice as its file would hold it, with the line of its type.
StoredNotice NoticeOf(int type, const std::string& date, const std::string& text) {
    TiXmlDocument doc;
    message_store::NewStore(&doc);
    TiXmlElement* all = message_store::AllUserOf(&doc, true);
    message_store::AppendNotice(all, "", type, date, text);
    return message_store::ReadNotices(*message_store::FindUser(all, "")).back();
}

template <class Kept>
void Keep(std::deque<Kept>* kept, Kept notice) {
    if (kept->size() == kMaxKeptNotices)
        kept->pop_front();
    kept->push_back(std::move(notice));
}

}  // namespace

NoticeWindows::NoticeWindows(std::function<std::wstring()> user_id, Session* session)
    : m_UserId(std::move(user_id)) {
    if (!session) {
        return;
    }
    // The pop-ups are a view of the member who went.
    m_SignOutWatch = session->Listen(SessionStage::kViews, [this](SessionChange change) {
        if (change == SessionChange::kSignedOut) {
            HideMessagePopups();
        }
    });
}

namespace {

// A window this object made and that is still here goes with it: the
// pop-up has no owner window to take it along, and the centre's owner may
// have gone another way. It asks nothing of this object on its way out.
template <class Window>
void EndWindow(Window*& window) {
    if (!window)
        return;
    Window* going = window;
    window = nullptr;
    going->SetOwner(nullptr);
    if (going->GetHWND()) {
        // Its final message deletes it.
        win::DestroyWindow(going->GetHWND());
    } else {
        delete going;
    }
}

}  // namespace

NoticeWindows::~NoticeWindows() {
    if (m_TellsStoreTroubles)
        xml_store::SetStoreNoticeSink(nullptr);
    EndWindow(m_PopUpMessage);
    EndWindow(m_MessageCentre);
}

std::string NoticeWindows::StoreUser() const {
    return WideToUtf8(m_UserId ? m_UserId() : std::wstring(L"0"));
}

void NoticeWindows::PushLocalNotice(int type, std::wstring text) {
    if (win::IsUiInitialised() && !win::IsUiThread()) {
        win::PostTask([this, type, text] { PushLocalNotice(type, text); });
        return;
    }
    win::CreateDirectoryTree(MessageStoreFolder());
    const std::string user = StoreUser();
    MigrateShowMessageIni(LegacyMessageIniPath(), MessageCentreFilePath(), user);
    const std::string date = Today();
    if (!date.empty() && !text.empty()) {
        const std::string utf8 = WideToUtf8(text);
        // Until the pop-up is made the queue file still holds the last run's
        // notices, which go then; this run's wait here.
        const bool queued =
            m_PopUpMessage && AddMessageToStore(PopUpQueueFilePath(), user, type, date, utf8);
        const bool in_centre = AddMessageToStore(MessageCentreFilePath(), user, type, date, utf8);
        // What the files could not take is kept; the store's own trouble met
        // on the way goes before it, so the member reads first what the
        // notice tells, then that the store could not keep it.
        KeepStoreTrouble(user, date);
        if (!queued)
            Keep(&m_Unshown, KeptNotice{user, NoticeOf(type, date, utf8)});
        if (!in_centre)
            Keep(&m_NotInCentre, KeptNotice{user, NoticeOf(type, date, utf8)});
    }
    FillCentre();
    if (m_PopUpMessage && ShowNextNotice() && !win::IsWindowVisible(m_PopUpMessage->GetHWND()))
        ShowPopUp(true);
    if (m_PopUpMessage)
        m_PopUpMessage->UpdateNextButton();
}

bool NoticeWindows::ShowNextNotice() {
    if (!m_PopUpMessage)
        return false;
    const std::string user = StoreUser();
    const auto newest = std::find_if(m_Unshown.rbegin(), m_Unshown.rend(),
                                     [&user](const KeptNotice& kept) { return kept.user == user; });
    if (newest != m_Unshown.rend()) {
        m_PopUpMessage->ShowNotice(newest->notice);
        m_Unshown.erase(std::next(newest).base());
        return true;
    }
    return m_PopUpMessage->ShowNextMessage(PopUpQueueFilePath()) != 0;
}

bool NoticeWindows::HasMoreNotices() const {
    const std::string user = StoreUser();
    return std::any_of(m_Unshown.begin(), m_Unshown.end(),
                       [&user](const KeptNotice& kept) { return kept.user == user; }) ||
           HasUserNotices(PopUpQueueFilePath(), user);
}

void NoticeWindows::FillCentre() {
    if (!m_MessageCentre)
        return;
    const std::string user = StoreUser();
    std::vector<StoredNotice> notices;
    if (!ReadUserNotices(MessageCentreFilePath(), user, &notices))
        notices.clear();
    for (const KeptNotice& kept : m_NotInCentre) {
        if (kept.user == user)
            notices.push_back(kept.notice);
    }
    m_MessageCentre->ShowNotices(notices);
}

void NoticeWindows::TellStoreTroublesAsNotices() {
    m_TellsStoreTroubles = true;
    xml_store::SetStoreNoticeSink([this](const xml_store::StoreNotice& notice) {
        if (!IsMessageStoreFile(notice.path)) {
            win::PostTask([this, text = notice.Text()] { PushLocalNotice(kPlainNotice, text); });
            return;
        }
        // The message store's files fail together (the centre and the queue
        // are in one folder): one notice tells of both, with the notice
        // that met the trouble, or on its own when no notice did.
        {
            std::lock_guard<std::mutex> lock(m_TroubleLock);
            if (!m_StoreTrouble.empty())
                return;
            m_StoreTrouble = notice.Text();
        }
        win::PostTask([this] { TellStoreTroubleAlone(); });
    });
}

std::wstring NoticeWindows::TakeStoreTrouble() {
    std::lock_guard<std::mutex> lock(m_TroubleLock);
    std::wstring trouble;
    trouble.swap(m_StoreTrouble);
    return trouble;
}

void NoticeWindows::KeepStoreTrouble(const std::string& user, const std::string& date) {
    const std::wstring trouble = TakeStoreTrouble();
    if (trouble.empty())
        return;
    const KeptNotice kept{user, NoticeOf(kPlainNotice, date, WideToUtf8(trouble))};
    Keep(&m_Unshown, kept);
    Keep(&m_NotInCentre, kept);
}

void NoticeWindows::TellStoreTroubleAlone() {
    const std::wstring trouble = TakeStoreTrouble();
    if (!trouble.empty())
        PushLocalNotice(kPlainNotice, trouble);
}

void NoticeWindows::HideMessagePopups() {
    if (m_PopUpMessage && win::IsWindowVisible(m_PopUpMessage->GetHWND()))
        ShowPopUp(false);
    if (m_MessageCentre && win::IsWindowVisible(m_MessageCentre->GetHWND()))
        m_MessageCentre->ShowWindow(false, true);
}

void NoticeWindows::ClearUserMessages() {
    const std::string user = StoreUser();
    RemoveUserNotices(MessageCentreFilePath(), user);
    for (auto kept = m_NotInCentre.begin(); kept != m_NotInCentre.end();) {
        kept = kept->user == user ? m_NotInCentre.erase(kept) : kept + 1;
    }
}

void NoticeWindows::OpenMessageCentre() {
    if (m_MessageCentre && !win::IsWindowVisible(m_MessageCentre->GetHWND())) {
        const win::HWND centre = m_MessageCentre->GetHWND();
        const win::HWND main_window = win::GetWindowOwner(centre);
        if (main_window && win::IsIconic(main_window)) {
            CenterWindowOnScreen(main_window, centre);
        } else {
            m_MessageCentre->CenterWindow();
        }
        ShowMessageCentre();
    }
    if (m_PopUpMessage) {
        ShowPopUp(false);
        // Every notice it had not shown is in the centre now; another
        // member's still wait for that member.
        DeletePopUpQueueFile();
        const std::string user = StoreUser();
        m_Unshown.erase(
            std::remove_if(m_Unshown.begin(), m_Unshown.end(),
                           [&user](const KeptNotice& kept) { return kept.user == user; }),
            m_Unshown.end());
    }
}

void NoticeWindows::ShowMessageCentre() {
    if (!m_MessageCentre || win::IsWindowVisible(m_MessageCentre->GetHWND()))
        return;
    FillCentre();
    m_MessageCentre->ShowWindow(true, true);
}

void NoticeWindows::ShowAbout() {
    if (m_AboutDialog)
        m_AboutDialog->ShowWindow(true, true);
}

void NoticeWindows::ShowPopUp(bool show) {
    if (!m_PopUpMessage)
        return;
    if (!show) {
        m_PopUpMessage->HideAway();
        return;
    }
    win::MONITORINFO monitor;
    if (win::GetMonitorInfoW(
            win::MonitorFromWindow(m_PopUpMessage->GetHWND(), win::MONITOR_DEFAULTTOPRIMARY),
            &monitor)) {
        m_PopUpMessage->StartSlide(monitor.rcWork, monitor.rcMonitor);
    }
}

void NoticeWindows::CreateWindows(win::HWND main_window, const std::wstring& client_version,
                                  MainFrameMarksRef marks) {
    m_Marks = marks;
    m_AboutDialog = std::make_unique<AboutDialog>(client_version, marks);
    if (win::HWND about =
            m_AboutDialog->Create(main_window, L"AboutUs", kSmallWindowStyle, 0, 0, 0, 653, 455)) {
        m_AboutDialog->ShowCaptionOnDesktop(L"aboutCaption");
        const win::POINT at = ScreenCentredOrigin(about);
        win::SetWindowPos(
            about, win::HWND_TOPMOST, at.x, at.y, 0, 0,
            win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    }
    m_MessageCentre = new CShowAllMessage(this);
    if (m_MessageCentre->Create(main_window, L"消息", kSmallWindowStyle, 0, 0, 0, 653, 455))
        m_MessageCentre->ShowWindow(false, true);
    m_PopUpMessage = new CPopUpServerMessage(this);
    m_PopUpMessage->CreatePopUp();
    ShowPopUp(false);
    DeletePopUpQueueFile();
    if (!m_Unshown.empty() && ShowNextNotice())
        ShowPopUp(true);
    m_PopUpMessage->UpdateNextButton();
}

void NoticeWindows::WindowGone(const CShowAllMessage* centre) {
    if (m_MessageCentre == centre)
        m_MessageCentre = nullptr;
}

void NoticeWindows::WindowGone(const CPopUpServerMessage* popup) {
    if (m_PopUpMessage == popup)
        m_PopUpMessage = nullptr;
}
