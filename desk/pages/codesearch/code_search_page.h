#pragma once

// The code and book search section (tab "znjf"): a native page on which a
// signed-in member types the code printed in a book and looks it up. A code
// stands for a book (shown as a card with its count of new questions) or
// for the video of a question (played in the hidden video browser laid over
// the page, or listed by the service's video list page in the section's
// tab browser). Below the code box, the member's last six books.
//
// The page's controls live in the main window's skin, in the region the
// window lends the page; the page builds them at its first visit. Every
// request runs on the page's worker thread and its result is posted back to
// the UI thread, where a result that a later request has overtaken (its
// load number is old) is dropped.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/background_jobs.h"
#include "desk/pages/answer/answer_desk.h"
#include "desk/pages/codesearch/history_cell_hover.h"
#include "desk/pages/codesearch/search_records.h"
#include "desk/pages/codesearch/search_requests.h"
#include "desk/pages/native_pages.h"
#include "desk/shell/control_region.h"
#include "desk/shell/level_choice.h"
#include "platform/duilib/ui_lib.h"

// What the page shows.
enum ZnjfViewState : int {
    kZnjfStart = 0,         // the code box and the history
    kZnjfBookCard = 1,      // the book card
    kZnjfNewQuestions = 2,  // the new-question list in the tab browser
    kZnjfVideoView = 3,     // the video browser over the page
    kZnjfVideoList = 4,     // the video list in the tab browser
    kZnjfResetNext = 100,   // reset at the next visit (another member)
};

// The texts the code box shows besides the member's code.
inline constexpr wchar_t kZnjfPlaceholder[] = L"请输入代码";
inline constexpr wchar_t kZnjfNothingFound[] = L"对不起，没有找到相关资源。";
inline constexpr wchar_t kZnjfNetworkFailed[] = L"网络连接失败，请检查您的网络连接！";

class WebClient;

class CodeSearchPage final : public CodeSearchSection,
                             public DuiLib::INotifyUI,
                             public DuiLib::IMessageFilterUI {
public:
    // `answers`: the answers, the answer-detail window and the subject
    // chooser of a video result (borrowed, outlives the page); null leaves
    // them out. `levels`: the member's school-level choice (borrowed); null
    // reads as no change.
    explicit CodeSearchPage(ZnjfAnswerDesk* answers = nullptr, const LevelChoice* levels = nullptr);
    ~CodeSearchPage() override;
    CodeSearchPage(const CodeSearchPage&) = delete;
    CodeSearchPage& operator=(const CodeSearchPage&) = delete;

    // CodeSearchSection.
    void ShowPage(NativePageArea& frame) override;
    void ReloadForUser(NativePageArea& frame) override;
    void ReloadSearchHistory(NativePageArea& frame) override;
    bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) override;
    // The subject chooser's option (0 or 1) was clicked; 2 plays the
    // result's own question.
    void ShowVideoList(NativePageArea& frame, int option) override;
    void OnAreaShown(NativePageArea& frame, int area) override;
    void OnSizeChanged(NativePageArea& frame, const std::wstring& control) override;
    win::HWND SubjectChooser() const override;
    void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) override;
    const HistoryCellHover& Hover() const { return m_Hover; }

    // The code box's notifications ("setfocus", "killfocus",
    // "textchanged", "return").
    void Notify(DuiLib::TNotifyUI& msg) override;
    // The Enter key that reaches the main window while the page shows.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;

    // Looks the code up and shows what it stands for.
    void Search(const std::wstring& code);

    int ViewState() const { return m_ViewState; }
    // The video view shows over the page.
    bool VideoShown() const { return m_ZnjfVideoShown; }
    // The page's root control, once built in the current window.
    DuiLib::CControlUI* PageRoot() const { return m_ZnjfPage; }
    const ZnjfSearchResult& Result() const { return m_Result; }
    const std::vector<ZnjfBookRecord>& HistoryBooks() const { return m_HistoryBooks; }
    // Requests sent and not yet shown (tests wait for 0).
    int Pending() const { return m_Pending; }

