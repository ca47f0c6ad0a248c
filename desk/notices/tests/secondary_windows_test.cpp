// The About window, the pop-up notice and the message centre as start-up
// creates them, on the product's skins, with the message store on disk in a
// scratch home. Headless windows, except the notices' whole path, which runs
// on the display when there is one (Xvfb under CTest), and the notices that
// come while the user types, which need one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "desk/core/messages/message_store.h"
#include "desk/notices/about_dialog.h"
#include "desk/notices/local_notices.h"
#include "desk/notices/message_centre_wnd.h"
#include "desk/notices/popup_message_wnd.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/ui/right_bottom_alert.h"
#include "desk/ui/skin_window.h"
#include "desk/ui/tests/main_frame_marks_stand_in.h"
#include "desk/ui/text_width.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_home.h"
#include "tests/support/tray_host.h"

using namespace DuiLib;

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;

constexpr DWORD kPopup = win::WS_POPUP | win::WS_VISIBLE;
const std::wstring kDownloadLine = L"  下载失败，请重新下载！";

// A plain skinned window standing in for the main window.
class Owner : public WindowImplBase {
protected:
    CDuiString GetSkinFolder() override { return L""; }
    CDuiString GetSkinFile() override {
        return L"<Window size=\"980,640\"><VerticalLayout bkcolor=\"#FFF0F0F0\"/></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
};

// The feedback window's own skin, as the feature shows it to type in: the
// feature itself is not this folder's to include.
class FeedbackBox : public SkinWindow {
protected:
    CDuiString GetSkinFile() override { return L"Feedback.xml"; }
    LPCTSTR GetWindowClassName() const override { return L"TestFeedbackWnd"; }
    void OnFinalMessage(HWND hwnd) override {
        WindowImplBase::OnFinalMessage(hwnd);
        delete this;
    }
};

class SecondaryWindows : public ::testing::Test {
protected:
    void Open(win::UiMode mode) {
        Prepare(mode);
        MakeWindows();
    }

    // What start-up does before the windows are made.
    void Prepare(win::UiMode mode) {
        ASSERT_TRUE(win::InitUi(mode));
        std::string source = getenv("MIREL_SOURCE_DIR") ? getenv("MIREL_SOURCE_DIR") : ".";
        CPaintManagerUI::SetResourcePath(win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        InitAppDataDir();
        notices_ = std::make_unique<NoticeWindows>([this] { return member_; }, &session_);
    }

    void MakeWindows() {
        main_ = owner_.Create(nullptr, L"MirelDesk", kPopup, 0, 0, 0, 980, 640);
        ASSERT_NE(main_, nullptr);
        notices_->CreateWindows(main_, L"", MainFrameMarksRef(marks_));
        ASSERT_NE(notices_->About(), nullptr);
        ASSERT_NE(notices_->MessageCentre(), nullptr);
        ASSERT_NE(notices_->PopUp(), nullptr);
    }

    void TearDown() override {
        exiting_ = true;
        if (notices_ && notices_->PopUp())
            win::DestroyWindow(notices_->PopUp()->GetHWND());
        if (main_)
            win::DestroyWindow(main_);
        win::PumpMessages(0);
        if (notices_) {
            EXPECT_EQ(notices_->MessageCentre(), nullptr);  // each went with its window
            EXPECT_EQ(notices_->PopUp(), nullptr);
        }
        notices_.reset();
    }

    static void Settle(HWND hwnd) {
        win::PumpMessages(0);
        win::RenderWindowToSurface(hwnd);
        win::PumpMessages(0);
    }

    static void Click(WindowImplBase* window, const wchar_t* name) {
        Settle(window->GetHWND());
        CControlUI* control = window->GetPaintManager()->FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        const RECT& r = control->GetPos();
        LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        HWND hwnd = window->GetHWND();
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, at);
        win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
    }

    static bool Visible(WindowImplBase* window, const wchar_t* name = nullptr) {
        if (!name)
            return win::IsWindowVisible(window->GetHWND()) != FALSE;
        CControlUI* control = window->GetPaintManager()->FindControl(name);
        return control && control->IsVisible();
    }

    static RECT WindowRect(HWND hwnd) {
        RECT rc{0, 0, 0, 0};
        win::GetWindowRect(hwnd, &rc);
        return rc;
    }

    // The look of the character at the position of a rich edit.
    static CHARFORMATW LookAt(CRichEditUI* edit, LONG pos) {
        CHARRANGE saved = edit->GetSel();
        CHARFORMATW cf;
        edit->SetSel(pos, pos);
        edit->GetSelectionCharFormat(cf);
        edit->SetSel(saved.cpMin, saved.cpMax);
        return cf;
    }

