// The book card, its new-question list, the back button and the book
// pictures of the code-search page.

#include "common/net/url_encode.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/pages/codesearch/code_search_page.h"
#include "desk/pages/codesearch/page_controls.h"
#include "desk/shell/native_page_area.h"
#include "platform/duilib/ui_html_text.h"
#include "platform/win/ui/window.h"

using codesearch::AsButton;
using codesearch::AsContainer;
using codesearch::AsLabel;
using codesearch::SetVisible;

namespace {

// The book name on the card is cut to its first 25 characters; shorter names show whole.
constexpr std::size_t kLongestBookName = 25;
constexpr int kCountFont = 15;
// Name of the notice control: ShowNewQuestions shows it for a book with no new questions, and
// HideNotice hides it again.
constexpr wchar_t kNoNewQuestions[] = L"btnZNJFXzstMsg";
// The notice that a book has no new questions shows for a second.
constexpr win::UINT_PTR kNoticeTimer = 0x5A4A;
constexpr win::UINT kNoticeMs = 1000;

// Timer callback for kNoticeTimer. It kills the timer on entry, so it fires once per SetTimer.
// Because ShowNewQuestions always sets the same id on the same window, a second click within the
// second restarts the one wait rather than adding another.
void HideNotice(win::HWND hwnd, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(hwnd, id);
    // The main window's own timer: its skin goes with it.
    if (DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromWindow(hwnd)) {
        SetVisible(manager->FindControl(kNoNewQuestions), false);
    }
}

// Types 1 and 2 add a marker after the subject name, 3 and 4 replace the name with a fixed label,
// and any other value shows the name alone. For example, type 2 with 数学 gives 数学（理科）.
std::wstring SubjectText(const ZnjfSearchBook& book) {
    switch (book.subjectType) {
        case 1:
            return book.subjectName + L"（文科）";
        case 2:
            return book.subjectName + L"（理科）";
        case 3:
            return L"文综";
        case 4:
            return L"理综";
        default:
            return book.subjectName;
    }
}

}  // namespace

// Weights each character: above 0xFF counts 1, a lowercase ASCII letter 0.4, anything else 0.5. It
// then adds one unit, multiplies by 14 and adds the length. For "12": units 1.0, so (1+1)*14+2 =
// 30. Empty text gives 14.
unsigned EstimateTextWidth(const std::wstring& text) {
    const int n = static_cast<int>(text.size());
    int lower = 0;
    int wide = 0;
    for (wchar_t c : text) {
        if (c >= L'a' && c <= L'z') {
            ++lower;
        } else if (static_cast<unsigned>(c) > 0xFF) {
            ++wide;
        }
    }
    const int rest = n - wide - lower;
    const float units = static_cast<float>(wide + 0.5 * rest + 0.4 * lower);
    return static_cast<unsigned>((units + 1.0f) * 14.0f + static_cast<float>(n));
}

// With missing = 6 - n: n=4 gives 102 - 0 = 102, n=2 gives 204 + 15 = 219, and n=6 gives 0 - 15 =
// -15.
int ZnjfBlankWidth(int n) {
    const int missing = 6 - n;
    return (missing * 102) / 2 - static_cast<int>((missing * 0.5 - 1.0) * -15.0);
}