private:
    // The main window's browser client: null before the page is shown or
    // before the main browser exists.
    WebClient* MainClient() const;
    // A shown history cell.
    struct HistoryItem {
        DuiLib::CControlUI* cell = nullptr;
        DuiLib::CButtonUI* picture = nullptr;
        ZnjfBookRecord book;
    };

    DuiLib::CPaintManagerUI& Manager() const;
    DuiLib::CControlUI* Find(const wchar_t* name) const;
    DuiLib::CControlUI* InView(const wchar_t* name) const;
    void SetCodeBox(const std::wstring& text, DuiLib::DWORD colour);
    void SetTitle(const std::wstring& text, bool fontToo);
    void LayOutNow();
    // The window's handling of a size change of the section: the side
    // columns and the video window.
    void SizeAsSectionChanged();

    void BuildPage();
    void RestoreView();
    void ResetPage(bool blank);
    void CloseAnswerDetail();

    void LoadHistory();
    void ShowHistory(const std::vector<ZnjfBookRecord>& books);
    void ClearHistoryCells();
    void OpenHistoryBook(DuiLib::CControlUI* cell);

    void Submit(bool fromReturn);
    void StartSearch(const std::wstring& code, bool fromBox);
    void OnSearchDone(const std::wstring& code, bool fromBox, codesearch::SearchOutcome outcome,
                      ZnjfSearchResult& result);

    void ShowBookCard();
    void ShowNewQuestions();
    void GoBack();
    void LoadPicture(DuiLib::CButtonUI* button, const std::wstring& imgPath, int load);

    void ShowVideoResult(const std::wstring& code, bool videoWasShown);
    void AskSubject(const std::wstring& first, const std::wstring& second);
    void ShowQuestionResult(const std::wstring& code);
    void ShowVideoListPage(const std::wstring& code, bool kindOne, bool videoWasShown);
    // The video view of the question the choice selects.
    void PlayChoice(NativePageArea& frame, int choice);
    void PlaceVideoBrowser(bool show);

    // Runs `job` on the worker; the task it returns runs on the UI thread
    // afterwards, unless the page or its window has gone meanwhile.
    using UiTask = std::function<void()>;
    void RunJob(std::function<UiTask()> job);

    // The window the page is built in: taken from each call of the main
    // window; another window (or none) means the page is built again.
    void Attach(NativePageArea& frame);
    bool FrameAlive() const { return m_FrameRef.Get() != nullptr; }

    ZnjfAnswerDesk* m_Answers;
    const LevelChoice* m_Levels;
    NativePageArea* m_Frame = nullptr;
    MainWindowRefTo<NativePageArea> m_FrameRef;
    // The page's region of that window: its bar in the window's skin and,
    // once built, its own page and view.
    ControlRegion m_Region;
    HistoryCellHover m_Hover;
    // The page ("znjfPage.xml") and its view's root ("layoutZNJFView.xml").
    DuiLib::CControlUI* m_ZnjfPage = nullptr;
    DuiLib::CControlUI* m_ZnjfViewRoot = nullptr;
    DuiLib::CControlUI* m_View = nullptr;
    DuiLib::CControlUI* m_BookCard = nullptr;
    std::vector<ZnjfBookRecord> m_HistoryBooks;
    std::vector<HistoryItem> m_HistoryItems;
    std::vector<DuiLib::CControlUI*> m_BlankCells;
    ZnjfSearchResult m_Result;
    // The choice (SelectZnjfQuestion) each option of the subject chooser
    // plays: the question of the subject its label names.
    int m_OptionChoices[2] = {0, 1};
    int m_ViewState = kZnjfStart;
    // The video browser shows over the page (the window's size changes
    // place it); per window.
    bool m_ZnjfVideoShown = false;
    // The member whose books the list shows (-1: none shown yet).
    int m_ShownMember = -1;
    // Load numbers: a result of an older number than the latest is dropped.
    int m_HistoryLoad = 0;
    int m_SearchLoad = 0;
    int m_Pending = 0;
    // The latest history load, read by the worker to skip overtaken loads.
    std::atomic<int> m_LatestHistoryLoad{0};
    // Cleared when the page goes; the worker's posted results look at it.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    BackgroundJobs m_Jobs;
};

// The width of a text as the book card estimates it for its count.
unsigned EstimateTextWidth(const std::wstring& text);

// The width of the spacer that centres n history cells (1 to 5).
int ZnjfBlankWidth(int n);

// The question a choice plays: 0 the first list entry, 1 the second, any
// other value the result's own question or else the first entry. A choice
// whose entry does not exist plays what any other value would; null when
// the result has no question at all.
const ZnjfQuestionRecord* SelectZnjfQuestion(const ZnjfSearchResult& result, int choice);