    // Text and red line of a notice of type 2 in an edit.
    static void ExpectDownloadNotice(CRichEditUI* edit, const std::wstring& text) {
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetText(), text + kDownloadLine);
        CHARFORMATW plain = LookAt(edit, 0);
        EXPECT_TRUE(plain.dwEffects & CFE_AUTOCOLOR);
        CHARFORMATW red = LookAt(edit, static_cast<LONG>(text.size() + 3));
        EXPECT_FALSE(red.dwEffects & CFE_AUTOCOLOR);
        EXPECT_EQ(red.crTextColor, 0x0000FFu);
        EXPECT_STREQ(red.szFaceName, L"宋体");
        EXPECT_EQ(red.yHeight, 180);
    }

    // The notice edits of the centre's items, top first.
    std::vector<CRichEditUI*> CentreNotices() {
        std::vector<CRichEditUI*> edits;
        CContainerUI* list = notices_->MessageCentre()->GetList();
        for (int i = 0; list && i < list->GetCount(); ++i) {
            auto* item = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
            if (item && item->GetName() == L"OneMessageInfo")
                edits.push_back(dynamic_cast<CRichEditUI*>(item->GetItemAt(5)));
        }
        return edits;
    }

    // Runs the slide's timer until the pop-up rests.
    bool SlideEnds() {
        return win::PumpUntil(
            [this] {
                return !notices_->PopUp()->IsSliding() &&
                       win::IsWindowVisible(notices_->PopUp()->GetHWND());
            },
            5000);
    }

    mirel::test::TestHome home_;
    Owner owner_;
    HWND main_ = nullptr;
    window_test::MarksStandIn marks_;
    bool& exiting_ = marks_.exiting;
    // Its sign-out hides the message windows.
    Session session_;
    std::unique_ptr<NoticeWindows> notices_;
    // The signed-in member's id text.
    std::wstring member_ = L"1024";
};

TEST(NoticeText, WidthsHeightsAndThePopUpCut) {
    struct Width {
        std::wstring text;
        unsigned width;
    } widths[] = {
        {L"", 0},
        {L"abc", 19},                    // 6.5 per unit
        {L"一二三四五六七八九十", 120},  // 12 per unit
        {L"语文试卷(a.mr)", 87},         // 4 wide, 6 others: (4 + 3) * 11 + 10
        {L"Москва 2", 52},               // Cyrillic letters are narrow: 4 * 11 + 8
        {L"ＡＢ！", 36},                 // full-width forms are wide: 3 * 11 + 3
    };
    for (const Width& w : widths) EXPECT_EQ(EstimateTextWidth(w.text.c_str()), w.width) << w.width;

    struct Height {
        std::wstring text;
        int height;
    } heights[] = {
        {L"", 20},
        {L"abc", 36},
        {std::wstring(48, L'1'), 36},             // exactly 312
        {std::wstring(49, L'1'), 52},             // 318
        {std::wstring(96, L'1'), 52},             // exactly 624
        {L"语文试卷(a.mr)" + kDownloadLine, 36},  // 232 with its line
    };
    for (const Height& h : heights) EXPECT_EQ(NoticeItemHeight(h.text), h.height) << h.text.size();

    struct Cut {
        std::wstring text;
        std::wstring shown;
    } cuts[] = {
        {std::wstring(63, L'字'), std::wstring(63, L'字')},           // 756: whole
        {std::wstring(64, L'字'), std::wstring(55, L'字') + L"..."},  // 768: cut at 668
        {std::wstring(118, L'a'), std::wstring(118, L'a')},           // 767: whole
        // Estimated above 767 but narrower in the walk: whole, and "...".
        {std::wstring(119, L'a'), std::wstring(119, L'a') + L"..."},
        {std::wstring(62, L'字') + L"abc", std::wstring(62, L'字') + L"abc"},  // 763
        {std::wstring(63, L'字') + L"abc", std::wstring(55, L'字') + L"..."},  // 775
    };
    for (const Cut& c : cuts) EXPECT_EQ(CutPopUpText(c.text), c.shown) << c.text.size();
}

