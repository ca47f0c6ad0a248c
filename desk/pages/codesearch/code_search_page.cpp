/*
 * Runs the code-search section as a native page inside a region that the main window lends it. The
 * page builds its controls from two skin files on its first visit and then switches between a
 * start view, a book card and browser-backed views, which m_ViewState records. Lookups and history
 * loads run through RunJob on the page's worker. Their results come back on the UI thread, where
 * load numbers drop any result a later request has overtaken. ShowPage, ReloadForUser,
 * ReloadSearchHistory and OnPageClick call Attach first, because every other method uses m_Frame
 * and m_Region as Attach leaves them.
 */
#include "desk/pages/codesearch/code_search_page.h"

#include <algorithm>
#include <utility>

#include "desk/browser/js_invoke.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/answer/answer_detail.h"
#include "desk/pages/answer/select_subject.h"
#include "desk/pages/codesearch/page_controls.h"
#include "desk/shell/native_page_area.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using codesearch::AsButton;
using codesearch::AsContainer;
using codesearch::AsLabel;
using codesearch::SetVisible;

namespace {

// The title that BuildPage and ResetPage set, together with the kTitleFont font, each time the
// page returns to its start view.
constexpr wchar_t kStartTitle[] = L"线上与线下的学习无缝链接";
constexpr int kTitleFont = 13;
constexpr DuiLib::DWORD kGrey = 0xA4A0A0;
constexpr DuiLib::DWORD kRed = 0xFF0000;
// The history list shows at most this many books, and a list with fewer gets a spacer in front of
// them.
constexpr std::size_t kMostHistoryCells = 6;
constexpr int kCellPadding = 15;

// True for the three texts the box shows on its own rather than a member's code. Focus clears such
// text, and a text change leaves it alone.
bool IsBoxMessage(const std::wstring& text) {
    return text == kZnjfPlaceholder || text == kZnjfNothingFound || text == kZnjfNetworkFailed;
}

// A code is made of ASCII letters and digits; anything else typed or
// pasted into the box goes at once.
bool KeepInCode(wchar_t c) {
    // Example: pasting "ab-12 3" leaves "ab123".
    return c <= 0xFF &&
           ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'));
}

}  // namespace

// Both pointers are only stored here; no control exists until the first ShowPage builds the page.
CodeSearchPage::CodeSearchPage(ZnjfAnswerDesk* answers, const LevelChoice* levels)
    : m_Answers(answers), m_Levels(levels) {}

CodeSearchPage::~CodeSearchPage() {
    *m_Alive = false;
    // *m_Alive is already false, so any result the worker has posted is dropped. The notifier and
    // filter are only removed when a build registered them (m_ZnjfPage set) and the window still
    // exists.
    if (FrameAlive() && m_ZnjfPage) {
        Manager().RemoveNotifier(this);
        Manager().RemoveMessageFilter(this);
    }
}

WebClient* CodeSearchPage::MainClient() const {
    return m_Frame ? m_Frame->GetWebClient() : nullptr;
}

void CodeSearchPage::RunJob(std::function<UiTask()> job) {
    // Counts the request until its UI task runs; Pending() reports this count.
    ++m_Pending;
    std::weak_ptr<bool> alive = m_Alive;
    MainWindowRefTo<NativePageArea> frame = m_FrameRef;
    // The lambdas capture the alive flag and the window reference by value, so the posted task can
    // check both without touching a destroyed page.
    m_Jobs.Add([this, alive, frame, job = std::move(job)] {
        UiTask done = job();
        // The task is posted to the UI thread, and every field of the page is read or written only
        // there.
        win::PostTask([this, alive, frame, done = std::move(done)] {
            std::shared_ptr<bool> page = alive.lock();
            // The page has been destroyed, or its destructor has cleared the flag, so `this` must
            // not be used.
            if (!page || !*page) {
                return;
            }
            // The request counts as finished even when it returns no task or its window has gone.
            --m_Pending;
            // A job returns a null task when it skipped its work, as an overtaken history load
            // does.
            if (frame.Get() && done) {
                done();
            }
        });
    });
}

DuiLib::CPaintManagerUI& CodeSearchPage::Manager() const {
    return *m_Region.Manager();
}

