/*
 * Builds the message centre's list, one row per stored notice: a date, time-line strokes with a
 * dot, a pointer and a rich edit holding the text, all at fixed positions. ShowNotices clears the
 * list and adds each notice on top, summing row heights to choose between the empty panel and a
 * filler that carries the time line down. The window hides instead of closing until the program
 * exits or CloseForExit runs; on its final message it tells its NoticeWindows and deletes itself.
 */
#include "desk/notices/message_centre_wnd.h"

#include <vector>

#include "common/sysutil/text_conversion.h"
#include "desk/core/messages/message_store.h"
#include "desk/notices/local_notices.h"
#include "desk/notices/notice_view.h"
#include "desk/ui/text_width.h"

using namespace DuiLib;

namespace {

constexpr int kLineWidth = 312;
constexpr int kLineHeight = 16;

const wchar_t kDateAttributes[] =
    L"float=\"true\" pos=\"20, 20, 0, 0\" height=\"13\" width=\"65\" readonly=\"true\" "
    L"mouse=\"false\"";
const wchar_t kStrokeAboveAttributes[] =
    L"bkcolor=\"#FFE3E3E3\" float=\"true\" pos=\"96, 0, 0, 0\" height=\"20\" width=\"2\"";
const wchar_t kDotAttributes[] =
    L"bkimage=\"file='Message\\dilogSprite.png' source='0,0,15,15' \" float=\"true\" "
    L"pos=\"90, 20, 0, 0\" height=\"15\" width=\"15\"";
const wchar_t kStrokeBelowAttributes[] =
    L"bkcolor=\"#FFE3E3E3\" float=\"true\" pos=\"96, 34, 0, 0\" height=\"26\" width=\"2\"";
const wchar_t kPointerAttributes[] =
    L"bkimage=\"file='Message\\dilogSprite.png' source='22,0,37,15' \" float=\"true\" "
    L"pos=\"116, 20, 0, 0\" height=\"15\" width=\"15\"";
const wchar_t kNoticeAttributes[] =
    L"float=\"true\" pos=\"138, 20, 0, 0\" height=\"40\" width=\"320\" align=\"left\" "
    L"readonly=\"true\" mouse=\"false\"";
const wchar_t kFillerAttributes[] =
    L"name=\"LabelLine\" bkcolor=\"#FFE3E3E3\" float=\"true\" pos=\"96, 0, 98, 232\"";

template <class Control>
Control* Made(const wchar_t* attributes) {
    auto* control = new Control();
    control->ApplyAttributeList(attributes);
    return control;
}

// The item's texts sit flush in their boxes with no scroll bar, as a
// windowless rich edit draws them.
void Flush(CRichEditUI* edit) {
    edit->SetTextPadding(RECT{0, 0, 0, 0});
    edit->EnableScrollBar(false, false);
}

}  // namespace

// Wrapped lines are counted from the estimated width: a text 700 wide gives 2 full lines with 76
// left over, so 2*16+36 = 68; one exactly 624 wide gives 2*16+20 = 52, and an empty text gives 20.
int NoticeItemHeight(const std::wstring& text) {
    const int width = static_cast<int>(EstimateTextWidth(text.c_str()));
    const int lines = width / kLineWidth;
    return width % kLineWidth != 0 ? lines * kLineHeight + 36 : lines * kLineHeight + 20;
}

CShowAllMessage::CShowAllMessage(NoticeWindows* owner) : m_Owner(owner) {}

LPCTSTR CShowAllMessage::GetWindowClassName() const {
    return L"MRDKMessageCenter";
}

CDuiString CShowAllMessage::GetSkinFile() {
    return L"Message\\ShowMessage.xml";
}

void CShowAllMessage::InitWindow() {
    m_pList = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(L"NeedShowMessageVertical"));
    m_pEmpty = m_PaintManager.FindControl(L"NoMessageVertical");
    m_pClear = m_PaintManager.FindControl(L"ClearAllData");
}

// The owner is told before the delete, so NoticeWindows drops its pointer and does not end this
// window a second time.
void CShowAllMessage::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (m_Owner)
        m_Owner->WindowGone(this);
    delete this;
}

