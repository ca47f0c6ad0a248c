#pragma once

// Every collaborator of the main window, recording what it is asked to do
// as start-up's real ones would be asked; the region store keeps one
// member's region as the real one does.

#include <algorithm>
#include <string>
#include <vector>

#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace main_frame_test {

inline std::string Narrow(const std::wstring& text) {
    return win::ToSystemPath(text);
}

class RecordingParts : public AccountWindows,
                       public HomeLists,
                       public TransferWindows,
                       public VoiceRecorder,
                       public NativePages,
                       public MessagePopups,
                       public RegionStore,
                       public VideoPopup,
                       public UserPanel {
public:
    MainFrameParts Parts() {
        MainFrameParts parts;
        parts.accounts = this;
        parts.lists = this;
        parts.transfers = this;
        parts.recorder = this;
        parts.pages = this;
        parts.popups = this;
        parts.regions = this;
        parts.video = this;
        parts.panel = this;
        return parts;
    }

    // The main window's class, which no other window of the test has.
    static bool IsMainWindow(win::HWND hwnd) {
        return hwnd && win::GetClassNameString(hwnd) == L"MRDKUIMainFrame";
    }

    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // AccountWindows
    void ShowAccountDialog(AccountArea&, int which, int page) override {
        Record("ShowAccountDialog " + std::to_string(which) + " " + std::to_string(page));
    }
    void ApplyLoginSession(AccountArea&) override { Record("ApplyLoginSession"); }
    void SetEducation(AccountArea&, int level, bool tell) override {
        Record("SetEducation " + std::to_string(level) + (tell ? " tell" : " quiet"));
    }
    void ShowEducationChooser(win::HWND, win::POINT) override {}
    void CloseUserCard(AccountArea&) override { Note("CloseUserCard"); }
    void ToggleChangeUser(win::HWND, win::POINT) override { Note("ToggleChangeUser"); }
    void HideChangeUser() override { ++change_user_hidden; }
    // HomeLists
    void InitSubjectButtons(HomeListArea&) override {}
    void InitProvinceStrip(HomeListArea&) override {}
    void OnTimer(HomeListArea&, win::UINT_PTR) override {}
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
    void ScrollProvinceStrip(HomeListArea&, bool left) override {
        Note(left ? "ScrollProvinceStrip left" : "ScrollProvinceStrip right");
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
    void DownloadObject(const std::wstring& url, const std::wstring& name) override {
        Record("DownloadObject " + Narrow(url) + " " + Narrow(name));
    }
    // VoiceRecorder
    void InitDevices(win::HWND) override {}
    void StartRecording(const std::wstring&) override {}
    bool IsReady() override { return recorder_ready; }
    void Stop() override { Record("StopRecorder"); }
    bool GetLineControl(int component) override {
        return component == kAnalogSourceLine && line_muted;
    }
    bool SetLineControl(int component, bool on) override {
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
    void OnSchoolFollowed(NativePageArea&) override { Record("OnSchoolFollowed"); }
    bool OnPageClick(NativePageArea&, DuiLib::TNotifyUI& click) override {
        const std::wstring name = click.pSender ? click.pSender->GetName().GetData() : L"";
        // The famous-school and code-search pages' controls.
        const bool theirs = name.find(L"MXHJ") != std::wstring::npos ||
                            name.find(L"MXLIST") != std::wstring::npos ||
                            name.find(L"ZNJF") != std::wstring::npos ||
                            name.find(L"Attention") != std::wstring::npos;
        if (theirs) {
            Note("OnPageClick " + Narrow(name));
            return true;
        }
        return false;
    }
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
    // MessagePopups
    void HideMessagePopups() override { Record("HideMessagePopups"); }
    // RegionStore
    bool IsStoredRegionUser(const std::string& member_id) override {
        return !stored_mid.empty() && stored_mid == member_id;
    }
    bool LoadUserRegion(std::string& member_id, std::string& area_id) override {
        member_id = stored_mid;
        area_id = stored_area;
        return !stored_mid.empty();
    }
    void SaveUserRegion(const std::string& member_id, const std::string& area_id) override {
        stored_mid = member_id;
        stored_area = area_id;
        Record("SaveUserRegion " + member_id + " " + area_id);
    }
    // VideoPopup
    void ShowVideoPopup(win::HWND owner, WebClient*, const std::wstring& title,
                        const std::wstring& url) override {
        Record(std::string("ShowVideoPopup") + (IsMainWindow(owner) ? " main " : " ") +
               Narrow(title) + " " + Narrow(url));
    }
    void CloseVideo() override { Record("CloseVideo"); }
    // UserPanel
    void Fill(MainWindowHost&, const UserRecord& user) override {
        Record("FillUserPanel " + std::to_string(user.mid) + " " + user.nickname);
    }
    void UpdatePicture(MainWindowHost&, const std::wstring& url) override {
        Record("UpdatePicture " + Narrow(url));
    }

    std::vector<std::string> calls;
    std::string stored_mid;
    std::string stored_area;
    bool recorder_ready = true;
    // What the later work asks of them (clicks, messages), apart from the
    // calls above; how often a click hid the change-user pop-up, and how
    // many clicks came to their end (the native pages' AfterClick).
    std::vector<std::string> notes;
    int change_user_hidden = 0;
    int after_clicks = 0;
    bool line_muted = true;

private:
    void Record(const std::string& call) { calls.push_back(call); }
    void Note(const std::string& call) { notes.push_back(call); }
};

}  // namespace main_frame_test
