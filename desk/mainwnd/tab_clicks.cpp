// Clicks on the main window: the caption buttons, the eight section tabs
// and the account buttons.

#include "desk/browser/mrdk_messages.h"
#include "desk/mainwnd/collaborators.h"
#include "desk/mainwnd/main_frame.h"

namespace {

void StartLoadWatch(int id, const std::wstring& url) {
    if (LoadWatchdog* watchdog = GetMainFrameParts().watchdog) {
        watchdog->StartLoadWatch(id, url);
    }
}

void MakeOnlyActive(WebClient& client, int section) {
    for (unsigned char& active : client.m_SectionActive) {
        active = 0;
    }
    client.m_SectionActive[section] = 1;
}

void SetPending(WebClient& client, bool msct, bool grzx, bool mxhj) {
    client.m_SectionPending[0] = msct;
    client.m_SectionPending[1] = grzx;
    client.m_SectionPending[2] = mxhj;
}

}  // namespace

void MainFrame::OnClick(DuiLib::TNotifyUI& msg) {
    // The caption buttons first.
    WindowImplBase::OnClick(msg);
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (g_WebClient) {
        SetPending(*g_WebClient, name == L"msct", name == L"grzx", name == L"mxhj");
    }
    if (!OnSectionTabClick(name)) {
        return;
    }
    if (name == L"loginBtn") {
        win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
    } else if (name == L"registerBtn" || name == L"ButtonRigister") {
        win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 2, 0);
    }
}

// The section tabs. False when the click guard refused a repeated click,
// which ends the click's handling.
bool MainFrame::OnSectionTabClick(const DuiLib::CDuiString& name) {
    const MainFrameParts& parts = GetMainFrameParts();
    WebClient* client = g_WebClient.get();
    // Navigates a section: its area, the browsers laid out, its page.
    auto navigate = [&](int area, const std::wstring& url, int kind) {
        ShowArea(area);
        LayoutCurrentBrowser();
        if (client) {
            NavigateTab(url, client->m_SectionLoaded, kind);
        }
    };
    auto loaded = [&](int kind) { return client && client->m_SectionLoaded[kind] != 0; };
    const std::wstring root = ServiceRootW();

    if (name == L"sy") {
        bool accepted = AllowTabClick(L"检测");
        if (client) {
            client->m_PendingPopupKind = 0;
        }
        if (accepted) {
            LoadHomePage();
        }
        return accepted;
    }
    if (name == L"tx") {
        bool accepted = AllowTabClick(L"选题");
        if (client) {
            client->m_PendingPopupKind = 1;
        }
        if (!accepted) {
            return false;
        }
        const std::wstring url = root + L"/html/xt/index.html";
        if (g_CurrentTab == 1 || !loaded(1)) {
            StartLoadWatch(1, url);
        }
        m_TabTitle = L"选题";
        if (client) {
            MakeOnlyActive(*client, 1);
        }
        navigate(6, url, 1);
        g_CurrentTab = 1;
        SetTabFlag("tx", true);
        return true;
    }
    if (name == L"msct") {
        bool accepted = AllowTabClick(L"名师辅导");
        if (client) {
            client->m_PendingPopupKind = 2;
        }
        if (g_CurrentTab != 2) {
            g_LastTabClickTime = 0xFFFFFFFF;
        }
        if (!accepted) {
            return false;
        }
        const std::wstring url = MsctHomeUrl();
        if (client) {
            MakeOnlyActive(*client, 2);
            SetPending(*client, true, false, false);
        }
        if (g_CurrentTab == 2 || !loaded(2)) {
            StartLoadWatch(2, url);
        }
        navigate(7, url, 2);
        g_CurrentTab = 2;
        m_TabTitle = L"名师辅导";
        return true;
    }
    if (name == L"mxhj") {
        bool accepted = AllowTabClick(L"名校好卷");
        if (client) {
            client->m_PendingPopupKind = 3;
        }
        if (!accepted) {
            return false;
        }
        if (parts.pages) {
            parts.pages->OnFamousSchoolTab(*this);
        } else {
            // The native famous-school page comes with its own code; until
            // then its section shows its empty header.
            HideAllBrowsers();
            ShowArea(3);
            SetTabFlag("mxhj", false);
        }
        m_TabTitle = L"名校好卷";
        g_CurrentTab = 3;
        return true;
    }
    if (name == L"znjf") {
        if (!AllowTabClick(L"智能教辅")) {
            return false;
        }
        if (parts.pages) {
            parts.pages->ShowCodeSearchPage(*this);
        } else {
            HideAllBrowsers();
            ShowArea(4);
            if (client) {
                client->m_PendingPopupKind = 4;
            }
        }
        SetTabFlag("znjf", false);
        m_TabTitle = L"智能教辅";
        g_CurrentTab = 4;
        return true;
    }
    if (name == L"ctbj") {
        if (!m_SignedIn) {
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        }
        m_TabTitle = L"错题笔记";
        const std::wstring url = root + L"/html/ctbj/index.html";
        if (client) {
            MakeOnlyActive(*client, 5);
            client->m_SectionPending[1] = 1;
        }
        if (!loaded(5)) {
            StartLoadWatch(5, url);
        }
        navigate(5, url, 5);
        g_CurrentTab = 5;
        return true;
    }
    if (name == L"xfdjq") {
        g_CurrentTab = 6;
        m_TabTitle = L"学费代金券";
        const std::wstring url = root + L"/html/xfdq/index.html";
        if (client) {
            MakeOnlyActive(*client, 6);
            client->m_SectionPending[1] = 1;
        }
        if (!loaded(6)) {
            StartLoadWatch(6, url);
        }
        navigate(6, url, 6);
        return true;
    }
    if (name == L"grzx") {
        g_CurrentTab = 7;
        m_TabTitle = L"个人中心";
        const std::wstring url =
            root + (g_EducationLevel == 1 ? L"/html/grzx/index.html?currentEdu=1"
                                          : L"/html/grzx/index.html?currentEdu=2");
        if (client) {
            MakeOnlyActive(*client, 7);
            client->m_SectionPending[1] = 1;
        }
        if (!loaded(7)) {
            StartLoadWatch(7, url);
        }
        navigate(7, url, 7);
        return true;
    }
    return true;
}
