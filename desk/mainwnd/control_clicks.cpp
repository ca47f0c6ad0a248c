// The clicks on the main window: the caption buttons, then the section tabs
// (the sections', section_tabs.cpp), then the controls beside them, one
// table from a control's name to its action. The province buttons go by
// their text, which the strip relabels. The native pages' controls are
// theirs; the window only asks for a sign-in first where theirs needs one.

#include <cstdlib>
#include <iterator>
#include <string>

#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "common/settings/settings_file.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/user/provinces.h"
#include "desk/core/user/subjects.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/user_panel_role.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace {

using ClickAction = void (*)(MainFrame& frame, DuiLib::TNotifyUI& click);

struct ClickRow {
    const wchar_t* name;
    ClickAction action;
};

// The personal-centre shortcuts: the page's flag, and whether it needs a
// member signed in.
struct Shortcut {
    const wchar_t* button;
    int flag;
    bool needs_sign_in;
};

constexpr Shortcut kShortcuts[] = {
    {L"favouriteBtn", 1, true},
    {L"login_favouriteBtn", 1, true},
    {L"accountBtn", 5, true},
    {L"login_accountBtn", 5, true},
    {L"serviceBtn", 3, true},
    {L"login_serviceBtn", 3, true},
    {L"login_PersonalInfoBtn", 2, false},
    {L"schoolInfoComBtn", 2, false},
};

// The native pages' controls that need a member signed in; signed out, the
// sign-in window opens instead.
constexpr const wchar_t* kSignInFirst[] = {
    L"CancelAttentionButton", L"AttentionButton", L"ButtonCareMXHJ",
    L"ButtonCareMXHJ1",       L"btnZNJFOK",
};

// The user panel's controls that open the personal centre.
constexpr const wchar_t* kPanelRows[] = {
    L"ButtonLoginPic",     L"LoginSchoolLabel", L"loginGradeLabel",
    L"loginTeacherSchool", L"loginKeMu",        L"ChangeCount",
};

// The areas of the pages that are no section's own.
constexpr int kTeacherPagesArea = 8;
constexpr int kPersonalCentreArea = 7;

void PostToWindow(MainFrame& frame, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
    win::PostMessageW(frame.GetHWND(), message, wparam, lparam);
}

void AskSignIn(MainFrame& frame) {
    PostToWindow(frame, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
}

DuiLib::CControlUI* ParentOf(DuiLib::CControlUI* control, int generations) {
    for (int i = 0; control && i < generations; ++i) {
        control = control->GetParent();
    }
    return control;
}

void OpenWebsite(MainFrame& frame, DuiLib::TNotifyUI&) {
    if (WebClient* client = frame.GetWebClient()) {
        client->OpenWithDefaultBrowser(win::FromSystemPath(mirel::ProductSite()));
    }
}

// Signed out locally whatever the service says: with the service there
// the page tells it and comes back with its own sign-out; without, the
// window signs the member out itself. The member area's controls are the
// user panel's.
void SignOut(MainFrame& frame, DuiLib::TNotifyUI&) {
    if (mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str())) {
        if (WebClient* client = frame.GetWebClient(); client && client->GetBrowser()) {
            SendJsInvoke(client->GetBrowser(), "checkOuts", 0);
        }
    } else {
        // The account side's sign-out, while a member is signed in.
        win::SendMessageW(frame.GetHWND(), WM_MRDK_LOGOUT_REQUEST, 0, 0);
    }
    if (UserPanel* panel = frame.Parts().panel) {
        panel->ShowSignedOutControls(frame);
    }
}

// The recommended lists' tabs, which are the home lists' controls.
void ShowRecommendedList(MainFrame& frame, bool teachers) {
    if (HomeLists* lists = frame.Parts().lists) {
        lists->ShowRecommendedList(frame, teachers);
    }
}

// A teacher of the recommended list: the item's name is the teacher's
// member id, its user data the subject.
void OpenTeacher(MainFrame& frame, DuiLib::CControlUI* item) {
    if (item) {
        MainSections& sections = frame.Sections();
        sections.ShowArea(kTeacherPagesArea);
        sections.LayoutCurrentBrowser();
        const std::wstring url =
            ServiceRootW() + L"/html/msct/teacherinfo/teacherindex.html?famous_id=" +
            QueryText(item->GetName().GetData()) + L"&subject=" +
            QueryText(item->GetUserData().GetData()) + L"&umid=" +
            QueryText(frame.Account().UserIdText()) + L"&mtype=3&comeback=0&source=1";
        sections.Navigator().SetCurrentTab(kSectionMsct);
        sections.NavigateTab(url, kSectionMsct);
    }
    frame.Navigator().SetCurrentTab(kSectionMsct);
    PostToWindow(frame, WM_MRDK_GRZX_TAB_RESTORE, kSectionMsct, 0);
}

