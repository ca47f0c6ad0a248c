#pragma once

// What the main window keeps for the code-search page's answers: the
// records of the question whose video is shown, the answer-detail window
// and the subject chooser. The code-search page calls it:
//
// - getZNJFAnswerDetailVO when it shows a question's video: the records are
//   emptied at once and both lists are fetched off the UI thread; what
//   arrives is handed back on the UI thread, and only for the question asked
//   last (a late reply of an earlier question is dropped);
// - ShowAnswerDetail for the click on `btnZNJFanswer`;
// - CloseDetail and ShowExistingDetail as the page resets, searches, goes
//   back or restores its video view;
// - ShowSubjectChooser when a result's questions belong to two subjects.
//
// Everything is called on the UI thread.

#include <memory>
#include <string>

#include "desk/pages/answer/answer_records.h"
#include "platform/win/ui/types.h"

class CZNJFAnswerDetail;
class CZNJFSelectSubject;

class ZnjfAnswerDesk {
public:
    // `serviceRoot`: where the answers come from and the pictures the page
    // shows ("http://host[:port]", no trailing "/").
    explicit ZnjfAnswerDesk(std::string serviceRoot);
    // Closes the windows; a fetch still running is told to stop and waited
    // for.
    ~ZnjfAnswerDesk();
    ZnjfAnswerDesk(const ZnjfAnswerDesk&) = delete;
    ZnjfAnswerDesk& operator=(const ZnjfAnswerDesk&) = delete;

    // The question's answers and explanations (quesId and the subject code of
    // the question shown).
    void getZNJFAnswerDetailVO(int quesId, const std::wstring& subject);
    // `btnZNJFanswer`: the answer-detail window over `mainWindow` (made when
    // there is none) shows the records as they are now, and follows them
    // when they arrive after the click.
    void ShowAnswerDetail(win::HWND mainWindow);
    // Closes the answer-detail window when one is open.
    void CloseDetail();
    // Shows the answer-detail window again when one is open.
    void ShowExistingDetail();

    // The subject chooser over `mainWindow`, modal: returns once it closed.
    // The option picked is posted to `mainWindow` as
    // WM_MRDK_ZNJF_SUBJECT_CHOSEN (wParam = lParam = 0 for the first, 1 for
    // the second); closed without a pick, nothing is posted.
    void ShowSubjectChooser(win::HWND mainWindow, const std::wstring& first,
                            const std::wstring& second);

    // The records as they are now (m_ZnjfAnswers, m_ZnjfAnswerSections).
    const ZnjfAnswerRecords& Records() const { return m_Records; }
    // The number of the last fetch, and whether its records have arrived.
    int LoadNumber() const { return m_Load; }
    bool Loaded() const { return m_Loaded; }
    // The open windows (borrowed; each frees itself when closed), or null.
    CZNJFAnswerDetail* DetailWindow() const { return m_AnswerDetailWnd; }
    CZNJFSelectSubject* SubjectChooser() const { return m_SelectSubjectWnd; }

private:
    class Fetcher;

    void TakeRecords(int load, ZnjfAnswerRecords records);

    std::string m_ServiceRoot;
    ZnjfAnswerRecords m_Records;
    int m_Load = 0;
    bool m_Loaded = true;
    // The fetch whose records the open window shows (0: none).
    int m_WindowLoad = 0;
    CZNJFAnswerDetail* m_AnswerDetailWnd = nullptr;
    CZNJFSelectSubject* m_SelectSubjectWnd = nullptr;
    std::unique_ptr<Fetcher> m_Fetcher;
};