DuiLib::CControlUI* CodeSearchPage::Find(const wchar_t* name) const {
    return m_Region.Find(name);
}

DuiLib::CControlUI* CodeSearchPage::InView(const wchar_t* name) const {
    return m_View ? Manager().FindSubControlByName(m_View, name) : nullptr;
}

void CodeSearchPage::SetCodeBox(const std::wstring& text, DuiLib::DWORD colour) {
    if (DuiLib::CLabelUI* box = AsLabel(Find(L"EditZNJFSearch"))) {
        box->SetText(text.c_str());
        box->SetTextColor(colour);
    }
}

void CodeSearchPage::SetTitle(const std::wstring& text, bool fontToo) {
    if (DuiLib::CLabelUI* title = AsLabel(Find(L"TextZNJFTitle"))) {
        title->SetText(text.c_str());
        if (fontToo) {
            title->SetFont(kTitleFont);
        }
    }
}

// Positions are known once the window has laid its controls out.
void CodeSearchPage::LayOutNow() {
    // Forces a layout pass and a repaint so that GetPos returns current rectangles before
    // SizeAsSectionChanged reads them.
    Manager().NeedUpdate();
    win::UpdateWindow(m_Frame->GetHWND());
}

// An empty control name keeps OnSizeChanged's "layoutZNJF" early return from applying.
void CodeSearchPage::SizeAsSectionChanged() {
    OnSizeChanged(*m_Frame, std::wstring());
}

void CodeSearchPage::OnSizeChanged(NativePageArea& frame, const std::wstring& control) {
    const int current = frame.Navigator().CurrentTab();
    // Does nothing for another window, a dead window, a size change reported for layoutZNJF
    // itself, or when neither the section's tab nor the video kind is current.
    if (&frame != m_Frame || !FrameAlive() ||
        DuiLib::CDuiString(control.c_str()).CompareNoCase(L"layoutZNJF") == 0 ||
        (current != kSectionZnjf && current != kVideoPageKind)) {
        return;
    }
    DuiLib::CControlUI* area = Find(L"layoutZNJF");
    if (!area || area->GetWidth() <= 0) {
        return;
    }
    // The code-search bar stays centred.
    const int half = area->GetWidth() / 2;
    // Example: an area 1000 wide gives half = 500, so the search bar's left column becomes 194 and
    // the view's left column 144.
    if (m_ZnjfPage) {
        if (DuiLib::CControlUI* left =
                Manager().FindSubControlByName(m_ZnjfPage, L"hLayoutSearchLeft")) {
            left->SetFixedWidth(half - 306);
        }
    }
    if (m_ZnjfViewRoot) {
        if (DuiLib::CControlUI* left =
                Manager().FindSubControlByName(m_ZnjfViewRoot, L"hContainerLeft")) {
            left->SetFixedWidth(half - 356);
        }
    }
    WebClient* client = MainClient();
    CefRefPtr<CefBrowser> video = client ? client->Sections().BrowserOf(kVideoPageKind) : nullptr;
    if (!video) {
        return;
    }
    win::HWND hwnd = video->GetHost()->GetWindowHandle();
    DuiLib::CControlUI* place = Find(L"layoutZNJFvideo");
    // While the video view is shown, the video window covers layoutZNJFvideo's rectangle with 20
    // pixels taken off its height; otherwise it is hidden.
    if (m_ZnjfVideoShown && place) {
        DuiLib::RECT rect = place->GetPos();
        win::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top - 20, TRUE);
        win::ShowWindow(hwnd, win::SW_SHOW);
    } else {
        win::ShowWindow(hwnd, win::SW_HIDE);
    }
}

void CodeSearchPage::OnAreaShown(NativePageArea& frame, int area) {
    // Leaving for another area hides both page roots. The answer detail is hidden for any window.
    if (&frame == m_Frame && FrameAlive() && area != kSections[kSectionZnjf].area) {
        SetVisible(m_ZnjfPage, false);
        SetVisible(m_ZnjfViewRoot, false);
    }
    // A page of another area never shows the answers of this one.
    if (m_Answers && m_Answers->DetailWindow()) {
        m_Answers->DetailWindow()->ShowWindow(false);
    }
}

