#pragma once

// MirelDesk's one main window: the section tab strip, the browser area and
// the native pages, the account area and the dispatch of the program's
// private window messages. Start-up constructs it and creates its window;
// the window deletes the object after its final message.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/user_settings.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/section_table.h"
#include "desk/browser/web_client.h"
#include "desk/core/session/session.h"
#include "desk/mainwnd/hover_effects.h"
#include "desk/mainwnd/main_frame_controls.h"
#include "desk/mainwnd/startup_tail.h"
#include "desk/shell/account_area.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_list_area.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/native_page_area.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CLogger;
class DisableWnd;
class CFeedBackWnd;
class CPlayVideo;
class LatestVersionRemindWnd;

// Empties the browsers of the main window's client of the code-search
// section's tab (kind 4) and of its video view (kind 53): a blank page under the video page's
// address, its window hidden, so that a video still playing there stops.
void BlankZnjfVideoPages(WebClient* client);

class MainFrame : public SkinWindow,
                  public WebClientOwner,
                  public NativePageArea,
                  public AccountArea,
                  public HomeListArea,
                  public MessageRoutes {
public:
    // The program's session, which outlives the window, and the parts built
    // beside the window (collaborators.h), which outlive it too.
    // `settings` (borrowed) is the run's, and outlives the window.
    MainFrame(Session& session, UserSettings& settings,
              const MainFrameParts& parts = MainFrameParts());
    ~MainFrame() override;

    // MainWindowHost and its roles (NativePageArea, AccountArea,
    // HomeListArea): what the features ask of the window.
    win::HWND GetHWND() const override { return m_hWnd; }
    std::weak_ptr<const void> Lifetime() const override { return m_Lifetime; }
    unsigned OsMajorVersion() const override { return m_OsMajorVersion; }
    const std::wstring& TabTitle() const override { return m_TabTitle; }
    void SetTabTitle(const std::wstring& title) override { m_TabTitle = title; }
    void BlankZnjfVideoPages() override { ::BlankZnjfVideoPages(m_WebClient.get()); }
    Session& Account() override { return m_Account; }
    const Session& Account() const override { return m_Account; }
    bool IsExiting() const override { return m_Exiting != 0; }
    bool IsMemberSignedIn() const override { return m_Account.IsSignedIn(); }
    win::HWND AccountDialog() const override { return m_hAccountDialog; }
    void SetAccountDialog(win::HWND dialog) override { m_hAccountDialog = dialog; }
    win::HWND OverlayWindow() const override;
    void SetOutsidePicture(bool hot, bool force = false) override;
    bool MemberPicturePlace(win::RECT& place) override;
    void ShowSchoolLevel(int level) override;

    // Sections and navigation.
    void CreateMainBrowser();
    void LayoutCurrentBrowser() override;
    // Makes the browser of the kind current and loads the address into it
    // (opening the browser, OpenProgramPopup, when the kind has none yet);
    // with `show`, the browser of the kind is shown and the others hidden.
    // A loaded kind that is not the current section is only switched to.
    void NavigateTab(const std::wstring& url, int kind, bool show = true) override;
    // As NavigateTab without showing or hiding browsers, and without
    // marking a kind above the sections loaded.
    void NavigateTabQuiet(const std::wstring& url, int kind) override;
    // Switches the native containers for an area (a Section's area, or
    // kVideoViewArea).
    void ShowArea(int area) override;
    void LoadHomePage() override;
    // The sections' navigator: the current section and the tab-click guard.
    SectionNavigator& Navigator() override { return m_Navigator; }
    const SectionNavigator& Navigator() const { return m_Navigator; }
    void SetDownloadFolder(const std::wstring& folder) override;
    UserSettings* Settings() const override { return &m_Settings; }
    void LoadMainBrowserPage(const std::wstring& url);
    void LoadHomeSectionPage(const std::wstring& base, const std::wstring& path,
                             const std::wstring& code, const std::wstring& flag);
    void LoadDetectorPage(const std::wstring& code);
    void LoadMainBrowserUrl(const std::wstring& url);
    void SendJsContextClear();
    void ResetTabBrowsers();
    void HideAllBrowsers() override;
    void HideTabBrowsers();
    bool GetTabFlag(const std::string& key) const override;
    void SetTabFlag(const std::string& key, bool value) override;
    void SelectMsctTab() override;
    void OpenMsctPage() override;
    void OpenGrzxPage(bool navigate);
    void OpenXtSection();
    // A province's famous teachers (area id and name texts); the province
    // last opened (SetKeptArea) shows its list again without a reload.
    void OpenAllTeachersPage(const std::wstring& id, const std::wstring& name);
    void SetKeptArea(const std::wstring& id, const std::wstring& name);
    void OpenSchoolPaperPage(int school_id) override;
    void ShowSignedOutControls();
    // The address the personal centre handed over ("grzxReturnUrl", whole),
    // taken once: false when none is pending or it leads off the service.
    bool TakeReturnUrl(std::wstring& url) override;
    void HideDisableWnd() override;
    // Start-up work that need not come before the first page's request: run
    // once the main browser has started loading its page (or, without one,
    // 3 seconds after the window's start-up), one job per turn of the loop.
    void AfterFirstPageRequest(std::function<void()> job);
    // WebClientOwner: the main browser started loading a page.
    void OnMainPageLoading() override;
    // The feedback button: makes the feedback window (owned by this window,
    // centred) or shows the one that is open.
    void OpenFeedbackWindow();
    // The feedback window's question box while one is open, else null.
    DuiLib::HWND FeedbackBoxHwnd() const;
    // The window's browser client: null until the main browser is made.
    WebClient* GetWebClient() const override { return m_WebClient.get(); }
    // WM_MRDK_PAGE_LOAD_TIMEOUT: the section browser of the late load shows
    // the error page under the watched address; every late load is logged.
    void OnLoadTimeout(int id);

    // The overlay made when missing (only with the account windows
    // installed: it lies under them), laid over the window while nobody is
    // signed in and hidden otherwise.
    void LayOverlay() override;
    // The current section's page again, for another member. With
    // `msct_opens_next` (the caller opens the famous-teacher section right
    // after) that section is left to the caller: opened twice at once it
    // would get a second browser while its first is still on its way.
    void ReloadCurrentTab(bool msct_opens_next = false);

    // The program was started by the updater once an update was installed:
    // the updater is not started again. Set before the window is created.
    void SetStartedAfterUpdate(bool after_update) { m_StartedAfterUpdate = after_update; }
    // The window the account windows post to (the window itself once it is
    // made).
    DuiLib::HWND MainHwnd() const { return m_hWndMain; }
    // The parts built elsewhere (collaborators.h), borrowed; a part that is
    // not installed is skipped. Given again, they replace the ones before
    // (withdrawn with an empty set before they go).
    const MainFrameParts& Parts() const { return m_Parts; }
    void SetParts(const MainFrameParts& parts) {
        m_Parts = parts;
        RoutePartMessages();
    }
    // MessageRoutes: the messages the parts take themselves
    // (message_routes.cpp); the pages' rows reach the browser client, which
    // the window lends its table (WebClient::SetOwner), the window messages
    // through HandleMessage.
    bool RouteWindowMessage(win::UINT message, WindowMessageHandler handler) override;
    void AddPageRows(PageRows rows) override;
    // MainWindowHost: the watch over a section page's load, the tray icon.
    void WatchPageLoad(int id, const std::wstring& url) override;
    void UpdateTrayIcon() override;

    // The tray (main_frame_tray.cpp, tray_menu.cpp). A command of the tray
    // menu by its item's name ("showmessage", "showmain", "settings",
    // "download", "update", "about", "exit"); an unknown name does nothing.
    void RunTrayCommand(const std::wstring& name);
    // The code-search subject chooser while it is open, else null.
    win::HWND OpenSubjectChooser() const;
    // The feedback window and the latest-version notice, null when none.
    DuiLib::HWND FeedbackHwnd() const;
    DuiLib::HWND LatestVersionHwnd() const;
    // The "ButtonSwitch" click: the home section's subject back to Chinese
    // and its detector page.
    void ResetHomeSubject(DuiLib::CControlUI* button);

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnDestroy(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                              DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnSize(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                           DuiLib::BOOL& bHandled) override;

    DUI_DECLARE_MESSAGE_MAP()

private:
    friend class MainFrameTestAccess;
    // The skin kit's window (SkinWindow): the kit calls these.
    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    // The router of the skin's notifications (notify_router.cpp): what the
    // window takes before its notification map, then the map.
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void OnSizeChanged(DuiLib::TNotifyUI& msg);
    void OnSelectChanged(DuiLib::TNotifyUI& msg);
    void OnEducationSelClick(DuiLib::TNotifyUI& msg);
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

    // The regions of the skin the window lends the features
    // (desk/shell/control_region.h), which reach them through the host and
    // their roles only.
    ControlRegion MemberArea() override { return m_Controls.MemberArea(); }
    ControlRegion HomeListRegion() override { return m_Controls.HomeListRegion(m_PaintManager); }
    ControlRegion FamousSchoolRegion() override { return m_Controls.FamousSchoolRegion(); }
    ControlRegion CodeSearchRegion() override { return m_Controls.CodeSearchRegion(); }
    // The window's state: its member functions use it, the rest of the
    // program asks through the operations above.
    DuiLib::HWND m_hWndMain = nullptr;
    int m_Initialised = 0;
    unsigned m_OsMajorVersion = 6;
    // The signed-in member (borrowed: the program owns it).
    Session& m_Account;
    // The window follows the session: the overlay goes at once at a
    // sign-in (heard before the parts), the sections follow a sign-in, a
    // failed page sign-in and a sign-out (heard after them).
    Session::Subscription m_OverlayWatch;
    Session::Subscription m_SectionsWatch;
    void OnSessionChange(SessionChange change);
    // A member signed in: the sections are theirs.
    void OnLoginFinished();
    // The start's sign-in window waits for the window the user hid.
    bool m_SignInWaitsForWindow = false;
    UserSettings& m_Settings;
    MainFrameControls m_Controls;
    unsigned char m_ClosingForUpdate = 0;
    // SetStartedAfterUpdate.
    bool m_StartedAfterUpdate = false;
    unsigned char m_Exiting = 0;
    CFeedBackWnd* m_FeedbackWnd = nullptr;
    CPlayVideo* m_VideoWnd = nullptr;
    // Made by the first WM_MRDK_SHOW_LATEST_VERSION, shown by every one.
    std::unique_ptr<LatestVersionRemindWnd> m_LatestVersionWnd;
    std::unique_ptr<DisableWnd> m_DisableWnd;
    int m_NetworkOk = 0;
    std::wstring m_SyFlag = L"2";
    std::wstring m_SubjectCode = L"YW";
    std::wstring m_TabTitle = kSections[kSectionSy].title;
    std::wstring m_KeptAreaId = L"未知";
    std::wstring m_KeptAreaName = L"未知";
    std::map<std::string, bool> m_TabFlags;
    CLogger* m_Logger = nullptr;
    unsigned char m_OutsidePicHot = 0;
    // The hover feedback's remembered controls (hover_effects.h).
    MainFrameHover m_Hover;
    StartupTail m_StartupTail;
    // What Lifetime() hands out: reset first thing in the destructor.
    std::shared_ptr<int> m_Lifetime = std::make_shared<int>(0);
    // The home section's switch button shows its second picture once
    // clicked (set by the home lists).
    bool m_SwitchImageFlag = false;
    // The address the personal centre handed over ("grzxReturnUrl"; UTF-8,
    // whole), with its flag: the window's own page row (page_target.cpp).
    std::string m_ReturnUrlText;
    unsigned char m_ReturnUrlSet = 0;
    void RouteReturnUrl();
    void SetReturnUrl(const std::string& url);
    MainFrameParts m_Parts;
    // What the parts route here (message_routes.h), made anew with the parts.
    std::map<win::UINT, WindowMessageHandler> m_WindowRoutes;
    PageMessageTable m_FeatureRows;
    void RoutePartMessages();
    // The message's route, when it has one: true once it ran.
    bool RunRoutedMessage(DuiLib::UINT message, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);
    // The tray menu's maker of its items, made with the first menu.
    std::unique_ptr<DuiLib::IDialogBuilderCallback> m_TrayMenuBuilder;

    // Made with the main browser; browsers still closing keep it after the
    // window has gone.
    CefRefPtr<WebClient> m_WebClient;
    SectionNavigator m_Navigator;
    // The account window on show (sign-in, sign-up, password recovery),
    // set and cleared by the account windows themselves.
    win::HWND m_hAccountDialog = nullptr;

    void CacheControls();
    void ProbeService();
    // The start-up tail's jobs may run: the first page's request left, or
    // the fallback time passed without a page.
    void ReleaseStartupTail();
    static constexpr win::UINT_PTR kStartupTailTimer = 1003;
    static constexpr win::UINT kStartupTailFallbackMs = 3000;
    bool OnSectionTabClick(const Section& tab);
    // The section tabs' clicks by kind (tab_clicks.cpp), each answering as
    // OnSectionTabClick does.
    bool ClickHomeTab(const Section& tab);
    bool ClickGuardedPageTab(const Section& tab);
    bool ClickFamousSchoolTab(const Section& tab);
    bool ClickCodeSearchTab(const Section& tab);
    bool ClickMemberPageTab(const Section& tab);
    // The click guard of the guarded tabs, which make their kind current
    // also for a refused click.
    bool GuardTabClick(const Section& tab);
    // A section tab with a browser page: its area, the browsers laid out,
    // its page watched when `watch` and navigated to.
    void OpenSectionTab(int kind, const std::wstring& url, bool watch);
    DuiLib::LRESULT OnSectionTabMessage(DuiLib::UINT message, int current);
    void OnMainBrowserCreated();
    // Signed out at start: the home lists and the famous-teacher section.
    void OpenSignedOutSections();
    // The start without a session asks for the sign-in window; a window the
    // user hid meanwhile waits until it is shown again.
    void AskForSignIn();
    // The control clicks beside the section tabs (control_clicks.cpp);
    // false when a refused click ends the handling.
    bool OnControlClick(DuiLib::TNotifyUI& msg, const std::wstring& name);
    void AfterClick(DuiLib::TNotifyUI& msg, const std::wstring& name);
    // HandleMessage's parts (main_frame_messages.cpp): nothing when the
    // message goes on to the skin kit.
    std::optional<DuiLib::LRESULT> HandleDesktopMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                                        DuiLib::LPARAM lParam);
    std::optional<DuiLib::LRESULT> HandleProgramMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                                        DuiLib::LPARAM lParam);
    std::optional<DuiLib::LRESULT> HandleSessionMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                                        DuiLib::LPARAM lParam);
    // Their handlers (main_frame_messages.cpp, private_messages.cpp).
    // OnPointerMoved, OnSystemCommand and OnWindowTimer answer whether the
    // message ends there.
    bool OnWindowTimer(DuiLib::WPARAM id);
    void OnWindowDestroyed();
    void OnWindowMoved();
    bool OnPointerMoved(DuiLib::LPARAM lParam);
    void OnWindowSized(DuiLib::WPARAM kind);
    bool OnSystemCommand(DuiLib::WPARAM command);
    // The user's close choice (the settings' CloseButtonType) is "hide to the tray".
    bool ClosesToTray() const;
    void OnHomePageLoaded();
    void OpenTemporaryFile(DuiLib::WPARAM key, DuiLib::LPARAM open);
    void TellUploadPage(DuiLib::UINT message, DuiLib::WPARAM value);
    // The home page has checked who is signed in (once per run).
    bool m_HomePageChecked = false;
    void ShowLatestVersion();
    void RestoreFromHandOver();
    // The famous-teacher section opened anew in a new browser.
    void ReopenMsctSection();
    void CloseBrowsersForExit();
    std::wstring MsctHomeUrl() const;

    // The tray (tray_window.h has what they do).
    void OnTrayNotify(DuiLib::LPARAM mouse_message);
    void RestoreFromTray();
    void HideToTray();
    void HideToTrayOnClose();
    void OpenTrayMenu();
    void ExitFromTray();
    bool RunWindowMenuCommand(DuiLib::WPARAM command);
    bool HoverFollowsPointer(DuiLib::LPARAM lparam);
    void ShowSubjectChooser(bool show);
    // The overlay lies over the window while nobody is signed in; signed
    // in, it goes.
    void SettleOverlay();
};

// The main window's own skin tags ("SY_frame", "msct_frame", "xt_frame"),
// each built from its skin into the manager; null for every other tag.
// MainFrame::CreateControl answers with it.
DuiLib::CControlUI* CreateMainFrameControl(DuiLib::LPCTSTR pstrClass,
                                           DuiLib::CPaintManagerUI* manager);
