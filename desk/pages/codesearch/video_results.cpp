// The code-search page's video results: the video view over the page (the
// hidden video browser laid over the history's place), the service's video
// list page in the section's tab browser, the subject choice between them,
// and the emptying of both browsers.

#include "common/net/url_encode.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/user/subjects.h"
#include "desk/pages/codesearch/code_search_page.h"
#include "desk/pages/codesearch/page_controls.h"
#include "desk/shell/native_page_area.h"
#include "platform/win/ui/window.h"

using codesearch::AsContainer;
using codesearch::AsLabel;
using codesearch::SetVisible;

namespace {

// The video window leaves the bottom of its place to the page.
constexpr int kVideoBottomGap = 20;
constexpr int kCellPadding = 15;

// The Chinese name of a subject code, for a chooser whose questions carry
// no subject names (the name itself stands for itself).
std::wstring SubjectNameOf(const std::wstring& code) {
    const std::wstring name = FindSubjectName(code);
    return name.empty() ? L"暂无科目信息" : name;
}

}  // namespace

const ZnjfQuestionRecord* SelectZnjfQuestion(const ZnjfSearchResult& result, int choice) {
    if ((choice == 0 || choice == 1) &&
        static_cast<std::size_t>(choice) < result.questions.size()) {
        return &result.questions[static_cast<std::size_t>(choice)];
    }
    if (!result.questionMissing) {
        return &result.question;
    }
    return result.questions.empty() ? nullptr : &result.questions.front();
}

void CodeSearchPage::ShowVideoResult(const std::wstring& code, bool videoWasShown) {
    const ZnjfSearchResult& r = m_Result;
    const std::vector<ZnjfQuestionRecord>& list = r.questions;
    if (!r.questionMissing) {
        if (list.empty()) {
            PlayChoice(*m_Frame, 2);
        } else if (list.front().subjectName == r.question.subjectName) {
            ShowVideoListPage(code, true, videoWasShown);
        } else {
            // The first option names the book's subject and plays the
            // result's own question; the second names and plays the first
            // entry's.
            m_OptionChoices[0] = 2;
            m_OptionChoices[1] = 0;
            AskSubject(r.book.subjectName, list.front().subjectName);
        }
        return;
    }
    if (list.size() < 2) {
        return;
    }
    const ZnjfQuestionRecord& first = list[0];
    const ZnjfQuestionRecord& second = list[1];
    const bool codesDiffer =
        !first.subject.empty() && !second.subject.empty() && first.subject != second.subject;
    const bool namesDiffer = !first.subjectName.empty() && !second.subjectName.empty() &&
                             first.subjectName != second.subjectName;
    if (!codesDiffer && !namesDiffer) {
        ShowVideoListPage(code, true, videoWasShown);
        return;
    }
    m_OptionChoices[0] = 0;
    m_OptionChoices[1] = 1;
    if (!first.subjectName.empty() && !second.subjectName.empty()) {
        AskSubject(first.subjectName, second.subjectName);
    } else {
        AskSubject(SubjectNameOf(first.subject), SubjectNameOf(second.subject));
    }
}

// The subject chooser over the window, which knows it meanwhile: it hides,
// shows and closes the chooser with itself.
void CodeSearchPage::AskSubject(const std::wstring& first, const std::wstring& second) {
    if (!m_Answers) {
        return;
    }
    m_Answers->ShowSubjectChooser(m_Frame->GetHWND(), first, second);
}

void CodeSearchPage::ShowQuestionResult(const std::wstring& code) {
    SetVisible(Find(L"btnZNJFanswer"), false);
    const ZnjfSearchResult& r = m_Result;
    const std::size_t n = r.questions.size();
    if (n == 0) {
        if (r.listMissing && !r.questionMissing) {
            PlayChoice(*m_Frame, 2);
        }
    } else if (n == 1) {
        PlayChoice(*m_Frame, 2);
    } else {
        ShowVideoListPage(code, false, false);
    }
}