// A school of the recommended list: the item's name is the school's id.
void OpenSchool(MainFrame& frame, DuiLib::CControlUI* item) {
    if (!item) {
        return;
    }
    const int school_id = std::atoi(win::ToSystemPath(item->GetName().GetData()).c_str());
    MainSections& sections = frame.Sections();
    sections.Navigator().SetCurrentTab(kSectionMxhj);
    sections.SetTabTitle(kSections[kSectionMxhj].title);
    if (NativePages* pages = frame.Parts().pages) {
        pages->OnRecommendedSchool(sections, school_id);
    }
    sections.SetTabFlag(kSections[kSectionMxhj].key, true);
    sections.OpenSchoolPaperPage(school_id);
    PostToWindow(frame, WM_MRDK_GRZX_TAB_RESTORE, kSectionMxhj, 0);
}

void OpenArea(MainFrame& frame, const std::wstring& id, const std::wstring& name) {
    frame.Sections().OpenAllTeachersPage(id, name);
    frame.Sections().SetKeptArea(id, name);
}

const ClickRow kClickRows[] = {
    {L"fdbkbtn", [](MainFrame& f, DuiLib::TNotifyUI&) { f.OpenFeedbackWindow(); }},
    {L"OfWebsiteBtn", OpenWebsite},
    {L"loginBtn", [](MainFrame& f, DuiLib::TNotifyUI&) { AskSignIn(f); }},
    {L"registerBtn",
     [](MainFrame& f, DuiLib::TNotifyUI&) { PostToWindow(f, WM_MRDK_SHOW_ACCOUNT_DIALOG, 2, 0); }},
    {L"ButtonRigister",
     [](MainFrame& f, DuiLib::TNotifyUI&) { PostToWindow(f, WM_MRDK_SHOW_ACCOUNT_DIALOG, 2, 0); }},
    {L"logoutBtn", SignOut},
    {L"ButtonSwitch", [](MainFrame& f, DuiLib::TNotifyUI&) { f.Sections().ResetHomeSubject(); }},
    {L"recommendteacher", [](MainFrame& f, DuiLib::TNotifyUI&) { ShowRecommendedList(f, true); }},
    {L"recommendschool", [](MainFrame& f, DuiLib::TNotifyUI&) { ShowRecommendedList(f, false); }},
    {L"teacher_ico",
     [](MainFrame& f, DuiLib::TNotifyUI& c) { OpenTeacher(f, ParentOf(c.pSender, 1)); }},
    {L"teacher_name",
     [](MainFrame& f, DuiLib::TNotifyUI& c) { OpenTeacher(f, ParentOf(c.pSender, 2)); }},
    {L"school_name",
     [](MainFrame& f, DuiLib::TNotifyUI& c) { OpenSchool(f, ParentOf(c.pSender, 1)); }},
    {L"ButtonLeft",
     [](MainFrame& f, DuiLib::TNotifyUI&) {
         if (HomeLists* lists = f.Parts().lists) {
             lists->ScrollProvinceStrip(f, true);
         }
     }},
    {L"ButtonRight",
     [](MainFrame& f, DuiLib::TNotifyUI&) {
         if (HomeLists* lists = f.Parts().lists) {
             lists->ScrollProvinceStrip(f, false);
         }
     }},
    {L"ButtonSee", [](MainFrame& f, DuiLib::TNotifyUI&) { OpenArea(f, L"", L""); }},
    {L"closebtn",
     [](MainFrame& f, DuiLib::TNotifyUI&) {
         if (!f.Account().IsSignedIn()) {
             f.HideDisableWnd();
         }
         if (f.AccountDialog() && win::IsWindow(f.AccountDialog())) {
             win::ShowWindow(f.AccountDialog(), win::SW_HIDE);
         }
     }},
    {L"ButtonSwitchLogin",
     [](MainFrame& f, DuiLib::TNotifyUI& c) {
         AccountWindows* accounts = f.Parts().accounts;
         if (!accounts || !c.pSender) {
             return;
         }
         // The pop-up opens under the member's name.
         DuiLib::CControlUI* name = f.GetPaintManager()->FindControl(L"ChangeCount");
         const DuiLib::RECT pos = (name ? name : c.pSender)->GetPos();
         win::POINT at{pos.left, pos.bottom};
         win::ClientToScreen(f.GetHWND(), &at);
         accounts->ToggleChangeUser(f.GetHWND(), at);
     }},
};

template <typename Row, std::size_t N, typename Key>
const Row* FindRow(const Row (&rows)[N], Key key, const std::wstring& name) {
    for (const Row& row : rows) {
        if (name == row.*key) {
            return &row;
        }
    }
    return nullptr;
}

