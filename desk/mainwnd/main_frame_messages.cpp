// The main window's window messages, its close handling and the private
// messages of its start-up and section tabs.

#include "desk/browser/js_invoke.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/page_transfer.h"
#include "desk/core/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/sysutil/app_folders.h"
#include "desk/core/sysutil/path_join.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/program/secondary_windows.h"
#include "desk/shell/collaborators.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "desk/ui/right_bottom_alert.h"

namespace {

constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";

}  // namespace

DuiLib::LRESULT MainFrame::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                         DuiLib::LPARAM lParam) {
    const MainFrameParts& parts = GetMainFrameParts();
    DuiLib::LRESULT own_result = 0;
    if (HandleFrameWindowMessage(*this, uMsg, wParam, lParam, &own_result)) {
        return own_result;
    }
    switch (uMsg) {
        case win::WM_DESTROY:
            if (parts.watchdog) {
                parts.watchdog->Stop();
            }
            win::KillTimer(m_hWnd, 1002);
            if (parts.tray) {
                parts.tray->Remove(m_hWnd);
            }
            if (m_ClosingForUpdate) {
                m_ClosingForUpdate = 0;
            } else if (win::HWND updater = win::FindWindowW(kUpdaterWindowClass, nullptr)) {
                win::PostMessageW(updater, win::WM_CLOSE, 0, 0);
            }
            return 1;
        case win::WM_MOVE:
            if (m_DisableWnd) {
                m_DisableWnd->FollowOwner();
            }
            if (parts.accounts) {
                parts.accounts->HideChangeUser();
            }
            break;
        case win::WM_MOUSEMOVE:
            if (parts.accounts) {
                const win::POINT at{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
                DuiLib::CControlUI* control = m_PaintManager.FindControl(at);
                parts.accounts->OnPointerOver(
                    *this, control ? std::wstring(control->GetName().GetData()) : std::wstring());
            }
            break;
        case win::WM_SIZE: {
            if (parts.lists) {
                parts.lists->OnWindowChange(*this, wParam == win::SIZE_MINIMIZED
                                                       ? HomeLists::WindowChange::kMinimised
                                                       : HomeLists::WindowChange::kRestored);
            }
            const Section* current = FindSectionByTitle(m_TabTitle);
            if (current && GetTabFlag(current->key)) {
                LayoutCurrentBrowser();
            }
            if (m_Navigator.CurrentTab() == kSectionSy) {
                win::PostMessageW(m_hWnd, WM_MRDK_REFRESH_HOME_LIST, 0, 0);
            }
            if (m_DisableWnd) {
                m_DisableWnd->FollowOwner();
            }
            break;
        }
        case win::WM_COPYDATA:
            RestoreFromHandOver();
            return 1;
        case win::WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == win::SC_CLOSE && m_CloseChoice == 0) {
                HideToTray(*this);
                return 1;
            }
            if ((wParam & 0xFFF0) == win::SC_RESTORE) {
                if (!m_Account.m_SignedIn && m_DisableWnd) {
                    m_DisableWnd->ShowOverOwner();
                }
                if (g_hAccountDialog && win::IsWindow(g_hAccountDialog)) {
                    win::ShowWindow(g_hAccountDialog, win::SW_SHOWNORMAL);
                } else if (m_Account.m_SignedIn) {
                    HideDisableWnd();
                }
            }
            break;
        case win::WM_TIMER:
            if (wParam == kStartupTailTimer) {
                ReleaseStartupTail();
                return 0;
            }
            if (parts.lists) {
                parts.lists->OnTimer(*this, wParam);
            }
            break;
        case win::WM_SHOWWINDOW:
            if (parts.lists) {
                parts.lists->OnWindowChange(*this, wParam ? HomeLists::WindowChange::kShown
                                                          : HomeLists::WindowChange::kHidden);
            }
            break;
        case win::WM_PAINT:
            if (parts.lists) {
                // What shows, and how far the lists reach, is known once
                // the window is laid out and painted.
                const DuiLib::LRESULT painted = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
                parts.lists->OnWindowChange(*this, HomeLists::WindowChange::kPainted);
                return painted;
            }
            break;
        default:
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// A refused second start asks for the window: back from the taskbar or the
// tray, in front.
void MainFrame::RestoreFromHandOver() {
    if (win::IsIconic(m_hWnd)) {
        win::SwitchToThisWindow(m_hWnd, FALSE);
        win::SendMessageW(m_hWnd, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    } else if (!win::IsWindowVisible(m_hWnd)) {
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW);
        // Shown this way the window is also activated, in front.
        win::SetForegroundWindow(m_hWnd);
        if (g_hAccountDialog && win::IsWindow(g_hAccountDialog)) {
            win::ShowWindow(g_hAccountDialog, win::SW_SHOWNORMAL);
        }
    }
    if (!m_Account.m_SignedIn) {
        if (m_DisableWnd) {
            m_DisableWnd->ShowOverOwner();
        }
    } else {
        HideDisableWnd();
    }
}

DuiLib::LRESULT MainFrame::OnClose(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM,
                                   DuiLib::BOOL& bHandled) {
    const auto request = static_cast<MainWindowClose>(wParam);
    if (request == MainWindowClose::kForUpdate) {
        m_ClosingForUpdate = 1;
    }
    const bool real_close = request == MainWindowClose::kClose ||
                            request == MainWindowClose::kForUpdate ||
                            request == MainWindowClose::kExit;
    if (!real_close && m_CloseChoice == 0) {
        // Hidden to the tray: the window stays, and comes back from there.
        HideToTrayOnClose(*this);
        bHandled = TRUE;
        return 0;
    }
    // The video pop-up's browser is none of the browser client's: it goes
    // first, as with the tray's exit, instead of outliving the loop.
    if (VideoPopup* video = GetMainFrameParts().video) {
        video->CloseVideo();
    }
    CloseBrowsersForExit();
    bHandled = TRUE;
    return 0;
}

// The exit: every browser is closed through the browser layer first; the
// last one to go ends the message loop, and start-up then destroys this
// window. Without any browser the loop ends at once.
void MainFrame::CloseBrowsersForExit() {
    win::ShowWindow(m_hWnd, win::SW_HIDE);
    HideDisableWnd();
    // An open account window goes first, so that its modal loop ends with
    // it: the end of the message loop would leave the window without its
    // object, which lives only as long as that loop.
    if (g_hAccountDialog && win::IsWindow(g_hAccountDialog)) {
        win::DestroyWindow(g_hAccountDialog);
    }
    if (!g_WebClient || g_WebClient->BrowserCount() == 0) {
        CefQuitMessageLoop();
        return;
    }
    WebClient& client = *g_WebClient;
    if (client.m_IsClosing) {
        return;
    }
    if (client.m_CookieManager) {
        client.m_CookieManager->FlushStore(g_WebClient.get());
    }
    std::vector<CefRefPtr<CefBrowser>> browsers;
    for (const auto& entry : client.m_Sections.Browsers()) {
        browsers.push_back(entry.second);
    }
    if (client.m_Browser) {
        browsers.push_back(client.m_Browser);
    }
    for (const CefRefPtr<CefBrowser>& browser : browsers) {
        browser->GetHost()->CloseBrowser(true);
    }
}

DuiLib::LRESULT MainFrame::HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                               DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    const MainFrameParts& parts = GetMainFrameParts();
    for (const SectionTabMessages& messages : kSectionTabMessages) {
        if (uMsg == messages.select || uMsg == messages.restore) {
            bHandled = TRUE;
            return OnSectionTabMessage(messages, uMsg, static_cast<int>(wParam));
        }
    }
    switch (uMsg) {
        case WM_MRDK_MAIN_BROWSER_CREATED:
            OnMainBrowserCreated();
            bHandled = m_Account.m_AutoSignInResult == 0;
            return 1;
        case WM_MRDK_HOME_PAGE_LOADED: {
            // Once per run the home page checks who is signed in.
            static bool checked = false;
            bHandled = TRUE;
            if (!checked && g_WebClient && g_WebClient->m_Browser) {
                checked = true;
                SendJsInvoke(g_WebClient->m_Browser, "checkUserj", 0);
            }
            return 1;
        }
        case WM_MRDK_ACCOUNT_CHANGED:
            if (m_Navigator.CurrentTab() == kSectionZnjf && parts.pages) {
                parts.pages->ReloadSearchHistory(*this);
            }
            HideDisableWnd();
            return 1;
        case WM_MRDK_REFRESH_HOME_LIST:
            if (parts.lists) {
                parts.lists->RefreshListPage(*this);
            }
            return 1;
        case WM_MRDK_ZNJF_PAGE_LOADED:
            HideTabBrowsers();
            return 1;
        case WM_MRDK_RECORD_START:
            bHandled = TRUE;
            StartVoiceAnswerRecording();
            return 1;
        // From the updater: the installed version is the newest, or an
        // update is installed and the program may restart.
        case WM_MRDK_SHOW_LATEST_VERSION:
            bHandled = TRUE;
            ShowLatestVersion();
            return 1;
        case WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT:
            bHandled = TRUE;
            CreateRightBottomAlert(m_hWnd);
            return 1;
        case WM_MRDK_PAGE_LOAD_TIMEOUT: {
            // The main browser's first page is watched as -1; it counts as
            // the home section's.
            const int id = static_cast<int>(wParam);
            OnLoadTimeout(id == -1 ? kSectionSy : id);
            return 1;
        }
        case WM_MRDK_SHOW_ACCOUNT_DIALOG:
            bHandled = TRUE;
            if (parts.accounts) {
                parts.accounts->ShowAccountDialog(*this, static_cast<int>(wParam),
                                                  static_cast<int>(lParam));
            }
            return 1;
        case WM_MRDK_SIGNED_OUT:
            ShowDefaultUserPicture();
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 1);
            return 1;
        case WM_MRDK_SIGNED_IN:
            OnLoginFinished();
            return 1;
        case WM_MRDK_LOGOUT_REQUEST:
            LogInfo(GetLogger(L"MirelDesk"), L"开始注销");
            if (m_Account.m_SignedIn) {
                Logout();
            } else {
                LogInfo(GetLogger(L"MirelDesk"), L"没有登录，不能注销");
            }
            return 1;
        case WM_MRDK_CHANGE_USER_REQUEST:
            if (parts.accounts) {
                parts.accounts->ChangeUser(*this);
            }
            return 1;
        case WM_MRDK_CLOSE_USER_CARD:
            if (parts.accounts) {
                parts.accounts->CloseUserCard(*this);
            }
            return 1;
        case WM_MRDK_EDUCATION_CHOSEN:
            if (parts.accounts) {
                parts.accounts->SetEducation(*this, static_cast<int>(wParam), true);
            }
            return 1;
        case WM_MRDK_MXHJ_SCHOOL_FOLLOWED:
            if (parts.pages) {
                parts.pages->OnSchoolFollowed(*this);
            }
            return 1;
        case WM_MRDK_MXHJ_INTRO_OPENED:
            m_IntroOpened = 1;
            return 1;
        case WM_MRDK_MXHJ_SCHOOL_PAPER_ARG:
        case WM_MRDK_GRZX_RETURN_URL:
            return OnPageTextMessage(uMsg, wParam);
        default:
            bHandled = FALSE;
            return HandlePrivateMessage(uMsg, wParam, lParam, bHandled) ? 1 : 0;
    }
}

