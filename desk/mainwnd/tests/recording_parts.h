/*
 * A test double that plays every collaborator role of the main window in one object. The effects
 * start-up would see are recorded as strings in `calls`, and clicks and messages go to `notes`;
 * the region store keeps a single member id and area pair in memory. Parts() hands this same
 * object to each main-window slot it sets. FollowSession must be given the run's session to start
 * region tracking and the sign-out handling. Each RouteMessages or FollowWindow call the window
 * makes adds its routes and keeps a session subscription or panel in a private member, so that
 * listening lasts as long as this object does.
 */
#pragma once

// Every collaborator of the main window, recording what it is asked to do
// as start-up's real ones would be asked; the region store keeps one
// member's region as the real one does. The real ones follow the session
// themselves; these follow it the same way (FollowSession, and the install
// calls the window makes). The routes of the window's messages, the level a
// sign-in applies and the account side's and the user panel's page rows are
// the features' own, over these calls (main_account_windows.h,
// main_home_lists.h, native_pages.h, voice_page_rows.h, page_session.h,
// member_panel.h).

#include <algorithm>
#include <string>
#include <vector>

#include <memory>
#include <optional>

#include "desk/account/card/main_account_windows.h"
#include "desk/account/page_session.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/pages/famous/region_store.h"
#include "desk/pages/home/main_home_lists.h"
#include "desk/pages/native_pages.h"
#include "desk/pages/panel/member_panel.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/message_popups_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/region_store_role.h"
#include "desk/shell/transfer_windows_role.h"
#include "desk/shell/user_panel_role.h"
#include "desk/shell/video_popup_role.h"
#include "desk/shell/voice_recorder_role.h"
#include "desk/voice/voice_page_rows.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace main_frame_test {

// Goes through win::ToSystemPath so that wide titles, URLs and names can be joined into the narrow
// strings kept in `calls` and `notes`.
inline std::string Narrow(const std::wstring& text) {
    return win::ToSystemPath(text);
}

// The recorder's role on its own, so that its routes are not the transfer
// windows' and the video pop-up's, whose routes share the signature.
class RoutedRecorder : public VoiceRecorder {
public:
    // Hands the voice window's routes this object as its VoiceRecorder role.
    void RouteMessages(MessageRoutes& routes, MainWindowHost&) override {
        RouteVoiceWindowMessages(routes, *this);
    }
};