void CodeSearchPage::ShowVideoListPage(const std::wstring& code, bool kindOne, bool videoWasShown) {
    NativePageArea& frame = *m_Frame;
    if (kindOne && videoWasShown) {
        m_Frame->BlankZnjfVideoPages();
    }
    SetVisible(m_ZnjfPage, false);
    SetVisible(m_ZnjfViewRoot, false);
    frame.ShowArea(kVideoViewArea);
    if (kindOne) {
        frame.LayoutCurrentBrowser();
    } else {
        SetVisible(Find(L"layoutZNJF"), true);
    }
    const std::wstring url =
        ServiceRootW() + L"/html/snmr/findvideo/znjfvideoWrap.html?bookCode=" + QueryText(code);
    if (MainClient()) {
        MainClient()->Sections().MakeOnlyActive(kSectionZnjf);
    }
    if (kindOne) {
        frame.NavigateTab(url, kSectionZnjf);
    } else {
        frame.WatchPageLoad(kSectionZnjf, url);
        frame.Navigator().SetCurrentTab(kSectionZnjf);
        frame.NavigateTabQuiet(url, kSectionZnjf);
    }
    SetVisible(Find(L"BtnZNJFBack"), true);
    m_ViewState = kZnjfVideoList;
}

void CodeSearchPage::ShowVideoList(NativePageArea& frame, int option) {
    PlayChoice(frame, option == 0 || option == 1 ? m_OptionChoices[option] : option);
}

void CodeSearchPage::PlayChoice(NativePageArea& frame, int choice) {
    Attach(frame);
    if (!m_ZnjfPage) {
        return;
    }
    const ZnjfQuestionRecord* question = SelectZnjfQuestion(m_Result, choice);
    if (!question) {
        return;
    }
    // The question is copied: the answers' request may come back to a page
    // that has searched again meanwhile.
    const ZnjfQuestionRecord played = *question;
    m_ZnjfVideoShown = true;
    SetVisible(m_BookCard, false);
    if (DuiLib::CContainerUI* view = AsContainer(m_View)) {
        view->SetInset(DuiLib::RECT{0, 0, 0, 0});
    }
    SetVisible(m_ZnjfPage, true);
    SetVisible(m_ZnjfViewRoot, true);
    SetVisible(InView(L"vLayoutZNJFvideo"), true);
    SetVisible(InView(L"layoutZNJFanswer"), true);
    SetVisible(InView(L"TextZNJFNoneHistory"), false);
    if (DuiLib::CContainerUI* place = AsContainer(InView(L"layoutZNJFvideo"))) {
        place->SetVisible(true);
        place->SetChildPadding(kCellPadding);
    }
    ClearHistoryCells();
    if (m_Answers) {
        m_Answers->getZNJFAnswerDetailVO(played.quesId, played.subject);
    }
    if (DuiLib::CLabelUI* title = AsLabel(InView(L"TextVidoTitle"))) {
        title->SetText(played.videoName.c_str());
        title->SetVisible(true);
    }
    frame.Navigator().SetCurrentTab(kVideoPageKind);
    CefRefPtr<CefBrowser> video =
        MainClient() ? MainClient()->Sections().BrowserOf(kVideoPageKind) : nullptr;
    if (video) {
        PlaceVideoBrowser(false);
        video->GetMainFrame()->LoadURL(ServiceRootW() + L"/html/snmr/videoPlay.html?f=" +
                                       QueryText(played.mediapath));
        win::ShowWindow(video->GetHost()->GetWindowHandle(), win::SW_SHOW);
    }
    SetVisible(Find(L"BtnZNJFBack"), true);
    m_ViewState = kZnjfVideoView;
}

// The video browser lies over the place of the history, less a strip at the
// bottom; with `show` it is shown there and the other section browsers are
// hidden.
void CodeSearchPage::PlaceVideoBrowser(bool show) {
    if (!MainClient()) {
        return;
    }
    LayOutNow();
    DuiLib::CControlUI* place = InView(L"layoutZNJFvideo");
    for (const auto& [kind, browser] : MainClient()->Sections().Browsers()) {
        win::HWND hwnd = browser ? browser->GetHost()->GetWindowHandle() : nullptr;
        if (kind == kVideoPageKind && place) {
            const DuiLib::RECT r = place->GetPos();
            win::MoveWindow(hwnd, r.left, r.top, r.right - r.left,
                            r.bottom - r.top - kVideoBottomGap, TRUE);
            if (show) {
                win::ShowWindow(hwnd, win::SW_SHOW);
            }
        } else if (show && kind <= kLastSectionBrowserKind) {
            win::ShowWindow(hwnd, win::SW_HIDE);
        }
    }
    if (show && MainClient()->GetBrowser()) {
        win::ShowWindow(MainClient()->GetBrowser()->GetHost()->GetWindowHandle(), win::SW_HIDE);
    }
}