// One latest-version window, made once (again if its window has gone) and
// shown in the middle of the screen each time.
void MainFrame::ShowLatestVersion() {
    if (!m_LatestVersionWnd || !win::IsWindow(m_LatestVersionWnd->GetHWND())) {
        m_LatestVersionWnd = std::make_unique<LatestVersionRemindWnd>();
        m_LatestVersionWnd->Create(m_hWnd, L"提示窗口", 0x96C80000, 0, 0, 0, 600, 320);
    }
    m_LatestVersionWnd->ShowCentered();
}

void MainFrame::OnLoadTimeout(int id) {
    // The main browser (ids -1 and 0) is not among the section browsers:
    // a late home page is only logged.
    if (g_WebClient && FindLoadWatch(id, nullptr)) {
        if (CefRefPtr<CefBrowser> browser = g_WebClient->m_Sections.BrowserOf(id)) {
            g_WebClient->ShowLoadTimeoutPage(browser->GetMainFrame(), id);
        }
    }
    LogWarn(m_Logger ? m_Logger : GetLogger(L"MirelDesk"), L"加载URL：%d超时！", id);
}

// A text a page handed over (see TakePostedText): the window owns it now.
DuiLib::LRESULT MainFrame::OnPageTextMessage(DuiLib::UINT message, DuiLib::WPARAM wParam) {
    std::unique_ptr<std::string> text = TakePostedText(wParam);
    if (!text) {
        return 1;
    }
    if (message == WM_MRDK_GRZX_RETURN_URL) {
        OpenGrzxPage(false);
        m_ReturnUrlText = *text;
        m_ReturnUrlSet = 1;
    } else {
        m_SchoolPaperText = *text;
        m_SchoolPaperSet = 1;
    }
    return 1;
}