TEST_F(SecondaryWindows, AboutShowsTheVersionFromItsSecondCharacterAndStaysForTheRun) {
    Open(win::UiMode::Headless);
    // Start-up's About: hidden, in the middle of the screen, owned by the
    // main window.
    HWND about = notices_->About()->GetHWND();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(win::GetWindowTextString(about), L"AboutUs");
    EXPECT_EQ(win::GetClassNameString(about), L"aboutWnd");
    EXPECT_EQ(win::GetWindowOwner(about), main_);
    EXPECT_FALSE(win::IsWindowVisible(about));
    RECT rc = WindowRect(about);
    EXPECT_EQ(rc.left, win::GetSystemMetrics(win::SM_CXSCREEN) / 2 - (rc.right - rc.left) / 2);
    EXPECT_EQ(rc.top, win::GetSystemMetrics(win::SM_CYSCREEN) / 2 - (rc.bottom - rc.top) / 2);

    struct Case {
        std::wstring version;
        std::wstring label;
    } cases[] = {
        {L"v3.1.4", L"MirelDesk软件V3.1.4"},
        {L"1.0.2", L"MirelDesk软件V.0.2"},
        {L"", L"MirelDesk软件V"},
    };
    for (const Case& c : cases) {
        AboutDialog dialog(c.version);
        HWND hwnd = dialog.Create(main_, L"AboutUs", kPopup, 0, 0, 0, 653, 455);
        CControlUI* label = dialog.GetPaintManager()->FindControl(L"version");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), c.label);
        dialog.CloseForExit(0);
        EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd); }, 2000));
    }

    // Shown by the tray; a close request while the program runs leaves it
    // open and centred; its buttons and the desktop's close hide it.
    for (const wchar_t* button : {L"closebtn", L"onbtn", L"desktop"}) {
        notices_->ShowAbout();
        EXPECT_TRUE(win::IsWindowVisible(about));
        win::MoveWindow(about, 5, 5, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        win::SendMessageW(about, win::WM_CLOSE, 0, 0);
        EXPECT_TRUE(win::IsWindowVisible(about));
        EXPECT_NE(WindowRect(about).left, 5);
        if (std::wstring(button) == L"desktop")
            win::SendMessageW(about, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
        else
            Click(notices_->About(), button);
        EXPECT_FALSE(win::IsWindowVisible(about)) << button;
        EXPECT_TRUE(win::IsWindow(about));
    }
    EXPECT_FALSE(win::IsQuitPending());

    // The program's exit lets the close through.
    exiting_ = true;
    win::SendMessageW(about, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(about));
}

TEST(PopUpSlide, StartsOutsideTheWorkAreaOnThePanelsSide) {
    struct Case {
        const char* panel;
        RECT monitor;
        RECT work;
        int direction;
        POINT start;
    } cases[] = {
        {"bottom", {0, 0, 1280, 1024}, {0, 0, 1280, 984}, kSlideUp, {1024, 984}},
        {"none", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, kSlideUp, {1024, 1024}},
        {"right", {0, 0, 1280, 1024}, {0, 0, 1220, 1024}, kSlideLeft, {1220, 857}},
        {"left", {0, 0, 1280, 1024}, {60, 0, 1280, 1024}, kSlideRight, {-191, 857}},
        {"top", {0, 0, 1280, 1024}, {0, 40, 1280, 1024}, kSlideDown, {1024, -122}},
        // A primary monitor right of another: its own left edge counts.
        {"bottom, monitor at 1920",
         {1920, 0, 3200, 1024},
         {1920, 0, 3200, 984},
         kSlideUp,
         {2944, 984}},
        {"left, monitor at 1920",
         {1920, 0, 3200, 1024},
         {1980, 0, 3200, 1024},
         kSlideRight,
         {1729, 857}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        PopUpSlide slide = PlanPopUpSlide(c.work, c.monitor, 251, 162);
        EXPECT_EQ(slide.direction, c.direction);
        EXPECT_EQ(slide.x, c.start.x);
        EXPECT_EQ(slide.y, c.start.y);
    }
}

TEST_F(SecondaryWindows, PopUpSlidesFromEachPanelSideAndRestsJustInside) {
    Open(win::UiMode::Headless);
    struct Case {
        const char* panel;
        RECT work;
        int moving_ticks;
        POINT rest;
    } cases[] = {
        {"bottom", {0, 0, 1280, 984}, 33, {1024, 984 - 165}},
        {"right", {0, 0, 1220, 1024}, 51, {1220 - 255, 857}},
        {"left", {60, 0, 1280, 1024}, 51, {60 + 4, 857}},
        {"top", {0, 40, 1280, 1024}, 33, {1024, 40 + 3}},
    };
    const RECT monitor{0, 0, 1280, 1024};
    HWND hwnd = notices_->PopUp()->GetHWND();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        notices_->PopUp()->StartSlide(c.work, monitor);
        int moves = 0;
        RECT last{-9999, -9999, 0, 0};
        for (int tick = 0; tick < 80; ++tick) {
            win::SendMessageW(hwnd, win::WM_TIMER, CPopUpServerMessage::kSlideTimerId, 0);
            RECT now = WindowRect(hwnd);
            if (tick > 0 && !win::EqualRect(&now, &last))
                ++moves;
            last = now;
        }
        EXPECT_EQ(moves + 1, c.moving_ticks);  // the first tick shows it where it starts
        EXPECT_EQ(last.left, c.rest.x);
        EXPECT_EQ(last.top, c.rest.y);
        EXPECT_EQ(last.right - last.left, 251);
        EXPECT_EQ(last.bottom - last.top, 162);
        EXPECT_TRUE(win::IsWindowVisible(hwnd));
        // The last tick stopped the timer.
        EXPECT_FALSE(notices_->PopUp()->IsSliding());
        EXPECT_FALSE(win::KillTimer(hwnd, CPopUpServerMessage::kSlideTimerId));
        notices_->ShowPopUp(false);
    }

    // On the real timer and the desktop's own work area.
    RECT work;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    notices_->ShowPopUp(true);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(WindowRect(hwnd).bottom, work.bottom - 3);
    EXPECT_EQ(WindowRect(hwnd).right, work.right - 5);
}

TEST_F(SecondaryWindows, ThePopUpGoesAwayOnlyWhenTold) {
    Open(win::UiMode::Headless);
    HWND hwnd = notices_->PopUp()->GetHWND();
    EXPECT_EQ(win::GetClassNameString(hwnd), L"MRDKPopMessage");
    EXPECT_EQ(win::GetWindowTextString(hwnd), L"消息");
    EXPECT_TRUE(win::GetWindowLongW(hwnd, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));

    // Closed during the slide: hidden, and the slide does not bring it back.
    notices_->ShowPopUp(true);
    win::SendMessageW(hwnd, win::WM_TIMER, CPopUpServerMessage::kSlideTimerId, 0);
    ASSERT_TRUE(win::IsWindowVisible(hwnd));
    Click(notices_->PopUp(), L"closebtn");
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    win::PumpMessages(200);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    RECT gone = WindowRect(hwnd);
    EXPECT_EQ(gone.right - gone.left, 0);

    // A close request while the program runs shows it; the desktop's close
    // hides it like its button; neither ends it nor the program.
    win::SendMessageW(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsQuitPending());

    // Sign-out hides both message windows, stopping a slide.
    notices_->ShowPopUp(true);
    win::SendMessageW(hwnd, win::WM_TIMER, CPopUpServerMessage::kSlideTimerId, 0);
    notices_->ShowMessageCentre();
    ASSERT_TRUE(Visible(notices_->MessageCentre()));
    session_.SignOut();
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_FALSE(Visible(notices_->MessageCentre()));
    EXPECT_FALSE(win::KillTimer(hwnd, CPopUpServerMessage::kSlideTimerId));
}

// The run's end as the program takes it: the main window goes and takes
// the windows it owns; the pop-up, which has none, goes with the object that
// made it (the sanitizers' leak check sees what stays). An object that goes
// while the main window stays takes both of its windows.
TEST_F(SecondaryWindows, TheRunsEndTakesEveryWindowTheStartMade) {
    Open(win::UiMode::Headless);
    auto other = std::make_unique<NoticeWindows>([this] { return member_; });
    other->CreateWindows(main_, L"", MainFrameMarksRef(marks_));
    ASSERT_NE(other->PopUp(), nullptr);
    ASSERT_NE(other->MessageCentre(), nullptr);
    const HWND other_popup = other->PopUp()->GetHWND();
    const HWND other_centre = other->MessageCentre()->GetHWND();
    other.reset();
    EXPECT_FALSE(win::IsWindow(other_popup));
    EXPECT_FALSE(win::IsWindow(other_centre));
    ASSERT_TRUE(win::IsWindow(main_));

    const HWND popup = notices_->PopUp()->GetHWND();
    const HWND centre = notices_->MessageCentre()->GetHWND();
    ASSERT_EQ(win::GetWindowOwner(popup), nullptr);
    exiting_ = true;
    win::DestroyWindow(main_);
    main_ = nullptr;
    win::PumpMessages(0);
    EXPECT_FALSE(win::IsWindow(centre));
    EXPECT_EQ(notices_->MessageCentre(), nullptr);
    ASSERT_TRUE(win::IsWindow(popup));
    notices_.reset();
    EXPECT_FALSE(win::IsWindow(popup));
}

TEST_F(SecondaryWindows, NextMessageStepsThroughTheQueueNewestFirst) {
    Open(win::UiMode::Headless);
    const std::string queue = PopUpQueueFilePath();
    ASSERT_TRUE(AddMessageToStore(queue, "1024", kPlainNotice, "2024-01-01", "older"));
    ASSERT_TRUE(AddMessageToStore(queue, "1024", kDownloadFailedNotice, "2024-01-02", "newer"));
    ASSERT_TRUE(AddMessageToStore(queue, "2048", kPlainNotice, "2024-01-03", "not mine"));
    notices_->ShowPopUp(true);
    ASSERT_TRUE(SlideEnds());
    ASSERT_EQ(notices_->PopUp()->ShowNextMessage(queue), 1);
    notices_->PopUp()->UpdateNextButton();
    ExpectDownloadNotice(notices_->PopUp()->GetMessageEdit(), L"newer");
    EXPECT_TRUE(Visible(notices_->PopUp(), L"NextMessage"));

    Click(notices_->PopUp(), L"NextMessage");
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(), L"older");
    EXPECT_FALSE(Visible(notices_->PopUp(), L"NextMessage"));
    // Nothing more of the member's: the edit keeps its text.
    EXPECT_EQ(notices_->PopUp()->ShowNextMessage(queue), 0);
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(), L"older");
    EXPECT_NE(ReadFile(queue).find("not mine"), std::string::npos);
}

