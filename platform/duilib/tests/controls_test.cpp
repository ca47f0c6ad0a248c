// Edits, combo boxes, lists, progress bars and pop-up menus on headless
// windows, driven by window messages as the mouse and keyboard make them.
#include <gtest/gtest.h>

#include "platform/duilib/tests/kit_fixture.h"

using namespace DuiLib;

namespace kittest {
namespace {

// Each test gets controls.xml opened in a 420 by 360 window, and its tests share `w` and `hwnd`.
// The ASSERT in SetUp stops a test whose window did not open.
class Controls : public Kit {
protected:
    void SetUp() override {
        Kit::SetUp();
        hwnd = w.Open(420, 360);
        ASSERT_NE(hwnd, nullptr);
    }
    // Sends one WM_CHAR for each character. Each one goes to whichever control holds the focus, so
    // every accepted character counts as one TEXTCHANGED notification.
    void Type(const std::wstring& text) {
        for (wchar_t c : text) win::SendMessageW(hwnd, win::WM_CHAR, c, 0);
    }

    TestWindow w{L"controls.xml"};
    HWND hwnd = nullptr;
};

// The name edit holds at most 8 characters. Of the 10 typed ("张三" plus "abcdefgh"), the first 8 go
// in, and only those 8 notify.
TEST_F(Controls, EditTakesTypingWithinItsLimitsAndNotifies) {
    auto* name = w.Find<CEditUI>(L"name");
    ASSERT_NE(name, nullptr);
    Click(hwnd, name);
    EXPECT_EQ(w.pm().GetFocus(), name);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_SETFOCUS, L"name"), 1);
    Type(L"张三abcdefgh");
    EXPECT_EQ(name->GetText(), L"张三abcdef");  // at most 8 characters
    EXPECT_EQ(w.Count(DUI_MSGTYPE_TEXTCHANGED, L"name"), 8);
    // Character code 8 deletes the last character, so "张三abcdef" becomes "张三abcde".
    win::SendMessageW(hwnd, win::WM_CHAR, 8, 0);  // backspace
    EXPECT_EQ(name->GetText(), L"张三abcde");
    win::SendMessageW(hwnd, win::WM_CHAR, L'\r', 0);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_RETURN, L"name"), 1);

    // Moving the focus to the digits edit ends the name edit's focus, which the single KILLFOCUS
    // shows. The digits edit keeps only digits, both when typed ("1a2-3" gives "123") and when set
    // by SetText ("4x5" gives "45").
    auto* digits = w.Find<CEditUI>(L"digits");
    digits->SetFocus();
    EXPECT_EQ(w.Count(DUI_MSGTYPE_KILLFOCUS, L"name"), 1);
    Type(L"1a2-3");
    EXPECT_EQ(digits->GetText(), L"123");
    digits->SetText(L"4x5");
    EXPECT_EQ(digits->GetText(), L"45");

    auto* secret = w.Find<CEditUI>(L"secret");
    secret->SetFocus();
    Type(L"pw");
    EXPECT_EQ(secret->GetText(), L"pw");
    // A read-only edit takes no typed characters, so its text stays "pw".
    secret->SetReadOnly(true);
    Type(L"x");
    EXPECT_EQ(secret->GetText(), L"pw");
    secret->SetSelAll();
    EXPECT_TRUE(win::RenderWindowToSurface(hwnd));
}