// A section's page is on show in its own browser (select: its tab alone),
// or a load elsewhere puts the current section's tab back (restore).
DuiLib::LRESULT MainFrame::OnSectionTabMessage(const SectionTabMessages& messages,
                                               DuiLib::UINT message, int current) {
    if (message == messages.restore) {
        // The video view is the code-search section's; a number that is no
        // tab puts the current section's tab back instead.
        auto tab_of = [](int tab) { return tab == kVideoPageKind ? int{kSectionZnjf} : tab; };
        if (m_Controls.SelectQuickbarItem(tab_of(current), messages.kind) ||
            m_Controls.SelectQuickbarItem(tab_of(m_Navigator.CurrentTab()), messages.kind)) {
            return 1;
        }
        return -1;
    }
    if (messages.kind == kSectionGrzx) {
        m_TabTitle = kSections[kSectionGrzx].title;
        if (m_Controls.m_LoginOutsidePic) {
            m_Controls.m_LoginOutsidePic->SetBkImage(L"mainWnd/outsideImgHover.png");
        }
        m_OutsidePicHot = 1;
    }
    return m_Controls.SelectQuickbarItem(messages.kind) ? 1 : -1;
}

// The first browser exists: with a session from the automatic sign-in it is
// applied; otherwise the content waits under the overlay, the famous-teacher
// section opens and the sign-in window is asked for.
void MainFrame::OnMainBrowserCreated() {
    const MainFrameParts& parts = GetMainFrameParts();
    if (m_Account.m_AutoSignInResult != 0) {
        if (parts.accounts) {
            parts.accounts->ApplyLoginSession(*this);
        }
        return;
    }
    LayOverlay();
    LayoutCurrentBrowser();
    if (parts.lists) {
        parts.lists->LoadHomeLists(*this, 1);
    }
    if (m_Navigator.CurrentTab() != kSectionMsct) {
        m_Navigator.LetNextTabClickPass();
    }
    const Section& msct = kSections[kSectionMsct];
    if (g_WebClient) {
        SectionState& sections = g_WebClient->m_Sections;
        sections.SetCurrentKind(kSectionMsct);
        sections.SetOnlyPending(kSectionMsct);
        OpenSectionTab(
            kSectionMsct, MsctHomeUrl(),
            m_Navigator.CurrentTab() == kSectionMsct || !sections.IsLoaded(kSectionMsct));
    }
    m_Navigator.SetCurrentTab(kSectionMsct);
    m_TabTitle = msct.title;
    // The sign-in window opens once the first page has been asked for.
    AfterFirstPageRequest([this] { win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0); });
}

void MainFrame::LayOverlay() {
    // The overlay lies under the account windows; without them it would
    // only lock the user out of the window.
    if (!m_DisableWnd && GetMainFrameParts().accounts) {
        m_DisableWnd = std::make_unique<DisableWnd>(m_hWnd);
        if (!m_DisableWnd->CreateOverlay()) {
            m_DisableWnd.reset();
        }
    }
    if (!m_DisableWnd) {
        return;
    }
    if (!m_Account.m_SignedIn) {
        m_DisableWnd->ShowOverOwner();
    } else {
        m_DisableWnd->ShowWindow(false);
    }
}

// A section page's record button was pressed (its web process asked the
// browser client, which posted the message here): the spoken answer is
// recorded into the per-user data folder.
void MainFrame::StartVoiceAnswerRecording() {
    g_VoiceAnswerFile = mirel::JoinPath(GetAppDataDir(), L"mr.mp3");
    if (VoiceRecorder* recorder = GetMainFrameParts().recorder) {
        recorder->StartRecording(g_VoiceAnswerFile);
    }
}

void MainFrame::SetDownloadFolder(const std::wstring& folder) {
    m_DownloadFolder = folder;
    ShowSettingsDownloadPath(m_DownloadFolder);
}
