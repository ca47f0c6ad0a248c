#include "desk/mainwnd/main_frame.h"

#include <cwctype>

#include "common/settings/user_settings.h"
#include "common/sysutil/app_folders.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/transfer_windows_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/user_panel_role.h"
#include "desk/shell/video_popup_role.h"
#include "desk/shell/voice_recorder_role.h"
#include "desk/transfer/download_store.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

namespace {

bool EqualsNoCase(const DuiLib::CDuiString& a, const wchar_t* b) {
    return a.CompareNoCase(b) == 0;
}

}  // namespace

MainFrame::MainFrame(Session& session, UserSettings& settings, const MainFrameParts& parts)
    : m_Account(session),
      m_Settings(settings),
      m_Parts(parts),
      m_Sections(*this, *this, m_PaintManager, m_Controls, session, settings, m_Parts,
                 MainSections::WindowHooks{[this] { MarkMemberPageShown(); }}) {
    // The run's download folder is the one saved when the window is made.
    m_Settings.GetDownloadFolder();
    // A close that comes before the settings window is made follows the
    // saved choice too.
    m_CloseChoice = m_Settings.CloseButtonType() != 0 ? 0 : 1;
    if (TransferWindows* transfers = m_Parts.transfers) {
        // The store is the user's, never the shared program folder's.
        transfers->LoadDownloadList(DownloadListFilePath());
        transfers->AttachMainWindow(*this);
    }
    RoutePartMessages();
}

MainFrame::~MainFrame() {
    m_Lifetime.reset();
    m_OverlayWatch.Reset();
    m_SectionsWatch.Reset();
    // The sections withdraw from the browser client as they go.
    if (TransferWindows* transfers = m_Parts.transfers) {
        transfers->CloseUploadWindow();
    }
}

void MainFrame::SetParts(const MainFrameParts& parts) {
    m_Parts = parts;
    // A transfers part given now follows this window as the first one did:
    // without it, its upload window would never be made at a sign-in.
    if (m_Parts.transfers) {
        m_Parts.transfers->AttachMainWindow(*this);
    }
    RoutePartMessages();
}

// Each part the window is given routes its messages anew, so that nothing
// routed outlives the part that handles it. The parts follow the session
// too, each at its stage; the order of the lines here says nothing of
// whom the session tells first.
void MainFrame::RoutePartMessages() {
    m_Routes.Clear();
    // The overlay is a view: it goes once the member's state is complete.
    m_OverlayWatch = m_Account.Listen(SessionStage::kViews, [this](SessionChange change) {
        if (change == SessionChange::kSignedIn) {
            HideDisableWnd();
        }
    });
    m_Sections.RouteReturnUrl(m_Routes);
    const MainFrameParts& parts = m_Parts;
    if (parts.accounts) {
        parts.accounts->RouteMessages(m_Routes, *this);
    }
    if (parts.lists) {
        parts.lists->RouteMessages(m_Routes, *this);
    }
    if (parts.panel) {
        parts.panel->FollowWindow(m_Routes, *this);
    }
    if (parts.recorder) {
        parts.recorder->RouteMessages(m_Routes, *this);
    }
    if (parts.pages) {
        parts.pages->RouteMessages(m_Routes, m_Sections);
    }
    if (parts.transfers) {
        parts.transfers->RouteMessages(m_Routes, *this);
    }
    if (parts.video) {
        parts.video->RouteMessages(m_Routes, *this);
    }
    // The sections hear last, after every part: they reload with the
    // member's level and region in force and the views already theirs.
    m_SectionsWatch = m_Account.Listen(SessionStage::kSections, [this](SessionChange change) {
        if (change == SessionChange::kSignedIn) {
            if (!m_hWnd) {
                OnLoginFinished();
                return;
            }
            m_SendingSignedIn = true;
            win::SendMessageW(m_hWnd, WM_MRDK_SIGNED_IN, 0, 0);
            m_SendingSignedIn = false;
            return;
        }
        m_Sections.OnSessionChange(change);
    });
}

// The end of every sign-in (a sign-in window's, a provider's, the sign-up
// window's, a page's, the automatic one's), on WM_MRDK_SIGNED_IN once the
// parts followed the session: the level, region, lists, panel and upload
// window are the member's already.
int MainFrame::OnLoginFinished() {
    m_Sections.OnLoginFinished();
    // Whatever the sections opened for the member, the overlay stays away
    // from them.
    HideDisableWnd();
    return 1;
}

DuiLib::LPCTSTR MainFrame::GetWindowClassName() const {
    return L"MRDKUIMainFrame";
}