// The skin gives the combo three entries. At first nothing is selected and its text is empty.
TEST_F(Controls, ComboOpensItsListAndSelectsWhatIsClicked) {
    auto* combo = w.Find<CComboUI>(L"grade");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetText(), L"");
    Click(hwnd, combo);
    ASSERT_TRUE(combo->IsDropped());
    EXPECT_EQ(w.Count(DUI_MSGTYPE_DROPDOWN, L"grade"), 1);
    // The drop-down's top-left corner sits at the combo's bottom-left corner. ClientToScreen puts
    // both points in screen coordinates.
    HWND drop = combo->GetDropWindow();
    RECT dr;
    win::GetWindowRect(drop, &dr);
    RECT cr = combo->GetPos();
    POINT below{cr.left, cr.bottom};
    win::ClientToScreen(hwnd, &below);
    EXPECT_EQ(dr.left, below.x);
    EXPECT_EQ(dr.top, below.y);
    Settle(drop);
    // The second entry, in the drop-down's own coordinates.
    RECT second = combo->GetItemAt(1)->GetPos();
    // The centre of the second entry; for example, left 0 and right 100 give x 50.
    LPARAM at = At((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    win::SendMessageW(drop, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessageW(drop, win::WM_LBUTTONUP, 0, at);
    // The list closes through messages handled after the button-up, so the loop pumps until it is
    // gone or the 2000 bound passes.
    EXPECT_TRUE(win::PumpUntil([&] { return !combo->IsDropped(); }, 2000));
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"七年级");
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMSELECT, L"grade"), 1);
    Settle(hwnd);

    // Emptied and filled again, a re-selection notifies again.
    combo->RemoveAll();
    // RemoveAll clears the selection along with the entries.
    EXPECT_EQ(combo->GetCurSel(), -1);
    for (const wchar_t* text : {L"初中", L"高中"}) {
        auto* item = new CListLabelElementUI();
        item->SetText(text);
        combo->Add(item);
    }
    // Selecting by index sets the text and sends a second ITEMSELECT. Index 7 is beyond the two
    // entries, so SelectItem returns false.
    EXPECT_TRUE(combo->SelectItem(1));
    EXPECT_EQ(combo->GetText(), L"高中");
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMSELECT, L"grade"), 2);
    EXPECT_FALSE(combo->SelectItem(7));

    // Esc closes an open list without a choice.
    combo->Activate();
    ASSERT_TRUE(combo->IsDropped());
    // The Escape key goes to the drop-down window itself, not to the main window.
    win::SendMessageW(combo->GetDropWindow(), win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    EXPECT_TRUE(win::PumpUntil([&] { return !combo->IsDropped(); }, 2000));
    EXPECT_EQ(combo->GetCurSel(), -1);
}

// The skin's list has four rows. A click notifies ITEMCLICK under the row's name and ITEMSELECT
// under the list's name.
TEST_F(Controls, ListRowsNotifyClickAndSelectionAndScrollIntoView) {
    auto* list = w.Find<CListUI>(L"teachers");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 4);
    CControlUI* row1 = list->GetItemAt(1);
    Click(hwnd, row1);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMCLICK, L"row1"), 1);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMSELECT, L"teachers"), 1);
    // The click landed on the label inside the row and reached the row.
    CControlUI* under = w.pm().FindControl(POINT{(row1->GetPos().left + row1->GetPos().right) / 2,
                                                 (row1->GetPos().top + row1->GetPos().bottom) / 2});
    EXPECT_STREQ(under->GetClass(), L"LabelUI");
    // Down keys walk the rows; the last one is scrolled into view.
    win::SendMessageW(hwnd, win::WM_KEYDOWN, win::VK_DOWN, 0);
    win::SendMessageW(hwnd, win::WM_KEYDOWN, win::VK_DOWN, 0);
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_GT(list->GetScrollPos().cy, 0);
    Settle(hwnd);
    // After settling, the last row's bottom lies inside the list's box.
    RECT last = list->GetItemAt(3)->GetPos();
    RECT box = list->GetList()->GetPos();
    EXPECT_LE(last.bottom, box.bottom);
    // Removing the selected row clears the selection.
    list->RemoveAt(3);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(Controls, RichEditKeepsTheLookOfEachRunThroughTheTextServices) {
    auto* rich = w.Find<CRichEditUI>(L"notes");
    ASSERT_NE(rich, nullptr);
    rich->SetText(L"您的下载任务：语文试卷");
    ITextServices* ts = rich->GetTextServices();
    LRESULT r = 0;
    ts->TxSendMessage(EM_AUTOURLDETECT, TRUE, 0, &r);
    // The way notices append a coloured line: caret to the end, insert,
    // select what was inserted, format it.
    CHARRANGE end{-1, -1};
    // A range of -1 to -1 puts the caret at the end. The start text is 11 characters long, so the
    // caret reads back as 11.
    ts->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end), &r);
    CHARRANGE sel;
    ts->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel), &r);
    EXPECT_EQ(sel.cpMin, 11);
    const wchar_t* added = L"  下载失败，请重新下载！";
    ts->TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added), &r);
    // The inserted run spans 11 to 24, because `added` is 13 characters long.
    CHARRANGE inserted{sel.cpMin, sel.cpMin + static_cast<LONG>(wcslen(added))};
    ts->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&inserted), &r);
    CHARFORMATW cf;
    ts->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf), &r);
    wcscpy(cf.szFaceName, L"宋体");
    cf.dwMask |= CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD;
    // The height is in twips: 9 points times 20 gives 180.
    cf.yHeight = 9 * 20;
    cf.crTextColor = 0x0000FF;  // red as a COLORREF
    // Clearing CFE_AUTOCOLOR makes crTextColor apply. Clearing CFE_BOLD, with CFM_BOLD in the
    // mask, turns bold off.
    cf.dwEffects &= ~(CFE_AUTOCOLOR | CFE_BOLD);
    ts->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf), &r);
    EXPECT_EQ(rich->GetText(), std::wstring(L"您的下载任务：语文试卷") + added);

    CHARFORMATW check;
    // Caret 13 lies inside the red run from 11 to 24, while caret 2 lies in the first text, which
    // keeps the automatic colour.
    rich->SetSel(13, 13);
    rich->GetSelectionCharFormat(check);
    EXPECT_EQ(check.crTextColor, 0x0000FFu);
    EXPECT_FALSE(check.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(check.yHeight, 180);
    EXPECT_STREQ(check.szFaceName, L"宋体");
    rich->SetSel(2, 2);
    rich->GetSelectionCharFormat(check);
    EXPECT_TRUE(check.dwEffects & CFE_AUTOCOLOR);
    // The text services report the same length as GetText, which is 24.
    ts->TxSendMessage(WM_GETTEXTLENGTH, 0, 0, &r);
    EXPECT_EQ(r, static_cast<LRESULT>(rich->GetText().size()));

    // Typed text, Enter included, goes in at the caret.
    rich->SetText(L"");
    rich->SetFocus();
    Type(L"第一行");
    win::SendMessageW(hwnd, win::WM_CHAR, L'\r', 0);
    Type(L"two");
    EXPECT_EQ(rich->GetText(), L"第一行\ntwo");
    EXPECT_EQ(w.Count(DUI_MSGTYPE_TEXTCHANGED, L"notes"), 7);
    EXPECT_GT(rich->GetTextHeight(), 20);
    EXPECT_TRUE(win::RenderWindowToSurface(hwnd));
}