void CodeSearchPage::OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
    // Before Attach has run, m_Region is empty, so the frame's own region serves the hover.
    m_Hover.OnPointerOver(m_Region.Empty() ? frame.CodeSearchRegion() : m_Region, control);
}

win::HWND CodeSearchPage::SubjectChooser() const {
    CZNJFSelectSubject* chooser = m_Answers ? m_Answers->SubjectChooser() : nullptr;
    return chooser ? chooser->GetHWND() : nullptr;
}

// The same live window keeps all state. Any other window makes the page forget the controls built
// in the old one, so the next ShowPage builds again. m_ViewState is kept.
void CodeSearchPage::Attach(NativePageArea& frame) {
    if (m_Frame == &frame && FrameAlive()) {
        return;
    }
    m_Frame = &frame;
    m_FrameRef = MainWindowRefTo<NativePageArea>(frame);
    m_Region = frame.CodeSearchRegion();
    m_ZnjfPage = nullptr;
    m_ZnjfViewRoot = nullptr;
    m_ZnjfVideoShown = false;
}

// Picks one path. A first visit builds the page. A tab title still equal to the section's resets
// fully and closes the answer detail. A changed school level resets, blanking the video pages only
// if the video was shown. Anything else restores the last view. The title is set last, so the next
// call compares against it.
void CodeSearchPage::ShowPage(NativePageArea& frame) {
    Attach(frame);
    frame.ShowArea(kSections[kSectionZnjf].area);
    frame.HideAllBrowsers();
    // The section's own kind is the one on show from now on: a layout (the
    // first visit's, a size change) must not bring the previous section's
    // browser back over the page.
    if (MainClient()) {
        MainClient()->Sections().SetCurrentKind(kSectionZnjf);
    }
    SetVisible(Find(L"layoutZNJF"), true);
    if (!m_ZnjfPage) {
        frame.LayoutCurrentBrowser();
        BuildPage();
    } else if (frame.TabTitle() == kSections[kSectionZnjf].title) {
        ResetPage(true);
        CloseAnswerDetail();
    } else if (m_Levels && m_Levels->LastChoiceChangedLevel()) {
        ResetPage(m_ZnjfVideoShown);
    } else {
        RestoreView();
    }
    frame.SetTabTitle(kSections[kSectionZnjf].title);
}

void CodeSearchPage::BuildPage() {
    if (!m_Region.CanAdopt() || !m_Region.Manager()) {
        return;
    }
    DuiLib::CDialogBuilder page_builder;
    DuiLib::CControlUI* page = page_builder.Create(L"znjfPage.xml", nullptr, nullptr, &Manager());
    DuiLib::CDialogBuilder view_builder;
    DuiLib::CControlUI* view =
        page ? view_builder.Create(L"layoutZNJFView.xml", nullptr, nullptr, &Manager()) : nullptr;
    // When either skin file fails, whatever was created is deleted and m_ZnjfPage stays null, so
    // the next ShowPage tries again.
    if (!page || !view) {
        delete page;
        return;
    }
    // The page goes in at index 0 of the region, ahead of its existing controls.
    if (!m_Region.Adopt(page, 0)) {
        delete page;
        delete view;
        return;
    }
    if (!m_Region.Adopt(view)) {
        delete view;
        return;
    }
    // Only a fully adopted build is recorded.
    m_ZnjfPage = page;
    m_ZnjfViewRoot = view;
    // InView searches only below this control, so it returns null until this line has run.
    m_View = Manager().FindSubControlByName(view, L"LayoutZNJFview");
    SetVisible(InView(L"layoutZNJFanswer"), false);
    SetTitle(kStartTitle, true);
    SetCodeBox(kZnjfPlaceholder, kGrey);
    // Registered only after a successful build, which matches the destructor's test of m_ZnjfPage.
    Manager().AddNotifier(this);
    Manager().AddMessageFilter(this);
    // The hidden video browser comes into being now, filed under its kind,
    // so that a video result finds it.
    if (MainClient() && MainClient()->GetBrowser() &&
        !MainClient()->Sections().BrowserOf(kVideoPageKind)) {
        MainClient()->OpenProgramPopup(kVideoPageKind, VideoPagePseudoUrl());
    }
    m_ViewState = kZnjfStart;
    LoadHistory();
}

