#pragma once

// MirelDesk's one main window: its caption, the account area and overlay,
// the tray, the close, and the dispatch of the program's private window
// messages to itself and to its parts. The section tab strip, the browser
// area and the native pages' area are its sections' (main_sections.h).
// Start-up constructs it and creates its window; the window deletes the
// object after its final message.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/user_settings.h"
#include "desk/browser/section_table.h"
#include "desk/browser/web_client.h"
#include "desk/core/session/session.h"
#include "desk/mainwnd/hover_effects.h"
#include "desk/mainwnd/main_frame_controls.h"
#include "desk/mainwnd/main_sections.h"
#include "desk/mainwnd/window_routes.h"
#include "desk/shell/account_area.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_list_area.h"
#include "desk/shell/main_window_host.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CLogger;
class DisableWnd;
class CFeedBackWnd;
class LatestVersionRemindWnd;

class MainFrame : public SkinWindow, public AccountArea, public HomeListArea {
public:
    // The program's session, which outlives the window, and the parts built
    // beside the window (collaborators.h), which outlive it too.
    // `settings` (borrowed) is the run's, and outlives the window.
    MainFrame(Session& session, UserSettings& settings,
              const MainFrameParts& parts = MainFrameParts());
    ~MainFrame() override;

    // MainWindowHost: the window, its browsers and the member.
    // The handle the program's other parts post to (m_hWndMain): the
    // window's own, from its creation on.
    win::HWND GetHWND() const override { return m_hWnd; }
    std::weak_ptr<const void> Lifetime() const override { return m_Lifetime; }
    bool IsExiting() const override { return m_Exiting != 0; }
    bool IsMemberSignedIn() const override { return m_Account.IsSignedIn(); }
    Session& Account() override { return m_Account; }
    const Session& Account() const override { return m_Account; }
    WebClient* GetWebClient() const override { return m_Sections.GetWebClient(); }
    SectionNavigator& Navigator() override { return m_Sections.Navigator(); }

    // AccountArea: the account window on show, the sections the account
    // side opens, the overlay and the caption's member area.
    win::HWND AccountDialog() const override { return m_hAccountDialog; }
    void SetAccountDialog(win::HWND dialog) override { m_hAccountDialog = dialog; }
    void LoadHomePage() override { m_Sections.LoadHomePage(); }
    void OpenMsctPage() override { m_Sections.OpenMsctPage(); }
    void SelectMsctTab() override { m_Sections.SelectMsctTab(); }
    // The overlay made when missing (only with the account windows
    // installed: it lies under them), laid over the window while nobody is
    // signed in and hidden otherwise.
    void LayOverlay() override;
    void HideDisableWnd() override;
    win::HWND OverlayWindow() const override;
    void SetOutsidePicture(bool hot, bool force = false) override;
    bool MemberPicturePlace(win::RECT& place) override;
    void ShowSchoolLevel(int level) override;

    // HomeListArea: the tray icon and the system the lists' rows are drawn
    // for.
    void UpdateTrayIcon() override;
    unsigned OsMajorVersion() const override { return m_OsMajorVersion; }