void CShowAllMessage::OnClick(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn") {
        ShowWindow(false, true);
    } else if (name == L"ClearAllData") {
        // ClearList empties only the view; ClearUserMessages then removes the signed-in member's
        // notices from the centre file and from those kept in memory.
        ClearList();
        if (m_Owner)
            m_Owner->ClearUserMessages();
    }
}

LRESULT CShowAllMessage::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        // The desktop's close hides the centre as its own button does.
        bHandled = TRUE;
        ShowWindow(false, true);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CShowAllMessage::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // While the program runs, a close request only centres the window; with no owner, only
    // CloseForExit's mark lets it close.
    if (uMsg == win::WM_CLOSE && !(m_Owner && m_Owner->MainWindowExiting()) && !m_bClosing) {
        CenterWindow();
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CShowAllMessage::CloseForExit(UINT code) {
    m_bClosing = true;
    Close(code);
}

// The list with its clear button, or the empty panel.
void CShowAllMessage::ShowListState(bool listing) {
    if (m_pEmpty)
        m_pEmpty->SetVisible(!listing);
    if (m_pList)
        m_pList->SetVisible(listing);
    if (m_pClear)
        m_pClear->SetVisible(listing);
}

void CShowAllMessage::ClearList() {
    if (!m_pList)
        return;
    // Resetting the sum here stops ShowNotices from counting rows of an earlier fill.
    m_nListHeight = 0;
    m_pList->RemoveAll();
    ShowListState(false);
}

void CShowAllMessage::AddMessageItem(const std::wstring& date, const std::wstring& text,
                                     CContainerUI* list, CRichEditUI* edit) {
    ShowListState(true);
    // The row, the notice edit and the stroke below the dot share this height; the stroke starts
    // at 34, so it takes h - 34, for example 34 for a row 68 high.
    const int h = NoticeItemHeight(text);
    auto* item = Made<CHorizontalLayoutUI>(L"name=\"OneMessageInfo\"");
    auto* date_edit = Made<CRichEditUI>(kDateAttributes);
    date_edit->SetText(date.c_str());
    Flush(date_edit);
    auto* below = Made<CLabelUI>(kStrokeBelowAttributes);
    below->SetFixedHeight(h - 34);
    edit->ApplyAttributeList(kNoticeAttributes);
    edit->SetFixedHeight(h);
    Flush(edit);
    item->Add(date_edit);
    item->Add(Made<CLabelUI>(kStrokeAboveAttributes));
    item->Add(Made<CLabelUI>(kDotAttributes));
    item->Add(below);
    item->Add(Made<CLabelUI>(kPointerAttributes));
    item->Add(edit);
    item->SetFixedHeight(h);
    // AddAt 0 puts each row on top, so the notice read last is shown first.
    list->AddAt(item, 0);
    m_nListHeight += h;
}

void CShowAllMessage::Fill(const std::string& path) {
    if (!m_pList)
        return;
    std::vector<StoredNotice> notices;
    // With no owner the key is "0", the one used while nobody is signed in; a failed read leaves
    // the list as it was.
    if (ReadUserNotices(path, m_Owner ? m_Owner->StoreUser() : "0", &notices))
        ShowNotices(notices);
}

void CShowAllMessage::ShowNotices(const std::vector<StoredNotice>& notices) {
    if (!m_pList)
        return;
    ClearList();
    for (const StoredNotice& notice : notices) {
        // Each notice gets its own edit, which the row takes in; the rich edit's automatic URL
        // detection marks links in its text.
        auto* edit = new CRichEditUI();
        edit->SetText(Utf8ToWide(notice.text).c_str());
        LRESULT ignored = 0;
        edit->GetTextServices()->TxSendMessage(EM_AUTOURLDETECT, TRUE, 0, &ignored);
        AddMessageItem(Utf8ToWide(notice.date), NoticeLineText(notice), m_pList, edit);
        AppendNoticeLines(edit, notice.lines);
    }
    // With no rows the empty panel shows; rows shorter than kTimeLineHeight get a filler stroke
    // from their bottom at x 96, in line with the strokes, so the time line reaches down.
    if (m_nListHeight == 0) {
        ShowListState(false);
    } else if (m_nListHeight < kTimeLineHeight) {
        // The time line goes on below the last item.
        auto* filler = Made<CLabelUI>(kFillerAttributes);
        filler->SetFixedXY(96, m_nListHeight);
        m_pList->Add(filler);
    }
}