// Shows again what the page showed when it was last left, chosen by m_ViewState.
void CodeSearchPage::RestoreView() {
    SectionState* sections = MainClient() ? &MainClient()->Sections() : nullptr;
    switch (m_ViewState) {
        case kZnjfBookCard:
            SetVisible(m_ZnjfPage, true);
            SetVisible(m_ZnjfViewRoot, true);
            SetVisible(m_View, true);
            SetVisible(Find(L"BtnZNJFBack"), true);
            return;
        // Both browser views hide the native page and navigate the section's tab to the service
        // page again. The video list first lays out the current browser.
        case kZnjfNewQuestions:
        case kZnjfVideoList:
            if (m_ViewState == kZnjfVideoList) {
                m_Frame->LayoutCurrentBrowser();
            }
            SetVisible(m_ZnjfPage, false);
            SetVisible(m_ZnjfViewRoot, false);
            // The window's browser area under the page's own bar, as when
            // the page first went there.
            m_Frame->ShowArea(kVideoViewArea);
            SetVisible(Find(L"layoutZNJF"), true);
            if (sections) {
                sections->MakeOnlyActive(kSectionZnjf);
            }
            m_Frame->NavigateTab(
                ServiceRootW() + (m_ViewState == kZnjfVideoList
                                      ? L"/html/snmr/findvideo/znjfvideoWrap.html"
                                      : L"/html/snmr/newtitle/snGoodPapeList.html"),
                kSectionZnjf);
            return;
        // Brings back the video view over the page together with its answer area and history
        // column, then positions the video browser for the current size.
        case kZnjfVideoView:
            SetVisible(m_ZnjfPage, true);
            SetVisible(m_ZnjfViewRoot, true);
            SetVisible(InView(L"vLayoutZNJFvideo"), true);
            SetVisible(InView(L"layoutZNJFanswer"), true);
            SetVisible(InView(L"layoutZNJFvideo"), true);
            if (m_Answers) {
                m_Answers->ShowExistingDetail();
            }
            // The window may have changed size meanwhile: the side columns
            // follow the section's width again, as on a size change.
            m_Frame->Navigator().SetCurrentTab(kSectionZnjf);
            LayOutNow();
            SizeAsSectionChanged();
            PlaceVideoBrowser(true);
            return;
        // Covers kZnjfStart and kZnjfResetNext, so a member change that ReloadForUser noted while
        // the page was away takes effect here.
        default:
            ResetPage(m_ZnjfVideoShown);
            return;
    }
}

// Returns to the start view: inset cleared, book card, back button and answer area hidden, title
// and box reset, and history reloaded.
void CodeSearchPage::ResetPage(bool blank) {
    SetVisible(m_ZnjfPage, true);
    SetVisible(m_ZnjfViewRoot, true);
    SetVisible(m_View, true);
    if (DuiLib::CContainerUI* view = AsContainer(m_View)) {
        view->SetInset(DuiLib::RECT{0, 0, 0, 0});
    }
    // True also blanks the window's video pages.
    if (blank) {
        m_Frame->BlankZnjfVideoPages();
    }
    SetVisible(m_BookCard, false);
    m_ViewState = kZnjfStart;
    SetVisible(Find(L"BtnZNJFBack"), false);
    m_ZnjfVideoShown = false;
    SetVisible(InView(L"layoutZNJFanswer"), false);
    SetTitle(kStartTitle, true);
    SetCodeBox(kZnjfPlaceholder, kGrey);
    LoadHistory();
}

void CodeSearchPage::CloseAnswerDetail() {
    if (m_Answers) {
        m_Answers->CloseDetail();
    }
}

void CodeSearchPage::ReloadForUser(NativePageArea& frame) {
    Attach(frame);
    if (!m_ZnjfPage) {
        return;
    }
    const int current = frame.Navigator().CurrentTab();
    // Away from the section, the page only marks itself, and the next ShowPage reaches ResetPage
    // through RestoreView's default case.
    if (current != kSectionZnjf && current != kVideoPageKind) {
        m_ViewState = kZnjfResetNext;
        return;
    }
    frame.HideAllBrowsers();
    frame.ShowArea(kSections[kSectionZnjf].area);
    CloseAnswerDetail();
    ResetPage(m_ZnjfVideoShown);
}

