#pragma once

// The main window's collaborators that live in other parts of the program:
// the account windows, the home lists, the tray icon, the transfer windows,
// the voice recorder, the page-load watchdog, the native pages, the message
// pop-ups, the region store, the video pop-up and the user panel's display. Each is
// an interface that its own code implements; start-up builds them and hands
// them to the main window (MainFrameParts), and a part that is not installed
// is simply not there: the main window skips what it would have asked of it.
//
// Each call gets what its work needs: the window handle where the part only
// owns windows or posts to the main window, the main window's host
// (main_window_host.h) where it works on the window's skin, and the role a
// part needs beyond it (AccountArea, HomeListArea, NativePageArea) where it
// works on the window's account area, home lists or sections.

#include <string>

#include "desk/browser/client_transfers.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/page_transfer.h"
#include "desk/core/user/user_record.h"
#include "desk/shell/account_area.h"
#include "desk/shell/home_list_area.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/native_page_area.h"
#include "platform/cef/cef_browser.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

class DownloadList;
class DownloadPrompter;
class ModalTurns;
class WebClient;

// Sign-in, sign-up and password recovery, and the signed-in session.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    // WM_MRDK_SHOW_ACCOUNT_DIALOG: 1 sign-in, 2 sign-up, 3 password
    // recovery; page 3 opens the sign-in window on its member page.
    virtual void ShowAccountDialog(AccountArea& frame, int which, int page) = 0;
    // The automatic sign-in succeeded: the session cookie, the signed-in
    // mark, member id, user-id text, education level and region.
    virtual void ApplyLoginSession(AccountArea& frame) = 0;
    // Shows the sections of the school level and saves the level; `tell`
    // also tells the service and opens the famous-teacher page.
    virtual void SetEducation(AccountArea& frame, int level, bool tell) = 0;
    // The school-level chooser, owned by the main window, below the point
    // (screen coordinates).
    virtual void ShowEducationChooser(win::HWND owner, win::POINT at) = 0;
    // The pointer moved over the main window, onto the member's picture or
    // not: the user card opens over the picture and closes over anything
    // else.
    virtual void OnPointerOver(AccountArea& frame, bool on_member_picture) {
        (void)frame;
        (void)on_member_picture;
    }
    // WM_MRDK_CLOSE_USER_CARD: the card, when one is open, closes.
    virtual void CloseUserCard(AccountArea& frame) { (void)frame; }
    // The switch button: the change-user pop-up, owned by the main window,
    // shown with its top-left corner at the point (screen coordinates), or
    // hidden when it shows.
    virtual void ToggleChangeUser(win::HWND owner, win::POINT at) {
        (void)owner;
        (void)at;
    }
    // The main window moved: a shown change-user pop-up is hidden.
    virtual void HideChangeUser() {}
    // WM_MRDK_CHANGE_USER_REQUEST: once the service is known to be reachable,
    // the sign-in window for another member.
    virtual void ChangeUser(AccountArea& frame) { (void)frame; }
    // Routes WM_MRDK_SHOW_ACCOUNT_DIALOG, WM_MRDK_CHANGE_USER_REQUEST,
    // WM_MRDK_CLOSE_USER_CARD and WM_MRDK_EDUCATION_CHOSEN here
    // (part_routes.cpp), and follows the window's session: a sign-in
    // applies the school level its record carries (`currentEdu`, quietly).
    virtual void RouteMessages(MessageRoutes& routes, AccountArea& window);

private:
    Session::Subscription m_SignInWatch;
};