TEST_F(SecondaryWindows, TheCentreListsNewestFirstOnItsTimeLine) {
    Open(win::UiMode::Headless);
    // Nothing stored: the empty state.
    notices_->ShowMessageCentre();
    EXPECT_TRUE(Visible(notices_->MessageCentre(), L"NoMessageVertical"));
    EXPECT_FALSE(Visible(notices_->MessageCentre(), L"NeedShowMessageVertical"));
    EXPECT_FALSE(Visible(notices_->MessageCentre(), L"ClearAllData"));
    // A visible centre is left as it is.
    const std::string path = MessageCentreFilePath();
    ASSERT_TRUE(AddMessageToStore(path, "1024", kPlainNotice, "2024-01-01", "first"));
    notices_->ShowMessageCentre();
    EXPECT_TRUE(CentreNotices().empty());

    ASSERT_TRUE(AddMessageToStore(path, "1024", kUploadFailedNotice, "2024-01-02", "second"));
    ASSERT_TRUE(AddMessageToStore(path, "1024", kPlainNotice, "2024-01-03", "third"));
    notices_->MessageCentre()->Fill(path);
    std::vector<CRichEditUI*> edits = CentreNotices();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0]->GetText(), L"third");
    EXPECT_EQ(edits[1]->GetText(), L"second  上传失败！");
    EXPECT_EQ(edits[2]->GetText(), L"first");
    EXPECT_EQ(notices_->MessageCentre()->GetListHeight(), 3 * 36);
    // The item: its height, its date, and the filler that carries the time
    // line on below the items.
    auto* top = dynamic_cast<CContainerUI*>(notices_->MessageCentre()->GetList()->GetItemAt(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetFixedHeight(), 36);
    EXPECT_EQ(top->GetItemAt(0)->GetText(), L"2024-01-03");
    EXPECT_EQ(top->GetCount(), 6);
    CControlUI* filler = notices_->MessageCentre()->GetPaintManager()->FindControl(L"LabelLine");
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->GetFixedXY().cy, 3 * 36);

    // Items of 232 pixels or more need no filler.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AddMessageToStore(path, "1024", kPlainNotice, "2024-01-04", "more"));
    notices_->MessageCentre()->Fill(path);
    EXPECT_EQ(notices_->MessageCentre()->GetListHeight(), 7 * 36);
    EXPECT_EQ(notices_->MessageCentre()->GetPaintManager()->FindControl(L"LabelLine"), nullptr);

    // The desktop's close hides it; a close request while the program runs
    // leaves it open, centred.
    HWND hwnd = notices_->MessageCentre()->GetHWND();
    win::SendMessageW(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(win::IsWindow(hwnd));
}