void CodeSearchPage::ReloadSearchHistory(NativePageArea& frame) {
    Attach(frame);
    if (m_ZnjfPage) {
        LoadHistory();
    }
}

// Returns true only for the five handled control names. False, including before the page is built,
// leaves the click to the caller.
bool CodeSearchPage::OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    Attach(frame);
    if (!click.pSender || !m_ZnjfPage) {
        return false;
    }
    const std::wstring name = click.pSender->GetName().GetData();
    if (name == L"btnZNJFOK") {
        CloseAnswerDetail();
        Submit(false);
    } else if (name == L"btnZNJFShPic") {
        // The picture's parent is compared with each shown cell in OpenHistoryBook.
        OpenHistoryBook(click.pSender->GetParent());
    } else if (name == L"TextZNJFxzst" || name == L"TextZNJFQusNum" || name == L"TextZNJFdao") {
        ShowNewQuestions();
    } else if (name == L"BtnZNJFBack") {
        GoBack();
    } else if (name == L"btnZNJFanswer") {
        if (m_Answers) {
            m_Answers->ShowAnswerDetail(frame.GetHWND());
        }
    } else {
        return false;
    }
    return true;
}

// History ---------------------------------------------------------------

void CodeSearchPage::LoadHistory() {
    // A member id of 0 means signed out. Each call takes a new load number, and
    // m_LatestHistoryLoad mirrors it as an atomic for the worker to read.
    const Session& account = m_Frame->Account();
    const int member = account.IsSignedIn() ? account.MemberId() : 0;
    const int load = ++m_HistoryLoad;
    m_LatestHistoryLoad = load;
    // The list is cleared as soon as the member changes, before any request.
    if (member != m_ShownMember) {
        // Another member's books never stay on show while this one's load.
        m_ShownMember = member;
        ShowHistory({});
    }
    // Signed out: no request is made and the list stays empty.
    if (member == 0) {
        return;
    }
    RunJob([this, member, load]() -> UiTask {
        // A load that a later one overtook before it started is skipped.
        if (load != m_LatestHistoryLoad.load()) {
            return nullptr;
        }
        auto loaded = std::make_shared<codesearch::HistoryLoad>(
            codesearch::LoadHistoryBooks(member, m_Jobs.StopFlag()));
        return [this, member, load, loaded] {
            // Both the load number and the member must still match. A slower load 3 finishing
            // after load 4 has been numbered is dropped.
            if (load == m_HistoryLoad && member == m_ShownMember) {
                ShowHistory(loaded->books);
            }
        };
    });
}

// Cells are removed from the list when it can be found; the items are forgotten either way.
void CodeSearchPage::ClearHistoryCells() {
    DuiLib::CContainerUI* list = AsContainer(InView(L"layoutZNJFvideo"));
    for (HistoryItem& item : m_HistoryItems) {
        if (list) {
            list->Remove(item.cell);
        }
    }
    m_HistoryItems.clear();
}