// The recommended teacher and school lists, the subject buttons and the
// province strip of the home section, and the window's timers.
class HomeLists {
public:
    virtual ~HomeLists() = default;
    virtual void InitSubjectButtons(HomeListArea& frame) = 0;
    virtual void InitProvinceStrip(HomeListArea& frame) = 0;
    // The scroll timer (1001) is the lists' own: set up once the skin is
    // built, it runs only while a list can move on screen, as the window
    // tells what changed.
    virtual void InitAutoScroll(HomeListArea& frame) { (void)frame; }
    enum class WindowChange { kShown, kHidden, kMinimised, kRestored, kPainted };
    virtual void OnWindowChange(HomeListArea& frame, WindowChange change) {
        (void)frame;
        (void)change;
    }
    virtual void OnTimer(HomeListArea& frame, win::UINT_PTR id) = 0;
    virtual void LoadHomeLists(HomeListArea& frame, int province) = 0;
    virtual void RefreshListPage(HomeListArea& frame) = 0;
    // Marks the subject button of the name (the home section's subject).
    virtual void SelectSubjectButton(HomeListArea& frame, const std::wstring& subject) = 0;
    // Ends the list workers (the tray menu's exit): each is asked to stop
    // and joined, waiting a bounded time; none is killed, so none leaves a
    // lock held that the closing window needs. Their remaining records
    // never reach the lists.
    virtual void StopWorkers() = 0;
    // WM_MRDK_ADD_TEACHER_ITEM and WM_MRDK_ADD_SCHOOL_ITEM: the key of the
    // worker's record (posted_payload.h), which the lists take with their
    // own record type; a key of nothing they handed over finds nothing.
    virtual void AddTeacherItem(HomeListArea& frame, win::WPARAM record) {
        (void)frame;
        (void)record;
    }
    virtual void AddSchoolItem(HomeListArea& frame, win::WPARAM record) {
        (void)frame;
        (void)record;
    }
    // "ButtonLeft" and "ButtonRight": the province strip moves by one.
    virtual void ScrollProvinceStrip(HomeListArea& frame, bool left) {
        (void)frame;
        (void)left;
    }
    // Routes WM_MRDK_REFRESH_HOME_LIST and the records here.
    virtual void RouteMessages(MessageRoutes& routes, HomeListArea& window);
};

// The notification-area icon and what its menu opens of the parts built
// elsewhere.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Changes the window's icon, or adds it when the desktop has none.
    virtual void Update(win::HWND window) = 0;
    virtual void Remove(win::HWND window) = 0;
    // The menu's "download": the download manager, owned by the main
    // window, made on first use and shown unless it shows already.
    virtual void ShowDownloadManager(win::HWND main_window) { (void)main_window; }
};

// Downloads and uploads: their lists and windows, and what the pages ask of
// them.
class TransferWindows : public ClientTransfers {
public:
    virtual ~TransferWindows() = default;
    // Loads the user's download store (desk/transfer: DownloadListFilePath)
    // into the download task list.
    virtual void LoadDownloadList(const std::wstring& list_path) = 0;
    // The main window that owns the downloads the pages ask for and names
    // their folder, until its Lifetime() ends.
    virtual void AttachMainWindow(MainWindowHost& frame) { (void)frame; }
    // The main window goes: the upload window saves its list and goes too.
    virtual void CloseUploadWindow() = 0;
    // The upload window: made with `create`, shown with `show`.
    virtual void ShowUploadManager(win::HWND parent, bool create, bool show) = 0;
    // The main window's browser client, given when the main browser is made
    // and withdrawn (null) when the window goes: the upload pages' prompts
    // and the tutoring section's page.
    virtual void SetMainClient(WebClient* client) { (void)client; }
    // The download task list and the windows of the download prompts
    // (borrowed, kept for the whole run); null without downloads.
    DownloadList* DownloadTasks() override { return nullptr; }
    DownloadPrompter* DownloadPrompts() override { return nullptr; }
    // The length of the upload window's list; 0 while there is no window.
    int UploadItemCount() const override { return 0; }
    // The pages' file choices, uploads and downloads ("selectVedio",
    // "selectExercise", "removeExerciseFile", "submitAddVedio",
    // "cancelAddVedio", "selectCourseware", "submitAddCourseware",
    // "downloadObject"): texts as the pages sent them (UTF-8), or wide where
    // the upload item and the download take them.
    virtual void SelectVideoFile(const std::string& page) = 0;
    virtual void SelectExerciseFile(const std::string& page) = 0;
    virtual void RemoveExerciseFile(int key) = 0;
    virtual void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                             const std::wstring& folder) = 0;
    virtual void CancelAddVideo() = 0;
    virtual void SelectCoursewareFile(const std::string& page) = 0;
    virtual void SubmitCourseware(int id, const std::wstring& title,
                                  const std::wstring& description, const std::wstring& folder) = 0;
    virtual void DownloadObject(const std::wstring& url, const std::wstring& name) = 0;
    // The pages' rows of these, which the feature adds itself
    // (desk/transfer_windows); none by default.
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};