TEST_F(SecondaryWindows, WatchMessageCentresTheCentreOnTheScreenWhileTheMainWindowIsMinimised) {
    Open(win::UiMode::Headless);
    win::ShowWindow(main_, win::SW_MINIMIZE);
    ASSERT_TRUE(AddMessageToStore(PopUpQueueFilePath(), "1024", kPlainNotice, "2024-01-01", "x"));
    notices_->ShowPopUp(true);
    ASSERT_TRUE(SlideEnds());
    Click(notices_->PopUp(), L"WatchMessage");
    HWND centre = notices_->MessageCentre()->GetHWND();
    EXPECT_TRUE(win::IsWindowVisible(centre));
    RECT rc = WindowRect(centre);
    EXPECT_EQ(rc.left, win::GetSystemMetrics(win::SM_CXSCREEN) / 2 - (rc.right - rc.left) / 2);
    EXPECT_EQ(rc.top, win::GetSystemMetrics(win::SM_CYSCREEN) / 2 - (rc.bottom - rc.top) / 2);
    EXPECT_FALSE(win::IsWindowVisible(notices_->PopUp()->GetHWND()));
    EXPECT_FALSE(PathExists(PopUpQueueFilePath()));
}

TEST_F(SecondaryWindows, NoticesFromAnotherThreadArriveOnTheWindowsThread) {
    Open(win::UiMode::Headless);
    std::thread worker([this] { notices_->PushLocalNotice(kDownloadFailedNotice, L"后台(b.mr)"); });
    worker.join();
    ASSERT_TRUE(win::PumpUntil([this] { return CentreNotices().size() == 1; }, 3000));
    ExpectDownloadNotice(CentreNotices()[0], L"后台(b.mr)");
    EXPECT_TRUE(SlideEnds());
}