// Rebuilds the list from scratch each time. Example: 8 books give 6 cells and no spacer; 3 books
// give a spacer of ZnjfBlankWidth(3) followed by 3 cells.
void CodeSearchPage::ShowHistory(const std::vector<ZnjfBookRecord>& books) {
    m_HistoryBooks = books;
    DuiLib::CContainerUI* list = AsContainer(InView(L"layoutZNJFvideo"));
    SetVisible(InView(L"vLayoutZNJFvideo"), true);
    SetVisible(InView(L"TextZNJFNoneHistory"), false);
    if (!list) {
        return;
    }
    list->SetBkImage(L"");
    list->SetChildPadding(kCellPadding);
    ClearHistoryCells();
    for (DuiLib::CControlUI* blank : m_BlankCells) {
        list->Remove(blank);
    }
    m_BlankCells.clear();
    list->SetVisible(true);
    // No books: the "none" label and a background image take the list's place.
    const std::size_t n = std::min(books.size(), kMostHistoryCells);
    if (n == 0) {
        SetVisible(InView(L"TextZNJFNoneHistory"), true);
        list->SetBkImage(L"file='znjf/snmr.png' dest='110,70,622,244'");
        return;
    }
    if (n < kMostHistoryCells) {
        DuiLib::CDialogBuilder builder;
        if (DuiLib::CControlUI* blank =
                builder.Create(L"ZNJFBlank.xml", nullptr, nullptr, &Manager())) {
            blank->SetFixedWidth(ZnjfBlankWidth(static_cast<int>(n)));
            list->Add(blank);
            m_BlankCells.push_back(blank);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        DuiLib::CDialogBuilder builder;
        DuiLib::CControlUI* cell = builder.Create(L"znjfSH.xml", nullptr, nullptr, &Manager());
        // A cell whose skin file fails to load is left out, so fewer than n cells can show.
        if (!cell) {
            continue;
        }
        list->Add(cell);
        HistoryItem item;
        item.cell = cell;
        item.picture = AsButton(Manager().FindSubControlByName(cell, L"btnZNJFShPic"));
        item.book = books[i];
        const ZnjfBookRecord& book = item.book;
        auto set_text = [&](const wchar_t* name, const std::wstring& text) {
            if (DuiLib::CControlUI* label = Manager().FindSubControlByName(cell, name)) {
                label->SetText(text.c_str());
            }
        };
        set_text(L"TextZNJFBookName", book.bookName);
        // Grade and subject names are joined with no separator.
        set_text(L"TextZNJFProNane", book.gradeName + book.subjectName);
        set_text(L"TextZNJFDis", book.bookDis);
        // The picture request carries the current history load number.
        LoadPicture(item.picture, book.imgPath, m_HistoryLoad);
        m_HistoryItems.push_back(std::move(item));
    }
}

// Searches the stored book code directly, not the box text. A book with an empty code does
// nothing.
void CodeSearchPage::OpenHistoryBook(DuiLib::CControlUI* cell) {
    for (const HistoryItem& item : m_HistoryItems) {
        if (item.cell == cell && cell) {
            if (!item.book.bookCode.empty()) {
                StartSearch(item.book.bookCode, false);
            }
            return;
        }
    }
}

// The code box -------------------------------------------------------------

void CodeSearchPage::Notify(DuiLib::TNotifyUI& msg) {
    // Only the code box's notifications are handled, and only once a window is attached.
    if (!msg.pSender || msg.pSender->GetName() != L"EditZNJFSearch" || !m_Frame) {
        return;
    }
    DuiLib::CLabelUI* box = AsLabel(msg.pSender);
    if (!box) {
        return;
    }
    const std::wstring type = msg.sType.GetData();
    const std::wstring text = box->GetText().GetData();
    if (type == DUI_MSGTYPE_KILLFOCUS) {
        if (text.empty()) {
            box->SetText(kZnjfPlaceholder);
        }
    } else if (type == DUI_MSGTYPE_SETFOCUS) {
        if (IsBoxMessage(text)) {
            box->SetText(L"");
            box->SetTextColor(kGrey);
        }
    } else if (type == DUI_MSGTYPE_TEXTCHANGED) {
        if (text.empty() || IsBoxMessage(text)) {
            return;
        }
        std::wstring code = text;
        code.erase(
            std::remove_if(code.begin(), code.end(), [](wchar_t c) { return !KeepInCode(c); }),
            code.end());
        // The filtered text is written back only when something was removed.
        if (code != text) {
            box->SetText(code.c_str());
        }
    } else if (type == DUI_MSGTYPE_RETURN) {
        Submit(true);
    }
}

DuiLib::LRESULT CodeSearchPage::MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                               DuiLib::LPARAM, bool& bHandled) {
    if (uMsg != win::WM_KEYDOWN || wParam != win::VK_RETURN || !m_Frame ||
        !m_Frame->Account().IsSignedIn() || m_Frame->Navigator().CurrentTab() != kSectionZnjf ||
        !m_ZnjfPage || !m_ZnjfPage->IsVisible()) {
        return 0;
    }
    // The box itself reports its Enter as "return".
    DuiLib::CControlUI* focus = Manager().GetFocus();
    // The box's own Enter arrives in Notify as "return", so handling it here too would search
    // twice.
    if (focus && focus->GetName() == L"EditZNJFSearch") {
        return 0;
    }
    // Marks the key handled and searches the box text. Signed-out members get nothing from this
    // path, unlike Submit.
    bHandled = true;
    const std::wstring code = Find(L"EditZNJFSearch")
                                  ? std::wstring(Find(L"EditZNJFSearch")->GetText().GetData())
                                  : std::wstring();
    StartSearch(code, true);
    return 0;
}

