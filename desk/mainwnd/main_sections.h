#pragma once

// The main window's sections: the browser client and its browsers, the
// section tabs and their navigator, the native containers each section
// shows, the home section's subject, and the pages that several callers
// open. The window owns one and lends it to the native pages
// (NativePageArea) and to the browser client (WebClientOwner); what is the
// window's own (its handle, the member, its lifetime) it asks the window.

#include <functional>
#include <map>
#include <string>

#include "common/settings/user_settings.h"
#include "desk/browser/section_table.h"
#include "desk/browser/web_client.h"
#include "desk/core/session/session.h"
#include "desk/mainwnd/main_frame_controls.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_list_area.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/native_page_area.h"
#include "platform/duilib/ui_lib.h"

class MainSections : public NativePageArea, public WebClientOwner {
public:
    // What the sections tell their window beyond its host.
    struct WindowHooks {
        // The personal centre shows: the caption's picture ring stays hot.
        std::function<void()> member_page_shown;
    };
    // Everything borrowed is the window's, which owns the sections; `home`
    // is the window as the home lists see it, `parts` the window's parts as
    // they change.
    MainSections(MainWindowHost& window, HomeListArea& home, DuiLib::CPaintManagerUI& skin,
                 MainFrameControls& controls, Session& session, UserSettings& settings,
                 const MainFrameParts& parts, WindowHooks hooks);
    ~MainSections() override;
    MainSections(const MainSections&) = delete;
    MainSections& operator=(const MainSections&) = delete;

    // The host is the window's.
    win::HWND GetHWND() const override { return m_Window.GetHWND(); }
    ControlRegion MemberArea() override { return m_Window.MemberArea(); }
    std::weak_ptr<const void> Lifetime() const override { return m_Window.Lifetime(); }
    bool IsExiting() const override { return m_Window.IsExiting(); }
    bool IsMemberSignedIn() const override { return m_Window.IsMemberSignedIn(); }
    Session& Account() override { return m_Account; }
    const Session& Account() const override { return m_Account; }
    // The client of the main browser and the section browsers; null until
    // the main browser is made.
    WebClient* GetWebClient() const override { return m_WebClient.get(); }
    // The current section and the tab-click guard.
    SectionNavigator& Navigator() override { return m_Navigator; }
    const SectionNavigator& Navigator() const { return m_Navigator; }

    // The main browser, made inside the window's start-up; `rows` are the
    // parts' page rows, which the client answers before its own.
    void CreateMainBrowser(const PageMessageTable* rows);
    // The browsers, laid out where the skin puts them, and the native
    // containers of an area (a Section's area, or kVideoViewArea).
    void LayoutCurrentBrowser() override;
    void HideAllBrowsers() override;
    void HideTabBrowsers();
    void ShowArea(int area) override;
    // Makes the browser of the kind current and loads the address into it
    // (opening the browser, OpenProgramPopup, when the kind has none yet);
    // with `show`, the browser of the kind is shown and the others hidden.
    // A loaded kind that is not the current section is only switched to.
    void NavigateTab(const std::wstring& url, int kind, bool show = true) override;
    // As NavigateTab without showing or hiding browsers, and without
    // marking a kind above the sections loaded.
    void NavigateTabQuiet(const std::wstring& url, int kind) override;
    void WatchPageLoad(int id, const std::wstring& url) override;
    void BlankZnjfVideoPages() override;
    bool GetTabFlag(const std::string& key) const override;
    void SetTabFlag(const std::string& key, bool value) override;
    const std::wstring& TabTitle() const override { return m_TabTitle; }
    void SetTabTitle(const std::wstring& title) override { m_TabTitle = title; }
    ControlRegion FamousSchoolRegion() override { return m_Controls.FamousSchoolRegion(); }
    ControlRegion CodeSearchRegion() override { return m_Controls.CodeSearchRegion(); }

    // WebClientOwner: what the browser client asks of the window.
    void LoadHomePage() override;
    void SetDownloadFolder(const std::wstring& folder) override;
    UserSettings* Settings() const override { return &m_Settings; }

    // The section tabs: a click (false when the click guard refused a
    // repeated one), and the messages that select a section's tab or put
    // the current one's back (1 done, -1 no such tab, 0 not one of them).
    bool OnSectionTabClick(const Section& tab);
    win::LRESULT OnSectionTabMessage(win::UINT message, int current);
    // The home section's pages: the main browser's page, the detector page
    // of a subject, and the subject button of the home lists chosen.
    void LoadMainBrowserPage(const std::wstring& url);
    void LoadDetectorPage(const std::wstring& code);
    void ChooseHomeSubject(const std::wstring& name, const std::wstring& code);
    // The "ButtonSwitch" click: the home section's subject back to Chinese
    // and its detector page (the button's picture is the home lists').
    void ResetHomeSubject();