// The RouteMessages overloads are told apart by the window area they receive: AccountArea,
// HomeListArea, NativePageArea and MainWindowHost (through RoutedRecorder).
class RecordingParts : public AccountWindows,
                       public HomeLists,
                       public TransferWindows,
                       public RoutedRecorder,
                       public NativePages,
                       public MessagePopups,
                       public RegionStore,
                       public VideoPopup,
                       public UserPanel {
public:
    // The region store is not one of these slots; FollowSession passes this object to
    // famous::MemberRegions instead.
    MainFrameParts Parts() {
        MainFrameParts parts;
        parts.accounts = this;
        parts.lists = this;
        parts.transfers = this;
        parts.recorder = this;
        parts.pages = this;
        parts.popups = this;
        parts.video = this;
        parts.panel = this;
        return parts;
    }

    // What start-up has follow the run's session before the window is made:
    // the region store (famous::MemberRegions), the notices and the video
    // pop-up, which hide and close at a sign-out.
    void FollowSession(Session& session) {
        // Builds MemberRegions over the session with this object as its store; calling
        // FollowSession again replaces the earlier one.
        regions.emplace(session, *this);
        // Only kSignedOut acts here; a sign-in is left to the other subscriptions. Keeping the
        // subscription in `sign_out_watch` keeps the listening alive.
        sign_out_watch = session.Listen(SessionStage::kViews, [this](SessionChange change) {
            if (change == SessionChange::kSignedOut) {
                HideMessagePopups();
                CloseVideo();
            }
        });
    }

    // The main window's class, which no other window of the test has.
    static bool IsMainWindow(win::HWND hwnd) {
        // A null handle is rejected before its class name is read; the comparison is exact.
        return hwnd && win::GetClassNameString(hwnd) == L"MRDKUIMainFrame";
    }

    // The whole recorded string must match, arguments included, so "LoadHomeLists" alone never
    // matches "LoadHomeLists 4".
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // AccountWindows
    void ShowAccountDialog(AccountArea&, int which, int page) override {
        // Records, for example, "ShowAccountDialog 1 0" for which 1 and page 0.
        Record("ShowAccountDialog " + std::to_string(which) + " " + std::to_string(page));
    }
    void ApplyLoginSession(AccountArea&) override { Record("ApplyLoginSession"); }
    void SetEducation(AccountArea&, int level, bool tell) override {
        // For example, level 1 without telling records "SetEducation 1 quiet", the string the
        // stages test expects.
        Record("SetEducation " + std::to_string(level) + (tell ? " tell" : " quiet"));
    }
    void ShowEducationChooser(win::HWND, win::POINT) override {}
    // Goes to `notes`, not `calls`, as a later click rather than a start-up request.
    void CloseUserCard(AccountArea&) override { Note("CloseUserCard"); }
    void ToggleChangeUser(win::HWND, win::POINT) override { Note("ToggleChangeUser"); }
    // Only counted, so tests can check how many clicks hid the change-user pop-up.
    void HideChangeUser() override { ++change_user_hidden; }
    void RouteMessages(MessageRoutes& routes, AccountArea& window) override {
        RouteAccountWindowMessages(routes, *this, window);
        // Assigning to `level_watch` drops any subscription kept from an earlier routing, so only
        // the latest window's sign-in level is applied.
        level_watch = ApplyLevelAtSignIn(*this, window);
        AddPageSessionRoutes(routes, window);
    }
    // HomeLists
    void InitSubjectButtons(HomeListArea&) override {}
    void InitProvinceStrip(HomeListArea&) override {}
    void OnTimer(HomeListArea&, win::UINT_PTR) override {}
    // The province argument is kept, so a sign-in for province 4 records "LoadHomeLists 4".
    void LoadHomeLists(HomeListArea&, int province) override {
        Record("LoadHomeLists " + std::to_string(province));
    }
    void RefreshListPage(HomeListArea&) override {}
    void SelectSubjectButton(HomeListArea&, const std::wstring& subject) override {
        Note("SelectSubjectButton " + Narrow(subject));
    }
    void StopWorkers() override {}
    void AddTeacherItem(HomeListArea&, win::WPARAM record) override {
        Note("AddTeacherItem " + std::to_string(record));
    }
    void AddSchoolItem(HomeListArea&, win::WPARAM record) override {
        Note("AddSchoolItem " + std::to_string(record));
    }
    void ShowRecommendedList(HomeListArea&, bool teachers) override {
        Note(teachers ? "ShowRecommendedList teachers" : "ShowRecommendedList schools");
    }
    void ScrollProvinceStrip(HomeListArea&, bool left) override {
        Note(left ? "ScrollProvinceStrip left" : "ScrollProvinceStrip right");
    }
    // A sign-in loads the lists of the member's home province.
    void RouteMessages(MessageRoutes& routes, HomeListArea& window) override {
        RouteHomeListMessages(routes, *this, window);
        // The lambda holds this reference rather than the window, and Get() returns null once the
        // window is gone, which skips the load.
        const MainWindowRefTo<HomeListArea> frame(window);
        lists_watch =
            window.Account().Listen(SessionStage::kViews, [this, frame](SessionChange change) {
                HomeListArea* area = frame.Get();
                // Only a sign-in loads the lists, using the home area id the account reports after
                // the member signed in.
                if (change == SessionChange::kSignedIn && area) {
                    LoadHomeLists(*area, area->Account().HomeAreaId());
                }
            });
    }
    // TransferWindows
    void LoadDownloadList(const std::wstring&) override {}
    void CloseUploadWindow() override {}
    void SelectVideoFile(const std::string& page) override { Record("SelectVideoFile " + page); }
    void SelectExerciseFile(const std::string& page) override {
        Record("SelectExerciseFile " + page);
    }
    void RemoveExerciseFile(int key) override {
        Record("RemoveExerciseFile " + std::to_string(key));
    }
    void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                     const std::wstring& folder) override {
        Record("SubmitVideo " + std::to_string(id) + " " + Narrow(title) + " " +
               Narrow(description) + " " + Narrow(folder));
    }
    void CancelAddVideo() override { Record("CancelAddVideo"); }
    // For example, the main window as parent with create true and show false records
    // "ShowUploadManager main create".
    void ShowUploadManager(win::HWND parent, bool create, bool show) override {
        Record(std::string("ShowUploadManager") + (IsMainWindow(parent) ? " main" : "") +
               (create ? " create" : "") + (show ? " show" : ""));
    }
    void SelectCoursewareFile(const std::string& page) override {
        Record("SelectCoursewareFile " + page);
    }
    void SubmitCourseware(int id, const std::wstring& title, const std::wstring& description,
                          const std::wstring& folder) override {
        Record("SubmitCourseware " + std::to_string(id) + " " + Narrow(title) + " " +
               Narrow(description) + " " + Narrow(folder));
    }
    // The download cause is not part of the record.
    void DownloadObject(const std::wstring& url, const std::wstring& name, DownloadCause) override {
        Record("DownloadObject " + Narrow(url) + " " + Narrow(name));
    }
    // VoiceRecorder
    void InitDevices(win::HWND) override {}
    void StartRecording(const std::wstring&) override {}
    // Tests set `recorder_ready` to false to have the recorder report that it is not ready.
    bool IsReady() override { return recorder_ready; }
    void Stop() override { Record("StopRecorder"); }
    // Reports the line as muted only for kAnalogSourceLine and only while `line_muted` is set;
    // every other component reads false.
    bool GetLineControl(int component) override {
        return component == kAnalogSourceLine && line_muted;
    }
    bool SetLineControl(int component, bool on) override {
        // Records the component number and "on" or "off", and reports success every time.
        Record("SetLineControl " + std::to_string(component) + (on ? " on" : " off"));
        return true;
    }
    void UploadAnswer(const VoiceAnswer& answer) override {
        Note("UploadAnswer " + answer.m_VoiceAnswerMid + " " + answer.m_VoiceAnswerErrqId);
    }
    void UploadAnswerThroughBrowser(CefRefPtr<CefBrowser>, const VoiceAnswer& answer) override {
        Note("UploadAnswerThroughBrowser " + answer.m_VoiceAnswerMid + " " +
             answer.m_VoiceAnswerErrqId);
    }
    // NativePages
    void OnFamousSchoolTab(NativePageArea&) override {}
    void ShowCodeSearchPage(NativePageArea&) override {}
    void ReloadForUser(NativePageArea&) override { Record("ReloadForUser"); }
    bool OnPageClick(NativePageArea&, DuiLib::TNotifyUI& click) override {
        // A click without a sender gives an empty name, which contains none of the markers, so it
        // is not claimed.
        const std::wstring name = click.pSender ? click.pSender->GetName().GetData() : L"";
        // The famous-school and code-search pages' controls.
        const bool theirs = name.find(L"MXHJ") != std::wstring::npos ||
                            name.find(L"MXLIST") != std::wstring::npos ||
                            name.find(L"ZNJF") != std::wstring::npos ||
                            name.find(L"Attention") != std::wstring::npos;
        // A claimed click is noted by its control name and returns true; any other click returns
        // false and is left unclaimed.
        if (theirs) {
            Note("OnPageClick " + Narrow(name));
            return true;
        }
        return false;
    }
    // Counted so tests can check how many clicks reached their end.
    void AfterClick(NativePageArea&, DuiLib::TNotifyUI&) override { ++after_clicks; }
    void OnRecommendedSchool(NativePageArea&, int school_id) override {
        Note("OnRecommendedSchool " + std::to_string(school_id));
    }
    void OnProvinceChosen(NativePageArea&, const std::wstring& province) override {
        Note("OnProvinceChosen " + Narrow(province));
    }
    void ReloadSearchHistory(NativePageArea&) override { Note("ReloadSearchHistory"); }
    void ShowVideoList(NativePageArea&, int option) override {
        Note("ShowVideoList " + std::to_string(option));
    }
    // A sign-in or a sign-out has both pages reload for the member.
    void RouteMessages(MessageRoutes& routes, NativePageArea& window) override {
        RouteNativePageMessages(routes, *this, window);
        const MainWindowRefTo<NativePageArea> frame(window);
        pages_watch =
            window.Account().Listen(SessionStage::kViews, [this, frame](SessionChange change) {
                NativePageArea* area = frame.Get();
                // Both a sign-in and a sign-out change the member; any other change is ignored.
                const bool member_changed =
                    change == SessionChange::kSignedIn || change == SessionChange::kSignedOut;
                if (member_changed && area) {
                    ReloadForUser(*area);
                }
            });
    }
    // MessagePopups
    void HideMessagePopups() override { Record("HideMessagePopups"); }
    // RegionStore
    bool IsStoredRegionUser(const std::string& member_id) override {
        // An empty stored id never matches, not even an empty member id.
        return !stored_mid.empty() && stored_mid == member_id;
    }
    // Both out-parameters are always overwritten, with empty strings if nothing is stored; the
    // result tells whether an id was stored.
    bool LoadUserRegion(std::string& member_id, std::string& area_id) override {
        member_id = stored_mid;
        area_id = stored_area;
        return !stored_mid.empty();
    }
    // Replaces the one stored pair. A member 7 signing in for area 4 records "SaveUserRegion 7 4".
    void SaveUserRegion(const std::string& member_id, const std::string& area_id) override {
        stored_mid = member_id;
        stored_area = area_id;
        Record("SaveUserRegion " + member_id + " " + area_id);
    }
    // VideoPopup
    void ShowVideoPopup(win::HWND owner, WebClient*, const std::wstring& title,
                        const std::wstring& url) override {
        // " main " or a single space keeps exactly one space before the title.
        Record(std::string("ShowVideoPopup") + (IsMainWindow(owner) ? " main " : " ") +
               Narrow(title) + " " + Narrow(url));
    }
    void CloseVideo() override { Record("CloseVideo"); }
    // UserPanel
    void FillUserPanel(MainWindowHost&, const UserRecord& user) override {
        // For example, mid 7 with nickname "m" records "FillUserPanel 7 m".
        Record("FillUserPanel " + std::to_string(user.mid) + " " + user.nickname);
    }
    void UpdateUserPicture(MainWindowHost&, const std::wstring& url) override {
        Record("UpdateUserPicture " + Narrow(url));
    }
    // The member area's controls as the real panel shows them.
    void ShowSignedOutControls(MainWindowHost& window) override { ::ShowSignedOutControls(window); }
    void FollowWindow(MessageRoutes& routes, MainWindowHost& window) override {
        // Resetting first destroys the old panel, with its routes and listening, before the new
        // one is built, so two panels never exist at once.
        member_panel.reset();
        member_panel = std::make_unique<MemberPanel>(routes, window, *this);
    }

    // Start-up-visible requests in the order they arrived; tests read them directly or through
    // Called.
    std::vector<std::string> calls;
    std::string stored_mid;
    std::string stored_area;
    // Read by IsReady.
    bool recorder_ready = true;
    // What the later work asks of them (clicks, messages), apart from the
    // calls above; how often a click hid the change-user pop-up, and how
    // many clicks came to their end (the native pages' AfterClick).
    std::vector<std::string> notes;
    int change_user_hidden = 0;
    int after_clicks = 0;
    // Read by GetLineControl for kAnalogSourceLine.
    bool line_muted = true;

private:
    // Left empty until FollowSession supplies the session the regions need.
    std::optional<famous::MemberRegions> regions;
    // Each subscription keeps one listener; destroying this object ends them all.
    Session::Subscription sign_out_watch;
    Session::Subscription level_watch;
    Session::Subscription lists_watch;
    Session::Subscription pages_watch;
    std::unique_ptr<MemberPanel> member_panel;

    // Start-up-visible requests go to `calls`.
    void Record(const std::string& call) { calls.push_back(call); }
    // Clicks and messages go to `notes`, apart from `calls`.
    void Note(const std::string& call) { notes.push_back(call); }
};

}  // namespace main_frame_test