void CodeSearchPage::Submit(bool fromReturn) {
    if (!m_Frame->Account().IsSignedIn()) {
        // Signed out: the main window is asked to show its account dialog, and nothing is
        // searched.
        win::PostMessageW(m_Frame->GetHWND(), WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        return;
    }
    DuiLib::CControlUI* box = Find(L"EditZNJFSearch");
    StartSearch(box ? std::wstring(box->GetText().GetData()) : std::wstring(), true);
    // After a search started by Enter, focus moves to the OK button.
    if (fromReturn) {
        if (DuiLib::CControlUI* ok = Find(L"btnZNJFOK")) {
            ok->SetFocus();
        }
    }
}

// The search ---------------------------------------------------------------

void CodeSearchPage::Search(const std::wstring& code) {
    // Searches never reset the box afterwards, since fromBox is false.
    StartSearch(code, false);
}

void CodeSearchPage::StartSearch(const std::wstring& code, bool fromBox) {
    // The placeholder means nothing was typed: the box turns red and no request goes out.
    if (code == kZnjfPlaceholder) {
        if (DuiLib::CLabelUI* box = AsLabel(Find(L"EditZNJFSearch"))) {
            box->SetTextColor(kRed);
        }
        return;
    }
    const int load = ++m_SearchLoad;
    // The job starts from a copy of the current result, which SearchCode fills in on the worker.
    ZnjfSearchResult previous = m_Result;
    RunJob([this, code, fromBox, load, previous]() -> UiTask {
        auto result = std::make_shared<ZnjfSearchResult>(previous);
        const codesearch::SearchOutcome outcome =
            codesearch::SearchCode(code, *result, m_Jobs.StopFlag());
        // Only the latest search is shown. Example: searches 5 and 6 in quick succession drop 5's
        // result, whichever finishes first.
        return [this, code, fromBox, load, outcome, result] {
            if (load == m_SearchLoad) {
                OnSearchDone(code, fromBox, outcome, *result);
            }
        };
    });
}

void CodeSearchPage::OnSearchDone(const std::wstring& code, bool fromBox,
                                  codesearch::SearchOutcome outcome, ZnjfSearchResult& result) {
    using codesearch::SearchOutcome;
    // Network failures keep the previous m_Result, while "nothing found" replaces it.
    switch (outcome) {
        case SearchOutcome::kUnreachable:
        case SearchOutcome::kFailed:
            SetCodeBox(kZnjfNetworkFailed, kRed);
            return;
        case SearchOutcome::kNothingFound:
            m_Result = std::move(result);
            SetCodeBox(kZnjfNothingFound, kRed);
            return;
        case SearchOutcome::kFound:
            break;
    }
    m_Result = std::move(result);
    // Book and question results blank the video pages if the video was showing; a video result
    // receives the flag instead.
    const bool videoWasShown = m_ZnjfVideoShown;
    m_ZnjfVideoShown = false;
    SetVisible(Find(L"btnZNJFanswer"), true);
    switch (m_Result.kind) {
        case kZnjfBook:
            if (videoWasShown) {
                m_Frame->BlankZnjfVideoPages();
            }
            ShowBookCard();
            break;
        case kZnjfVideo:
            ShowVideoResult(code, videoWasShown);
            break;
        case kZnjfQuestions:
            if (videoWasShown) {
                m_Frame->BlankZnjfVideoPages();
            }
            ShowQuestionResult(code);
            break;
        default:
            break;
    }
    // After a search from the box, the typed code gives way to the placeholder unless the box
    // already shows a message.
    if (fromBox) {
        DuiLib::CControlUI* box = Find(L"EditZNJFSearch");
        if (box && !IsBoxMessage(box->GetText().GetData())) {
            box->SetText(kZnjfPlaceholder);
        }
    }
}