// A download list found damaged at start is set aside and told before the
// notice windows exist: the pop-up slides in with that notice once they do,
// and only this run's notices; the last run's queue is gone.
TEST_F(SecondaryWindows, ANoticeRaisedBeforeTheWindowsSlidesInWithThem) {
    Prepare(win::UiMode::Auto);
    notices_->TellStoreTroublesAsNotices();
    ASSERT_TRUE(
        AddMessageToStore(PopUpQueueFilePath(), "1024", kPlainNotice, "2023-12-31", "上次的消息"));
    const std::string store = win::ToSystemPath(DownloadListFilePath());
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(store.substr(0, store.rfind('/')))));
    mirel::test::WriteFile(store, "<下载信息><文件信息 broken");
    DownloadList downloads;
    EXPECT_FALSE(LoadDownloadList(downloads, DownloadListFilePath()));
    ASSERT_TRUE(PathExists(store + ".broken"));
    // The notice arrives while the windows do not exist yet.
    win::PumpMessages(0);
    std::vector<StoredNotice> stored;
    ASSERT_TRUE(ReadUserNotices(MessageCentreFilePath(), "1024", &stored));
    ASSERT_EQ(stored.size(), 1u);

    MakeWindows();
    ASSERT_TRUE(SlideEnds());
    const std::wstring told = Utf8ToWide(stored[0].text);
    EXPECT_EQ(told.rfind(L"下载列表文件已损坏，已移到 ", 0), 0u) << told;
    EXPECT_NE(told.find(L"DownLoad.xml.broken"), std::wstring::npos) << told;
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(), CutPopUpText(told));
    EXPECT_FALSE(Visible(notices_->PopUp(), L"NextMessage"));
    EXPECT_FALSE(HasUserNotices(PopUpQueueFilePath(), "1024"));
    notices_->ShowMessageCentre();
    ASSERT_EQ(CentreNotices().size(), 1u);
    EXPECT_EQ(CentreNotices()[0]->GetText(), told);
}

// Two members on one machine: what the first member was not shown waits for
// that member, never for the next one, before the pop-up exists and after.
TEST_F(SecondaryWindows, ANoticeNotShownWaitsForItsOwnMember) {
    Prepare(win::UiMode::Headless);
    notices_->PushLocalNotice(kUploadFailedNotice, L"A甲的私人课件一(A-secret-1)");
    notices_->PushLocalNotice(kUploadFailedNotice, L"A甲的私人课件二(A-secret-2)");
    member_ = L"2048";  // A signs out, B signs in
    MakeWindows();
    EXPECT_FALSE(Visible(notices_->PopUp()));
    EXPECT_FALSE(notices_->HasMoreNotices());

    notices_->PushLocalNotice(kUploadFailedNotice, L"B乙的课件(b.doc)");
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(), L"B乙的课件(b.doc)  上传失败！");
    EXPECT_FALSE(Visible(notices_->PopUp(), L"NextMessage"));
    EXPECT_FALSE(notices_->ShowNextNotice());
    // B's centre lists B's notice alone; opening it leaves A's waiting.
    notices_->OpenMessageCentre();
    ASSERT_EQ(CentreNotices().size(), 1u);
    notices_->MessageCentre()->ShowWindow(false, true);

    member_ = L"1024";  // A again
    ASSERT_TRUE(notices_->ShowNextNotice());
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(),
              L"A甲的私人课件二(A-secret-2)  上传失败！");
    EXPECT_TRUE(notices_->HasMoreNotices());
    ASSERT_TRUE(notices_->ShowNextNotice());
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(),
              L"A甲的私人课件一(A-secret-1)  上传失败！");
    EXPECT_FALSE(notices_->HasMoreNotices());
}

// A data folder that takes no file (here a file stands where the store's
// folder belongs): the notice is still shown, first, and so is the notice
// that the store cannot be saved, once for both its files, next in line;
// the centre lists them for the run.
TEST_F(SecondaryWindows, ANoticeNoFileCanTakeIsStillShown) {
    Prepare(win::UiMode::Headless);
    const std::string folder = win::ToSystemPath(MessageStoreFolder());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.substr(0, folder.rfind('/')));
    mirel::test::WriteFile(folder, "in the way");
    MakeWindows();
    notices_->TellStoreTroublesAsNotices();

    notices_->PushLocalNotice(kDownloadFailedNotice, L"语文试卷(a.mr)");
    win::PumpMessages(200);
    ExpectDownloadNotice(notices_->PopUp()->GetMessageEdit(), L"语文试卷(a.mr)");
    ASSERT_TRUE(SlideEnds());
    ASSERT_TRUE(Visible(notices_->PopUp(), L"NextMessage"));
    Click(notices_->PopUp(), L"NextMessage");
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText().find(L"消息记录无法保存到 "), 0u);
    EXPECT_FALSE(Visible(notices_->PopUp(), L"NextMessage"));
    notices_->ShowMessageCentre();
    std::vector<CRichEditUI*> edits = CentreNotices();
    ASSERT_EQ(edits.size(), 2u);
    ExpectDownloadNotice(edits[0], L"语文试卷(a.mr)");
    EXPECT_EQ(mirel::test::ReadFile(folder), "in the way");

    // Cleared like stored ones.
    Click(notices_->MessageCentre(), L"ClearAllData");
    notices_->MessageCentre()->ShowWindow(false, true);
    notices_->ShowMessageCentre();
    EXPECT_TRUE(CentreNotices().empty());
}