    // The window's sections (main_sections.h), which it lends the native
    // pages and the browser client.
    MainSections& Sections() { return m_Sections; }
    // The parts built elsewhere (collaborators.h), borrowed; a part that is
    // not installed is skipped. Given again, they replace the ones before
    // (withdrawn with an empty set before they go).
    const MainFrameParts& Parts() const { return m_Parts; }
    void SetParts(const MainFrameParts& parts);
    // The settings window's close options: 0 hides the window to the tray
    // when it is closed ("showhide"), 1 exits ("exitProgram").
    void SetCloseChoice(unsigned char choice) { m_CloseChoice = choice; }
    // The program was started by the updater once an update was installed:
    // the updater is not started again. Set before the window is created.
    void SetStartedAfterUpdate(bool after_update) { m_StartedAfterUpdate = after_update; }
    // The feedback button: makes the feedback window (owned by this window,
    // centred) or shows the one that is open.
    void OpenFeedbackWindow();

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
    // The window's state: its member functions use it, the rest of the
    // program asks through the operations above.
    // 1 when the start-up's probe reached the service.
    int m_NetworkOk = 0;
    unsigned m_OsMajorVersion = 6;
    // The signed-in member (borrowed: the program owns it).
    Session& m_Account;
    // The start's sign-in window waits for the window the user hid.
    bool m_SignInWaitsForWindow = false;
    UserSettings& m_Settings;
    MainFrameControls m_Controls;
    unsigned char m_ClosingForUpdate = 0;
    // 0 hides the window to the tray on close, 1 exits: the saved choice
    // from the moment the window is made, then the settings window's.
    unsigned char m_CloseChoice = 1;
    // SetStartedAfterUpdate.
    bool m_StartedAfterUpdate = false;
    unsigned char m_Exiting = 0;
    CFeedBackWnd* m_FeedbackWnd = nullptr;
    // Made by the first WM_MRDK_SHOW_LATEST_VERSION, shown by every one.
    std::unique_ptr<LatestVersionRemindWnd> m_LatestVersionWnd;
    std::unique_ptr<DisableWnd> m_DisableWnd;
    CLogger* m_Logger = nullptr;
    unsigned char m_OutsidePicHot = 0;
    void MarkMemberPageShown();
    // The window's own hover feedback (hover_effects.h).
    MainFrameHover m_Hover;
    // What Lifetime() hands out: reset first thing in the destructor.
    std::shared_ptr<int> m_Lifetime = std::make_shared<int>(0);
    MainFrameParts m_Parts;
    // What the parts route here, made anew with the parts.
    WindowRoutes m_Routes;
    // The sections, which the window lends the native pages and the browser
    // client: made after everything of the window they borrow.
    MainSections m_Sections;
    // The window follows the session: the overlay, a view, goes at a
    // sign-in; the sections follow a sign-in, a failed page sign-in and a
    // sign-out at the last stage, after every part.
    Session::Subscription m_OverlayWatch;
    Session::Subscription m_SectionsWatch;
    // Set while the window sends itself WM_MRDK_SIGNED_IN: another program's
    // message of that number ends no sign-in.
    bool m_SendingSignedIn = false;
    void RoutePartMessages();
    // A member signed in: the window's own part of it, last (returns 1).
    int OnLoginFinished();
    // The tray menu's maker of its items, made with the first menu.
    std::unique_ptr<DuiLib::IDialogBuilderCallback> m_TrayMenuBuilder;
    // The account window on show (sign-in, sign-up, password recovery),
    // set and cleared by the account windows themselves.
    win::HWND m_hAccountDialog = nullptr;

    void CacheControls();
    void ProbeService();
    void OnMainBrowserCreated();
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
    // OnPointerMoved and OnSystemCommand answer whether the message ends
    // there.
    void OnWindowDestroyed();
    void OnWindowMoved();
    // Shown or hidden (WM_SHOWWINDOW).
    void OnWindowShown(bool shown);
    bool OnPointerMoved(DuiLib::LPARAM lParam);
    // WM_MOUSELEAVE: the hot pictures, the window's and the member area's, rest.
    void OnPointerLeft();
    void OnWindowSized(DuiLib::WPARAM kind);
    bool OnSystemCommand(DuiLib::WPARAM command);
    // The close choice is "hide to the tray".
    bool ClosesToTray() const { return m_CloseChoice == 0; }
    void OpenTemporaryFile(DuiLib::WPARAM key, DuiLib::LPARAM open);
    void TellUploadPage(DuiLib::UINT message, DuiLib::WPARAM value);
    void ShowLatestVersion();
    void RestoreFromHandOver();
    void CloseBrowsersForExit();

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
    // A command of the tray menu by its item's name ("showmessage",
    // "showmain", "settings", "download", "update", "about", "exit"); an
    // unknown name does nothing.
    void RunTrayCommand(const std::wstring& name);
    // The code-search subject chooser, the feedback window, its question
    // box and the latest-version notice while each is open, else null.
    win::HWND OpenSubjectChooser() const;
    DuiLib::HWND FeedbackHwnd() const;
    DuiLib::HWND FeedbackBoxHwnd() const;
    DuiLib::HWND LatestVersionHwnd() const;
    // The overlay lies over the window while nobody is signed in; signed
    // in, it goes.
    void SettleOverlay();
};

// The main window's own skin tags ("SY_frame", "msct_frame", "xt_frame"),
// each built from its skin into the manager; null for every other tag.
// MainFrame::CreateControl answers with it.
DuiLib::CControlUI* CreateMainFrameControl(DuiLib::LPCTSTR pstrClass,
                                           DuiLib::CPaintManagerUI* manager);
