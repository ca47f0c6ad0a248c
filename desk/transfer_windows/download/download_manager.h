#pragma once

// The download manager: a frameless skinned window ("downloadManager.xml")
// that shows every task of the download task list as one row of
// "domainlist" (sigle_list_item_column.xml) and lets the user open, pause,
// resume and delete them. It exists at most once (the m_DownloadManager of
// DownloadTransferWindows, transfer_windows.h); the close button and the desktop's close only hide
// it, so it keeps receiving the reports of the task creators and of Grablet's callback:
// WM_MRDK_DOWNLOAD_ADDED, _PROGRESS and _FINISHED, each with a heap copy of
// a task in wParam that the window frees (_FINISHED with a removed copy: the
// task's queue took it out before it ran). Everything here runs on the UI
// thread; the list is read and changed under its lock.
// Minimised, the window leaves WM_NCACTIVATE to the default handling.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/desktop_opener.h"
#include "desk/transfer/download_task.h"
#include "desk/ui/frameless_window.h"
#include "platform/duilib/ui_lib.h"

// What the window keeps of one row: the task's name, folder and id and the
// row's controls (null where the row's layout has none).
struct DownloadRow {
    std::string name;
    std::string dir;
    int id = 0;
    // The task's extension for general rows, ".mr" for the others.
    std::string extension;
    DuiLib::CControlUI* item = nullptr;  // the list row; its tag is the task id
    DuiLib::CControlUI* layoutOther = nullptr;
    DuiLib::CControlUI* layoutMr = nullptr;
    DuiLib::CControlUI* layoutOtherMr = nullptr;
    DuiLib::CControlUI* layoutComplete = nullptr;
    DuiLib::CProgressUI* progress = nullptr;
    DuiLib::CLabelUI* sizeText = nullptr;
    DuiLib::CControlUI* speedText = nullptr;
    DuiLib::CControlUI* startButton = nullptr;
    DuiLib::CControlUI* pauseButton = nullptr;
    DuiLib::CControlUI* finishedSize = nullptr;
    DuiLib::CControlUI* timeText = nullptr;
    DuiLib::CControlUI* logo = nullptr;
    DuiLib::CControlUI* fileName = nullptr;
};

class DownloadList;
class MessagePopups;

class DownloadManager : public FramelessWindow, public DuiLib::CNotifyPump {
public:
    // `list` (borrowed) is the task list the window shows and changes;
    // `notices` (borrowed, may be null) tells the member of a failed
    // download while the window does not show.
    explicit DownloadManager(DownloadList& list, MessagePopups* notices = nullptr);
    ~DownloadManager() override;

    // The buttons of the caption, the toolbar and the rows.
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Creates the window the first time (owned by `parent`, 600 x 320,
    // centred on the primary screen) and shows it with activation.
    void ShowFor(DuiLib::HWND parent);

    bool IsShown() const { return m_bShown; }
    void SetShown(bool shown) { m_bShown = shown; }
    bool IsEmpty() const { return m_bEmpty; }
    const std::vector<DownloadRow>& Rows() const { return m_rows; }

    // The row control of a task (see FindRow), null when there is none.
    DuiLib::CProgressUI* FindProgress(int id);
    DuiLib::CLabelUI* FindSizeText(int id);
    DuiLib::CControlUI* FindSpeedText(int id);
    DuiLib::CControlUI* FindStartButton(int id);
    DuiLib::CControlUI* FindPauseButton(int id);
    // Position of the first row record with that id, or -1.
    int FindRowIndexById(int id) const;
    // Position of the first row record of that name and folder, or -1.
    int FindRowIndexByKey(const std::string& name, const std::string& dir) const;

    // Fills the list from a copy of the task list (removed tasks skipped).
    void BuildTaskRows(const std::vector<DownloadTaskInfo>& tasks);
    void OnTaskAdded(const DownloadTaskInfo& task);
    void OnTaskProgress(const DownloadTaskInfo& copy);
    void OnTaskFinished(const DownloadTaskInfo& copy);

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnSkinBuilt() override;
    // Hides the window, as "closebtn" does.
    void OnDesktopClose() override;
    // The desktop's handling; "maxbtn" and "restorebtn" follow a change of
    // the maximised state.
    DuiLib::LRESULT OnSystemCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                    DuiLib::LPARAM lParam) override;
    // The sweep timer and the task reports.
    bool OnWindowMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                         DuiLib::LRESULT* result) override;
    void OnWindowGone() override;