    // The sections' pages that several callers open.
    void OpenMsctPage();
    void SelectMsctTab();
    void OpenGrzxPage(bool navigate);
    void OpenXtSection();
    // A province's famous teachers (area id and name texts); the province
    // last opened (SetKeptArea) shows its list again without a reload.
    void OpenAllTeachersPage(const std::wstring& id, const std::wstring& name);
    void SetKeptArea(const std::wstring& id, const std::wstring& name);
    void OpenSchoolPaperPage(int school_id) override;
    // The address the personal centre handed over ("grzxReturnUrl", whole),
    // taken once: false when none is pending or it leads off the service.
    bool TakeReturnUrl(std::wstring& url) override;
    // The row of "grzxReturnUrl", the sections' own page message.
    void RouteReturnUrl(MessageRoutes& routes);

    // A member signed in (the window's OnLoginFinished): every section the
    // last member opened goes, the current one and the famous-teacher
    // section open for the new member.
    void OnLoginFinished();
    // The member went: a page's failed sign-in closes the sections the last
    // member opened, a sign-out opens the famous-teacher section.
    void OnSessionChange(SessionChange change);
    // Signed out at start: the home lists and the famous-teacher section.
    void OpenSignedOutSections();
    // The current section's page again, for another member. With
    // `msct_opens_next` (the caller opens the famous-teacher section right
    // after) that section is left to the caller: opened twice at once it
    // would get a second browser while its first is still on its way.
    void ReloadCurrentTab(bool msct_opens_next = false);
    // WM_MRDK_PAGE_LOAD_TIMEOUT: the section browser of the late load shows
    // the error page under the watched address; every late load is logged.
    void OnLoadTimeout(int id);
    // The home page checks who is signed in, once per run.
    void CheckSignedInOnce();

private:
    friend class MainFrameTestAccess;
    void LoadHomeSectionPage(const std::wstring& base, const std::wstring& path,
                             const std::wstring& code, const std::wstring& flag);
    void LoadMainBrowserUrl(const std::wstring& url);
    void SendJsContextClear();
    void ResetTabBrowsers();
    std::wstring MsctHomeUrl() const;
    // The famous-teacher section opened anew in a new browser.
    void ReopenMsctSection();
    void SetReturnUrl(const std::string& url);
    // A section tab with a browser page: its area, the browsers laid out,
    // its page watched when `watch` and navigated to.
    void OpenSectionTab(int kind, const std::wstring& url, bool watch);
    // The section tabs' clicks by kind (section_tabs.cpp), each answering as
    // OnSectionTabClick does.
    bool ClickHomeTab(const Section& tab);
    bool ClickGuardedPageTab(const Section& tab);
    bool ClickFamousSchoolTab(const Section& tab);
    bool ClickCodeSearchTab(const Section& tab);
    bool ClickMemberPageTab(const Section& tab);
    // The click guard of the guarded tabs, which make their kind current
    // also for a refused click.
    bool GuardTabClick(const Section& tab);

    MainWindowHost& m_Window;
    HomeListArea& m_Home;
    DuiLib::CPaintManagerUI& m_PaintManager;
    MainFrameControls& m_Controls;
    Session& m_Account;
    UserSettings& m_Settings;
    const MainFrameParts& m_Parts;
    WindowHooks m_Hooks;

    // Made with the main browser; browsers still closing keep it after the
    // window has gone.
    CefRefPtr<WebClient> m_WebClient;
    SectionNavigator m_Navigator;
    std::map<std::string, bool> m_TabFlags;
    std::wstring m_TabTitle = kSections[kSectionSy].title;
    // The home section's mode ("1" questions, "2" detector) and subject.
    std::wstring m_SyFlag = L"2";
    std::wstring m_SubjectCode = L"YW";
    std::wstring m_KeptAreaId = L"未知";
    std::wstring m_KeptAreaName = L"未知";
    // The address the personal centre handed over ("grzxReturnUrl"; UTF-8,
    // whole), with its flag.
    std::string m_ReturnUrlText;
    unsigned char m_ReturnUrlSet = 0;
    // The home page has checked who is signed in (once per run).
    bool m_HomePageChecked = false;
};