DuiLib::CDuiString MainFrame::GetSkinFile() {
    return L"main_frame.xml";
}

void MainFrame::OnFinalMessage(DuiLib::HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

DuiLib::CControlUI* MainFrame::CreateControl(DuiLib::LPCTSTR pstrClass) {
    return CreateMainFrameControl(pstrClass, &m_PaintManager);
}

DuiLib::CControlUI* CreateMainFrameControl(DuiLib::LPCTSTR pstrClass,
                                           DuiLib::CPaintManagerUI* manager) {
    const DuiLib::CDuiString tag(pstrClass);
    const wchar_t* skin = nullptr;
    if (EqualsNoCase(tag, L"SY_frame")) {
        skin = L"SY_frame.xml";
    } else if (EqualsNoCase(tag, L"msct_frame")) {
        skin = L"msct_frame.xml";
    } else if (EqualsNoCase(tag, L"xt_frame")) {
        skin = L"xt_frame.xml";
    }
    if (!skin) {
        return nullptr;
    }
    DuiLib::CDialogBuilder builder;
    return builder.Create(skin, nullptr, nullptr, manager);
}

DuiLib::LRESULT MainFrame::OnDestroy(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM,
                                     DuiLib::BOOL& bHandled) {
    bHandled = TRUE;
    return 0;
}

DuiLib::LRESULT MainFrame::OnSize(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                  DuiLib::BOOL& bHandled) {
    DuiLib::CControlUI* retrieval = m_Controls.m_RetrievalDialog;
    if (retrieval && retrieval->IsVisible()) {
        DuiLib::RECT pos = retrieval->GetPos();
        pos.bottom = win::HIWORD(static_cast<std::uintptr_t>(lParam)) - 2;
        retrieval->SetPos(pos);
    }
    return WindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
}

void MainFrame::OnSizeChanged(DuiLib::TNotifyUI& msg) {
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (EqualsNoCase(name, L"layout_browser")) {
        m_Sections.LayoutCurrentBrowser();
        WebClient* client = GetWebClient();
        if (client && client->FeedbackWindow()) {
            win::SendMessageW(client->FeedbackWindow(), WM_MRDK_FEEDBACK_BROWSER_LAYOUT, 0, 0);
        }
    }
    if (EqualsNoCase(name, L"xtHorizontalLayout") &&
        m_Sections.GetTabFlag(kSections[kSectionTx].key)) {
        m_Sections.LayoutCurrentBrowser();
    }
    if (NativePages* pages = m_Parts.pages) {
        pages->OnSizeChanged(m_Sections, name.GetData());
    }
}

void MainFrame::OnSelectChanged(DuiLib::TNotifyUI& msg) {
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (name == L"ButtonLoginPic" || name == L"grzx") {
        return;
    }
    if (m_Controls.m_LoginOutsidePic) {
        m_Controls.m_LoginOutsidePic->SetBkImage(L"mainWnd/outsideimg.png");
    }
    m_OutsidePicHot = 0;
}

// The personal centre shows: the picture ring beside the panel stays hot
// until another tab is chosen.
void MainFrame::MarkMemberPageShown() {
    if (m_Controls.m_LoginOutsidePic) {
        m_Controls.m_LoginOutsidePic->SetBkImage(L"mainWnd/outsideImgHover.png");
    }
    m_OutsidePicHot = 1;
}

void MainFrame::OnEducationSelClick(DuiLib::TNotifyUI& msg) {
    AccountWindows* accounts = m_Parts.accounts;
    if (!accounts || !msg.pSender || FeedbackBoxHwnd()) {
        return;
    }
    DuiLib::RECT pos = msg.pSender->GetPos();
    win::POINT at{pos.left, pos.top};
    win::ClientToScreen(m_hWnd, &at);
    accounts->ShowEducationChooser(m_hWnd, at);
}

void MainFrame::UpdateTrayIcon() {
    if (TrayIcon* tray = m_Parts.tray) {
        tray->Update(m_hWnd);
    }
}

win::HWND MainFrame::OverlayWindow() const {
    return m_DisableWnd ? m_DisableWnd->GetHWND() : nullptr;
}

void MainFrame::SetOutsidePicture(bool hot, bool force) {
    if (!hot && !force && m_OutsidePicHot) {
        return;
    }
    if (m_Controls.m_LoginOutsidePic) {
        m_Controls.m_LoginOutsidePic->SetBkImage(hot ? L"mainWnd/outsideimgHover.png"
                                                     : L"mainWnd/outsideimg.png");
    }
}

void MainFrame::HideDisableWnd() {
    if (m_DisableWnd) {
        m_DisableWnd->ShowWindow(false);
    }
}