// The microphone and the spoken-answer recorder.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // The microphone set-up and the recorder, which reports to the main
    // window, at window start-up.
    virtual void InitDevices(win::HWND main_window) = 0;
    // A page's record button was pressed: the recording mark is set and,
    // when the recorder is ready, it records the spoken answer into `path`
    // (an ".mp3" path: MP3).
    virtual void StartRecording(const std::wstring& path) = 0;
    // The recorder is ready to record.
    virtual bool IsReady() = 0;
    // Stops a playback or ends a recording.
    virtual void Stop() = 0;
    // The mixer's line of the component type (kAnalogSourceLine, ...): true
    // when muted or at volume 0; and switched on (`on` false) or off.
    virtual bool GetLineControl(int component) = 0;
    virtual bool SetLineControl(int component, bool on) = 0;
    // WM_MRDK_RECORD_FINISHED: the recorded answer, as the main browser
    // client's pages describe it, goes to the service.
    virtual void UploadAnswer(const VoiceAnswer& answer) { (void)answer; }
    // WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER: the same through the main browser
    // (empty while there is none).
    virtual void UploadAnswerThroughBrowser(CefRefPtr<CefBrowser> main_browser,
                                            const VoiceAnswer& answer) {
        (void)main_browser;
        (void)answer;
    }
    // WM_MRDK_RECORD_STOP and "Message.CTBJ": a running recording ends and a
    // muted or silent analog input line is switched back on.
    void StopAndRestoreLine();
    // Routes WM_MRDK_RECORD_STOP, WM_MRDK_RECORD_FINISHED and
    // WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER here; the pages' rows ("Message.CTBJ",
    // the record button's start) the feature adds itself (desk/voice).
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window);
};

// The mixer's component type of the analog source line.
inline constexpr int kAnalogSourceLine = 4;

// The watch over section page loads (20 s limit; load_watchdog.h).
class LoadWatchdog {
public:
    virtual ~LoadWatchdog() = default;
    // The watched loads, which the main window's browser client ends as
    // pages load: kept as long as the watchdog, which outlives that
    // client's browsers.
    virtual LoadWatchList& Watches() = 0;
    virtual void StartLoadWatch(int id, const std::wstring& url) = 0;
    // Starts the watch thread, which posts its time-outs to the main window.
    virtual void Start(win::HWND main_window) = 0;
    virtual void Stop() = 0;
};

// The native pages of the famous-school and code-search sections.
class NativePages {
public:
    virtual ~NativePages() = default;
    // The "mxhj" tab was clicked (after the click guard accepted it).
    virtual void OnFamousSchoolTab(NativePageArea& frame) = 0;
    // The "znjf" tab was clicked: shows the code-search page.
    virtual void ShowCodeSearchPage(NativePageArea& frame) = 0;
    // Another member signed in or out: the famous-school and code-search
    // pages show (or, when not current, will show) what is the new member's.
    virtual void ReloadForUser(NativePageArea& frame) = 0;
    // A click on a control of the native pages (the famous-school page's
    // buttons, the province chooser's button, the code-search page's
    // controls); false when the name is none of theirs.
    virtual bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
        (void)frame;
        (void)click;
        return false;
    }
    // A click went by: a province chooser that this click did not show is
    // hidden.
    virtual void AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
        (void)frame;
        (void)click;
    }
    // The province chooser's button lost the focus: a shown chooser is
    // hidden.
    virtual void OnAreaButtonLostFocus(NativePageArea& frame) { (void)frame; }
    // A school of the recommended list was chosen: the famous-school page
    // (built when missing) shows that school's header and list.
    virtual void OnRecommendedSchool(NativePageArea& frame, int school_id) {
        (void)frame;
        (void)school_id;
    }
    // WM_MRDK_PROVINCE_CHOSEN: the province chooser's choice.
    virtual void OnProvinceChosen(NativePageArea& frame, const std::wstring& province) {
        (void)frame;
        (void)province;
    }
    // WM_MRDK_ACCOUNT_CHANGED on the code-search section: its history is the
    // current member's.
    virtual void ReloadSearchHistory(NativePageArea& frame) { (void)frame; }
    // WM_MRDK_ZNJF_SUBJECT_CHOSEN: the code-search video list of the option.
    virtual void ShowVideoList(NativePageArea& frame, int option) {
        (void)frame;
        (void)option;
    }
    // The window switched its containers to an area (ShowArea): each page
    // shows or hides itself with it, and the code search's answer-detail
    // window goes.
    virtual void OnAreaShown(NativePageArea& frame, int area) {
        (void)frame;
        (void)area;
    }
    // A control of the window changed size (its name; empty when the page
    // asks for its own layout): the code-search page keeps its bar centred
    // and its video browser over its place.
    virtual void OnSizeChanged(NativePageArea& frame, const std::wstring& control) {
        (void)frame;
        (void)control;
    }
    // The code-search subject chooser while it is open, else null: the
    // window hides and shows it with itself and closes it at the exit.
    virtual win::HWND SubjectChooser() const { return nullptr; }
    // Routes WM_MRDK_PROVINCE_CHOSEN, WM_MRDK_ZNJF_SUBJECT_CHOSEN and the
    // follow buttons' page messages here.
    virtual void RouteMessages(MessageRoutes& routes, NativePageArea& window);
};