// The province of the home lists' button text; null for any other text.
const Province* FindHomeProvince(const std::wstring& text) {
    for (const Province* province = ProvincesBegin(); province != ProvincesEnd(); ++province) {
        if (province->on_home_lists && text == province->name) {
            return province;
        }
    }
    return nullptr;
}

bool OnNativePageClick(MainFrame& frame, DuiLib::TNotifyUI& click) {
    NativePages* pages = frame.Parts().pages;
    return pages && pages->OnPageClick(frame.Sections(), click);
}

bool IsOneOf(const std::wstring& name, const wchar_t* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (name == names[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MainFrame::OnClick(DuiLib::TNotifyUI& msg) {
    // The caption buttons first.
    WindowImplBase::OnClick(msg);
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    const Section* tab = FindSectionByKey(win::ToSystemPath(name.GetData()));
    if (WebClient* client = GetWebClient()) {
        // A click on the msct, grzx or mxhj tab marks that section's page as
        // asked for; any other click clears the three marks.
        client->Sections().SetOnlyPending(tab ? static_cast<int>(tab->kind) : kPopupNone);
    }
    if (tab && !m_Sections.OnSectionTabClick(*tab)) {
        return;
    }
    const std::wstring clicked = name.GetData();
    if (!OnControlClick(msg, clicked)) {
        return;
    }
    AfterClick(msg, clicked);
}

void MainFrame::OpenFeedbackWindow() {
    if (m_FeedbackWnd) {
        if (win::IsWindow(m_FeedbackWnd->GetHWND())) {
            win::ShowWindow(m_FeedbackWnd->GetHWND(), win::SW_SHOWNORMAL);
        }
        return;
    }
    // The window tells when it is gone; it deletes itself then.
    auto* feedback =
        new CFeedBackWnd(CFeedBackWnd::Owner{[] { return ReadVersionString(); },
                                             [this] {
                                                 m_FeedbackWnd = nullptr;
                                                 if (WebClient* client = GetWebClient()) {
                                                     client->SetFeedbackWindow(nullptr);
                                                 }
                                             }});
    win::HWND hwnd = feedback->CreateFeedbackWindow(m_hWnd);
    if (!hwnd) {
        delete feedback;
        return;
    }
    m_FeedbackWnd = feedback;
    if (WebClient* client = GetWebClient()) {
        client->SetFeedbackWindow(hwnd);
    }
}

DuiLib::HWND MainFrame::FeedbackBoxHwnd() const {
    return m_FeedbackWnd ? m_FeedbackWnd->FeedbackBoxHwnd() : nullptr;
}

bool MainFrame::OnControlClick(DuiLib::TNotifyUI& msg, const std::wstring& name) {
    if (IsOneOf(name, kPanelRows, std::size(kPanelRows))) {
        // The user panel opens the personal centre, guarded as its tab is.
        if (!m_Sections.Navigator().AllowTabClick(kSections[kSectionGrzx].title)) {
            return false;
        }
        if (m_Account.IsSignedIn()) {
            if (AccountWindows* accounts = m_Parts.accounts) {
                accounts->CloseUserCard(*this);
            }
            m_Sections.OpenGrzxPage(true);
        }
        return true;
    }
    if (const ClickRow* row = FindRow(kClickRows, &ClickRow::name, name)) {
        row->action(*this, msg);
    } else if (const SubjectEntry* subject = FindSubjectByButton(name)) {
        m_Sections.ChooseHomeSubject(subject->name, subject->code);
    } else if (const Shortcut* shortcut = FindRow(kShortcuts, &Shortcut::button, name)) {
        m_Sections.ShowArea(kPersonalCentreArea);
        m_Sections.LayoutCurrentBrowser();
        if (!shortcut->needs_sign_in || m_Account.IsSignedIn()) {
            m_Sections.LoadMainBrowserPage(ServiceRootW() + L"/html/grzx/index.html?flag=" +
                                           std::to_wstring(shortcut->flag));
        }
    } else if (IsOneOf(name, kSignInFirst, std::size(kSignInFirst)) && !m_Account.IsSignedIn()) {
        AskSignIn(*this);
    } else if (!OnNativePageClick(*this, msg) && msg.pSender) {
        const std::wstring text = msg.pSender->GetText().GetData();
        if (const Province* province = FindHomeProvince(text)) {
            OpenArea(*this, std::to_wstring(province->id), province->name);
        }
    }
    return true;
}

// The end of every click that was not refused: a shown change-user pop-up
// goes unless its own button was clicked, so does a province chooser this
// click did not show, and the famous-school introduction is over.
void MainFrame::AfterClick(DuiLib::TNotifyUI& msg, const std::wstring& name) {
    const MainFrameParts& parts = m_Parts;
    if (parts.accounts && name != L"ButtonSwitchLogin") {
        parts.accounts->HideChangeUser();
    }
    if (parts.pages) {
        parts.pages->AfterClick(m_Sections, msg);
    }
}