// A page's download on a full disk, the stores on it too: the pop-up shows
// the download's notice, whole, with its cause; the message centre lists it
// with the download list's trouble and the message store's, each once.
TEST_F(SecondaryWindows, OnAFullDiskTheDownloadsCauseComesFirstAndEachStoreTroubleOnce) {
    mirel::test::FullDisk disk;
    if (disk.Folder().empty()) {
        GTEST_SKIP() << "no mount namespace for a full disk here";
    }
    Prepare(win::UiMode::Headless);
    MakeWindows();
    notices_->TellStoreTroublesAsNotices();
    const char* data_home = getenv("XDG_DATA_HOME");
    const std::string kept_home = data_home ? data_home : "";
    setenv("XDG_DATA_HOME", disk.Folder().c_str(), 1);

    DownloadList list;
    list.SetPath(DownloadListFilePath());
    list.SetFailureNotice([this](const std::string& text) {
        notices_->PushLocalNotice(kDownloadFailedNotice, Utf8ToWide(text));
    });
    DownloadTaskInfo task;
    task.name = "期中试卷.mr";
    task.dir = home_.Tmp() + "/";
    task.extension = ".mr";
    task.url = "http://127.0.0.1/paper.mr";
    int id = -1;
    ASSERT_EQ(CreateDownloadTask(list, task, &id, DownloadCause::kPageAlone),
              TaskCreation::kStarted);
    auto centre_count = [this] {
        notices_->ShowMessageCentre();
        return CentreNotices().size();
    };
    const bool told = win::PumpUntil([&] { return centre_count() >= 3; }, 10000);
    win::PumpMessages(200);
    setenv("XDG_DATA_HOME", kept_home.c_str(), 1);
    ASSERT_TRUE(told);

    const std::wstring download = L"磁盘已满，下载没有开始，请腾出一些磁盘空间(期中试卷.mr)";
    ExpectDownloadNotice(notices_->PopUp()->GetMessageEdit(), download);
    std::vector<std::wstring> next;
    while (Visible(notices_->PopUp(), L"NextMessage") && next.size() < 5) {
        Click(notices_->PopUp(), L"NextMessage");
        next.push_back(notices_->PopUp()->GetMessageEdit()->GetText());
    }
    // The download list's trouble came and went before the download's own
    // notice; the message store's waits for the pop-up's "next".
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].find(L"消息记录无法保存到 "), 0u) << win::ToSystemPath(next[0]);
    std::vector<CRichEditUI*> edits = CentreNotices();
    ASSERT_EQ(edits.size(), 3u);
    ExpectDownloadNotice(edits[0], download);
    EXPECT_EQ(edits[1]->GetText().find(L"下载列表无法保存到 "), 0u);
    EXPECT_NE(edits[1]->GetText().find(L"磁盘已满"), std::wstring::npos);
    EXPECT_EQ(edits[2]->GetText().find(L"消息记录无法保存到 "), 0u);
    EXPECT_EQ(list.Copy().front().status, kDownloadFailed);
}

// A failed download's notice from the store on disk to the pop-up and the
// message centre, and cleared again, on the display when there is one.
TEST_F(SecondaryWindows, NoticesWholePath) {
    Open(win::UiMode::Auto);
    const std::string centre_file = MessageCentreFilePath();
    const std::string queue_file = PopUpQueueFilePath();
    // Another member's notices are already there.
    ASSERT_TRUE(AddMessageToStore(centre_file, "2048", kPlainNotice, "2023-12-31", "他人的消息"));

    notices_->PushLocalNotice(kDownloadFailedNotice, L"语文试卷(a.mr)");
    // On disk: in the centre's file and, until shown, the queue.
    std::vector<StoredNotice> stored;
    ASSERT_TRUE(ReadUserNotices(centre_file, "1024", &stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "语文试卷(a.mr)");
    ASSERT_EQ(stored[0].lines.size(), 1u);
    EXPECT_EQ(stored[0].lines[0].color, "0000FF");
    EXPECT_FALSE(HasUserNotices(queue_file, "1024"));  // taken by the pop-up

    // The pop-up slides in and shows it with its red line.
    ASSERT_TRUE(SlideEnds());
    ExpectDownloadNotice(notices_->PopUp()->GetMessageEdit(), L"语文试卷(a.mr)");
    EXPECT_FALSE(Visible(notices_->PopUp(), L"NextMessage"));

    notices_->PushLocalNotice(kUploadFailedNotice, L"微课(v.flv)");
    notices_->PushLocalNotice(kPlainNotice, L"");  // adds nothing
    EXPECT_EQ(notices_->PopUp()->GetMessageEdit()->GetText(), L"微课(v.flv)  上传失败！");

    // The centre from the pop-up: newest first, the red lines, the time line.
    Click(notices_->PopUp(), L"WatchMessage");
    ASSERT_TRUE(Visible(notices_->MessageCentre()));
    EXPECT_FALSE(Visible(notices_->PopUp()));
    std::vector<CRichEditUI*> edits = CentreNotices();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0]->GetText(), L"微课(v.flv)  上传失败！");
    ExpectDownloadNotice(edits[1], L"语文试卷(a.mr)");
    EXPECT_NE(notices_->MessageCentre()->GetPaintManager()->FindControl(L"LabelLine"), nullptr);
    EXPECT_TRUE(Visible(notices_->MessageCentre(), L"ClearAllData"));
    ASSERT_TRUE(win::RenderWindowToSurface(notices_->MessageCentre()->GetHWND()));

    // "ClearAllData": the member's notices go, the other member's stay.
    Click(notices_->MessageCentre(), L"ClearAllData");
    EXPECT_TRUE(CentreNotices().empty());
    EXPECT_TRUE(Visible(notices_->MessageCentre(), L"NoMessageVertical"));
    EXPECT_FALSE(Visible(notices_->MessageCentre(), L"ClearAllData"));
    ASSERT_TRUE(ReadUserNotices(centre_file, "1024", &stored));
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(ReadUserNotices(centre_file, "2048", &stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "他人的消息");
}

}  // namespace