// Each case appends one run at the end and then reads back its look.
TEST_F(Controls, RichEditHelpersAppendRunsWithTheirOwnLookAtTheCaret) {
    auto* rich = w.Find<CRichEditUI>(L"notes");
    ASSERT_NE(rich, nullptr);
    rich->SetText(L"语文试卷(paper.mr)");
    ITextServices* ts = rich->GetTextServices();
    const std::wstring long_face(40, L'F');
    struct Case {
        const wchar_t* text;
        CharLook look;
        std::wstring face;  // what the run reads back
        LONG twips;
        DWORD effects;
    } cases[] = {
        {L"  下载失败，请重新下载！", {L"宋体", 9, 0x0000FF}, L"宋体", 180, 0},
        // No face and no size: the run before gives them.
        {L" again",
         {nullptr, 0, 0x00FF00, true, false, true, false},
         L"宋体",
         180,
         CFE_BOLD | CFE_UNDERLINE},
        {L" http://x",
         {long_face.c_str(), 12, 0, false, true, false, true},
         long_face.substr(0, 31),
         240,
         CFE_ITALIC | CFE_LINK},
    };
    // `expected` follows the whole text. Moving the caret to -1 returns the current length, which
    // is also where the new run starts.
    std::wstring expected = rich->GetText();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(RichEditExSetSel(ts, -1, -1), static_cast<LRESULT>(expected.size()));
        const LONG start = static_cast<LONG>(expected.size());
        ASSERT_TRUE(RichEditAppendText(ts, c.text, c.look, 0, false));
        expected += c.text;
        EXPECT_EQ(rich->GetText(), expected);
        // The caret is after the new text, nothing selected.
        EXPECT_EQ(rich->GetSel().cpMin, static_cast<LONG>(expected.size()));
        EXPECT_EQ(rich->GetSel().cpMax, static_cast<LONG>(expected.size()));
        CHARFORMATW cf;
        // start + 1 lies inside the new run, so the format read there is the run's.
        rich->SetSel(start + 1, start + 1);
        rich->GetSelectionCharFormat(cf);
        EXPECT_EQ(cf.crTextColor, c.look.color);
        // A 40-character face reads back as its first 31 characters. Size 12 reads back as 240
        // twips. The case with no face and no size reads back 宋体 at 180, taken from the run before
        // it.
        EXPECT_EQ(cf.dwEffects, c.effects);  // never the automatic colour
        EXPECT_EQ(cf.szFaceName, c.face);
        EXPECT_EQ(cf.yHeight, c.twips);
    }
    // The text before the first append keeps the control's own look.
    CHARFORMATW first;
    rich->SetSel(1, 1);
    rich->GetSelectionCharFormat(first);
    EXPECT_EQ(first.dwEffects, CFE_AUTOCOLOR);

    // With null text services, or a null text to append, the helpers return 0 or false, and the
    // text stays as it was.
    EXPECT_EQ(RichEditExSetSel(nullptr, -1, -1), 0);
    EXPECT_FALSE(RichEditSetCharFormat(nullptr, CharLook{}));
    EXPECT_FALSE(RichEditAppendText(ts, nullptr, CharLook{}, 0, false));
    EXPECT_EQ(rich->GetText(), expected);
}