// Builds the card from its skin file the first time, then shows the code-search section with the
// card filled from m_Result.book. It records the book in the history on the worker, shows the back
// button and sets kZnjfBookCard, which GoBack reads.
void CodeSearchPage::ShowBookCard() {
    NativePageArea& frame = *m_Frame;
    if (!m_BookCard && m_View) {
        DuiLib::CDialogBuilder builder;
        m_BookCard = builder.Create(L"znjfSeachBook.xml", nullptr, nullptr, &Manager());
        // If the view will not take the card, the card is deleted and left null. The filling below
        // is skipped, and the next call builds it again.
        if (m_BookCard && !AsContainer(m_View)->Add(m_BookCard)) {
            delete m_BookCard;
            m_BookCard = nullptr;
        }
    }
    frame.HideAllBrowsers();
    frame.ShowArea(kSections[kSectionZnjf].area);
    SetVisible(m_ZnjfPage, true);
    SetVisible(m_ZnjfViewRoot, true);
    const ZnjfSearchBook& book = m_Result.book;
    if (m_BookCard) {
        m_BookCard->SetVisible(true);
        SetVisible(InView(L"vLayoutZNJFvideo"), false);
        // The card sits 20 px down. GoBack from the card sets the inset back to 0.
        AsContainer(m_View)->SetInset(DuiLib::RECT{0, 20, 0, 0});
        // Tagged with m_SearchLoad, so the picture is dropped if another search has started by the
        // time it arrives.
        LoadPicture(AsButton(Find(L"btnZNJFSearckBookPic")), book.imgPath, m_SearchLoad);
        const std::wstring count = std::to_wstring(book.newTitleNum);
        DuiLib::CLabelUI* number = AsLabel(Find(L"TextZNJFQusNum"));
        if (number) {
            number->SetText(count.c_str());
            number->SetFont(kCountFont);
            // The count is as wide as its digits; its unit follows it.
            number->SetFixedWidth(static_cast<int>(EstimateTextWidth(count)) + 25);
        }
        auto set_text = [this](const wchar_t* name, const std::wstring& text) {
            if (DuiLib::CControlUI* label = Find(name)) {
                label->SetText(text.c_str());
            }
        };
        set_text(L"TextZNJFbname", book.bookName.substr(0, kLongestBookName));
        set_text(L"TextZNJFGrade", book.gradeName);
        set_text(L"TextZNJFProj", SubjectText(book));
        set_text(L"TextZNJFSbookDis", book.bookDis);
        if (DuiLib::CLabelUI* caption = AsLabel(Find(L"TextZNJFxzst"))) {
            caption->SetTextColor(0);
        }
        if (DuiLib::CLabelUI* unit = AsLabel(Find(L"TextZNJFdao"))) {
            unit->SetTextColor(0);
        }
    }
    const int member = frame.Account().MemberId();
    const int bookId = book.bookId;
    // The member and book ids are copied in, so the job does not read m_Result later. It returns
    // no UI task, and the stop flag lets it end early.
    RunJob([member, bookId, stop = m_Jobs.StopFlag()]() -> UiTask {
        codesearch::AddZnjfHistory(member, bookId, stop);
        return nullptr;
    });
    SetVisible(Find(L"BtnZNJFBack"), true);
    m_ViewState = kZnjfBookCard;
}

// With no new questions, it only flashes the notice and leaves the view state as it was. Otherwise
// it swaps the card for the video view area and loads the service's list page with the title
// showing the count. The state then becomes kZnjfNewQuestions.
void CodeSearchPage::ShowNewQuestions() {
    NativePageArea& frame = *m_Frame;
    const ZnjfSearchBook& book = m_Result.book;
    if (book.newTitleNum == 0) {
        SetVisible(Find(kNoNewQuestions), true);
        win::SetTimer(frame.GetHWND(), kNoticeTimer, kNoticeMs, &HideNotice);
        return;
    }
    SetVisible(m_ZnjfPage, false);
    SetVisible(m_ZnjfViewRoot, false);
    frame.ShowArea(kVideoViewArea);
    SetVisible(Find(L"layoutZNJF"), true);
    const std::wstring count = std::to_wstring(book.newTitleNum);
    // Book code and subject id go through QueryText, while the ids and count are plain digits. For
    // example, bookId 7 with 3 new questions ends in &bookId=7&subjectId=…&titleSum=3.
    const std::wstring url = ServiceRootW() + L"/html/snmr/newtitle/snGoodPapeList.html?" +
                             L"bookCode=" + QueryText(book.bookCode) + L"&bookId=" +
                             std::to_wstring(book.bookId) + L"&subjectId=" +
                             QueryText(book.subjectId) + L"&titleSum=" + count;
    // Only the count is marked up; the names are the service's text and
    // show as they stand.
    SetTitle(
        DuiLib::EscapeHtmlText(book.bookName + L" " + book.gradeName + L" " + book.subjectName) +
            L" 新增试题：{b}{c #72b301}" + count + L"{/c}{/b} 道",
        false);
    if (MainClient()) {
        MainClient()->Sections().MakeOnlyActive(kSectionZnjf);
    }
    frame.WatchPageLoad(kSectionZnjf, url);
    frame.NavigateTabQuiet(url, kSectionZnjf);
    m_ViewState = kZnjfNewQuestions;
}