namespace {

// A notice that comes while the user types into the feedback box takes no
// letter: the pop-up and the update alert appear without taking the
// keyboard, on the display, from keys pressed as a keyboard presses them.
// A click on the pop-up makes it the active window.
TEST_F(SecondaryWindows, NoticesThatComeWhileTheUserTypesTakeNoLetter) {
    Prepare(win::UiMode::Gtk);
    if (win::IsHeadless()) {
        GTEST_SKIP() << "no display";
    }
    MakeWindows();
    auto* feedback = new FeedbackBox();
    HWND box = feedback->Create(main_, L"FeedBackWnd", 0x96C80000, 0, 0, 0, 605, 454);
    ASSERT_NE(box, nullptr);
    feedback->CenterWindow();
    feedback->ShowWindow(true, true);
    Settle(box);
    CControlUI* suggestion = feedback->GetPaintManager()->FindControl(L"SuggestionRichEdit");
    ASSERT_NE(suggestion, nullptr);
    auto centre_on_screen = [](HWND hwnd, const RECT& r) {
        const RECT at = WindowRect(hwnd);
        mirel::test::ClickScreen(at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2,
                                 1);
    };
    auto typed = [&] { return std::wstring(suggestion->GetText().GetData()); };
    // The user clicks into the box and types; the letters show.
    ASSERT_TRUE(win::PumpUntil(
        [&] {
            centre_on_screen(box, suggestion->GetPos());
            win::PumpMessages(100);
            return mirel::test::TypeOnScreen("a") &&
                   win::PumpUntil([&] { return !typed().empty(); }, 500);
        },
        10000))
        << "the feedback box never took the keyboard";
    const std::wstring before = typed();
    ASSERT_EQ(before.back(), L'a');

    // Notices come while the letters go on.
    std::atomic<bool> done{false};
    std::thread typist([&done] {
        for (char key : std::string("bcdefghijklmnopqrstuvwxyz0123456789")) {
            mirel::test::TypeOnScreen(std::string(1, key));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        done = true;
    });
    win::PumpMessages(100);
    notices_->PushLocalNotice(kDownloadFailedNotice, L"语文试卷(a.mr)");
    win::PumpMessages(300);
    RightBottomAlert* alert = CreateRightBottomAlert(main_);
    ASSERT_NE(alert, nullptr);
    const HWND alert_hwnd = alert->GetHWND();
    EXPECT_TRUE(win::PumpUntil([&] { return done.load(); }, 20000));
    typist.join();
    EXPECT_TRUE(SlideEnds());
    EXPECT_TRUE(win::IsWindowVisible(alert_hwnd));
    EXPECT_TRUE(win::PumpUntil(
        [&] { return typed() == before + L"bcdefghijklmnopqrstuvwxyz0123456789"; }, 5000))
        << "the box holds " << WideToUtf8(typed());
    EXPECT_EQ(win::GetForegroundWindow(), box);

    // The user clicks the pop-up: now it is the active window.
    win::DestroyWindow(alert_hwnd);
    win::PumpMessages(100);
    const HWND popup = notices_->PopUp()->GetHWND();
    RECT client{};
    win::GetClientRect(popup, &client);
    centre_on_screen(popup, client);
    EXPECT_TRUE(win::PumpUntil([&] { return win::GetForegroundWindow() == popup; }, 5000));
}

}  // namespace
