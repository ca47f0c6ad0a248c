// The member's session as the main window's pages change it: the sign-in a
// page performed ("login") and the sign-out, which is also the main
// window's own.

#include <cstdlib>

#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/session_cookie.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"
#include "platform/win/ui/window.h"

namespace {

// The school level a sign-in applies: the page's, or when it sent none the
// level that goes with the account's education.
int LevelOf(const PageLoginFields& login) {
    if (login.level != 0) {
        return login.level;
    }
    return login.education == 1 ? 1 : 2;
}

// The area id of the region store's text; false for a text that is no
// whole number.
bool ReadAreaId(const std::string& text, int& area) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF) {
        return false;
    }
    area = static_cast<int>(value);
    return true;
}

}  // namespace

void MainFrame::SignInFromPage(const PageLoginFields& login) {
    ResetTabBrowsers();
    OnPageLogin(login);
}

void MainFrame::OnPageLogin(const PageLoginFields& login) {
    const MainFrameParts& parts = m_Parts;
    const int mid = login.mid;
    if (mid == 0) {
        // The page's own sign-in failed: the open account window is told,
        // or the sign-in window asked for.
        m_Account.PageSignInFailed();
        if (m_hAccountDialog) {
            win::PostMessageW(m_hAccountDialog, WM_MRDK_LOGIN_REJECTED, 0, 0);
        } else {
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        }
        return;
    }
    if (m_hAccountDialog) {
        win::PostMessageW(m_hAccountDialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
        win::PostMessageW(m_hWnd, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }

    // The whole record is filled before it reaches the session.
    UserRecord user;
    user.mid = mid;
    user.type = login.type;
    user.grade = login.grade;
    user.subject = login.subject;
    user.nickname = login.nickname;
    user.loginName = login.loginName;
    user.school = login.school;
    user.photoPath = login.photoPath;
    user.phone = login.phone;
    user.extra = login.extra;
    user.education = login.education;
    user.province = login.province;
    m_Account.PageSignedIn(user);
    if (parts.lists) {
        parts.lists->LoadHomeLists(*this, m_Account.HomeAreaId());
    }
    OnMemberSignedIn(LevelOf(login));
    FillUserPanel(user);
    ShowLoginPanel();
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
}

void MainFrame::OnMemberSignedIn(int level) {
    // Signed in: the overlay that kept the window from use goes at once.
    HideDisableWnd();
    if (AccountWindows* accounts = m_Parts.accounts) {
        accounts->SetEducation(*this, level, false);
    }
    ApplyUserRegion(m_Account.MemberId(), m_Account.HomeAreaId());
}

void MainFrame::GiveSessionKeyToPages() {
    if (!m_WebClient) {
        return;
    }
    const std::wstring value = L"\"" + m_Account.SessionKey() + L"\"";
    if (!m_WebClient->SetServiceCookie(Utf8ToWide(kSessionCookieName), value)) {
        LogWarn(GetLogger(L"MirelDesk"), L"the session could not be given to the pages");
    }
}

void MainFrame::ApplyUserRegion(int member_id, int province) {
    RegionStore* regions = m_Parts.regions;
    if (!regions) {
        return;
    }
    const std::string mid_text = std::to_string(member_id);
    const std::string province_text = std::to_string(province);
    std::string stored_mid;
    std::string stored_area;
    if (!regions->IsStoredRegionUser(mid_text) ||
        !regions->LoadUserRegion(stored_mid, stored_area)) {
        regions->SaveUserRegion(mid_text, province_text);
        return;
    }
    int area = 0;
    if (ReadAreaId(stored_area, area)) {
        m_Account.ChooseArea(area);
    } else {
        LogWarn(GetLogger(L"MirelDesk"), L"the stored region \"%ls\" is no area id; kept %d",
                Utf8ToWide(stored_area).c_str(), m_Account.MxhjAreaId());
    }
    if (stored_area != province_text) {
        regions->SaveUserRegion(mid_text, province_text);
    }
}

void MainFrame::Logout() {
    const MainFrameParts& parts = m_Parts;
    LogInfo(GetLogger(L"MirelDesk"), L"Get the message logout, begin to logout");
    if (parts.popups) {
        parts.popups->HideMessagePopups();
    }
    if (m_WebClient) {
        m_WebClient->ClearLoginCookies();
    } else {
        ClearCookieIni();
    }
    if (parts.video) {
        parts.video->CloseVideo();
    }
    if (m_hAccountDialog && win::IsWindow(m_hAccountDialog)) {
        win::PostMessageW(m_hAccountDialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    win::PostMessageW(m_hWnd, WM_MRDK_SIGNED_OUT, 0, 0);
    // None of this waits for the service.
    m_Account.SignOut();
    OpenMsctPage();
    SelectMsctTab();
}

void MainFrame::OnLoginFinished() {
    const MainFrameParts& parts = m_Parts;
    if (m_Account.IsSignedIn()) {
        ResetTabBrowsers();
    }
    if (!m_UploadWindowMade && parts.transfers) {
        parts.transfers->ShowUploadManager(m_hWnd, true, false);
        m_UploadWindowMade = true;
    }
    if (m_WebClient) {
        m_WebClient->FlushCookies();
    }
    if (parts.lists) {
        parts.lists->LoadHomeLists(*this, m_Account.HomeAreaId());
    }
    FillUserPanel(m_Account.User());
    ShowLoginPanel();
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
    HideDisableWnd();
}