private:
    void FindCaptionControls();
    // The row of a task: the first task with that id gives a name and
    // folder, and the first row record with both is the task's row.
    DownloadRow* FindRow(int id);
    // One control of the task's row, null without a row.
    template <class Control>
    Control* RowMember(int id, Control* DownloadRow::*member) {
        DownloadRow* row = FindRow(id);
        return row ? row->*member : nullptr;
    }
    // A new row element at the position (-1: the end); null when the skin
    // gives none or the list does not take it.
    DuiLib::CControlUI* AddRowElement(int id, int position);
    // The row record of a row element, its controls found inside it.
    DownloadRow RecordOf(DuiLib::CControlUI* item, const DownloadTaskInfo& task);
    void ShowListOrBackground(bool listing);
    void Hide();

    // The actions of the buttons (download_actions.cpp). Each finds its
    // task again by id under the list lock; the lock is never held while a
    // question or prompt waits for the user, so downloads go on meanwhile.
    void OnRowButton(DuiLib::CControlUI* sender, const DuiLib::CDuiString& name);
    void OpenFile(int id);
    void ShowInFolder(int id);
    // Hands the path to the desktop; a failure, known later on the
    // opener's thread, is told here with its reason.
    void OpenOnDesktop(const std::string& path, mirel::OpenKind kind);
    void DeleteFinished(DuiLib::CControlUI* item, int id);
    void DeleteListedMr(DuiLib::CControlUI* item, int id);
    void DeleteAddedMr(DuiLib::CControlUI* item, int id);
    void DeleteGeneral(DuiLib::CControlUI* item, int id);
    void ClearList();
    // Confirmed clear with the files: false when files in use kept some
    // tasks (the user has been told).
    bool RemoveEveryTaskAndFile();
    void Resume(int id);
    void Pause(int id);
    void ShowPrompt(const wchar_t* text);
    // DownloadRemindWnd with the question: true when confirmed, with
    // whether the files go too.
    bool Ask(const wchar_t* question, bool* delete_files);
    // The list shows the background once every task is removed.
    void ShowBackgroundWhenAllRemoved();
    // The row of a task the list took out on its own goes from sight.
    void HideRowOfRemovedTask(int id);
    // The partial file of a stopped task is deleted at once when it is the
    // task's own (task_files.h; a run stopped while it set up removes a file
    // it made itself); anything else at the name is left, and its path
    // added to `kept` for the user. False when the task's own file would
    // not go.
    bool DeletePartialFile(const DownloadTaskInfo& task, std::vector<std::string>* kept);
    // A run that falls silent reports nothing: the speed a report showed
    // is noted with its time, and a row that has had no report for a while
    // is told it receives nothing (ClearStalledSpeeds, on a timer that runs
    // while a speed is noted). Only the tasks whose row shows a speed are
    // kept, never the whole list.
    void NoteSpeedShown(int id);
    void ClearStalledSpeeds();
    // The row's speed text, and the task no longer watched for a stall.
    void ShowSpeedText(int id, const wchar_t* text);

    DownloadList& m_List;
    MessagePopups* m_Notices = nullptr;
    // What work finishing after this object has gone finds empty.
    std::shared_ptr<DownloadManager*> m_Self = std::make_shared<DownloadManager*>(this);
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CControlUI* m_pMaxBtn = nullptr;
    DuiLib::CControlUI* m_pRestoreBtn = nullptr;
    DuiLib::CControlUI* m_pMinBtn = nullptr;
    DuiLib::CListUI* m_pList = nullptr;
    DuiLib::CControlUI* m_pBackground = nullptr;
    std::vector<DownloadRow> m_rows;
    std::map<int, std::chrono::steady_clock::time_point> m_speedShown;
    bool m_bShown = false;
    bool m_bEmpty = false;
};