// Steps back one level from the current state. The card goes to the start view with its history,
// and the new-question list goes back to the card. The video view closes the answer detail and
// returns to the start, as does the video list. Any other state does nothing.
void CodeSearchPage::GoBack() {
    NativePageArea& frame = *m_Frame;
    DuiLib::CContainerUI* view = AsContainer(m_View);
    switch (m_ViewState) {
        case kZnjfBookCard:
            m_ViewState = kZnjfStart;
            SetVisible(Find(L"BtnZNJFBack"), false);
            SetVisible(m_BookCard, false);
            SetVisible(InView(L"vLayoutZNJFvideo"), true);
            SetVisible(InView(L"layoutZNJFanswer"), false);
            if (view) {
                view->SetInset(DuiLib::RECT{0, 0, 0, 0});
            }
            LoadHistory();
            return;
        case kZnjfNewQuestions:
            m_ViewState = kZnjfBookCard;
            frame.ShowArea(kSections[kSectionZnjf].area);
            frame.LayoutCurrentBrowser();
            frame.HideAllBrowsers();
            SetVisible(m_ZnjfPage, true);
            SetVisible(m_ZnjfViewRoot, true);
            SetTitle(L"线上与线下的学习无缝链接", true);
            // The card comes back through a fresh search of the same book's code, not from the
            // shown state.
            Search(m_Result.book.bookCode);
            return;
        case kZnjfVideoView:
            CloseAnswerDetail();
            SetVisible(Find(L"BtnZNJFBack"), false);
            m_ViewState = kZnjfStart;
            SetVisible(InView(L"layoutZNJFanswer"), false);
            m_ZnjfVideoShown = false;
            frame.HideAllBrowsers();
            // Besides hiding the browsers, the video pages are blanked.
            m_Frame->BlankZnjfVideoPages();
            frame.ShowArea(kSections[kSectionZnjf].area);
            LoadHistory();
            return;
        case kZnjfVideoList:
            m_ViewState = kZnjfStart;
            SetVisible(Find(L"BtnZNJFBack"), false);
            frame.HideAllBrowsers();
            frame.ShowArea(kSections[kSectionZnjf].area);
            m_Frame->BlankZnjfVideoPages();
            SetVisible(m_ZnjfPage, true);
            SetVisible(m_ZnjfViewRoot, true);
            SetVisible(InView(L"TextVidoTitle"), false);
            LoadHistory();
            return;
        default:
            return;
    }
}

// The picture is fetched on the worker; the button takes it when the list or
// card it belongs to is still the one on show (its load number is current).
void CodeSearchPage::LoadPicture(DuiLib::CButtonUI* button, const std::wstring& imgPath, int load) {
    if (!button) {
        return;
    }
    // The old picture is cleared first, so the button never shows the previous book's picture
    // while loading or when the path is empty.
    button->SetNormalImage(L"");
    if (imgPath.empty()) {
        return;
    }
    // Only the history list's picture button is checked against m_HistoryLoad; every other button
    // is checked against m_SearchLoad.
    const bool forHistory = button->GetName() == L"btnZNJFShPic";
    RunJob([this, button, load, forHistory, imgPath]() -> UiTask {
        const std::wstring file = codesearch::DownloadBookPicture(imgPath, m_Jobs.StopFlag());
        return [this, button, load, forHistory, file] {
            // For example, a card loaded under m_SearchLoad 3 whose download ends after a new
            // search made it 4: 3 != 4, so the file is not used.
            const bool current = forHistory ? load == m_HistoryLoad : load == m_SearchLoad;
            if (file.empty() || !current) {
                return;
            }
            if (forHistory) {
                // A history picture is also used only while its button is still one of
                // m_HistoryItems' pictures.
                bool shown = false;
                for (const HistoryItem& item : m_HistoryItems) {
                    shown = shown || item.picture == button;
                }
                if (!shown) {
                    return;
                }
            }
            button->SetNormalImage(file.c_str());
        };
    });
}