// The skin starts the bar at 40. Values set outside 0 to 100 are clamped to the nearer end.
TEST_F(Controls, ProgressClampsItsValue) {
    auto* progress = w.Find<CProgressUI>(L"progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetValue(), 40);
    progress->SetValue(150);
    EXPECT_EQ(progress->GetValue(), 100);
    progress->SetValue(-5);
    EXPECT_EQ(progress->GetValue(), 0);
}

TEST_F(Controls, MenuOpensAtThePointAndAChoiceReachesTheMainWindow) {
    auto* menu = new CMenuWnd(hwnd);
    // With right and bottom alignment, the menu's bottom-right corner lands at (300, 400).
    menu->Init(nullptr, L"menu.xml", L"xml", POINT{300, 400},
               eMenuAlignment_Right | eMenuAlignment_Bottom, &w.pm());
    ASSERT_EQ(CMenuWnd::OpenCount(), 1);
    HWND mh = menu->GetHWND();
    ASSERT_NE(mh, nullptr);
    RECT mr;
    win::GetWindowRect(mh, &mr);
    EXPECT_EQ(mr.right, 300);  // right-bottom corner at the point
    EXPECT_EQ(mr.bottom, 400);
    // Three items 25 high, plus 2 and 2, give 79.
    EXPECT_EQ(mr.bottom - mr.top, 3 * 25 + 2 + 2);
    Settle(mh);
    CControlUI* exit = menu->GetPaintManager()->FindControl(L"exit");
    CControlUI* settings = menu->GetPaintManager()->FindControl(L"settings");
    ASSERT_TRUE(exit && settings);
    // A click on the disabled exit item sends no notice and leaves the menu open. The settings
    // click is counted through the main window's notices, and the menu then closes.
    Click(mh, exit);  // disabled: nothing
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMCLICK, L"exit"), 0);
    EXPECT_EQ(CMenuWnd::OpenCount(), 1);
    Click(mh, settings);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_ITEMCLICK, L"settings"), 1);
    EXPECT_TRUE(win::PumpUntil([] { return CMenuWnd::OpenCount() == 0; }, 2000));

    // A menu also closes when it loses the activation.
    auto* again = new CMenuWnd(hwnd);
    again->Init(nullptr, L"menu.xml", L"xml", POINT{10, 10});
    ASSERT_EQ(CMenuWnd::OpenCount(), 1);
    // Bringing the main window to the front takes the activation from the menu, which then closes.
    win::SetForegroundWindow(hwnd);
    EXPECT_TRUE(win::PumpUntil([] { return CMenuWnd::OpenCount() == 0; }, 2000));

    // A menu skin that cannot be read opens no menu.
    auto* broken = new CMenuWnd(hwnd);
    // The skin does not exist, so no menu window is counted as open.
    broken->Init(nullptr, L"nosuchmenu.xml", L"xml", POINT{10, 10});
    EXPECT_EQ(CMenuWnd::OpenCount(), 0);
}

}  // namespace
}  // namespace kittest