// The pop-up message window, the message centre and the About window, and
// the notices they show.
class MessagePopups {
public:
    virtual ~MessagePopups() = default;
    // Sign-out: the pop-up and the centre are hidden.
    virtual void HideMessagePopups() = 0;
    // The tray's "showmessage": the centre shows and the pop-up goes.
    virtual void OpenMessageCentre() {}
    // The tray's "about".
    virtual void ShowAbout() {}
    // A notice for the signed-in member (1 a failed upload, 2 a failed
    // download); callable from any thread.
    virtual void PushLocalNotice(int type, std::wstring text) {
        (void)type;
        (void)text;
    }
};

// The settings window, made hidden at start-up and shown by the tray menu.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // The tray's "settings": centred over the main window and shown.
    virtual void ShowSettings() = 0;
    // The main window goes to the tray: the settings window hides with it.
    virtual void HideSettings() = 0;
};

// The famous-school region of each member (config/MXHJUserInformation.xml);
// start-up has it follow the session's sign-ins (famous::MemberRegions).
class RegionStore {
public:
    virtual ~RegionStore() = default;
    // True when the store holds the member of that id (decimal text).
    virtual bool IsStoredRegionUser(const std::string& member_id) = 0;
    // The stored member id and area id texts; false when nothing is stored.
    virtual bool LoadUserRegion(std::string& member_id, std::string& area_id) = 0;
    virtual void SaveUserRegion(const std::string& member_id, const std::string& area_id) = 0;
};

// The video pop-up of the pages' "playVideo".
class VideoPopup {
public:
    virtual ~VideoPopup() = default;
    // Opens (or reuses) the pop-up, owned by the main window, on the video;
    // `main_client` (the main window's browser client, may be null) hears
    // the page's flowers and purchases and gives its downloads their folder.
    virtual void ShowVideoPopup(win::HWND owner, WebClient* main_client, const std::wstring& title,
                                const std::wstring& url) = 0;
    // Closes an open pop-up; nothing when none is open.
    virtual void CloseVideo() = 0;
    // The pages' row "playVideo", which the feature adds itself
    // (desk/video); none by default.
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};

// The signed-in user panel's display: texts by user type and the member's
// picture, downloaded for the panel.
class UserPanel {
public:
    virtual ~UserPanel() = default;
    virtual void Fill(MainWindowHost& frame, const UserRecord& user) = 0;
    virtual void UpdateUserPicture(MainWindowHost& frame, const std::wstring& url) = 0;
    // The window installs the panel: it follows the window's session and
    // adds its page rows (desk/pages/panel: MemberPanel); nothing for a
    // display alone.
    virtual void FollowWindow(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};

// Borrowed; installed before the main window is created and kept for the
// whole run.
struct MainFrameParts {
    AccountWindows* accounts = nullptr;
    HomeLists* lists = nullptr;
    TrayIcon* tray = nullptr;
    TransferWindows* transfers = nullptr;
    VoiceRecorder* recorder = nullptr;
    LoadWatchdog* watchdog = nullptr;
    NativePages* pages = nullptr;
    MessagePopups* popups = nullptr;
    SettingsWindow* settings = nullptr;
    VideoPopup* video = nullptr;
    UserPanel* panel = nullptr;
    // The modal windows open now, one registry for the whole program.
    ModalTurns* turns = nullptr;
};
