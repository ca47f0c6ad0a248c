// The member's session as the main window's pages change it: the sign-in a
// page performed ("login") and the sign-out, which is also the main
// window's own.

#include <cstdlib>

#include "desk/browser/session_cookie.h"
#include "desk/core/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/sysutil/text_conversion.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/program/program_globals.h"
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
    m_Account.m_SignedIn = 1;
    OnPageLogin(login);
}

void MainFrame::OnPageLogin(const PageLoginFields& login) {
    const MainFrameParts& parts = GetMainFrameParts();
    const int mid = login.mid;
    g_PageLoginMid = mid;
    if (mid == 0) {
        // The page's own sign-in failed: the open account window is told,
        // or the sign-in window asked for.
        m_Account.m_SignedIn = 0;
        if (g_hAccountDialog) {
            win::PostMessageW(g_hAccountDialog, WM_MRDK_LOGIN_REJECTED, 0, 0);
        } else {
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        }
        return;
    }
    m_Account.m_SignedIn = 1;
    if (g_hAccountDialog) {
        win::PostMessageW(g_hAccountDialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
        win::PostMessageW(m_hWnd, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    HideDisableWnd();

    // The whole record is filled before it reaches the window's own.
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
    m_Account.m_MemberId = mid;
    m_Account.m_UserType = login.type;

    const int province = login.province == 0 ? 1 : login.province;
    g_MxhjAreaId = province;
    g_HomeAreaId = province;
    // Always this member's id: a text left from an earlier member would put
    // that member's id into the pages' addresses.
    g_UserIdText = std::to_wstring(mid);
    if (parts.lists) {
        parts.lists->LoadHomeLists(*this, g_HomeAreaId);
    }
    CopyUserRecord(m_Account.m_User, user);
    if (parts.accounts) {
        parts.accounts->SetEducation(*this, LevelOf(login), false);
    }
    ApplyUserRegion(mid, province);
    FillUserPanel(user);
    ShowLoginPanel();
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
}

void MainFrame::ApplyUserRegion(int member_id, int province) {
    RegionStore* regions = GetMainFrameParts().regions;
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
    if (!ReadAreaId(stored_area, g_MxhjAreaId)) {
        LogWarn(GetLogger(L"MirelDesk"), L"the stored region \"%ls\" is no area id; kept %d",
                Utf8ToWide(stored_area).c_str(), g_MxhjAreaId);
    }
    if (stored_area != province_text) {
        regions->SaveUserRegion(mid_text, province_text);
    }
}

void MainFrame::Logout() {
    const MainFrameParts& parts = GetMainFrameParts();
    LogInfo(GetLogger(L"MirelDesk"), L"Get the message logout, begin to logout");
    g_UserIdText = L"0";
    m_Account.m_MemberId = 0;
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
    if (g_hAccountDialog && win::IsWindow(g_hAccountDialog)) {
        win::PostMessageW(g_hAccountDialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    win::PostMessageW(m_hWnd, WM_MRDK_SIGNED_OUT, 0, 0);
    m_Account.m_SignedIn = 0;
    // Nothing of the member stays behind for whoever uses the program next;
    // none of this waits for the service.
    m_Account.m_User = UserRecord();
    m_Account.m_SessionKey.clear();
    m_Account.m_UserType = 0;
    OpenMsctPage();
    SelectMsctTab();
}

void MainFrame::OnLoginFinished() {
    const MainFrameParts& parts = GetMainFrameParts();
    if (m_Account.m_SignedIn == 1) {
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
        parts.lists->LoadHomeLists(*this, g_HomeAreaId);
    }
    FillUserPanel(m_Account.m_User);
    ShowLoginPanel();
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
    HideDisableWnd();
}
