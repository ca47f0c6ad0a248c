// The prompt box, the overlay, the tooltip and the GIF button on their real
// skins, in headless windows; and the failed-skin log line.
#include <gtest/gtest.h>
#include <pango/pango.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "common/skin_log/skin_failure_log.h"
#include "desk/ui/button_gif.h"
#include "desk/ui/combo_list.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/frameless_window.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "desk/ui/mr_tooltip.h"
#include "desk/ui/right_bottom_alert.h"
#include "desk/ui/tests/main_frame_marks_stand_in.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "tests/support/test_home.h"

using namespace DuiLib;

namespace {

// A visible pop-up style, used for the owner windows and dialogs the tests create.
constexpr DWORD kPopup = win::WS_POPUP | win::WS_VISIBLE;

// Each test starts the UI in headless mode and points the skin kit at the source tree's skin
// folder. MIREL_SOURCE_DIR names the tree; without it the current directory is used.
class SharedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
        std::string source = getenv("MIREL_SOURCE_DIR") ? getenv("MIREL_SOURCE_DIR") : ".";
        // Each byte becomes one wchar_t, so the source path is taken as plain ASCII.
        std::wstring folder(source.begin(), source.end());
        CPaintManagerUI::SetResourcePath((folder + L"/skin/MirelDesk/").c_str());
    }

    // Runs the pending messages, paints once to an off-screen surface so the controls get their
    // positions, then runs the messages that the paint produced.
    static void Settle(HWND hwnd) {
        win::PumpMessages(0);
        win::RenderWindowToSurface(hwnd);
        win::PumpMessages(0);
    }

    // Clicks the control's centre in client coordinates. The window must be settled first, or
    // GetPos is still empty and the click lands at the corner. The mouse move comes first so the
    // control is hot when the button goes down and up.
    static void ClickAt(HWND hwnd, CControlUI* control) {
        const RECT& r = control->GetPos();
        LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, at);
        win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
    }
};

// A plain skinned window to own the small windows.
class Owner : public WindowImplBase {
protected:
    // An empty folder with a skin that starts with '<' makes the kit read the skin as XML text,
    // not as a file name.
    CDuiString GetSkinFolder() override { return L""; }
    CDuiString GetSkinFile() override {
        return L"<Window size=\"980,640\"><VerticalLayout bkcolor=\"#FFF0F0F0\"/></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return L"TestOwnerWnd"; }
};

// The tip width is (wide count + 0.4 per lower-case letter or 0.5 per other narrow character + 1)
// times 14, truncated, so an empty text still gets 14.
TEST(TipWidth, FollowsTheCharacterClasses) {
    struct Case {
        std::wstring text;
        unsigned width;
    } cases[] = {
        {L"", 14},
        {L"abc", 30},                                          // trunc((0.4 * 3 + 1) * 14)
        {L"一二三四五六七八九十", 154},                        // trunc((10 + 1) * 14)
        {L"ABC12", 49},                                        // (0.5 * 5 + 1) * 14
        {L"请输入6-16位密码", 126},                            // 6 wide, 4 narrow: (6 + 2 + 1) * 14
        {std::wstring(1, static_cast<wchar_t>(0x20BB7)), 42},  // two UTF-16 units, both wide
        // Letters of an alphabetic script beyond Latin-1 draw narrow; the
        // full-width digits and punctuation wide.
        {L"Москва", 56},  // (0.5 * 6 + 1) * 14
        {L"１２，", 56},  // (3 + 1) * 14
    };
    // Each estimate must match exactly, because the result is a whole number of pixels.
    for (const Case& c : cases) {
        EXPECT_EQ(EstimateTipWidth(c.text), c.width);
    }
}

// The tooltip is a child of the owner and is placed from an anchor rectangle given in the owner's
// client coordinates.
TEST_F(SharedWindows, TooltipSitsRightAlignedAboveItsAnchor) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    CMrTooltip tip;
    // Before the window exists the tip ignores texts altogether.
    tip.SetTip(L"abc", RECT{100, 200, 300, 230});
    // The text and width stay empty, because SetTip did nothing before Create.
    EXPECT_EQ(tip.GetTipText(), L"");
    EXPECT_EQ(tip.GetTipWidth(), 0u);

    // The size given to Create is only a start; SetTip resizes the window.
    HWND hwnd =
        tip.Create(parent, L"mrTooltip", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0,
                   0, 0, 253, 42);
    ASSERT_NE(hwnd, nullptr);
    // Hidden first, so that the checks below show SetTip placing the tip without showing it.
    tip.ShowWindow(false, false);
    tip.SetTip(L"abc", RECT{100, 200, 300, 230});
    // 30 is the estimate for "abc" from the table in the TipWidth test.
    EXPECT_EQ(tip.GetTipWidth(), 30u);
    RECT rc;
    win::GetWindowRect(hwnd, &rc);
    POINT origin{0, 0};
    win::ClientToScreen(parent, &origin);
    // Screen coordinates minus the owner's client origin give client coordinates. The anchor {100,
    // 200, 300, 230} puts the tip's right edge at 300 and its bottom at 200.
    EXPECT_EQ(rc.right - origin.x, 300);   // right edge at the anchor's right
    EXPECT_EQ(rc.bottom - origin.y, 200);  // bottom at the anchor's top
    // The window is 40 x 36 for this text, whatever size was given to Create.
    EXPECT_EQ(rc.right - rc.left, 40);
    EXPECT_EQ(rc.bottom - rc.top, 36);

    tip.ShowTip(true);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(tip.IsTipShown());
    // The labels only have positions after a layout, which the settle's paint brings.
    Settle(hwnd);
    CControlUI* text = tip.GetPaintManager()->FindControl(L"labTooltipText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), L"abc");
    const RECT& t = text->GetPos();
    // The label spans 8 to 32 in the tip's client area.
    EXPECT_EQ(t.left, 8);
    EXPECT_EQ(t.right, 32);
    // The sign sits at the tip's lower left, from 5 to 23 across, starting 26 down.
    const RECT& sign = tip.GetPaintManager()->FindControl(L"labTooltipSign")->GetPos();
    EXPECT_EQ(sign.left, 5);
    EXPECT_EQ(sign.top, 26);
    EXPECT_EQ(sign.right, 23);

    // A new text while shown hides the tip first.
    tip.SetTip(L"一二三四五六七八九十", RECT{100, 200, 300, 230});
    // A new text while the tip is shown hides it before resizing, and ShowTip must show it again.
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_EQ(tip.GetTipWidth(), 154u);
    // Lays out the same text with the tip's paint manager. Zero unknown glyphs means the tip's
    // font has every one of these characters.
    PangoLayout* layout = CRenderEngine::CreateTextLayout(
        tip.GetPaintManager(), L"一二三四五六七八九十", 0, DT_SINGLELINE, 0, false);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
    // The layout is a GObject the test owns, so it is released here.
    g_object_unref(layout);
    // Destroying the owner also destroys the child tip window.
    win::DestroyWindow(parent);
}

// Runs once for each button, with a fresh prompt each time, because ShowModal ends and destroys
// the window.
TEST_F(SharedWindows, PromptShowsTextAndIconAndReturnsOneFromEitherButton) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    for (const wchar_t* button : {L"ButtonOK", L"closebtn"}) {
        GmPromptsWnd prompt(parent);
        prompt.CreatePrompt();
        HWND hwnd = prompt.GetHWND();
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(win::GetClassNameString(hwnd), L"CGmPromptsWnd");
        EXPECT_EQ(win::GetWindowTextString(hwnd), L"提示");
        RECT rc, orc;
        win::GetWindowRect(hwnd, &rc);
        win::GetWindowRect(parent, &orc);
        EXPECT_EQ(rc.right - rc.left, 343);
        // Centred over the owner with integer halves: an owner from 0 to 980 gives 490 - 171 =
        // 319.
        EXPECT_EQ(rc.left, (orc.left + orc.right) / 2 - 343 / 2);  // centred over its owner

        // SetPromptText takes text in the ANSI code page, so the wide text is converted first, and
        // the label must show the same wide text again.
        std::string gbk = win::WideToMultiByte(win::CodePage::Ansi, L"下载任务创建失败！");
        prompt.SetPromptText(gbk.c_str());
        ASSERT_NE(prompt.GetTextLabel(), nullptr);
        EXPECT_EQ(prompt.GetTextLabel()->GetText(), L"下载任务创建失败！");
        win::GetWindowRect(hwnd, &rc);
        // 168 is the box's own height, which a one-line text leaves as it is.
        EXPECT_EQ(rc.bottom - rc.top, 168);  // a short text keeps the box's size
        prompt.SetPromptIcon(L"file='upload\\warring.png'");
        EXPECT_STREQ(prompt.GetIconControl()->GetNormalImage(), L"file='upload\\warring.png'");
        // ShowModal blocks in its own message loop, so the checks and clicks are posted to run
        // inside that loop; prompt is alive there because ShowModal has not returned.
        win::PostTask([&, button] {
            Settle(hwnd);
            const RECT& icon = prompt.GetIconControl()->GetPos();
            EXPECT_EQ(icon.left, 25);
            EXPECT_EQ(icon.top, 52);
            EXPECT_EQ(icon.right, 58);
            EXPECT_EQ(icon.bottom, 84);
            // A click on the text label must not end the modal loop; only the second click below
            // may.
            ClickAt(hwnd,
                    prompt.GetPaintManager()->FindControl(L"LabelInformation"));  // does nothing
            ClickAt(hwnd, prompt.GetPaintManager()->FindControl(button));
        });
        // Both OK and the close button end the modal loop with 1.
        EXPECT_EQ(prompt.ShowModal(), 1u);
        EXPECT_FALSE(win::IsWindow(hwnd));
    }
    win::DestroyWindow(parent);
}

// The prompt box drawn off-screen with a text: the picture, the window's
// and the label's and OK button's places.
struct DrawnPrompt {
    // Holds the off-screen picture of the box, taken before the window goes.
    win::SurfacePtr picture;
    RECT window{};
    RECT label{};
    RECT ok{};
};

// Creates a prompt with the text, runs the messages so the box can resize to it, then records the
// picture and the places of the window, the label and OK.
DrawnPrompt DrawPrompt(HWND parent, const std::wstring& text) {
    GmPromptsWnd prompt(parent);
    prompt.CreatePrompt();
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    HWND hwnd = prompt.GetHWND();
    win::PumpMessages(0);
    DrawnPrompt drawn;
    drawn.picture = win::RenderWindowToSurface(hwnd);
    win::GetWindowRect(hwnd, &drawn.window);
    drawn.label = prompt.GetTextLabel()->GetPos();
    drawn.ok = prompt.GetPaintManager()->FindControl(L"ButtonOK")->GetPos();
    // The window is destroyed while the prompt object still lives, before the object leaves scope.
    win::DestroyWindow(hwnd);
    return drawn;
}

// Height and stride must match before memcmp runs, so it never reads past either buffer; height
// times stride is each buffer's byte count.
bool SamePictures(cairo_surface_t* a, cairo_surface_t* b) {
    const int height = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    return height == cairo_image_surface_get_height(b) &&
           stride == cairo_image_surface_get_stride(b) &&
           std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<size_t>(height * stride)) == 0;
}

// The prompts that say why and what to do are read whole: the box grows to
// its text with the OK button below it, and the text's last character is
// drawn (the picture changes with it). A text past the box's bound stops it
// there, ended by the ellipsis.
TEST_F(SharedWindows, APromptGrowsToShowItsWholeText) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    const std::wstring folder = L"“/home/zhangsan/MirelDesk/build/debug/tests/scratch/下载”";
    struct Case {
        std::wstring text;
        bool whole;
    } cases[] = {
        {L"下载路径不正确，请重新选择下载路径！没有填写保存的文件夹；文件可以保存在下载文件夹" +
             folder + L"或其中的文件夹里。",
         true},
        {L"下载路径不正确，请重新选择下载路径！文件只能保存在下载文件夹" + folder +
             L"或其中已有的文件夹里。",
         true},
        {L"文件打开失败！为这类文件登记的程序没能打开它，请检查这个程序，或换一个程序打开。", true},
        {std::wstring(600, L'长') + L"。", false},
    };
    // Each text is drawn twice, the second time with its last character swapped for '？'. The
    // pictures differ only if the last character is actually drawn.
    for (const Case& c : cases) {
        // The length labels each case's failures, so the long texts need not be printed in full.
        SCOPED_TRACE(testing::Message() << c.text.size() << " characters");
        DrawnPrompt drawn = DrawPrompt(parent, c.text);
        std::wstring other = c.text;
        other.back() = L'？';
        DrawnPrompt with_other_end = DrawPrompt(parent, other);
        ASSERT_TRUE(drawn.picture && with_other_end.picture);
        // For a whole text the pictures must differ. For the 600-character text they must be
        // equal, because the ellipsis replaces the end.
        EXPECT_EQ(!SamePictures(drawn.picture.get(), with_other_end.picture.get()), c.whole)
            << "the last character " << (c.whole ? "is not drawn" : "is drawn past the bound");
        const int height = drawn.window.bottom - drawn.window.top;
        // A grown box stays within 168 to 480 pixels high.
        EXPECT_GT(height, 168);
        EXPECT_LE(height, 480);
        EXPECT_EQ(drawn.window.right - drawn.window.left, 343);
        // The text's bottom must not pass the top of the OK button.
        EXPECT_LE(drawn.label.bottom, drawn.ok.top) << "the text runs into the OK button";
        EXPECT_LE(drawn.ok.bottom, height);
        // In the 168-high box, OK ends at 152, so 16 pixels must stay below it at any height.
        EXPECT_EQ(height - drawn.ok.bottom, 168 - 152) << "the button keeps its place at the foot";
    }
    win::DestroyWindow(parent);
}

TEST_F(SharedWindows, AltF4OnAPromptClosesThePromptOnly) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    GmPromptsWnd prompt(parent);
    prompt.CreatePrompt();
    HWND hwnd = prompt.GetHWND();
    // Bit 29 of lParam marks Alt as held, so this is Alt+F4. It is posted so that it arrives while
    // ShowModal's loop runs.
    win::PostTask([hwnd] { win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, win::VK_F4, 1 << 29); });
    prompt.ShowModal();
    // Only the prompt is destroyed; the owner lives and no quit message is pending.
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_TRUE(win::IsWindow(parent));
    EXPECT_FALSE(win::IsQuitPending());
    win::DestroyWindow(parent);
}

TEST_F(SharedWindows, OverlayCoversTheOwnerBelowTheBandAndSurvivesCloseRequests) {
    Owner owner;
    // The owner sits at (100, 80), so the overlay's place can be told apart from the screen
    // origin.
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 100, 80, 980, 640);
    window_test::MarksStandIn marks;
    bool& signed_in = marks.signed_in;
    DisableWnd overlay(parent, MainFrameMarksRef(marks));
    HWND hwnd = overlay.CreateOverlay();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(overlay.GetOverlayHandle(), hwnd);
    EXPECT_TRUE(static_cast<DWORD>(win::GetWindowLongW(hwnd, win::GWL_EXSTYLE)) &
                win::WS_EX_LAYERED);
    overlay.ShowOverOwner();
    RECT rc;
    win::GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.left, 100);
    // The overlay starts 107 pixels below the owner's top and covers the rest of the owner's
    // height: 640 - 107 = 533.
    EXPECT_EQ(rc.top, 80 + 107);
    EXPECT_EQ(rc.right - rc.left, 980);
    EXPECT_EQ(rc.bottom - rc.top, 640 - 107);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));

    win::MoveWindow(parent, 10, 20, 800, 600, TRUE);
    // FollowOwner applies the same rule to the new place: top 20 + 107, height 600 - 107.
    overlay.FollowOwner();
    win::GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.top, 20 + 107);
    EXPECT_EQ(rc.bottom - rc.top, 600 - 107);

    // Nobody signed in: a close shows it; signed in: a close hides it.
    win::ShowWindow(hwnd, win::SW_HIDE);
    // With nobody signed in, a close request shows the hidden overlay instead of closing it.
    win::SendMessageW(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    signed_in = true;
    // Once signed in, a close request only hides it; the window still exists.
    win::SendMessageW(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsWindowVisible(hwnd));

    // Alt+F4 is the overlay's own close request, never the program's end.
    signed_in = false;
    win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, win::VK_F4, 1 << 29);
    // Pumps 10 ms so that a close which the key had posted would have run before the checks.
    win::PumpMessages(10);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    EXPECT_FALSE(win::IsQuitPending());

    // The exit path closes it for good.
    overlay.CloseForExit(0);
    EXPECT_TRUE(overlay.IsClosing());
    EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd); }, 2000));
    win::DestroyWindow(parent);
}

TEST_F(SharedWindows, OverlaySwallowsClicksOnItsCloseButton) {
    // The shipped overlay has no close button; a skin that has one must not
    // let it close the overlay.
    class ClosableOverlay : public DisableWnd {
    public:
        using DisableWnd::DisableWnd;
        // Counts the clicks that reach OnClick; the close button's click must never arrive here.
        int clicks_seen = 0;
        void OnClick(TNotifyUI&) override { ++clicks_seen; }

    protected:
        // A skin given as XML text with two 30-pixel buttons stacked in one column.
        CDuiString GetSkinFile() override {
            return L"<Window size=\"200,100\"><VerticalLayout><Button name=\"closebtn\" "
                   L"height=\"30\"/>"
                   L"<Button name=\"other\" height=\"30\"/></VerticalLayout></Window>";
        }
    };
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    ClosableOverlay overlay(parent);
    HWND hwnd = overlay.CreateOverlay();
    Settle(hwnd);
    ClickAt(hwnd, overlay.GetPaintManager()->FindControl(L"closebtn"));
    // Gives a close that the click might have posted time to run.
    win::PumpMessages(10);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_EQ(overlay.clicks_seen, 0);
    // A click on any other button still reaches OnClick.
    ClickAt(hwnd, overlay.GetPaintManager()->FindControl(L"other"));
    EXPECT_EQ(overlay.clicks_seen, 1);
    win::DestroyWindow(parent);
}

TEST_F(SharedWindows, GifButtonAnimatesAndStopsWhileHiddenOrUnseen) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    // The shipped overlay skin has the animated loading button checked below.
    DisableWnd overlay(parent);
    HWND hwnd = overlay.CreateOverlay();
    overlay.ShowOverOwner();
    Settle(hwnd);
    auto* gif =
        dynamic_cast<CButtonGifUI*>(overlay.GetPaintManager()->FindControl(L"disableLoading"));
    ASSERT_NE(gif, nullptr);
    EXPECT_STREQ(gif->GetClass(), L"ButtonGifUI");
    EXPECT_EQ(gif->GetInterface(L"ButtonGif"), gif);
    ASSERT_TRUE(gif->HasGif());
    // The loading picture has 12 frames, and its timer is armed at 80 ms.
    EXPECT_EQ(gif->GetGif()->GetFrameCount(), 12);
    EXPECT_EQ(gif->GetArmedDelay(), 80);
    // Frames move on with the timer.
    int first = gif->GetGif()->GetCurrentIndex();
    // Each check paints the window first, because a frame the window never painted ends the timer.
    EXPECT_TRUE(win::PumpUntil(
        [&] {
            win::UpdateWindow(hwnd);
            return gif->GetGif()->GetCurrentIndex() != first;
        },
        3000));

    gif->SetVisible(false);
    // A hidden control leaves no timer armed: its delay reads 0 and KillTimer finds nothing to
    // kill.
    EXPECT_EQ(gif->GetArmedDelay(), 0);
    EXPECT_FALSE(overlay.GetPaintManager()->KillTimer(gif, CButtonGifUI::kGifTimerId));
    gif->SetVisible(true);
    // The paint after showing the control arms the timer again at 80 ms.
    Settle(hwnd);
    EXPECT_EQ(gif->GetArmedDelay(), 80);

    // A hidden window paints nothing: a tick whose frame was never painted
    // ends the timer, which the first paint after showing arms again.
    win::ShowWindow(hwnd, win::SW_HIDE);
    // 400 ms is many 80 ms ticks, long enough for an unpainted tick to end the timer.
    win::PumpMessages(400);
    EXPECT_EQ(gif->GetArmedDelay(), 0);
    EXPECT_FALSE(overlay.GetPaintManager()->KillTimer(gif, CButtonGifUI::kGifTimerId));
    win::ShowWindow(hwnd, win::SW_SHOW);
    Settle(hwnd);
    EXPECT_EQ(gif->GetArmedDelay(), 80);

    // The window it lies over, minimised: nobody sees the picture, though
    // the overlay itself is neither hidden nor minimised; the picture moves
    // again once the owner is restored.
    win::ShowWindow(parent, win::SW_MINIMIZE);
    win::PumpMessages(400);
    // The owner minimised, the timer drops to the slow polling interval instead of the frame
    // delay.
    EXPECT_EQ(gif->GetArmedDelay(), CButtonGifUI::kUnseenPollMs);
    const int resting = gif->GetGif()->GetCurrentIndex();
    // Another 400 ms without a frame change proves the picture rests while unseen.
    win::PumpMessages(400);
    EXPECT_EQ(gif->GetGif()->GetCurrentIndex(), resting);
    win::ShowWindow(parent, win::SW_RESTORE);
    // Restoring the owner brings back the 80 ms frame timer, within 3 s.
    EXPECT_TRUE(win::PumpUntil([&] { return gif->GetArmedDelay() == 80; }, 3000));

    // A dialog of the program in front, over the whole picture (the
    // sign-in window over the overlay): the picture rests until it goes.
    // The window the overlay lies over, active, hides nothing.
    win::SetForegroundWindow(parent);
    win::PumpMessages(400);
    // The owner in front hides nothing of the overlay, so the frame delay stays at 80.
    EXPECT_EQ(gif->GetArmedDelay(), 80);
    Owner dialog;
    // An owned 400 x 300 dialog centred over the owner covers the loading picture.
    HWND front = dialog.Create(parent, L"dialog", kPopup, 0, 0, 0, 400, 300);
    dialog.CenterWindow();
    win::ShowWindow(front, win::SW_SHOW);
    win::SetForegroundWindow(front);
    EXPECT_TRUE(
        win::PumpUntil([&] { return gif->GetArmedDelay() == CButtonGifUI::kUnseenPollMs; }, 3000));
    // Moved aside, it covers the picture no longer.
    win::MoveWindow(front, 0, 0, 100, 100, TRUE);
    EXPECT_TRUE(win::PumpUntil([&] { return gif->GetArmedDelay() == 80; }, 3000));
    win::DestroyWindow(front);
    // The timer is still armed at the end, so KillTimer succeeds; this also stops it before the
    // owner is destroyed.
    EXPECT_TRUE(overlay.GetPaintManager()->KillTimer(gif, CButtonGifUI::kGifTimerId));
    win::DestroyWindow(parent);
}

// A GIF with two frames whose delays are 0 and 3 hundredths of a second.
std::string TinyGif() {
    std::string g = "GIF89a";
    g += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    g += std::string("\x00\x00\x00\xff\xff\xff", 6);
    // Writes one frame per pass, its delay byte taken from the loop value, so the file holds the
    // delays 0 and 3 that the test reads back.
    for (int delay : {0, 3}) {
        g += std::string("\x21\xf9\x04\x00", 4);
        g += static_cast<char>(delay);
        g += std::string("\x00\x00\x00", 3);
        g += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        g += std::string("\x02\x02\x44\x01\x00", 5);
    }
    g += "\x3b";
    return g;
}

TEST_F(SharedWindows, GifFramesWithoutDelayDoNotSpinAndBadGifsPaintAsButtons) {
    mirel::test::TestHome home;
    std::string path = home.Tmp() + "/zero.gif";
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // read.
    std::ofstream(path, std::ios::binary) << TinyGif();
    std::string broken = home.Tmp() + "/broken.gif";
    // The broken file starts like a GIF but has no valid content after that.
    std::ofstream(broken, std::ios::binary) << "GIF89a but not really";

    // The test owns the handler from here until the delete below.
    CGifHandler* handler = CRenderEngine::LoadGif(std::wstring(path.begin(), path.end()).c_str());
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->GetFrameCount(), 2);
    // A zero delay becomes 100 ms, and 3 hundredths of a second become 30 ms.
    EXPECT_EQ(handler->GetNextFrameInfo()->nDelayMs, 100);  // 0 would spin the timer
    EXPECT_EQ(handler->GetNextFrameInfo()->nDelayMs, 30);
    // After two frames the index is back at 0.
    EXPECT_EQ(handler->GetCurrentIndex(), 0);  // wraps
    delete handler;

    CButtonGifUI button;
    // An unreadable file leaves the button without a GIF, and a null attribute value does too.
    button.SetAttribute(L"NormalGifFile", std::wstring(broken.begin(), broken.end()).c_str());
    EXPECT_FALSE(button.HasGif());
    button.SetAttribute(L"NormalGifFile", nullptr);
    EXPECT_FALSE(button.HasGif());
    // The factory makes a control only for "ButtonGif" and returns null for any other class name;
    // the caller owns what it makes.
    EXPECT_EQ(CreateButtonGifControl(L"Button"), nullptr);
    CControlUI* made = CreateButtonGifControl(L"ButtonGif");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClass(), L"ButtonGifUI");
    delete made;
}

// Skips the first two bytes, then turns each following pair into one character, low byte first;
// for example the pair 41 00 gives L"A". A missing file gives an empty string, and an odd last
// byte is dropped.
std::wstring ReadUtf16File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return out;
}

TEST_F(SharedWindows, LatestVersionWindowComesCentredAndOnlyHides) {
    Owner owner;
    HWND parent = owner.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
    LatestVersionRemindWnd latest;
    HWND hwnd = latest.Create(parent, L"提示窗口", 0x96C80000, 0, 0, 0, 600, 320);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(win::GetClassNameString(hwnd), L"LatestVersionWnd");
    // Whatever style Create was given, the created window has no caption bit.
    EXPECT_FALSE(win::GetWindowLongW(hwnd, win::GWL_STYLE) & win::WS_CAPTION);
    win::ShowWindow(hwnd, win::SW_HIDE);
    latest.ShowCentered();
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    RECT rc;
    win::GetWindowRect(hwnd, &rc);
    // Centred on the primary screen by the window's 600 x 320 size: half the screen less 300
    // across and less 160 down.
    EXPECT_EQ(rc.left, win::GetSystemMetrics(win::SM_CXSCREEN) / 2 - 300);
    EXPECT_EQ(rc.top, win::GetSystemMetrics(win::SM_CYSCREEN) / 2 - 160);
    Settle(hwnd);

    // Labels in the caption move the window; its buttons and the body take
    // the mouse themselves.
    CPaintManagerUI* pm = latest.GetPaintManager();
    // WM_NCHITTEST takes screen coordinates, so each control's centre is converted from client
    // coordinates first.
    auto hit = [&](const wchar_t* name) {
        const RECT& r = pm->FindControl(name)->GetPos();
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        win::ClientToScreen(hwnd, &pt);
        return win::SendMessageW(hwnd, win::WM_NCHITTEST, 0, win::MAKELPARAM(pt.x, pt.y));
    };
    EXPECT_EQ(hit(L"latestTitle"), win::HTCAPTION);
    EXPECT_EQ(hit(L"closebtn"), win::HTCLIENT);
    EXPECT_EQ(hit(L"latestText"), win::HTCLIENT);
    // A request to show the frame as inactive is answered TRUE while the window is shown.
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, 0, 0), TRUE);
    win::MINMAXINFO info;
    win::SendMessageW(hwnd, win::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT work;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    // The maximised size follows the work area's right and bottom.
    EXPECT_EQ(info.ptMaxSize.x, work.right);
    EXPECT_EQ(info.ptMaxSize.y, work.bottom);

    // Both OK and the close button only hide the window, and ShowCentered brings it back for the
    // next round.
    for (const wchar_t* button : {L"okbtn", L"closebtn"}) {
        ClickAt(hwnd, pm->FindControl(button));
        EXPECT_FALSE(win::IsWindowVisible(hwnd)) << button;
        latest.ShowCentered();
        Settle(hwnd);
    }
    // The desktop's close hides it and leaves the program be; minimising is
    // the desktop's, and the next showing brings it back.
    win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, win::VK_F4, 1 << 29);
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsQuitPending());
    latest.ShowCentered();
    // The minimise is left to the default handling, which makes the window iconic.
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    EXPECT_TRUE(win::IsIconic(hwnd));
    // Minimised, the window answers FALSE to an activation.
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, TRUE, 0), FALSE);
    // ShowCentered also undoes the minimise.
    latest.ShowCentered();
    EXPECT_FALSE(win::IsIconic(hwnd));
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    win::DestroyWindow(parent);
    // The window is owned by the parent, so destroying the parent destroys it too.
    EXPECT_FALSE(win::IsWindow(hwnd));
}

// A frameless window draws no frame of its own while shown; minimised, the
// rule of the window decides: the default handling's answer (the download
// and upload managers) or its own after the default ran (latest version).
TEST_F(SharedWindows, FramelessWindowsAnswerActivationByTheirRule) {
    class Plain : public FramelessWindow {
    public:
        // The skin is given as XML text, and the rule decides the minimised answer to
        // WM_NCACTIVATE.
        explicit Plain(MinimisedActivation rule)
            : FramelessWindow(L"<Window size=\"300,200\"><VerticalLayout/></Window>", rule) {}
        void Notify(TNotifyUI&) override {}
        int closes = 0;

    protected:
        LPCTSTR GetWindowClassName() const override { return L"PlainFramelessWnd"; }
        // Counts the desktop's close requests instead of closing.
        void OnDesktopClose() override { ++closes; }
    };
    // When not minimised, the answer is always the reverse of the active flag. When minimised, the
    // default rule answers TRUE both ways, and the own rule again gives the reverse.
    struct Case {
        MinimisedActivation rule;
        bool minimised;
        WPARAM active;
        LRESULT answer;
    } cases[] = {
        {MinimisedActivation::kDefaultAnswers, false, TRUE, FALSE},
        {MinimisedActivation::kDefaultAnswers, false, FALSE, TRUE},
        {MinimisedActivation::kDefaultAnswers, true, TRUE, TRUE},
        {MinimisedActivation::kDefaultAnswers, true, FALSE, TRUE},
        {MinimisedActivation::kOwnAnswer, false, TRUE, FALSE},
        {MinimisedActivation::kOwnAnswer, true, TRUE, FALSE},
        {MinimisedActivation::kOwnAnswer, true, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        Plain window(c.rule);
        HWND hwnd = window.Create(nullptr, L"plain", 0x96C80000, 0, 0, 0, 300, 200);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_FALSE(win::GetWindowLongW(hwnd, win::GWL_STYLE) & win::WS_CAPTION);
        if (c.minimised)
            win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
        ASSERT_EQ(win::IsIconic(hwnd) != FALSE, c.minimised);
        EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, c.active, 0), c.answer)
            << "rule " << static_cast<int>(c.rule) << " minimised " << c.minimised << " active "
            << c.active;
        // An answer of 0 to WM_NCCALCSIZE keeps the whole window as client area, so no frame is
        // drawn.
        EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCCALCSIZE, 0, 0), 0);
        // The desktop's close is the window's to answer; nothing closes it.
        win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
        // Exactly one close request reached the window, and it still exists afterwards.
        EXPECT_EQ(window.closes, 1);
        EXPECT_TRUE(win::IsWindow(hwnd));
        // Destroyed while the Plain object still lives, before the next pass makes a new one.
        win::DestroyWindow(hwnd);
    }
}

// The two sign-up forms' lists: filled with a drop-down of their own
// margin, the earlier choice kept only where the form asks for it, and a
// reset that leaves the placeholder alone in the combo and its label.
TEST(ComboLists, FillAndResetAsTheFormAsks) {
    // Two items, the text the tests find as the tooltip, and the text the reset leaves in the
    // combo and the label.
    const ComboList list{{L"初中", L"高中"}, L"请选择所教学段", L"所教学段"};
    // A margin of 2 gives a 62-pixel drop-down, and a margin of 3 gives 63. Only the keeping case
    // still has index 1 chosen.
    struct Case {
        int margin;
        bool keep_choice;
        int chosen_after;
        int drop_height;
    } cases[] = {
        {2, true, 1, 62},
        {3, false, -1, 63},
    };
    for (const Case& c : cases) {
        CComboUI combo;
        CLabelUI label;
        // A first fill of three items with the second one chosen gives the refill an earlier
        // choice to keep or drop.
        FillComboList(&combo, {{L"a", L"b", L"c"}, L"", L""}, c.margin, false);
        combo.SelectItem(1, false);
        // Index 1 still exists in the two-item list, so keep_choice decides whether it stays
        // chosen.
        FillComboList(&combo, list, c.margin, c.keep_choice);
        EXPECT_EQ(combo.GetCount(), 2);
        EXPECT_EQ(combo.GetCurSel(), c.chosen_after);
        EXPECT_EQ(combo.GetDropBoxSize().cy, c.drop_height);
        EXPECT_EQ(combo.GetDropBoxSize().cx, 130);
        EXPECT_EQ(combo.GetToolTip(), L"请选择所教学段");

        // The reset leaves the placeholder as the only item with nothing chosen, and the label
        // shows the same text.
        ResetComboList(&combo, &label, list);
        EXPECT_EQ(combo.GetCount(), 1);
        EXPECT_EQ(combo.GetCurSel(), -1);
        EXPECT_EQ(combo.GetItemAt(0)->GetText(), L"所教学段");
        EXPECT_EQ(label.GetText(), L"所教学段");
    }
    // A choice the new list no longer has is not kept.
    CComboUI combo;
    FillComboList(&combo, {{L"a", L"b", L"c"}, L"", L""}, 2, false);
    // Index 2 is past the end of the new two-item list, so the choice is dropped even though
    // keeping was asked for.
    combo.SelectItem(2, false);
    FillComboList(&combo, list, 2, true);
    EXPECT_EQ(combo.GetCurSel(), -1);
    // A null combo and a null label are accepted and nothing happens.
    ResetComboList(nullptr, nullptr, list);  // a skin without the combo: nothing
}

// Each alert test has its own owner window and a temporary program folder used as the module
// folder, so the launcher's path resolves inside it.
class Alert : public SharedWindows {
protected:
    void SetUp() override {
        SharedWindows::SetUp();
        parent_ = owner_.Create(nullptr, L"owner", kPopup, 0, 0, 0, 980, 640);
        program_ = home_.Root() + "/program";
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(program_)));
        win::OverrideModuleFolderForTest(win::FromSystemPath(program_));
    }
    void TearDown() override {
        // The module folder override is cleared, and the owner is destroyed before the base
        // tear-down.
        win::OverrideModuleFolderForTest(L"");
        win::DestroyWindow(parent_);
        SharedWindows::TearDown();
    }

    // A failed GetWindowRect leaves the zeroed rectangle.
    static RECT Rect(HWND hwnd) {
        RECT rc{0, 0, 0, 0};
        win::GetWindowRect(hwnd, &rc);
        return rc;
    }

    mirel::test::TestHome home_;
    Owner owner_;
    HWND parent_ = nullptr;
    std::string program_;
};

TEST_F(Alert, RisesFromBehindThePanelAndRestsAboveIt) {
    RECT work;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    RightBottomAlert* first = CreateRightBottomAlert(parent_);
    ASSERT_NE(first, nullptr);
    HWND hwnd = first->GetHWND();
    EXPECT_EQ(win::GetClassNameString(hwnd), L"RightBottomAlert");
    // The owner passed to the create function is the window's owner.
    EXPECT_EQ(win::GetWindowOwner(hwnd), parent_);
    // At first only its top shows: its lower 40 pixels are behind the panel.
    RECT start = Rect(hwnd);
    // The first place: right edge 10 in from the work area, bottom 40 below it.
    EXPECT_EQ(start.right, work.right - 10);
    EXPECT_EQ(start.bottom, work.bottom + 40);
    // The width of 280 comes from the skin, not from the 980 given to Create.
    EXPECT_EQ(start.right - start.left, 280);  // the skin's size

    // A second one rises at the same place on its own timer.
    RightBottomAlert* second = CreateRightBottomAlert(parent_);
    HWND other = second->GetHWND();
    // Six 10-pixel steps from +40 leave the bottom 20 above the work area's bottom.
    auto resting = [&] {
        return Rect(hwnd).bottom == work.bottom - 20 && Rect(other).bottom == work.bottom - 20;
    };
    ASSERT_TRUE(win::PumpUntil(resting, 3000));
    // 200 ms more covers five timer periods, enough to show the rise has stopped.
    win::PumpMessages(200);  // six steps and no more
    EXPECT_TRUE(resting());
    EXPECT_EQ(Rect(hwnd).right, work.right - 10);
    RECT a = Rect(hwnd), b = Rect(other);
    EXPECT_TRUE(win::EqualRect(&a, &b));
    // SlideStep already killed the slide timer, so there is nothing left to kill.
    EXPECT_FALSE(win::KillTimer(hwnd, RightBottomAlert::kSlideTimerId));
    // Another timer of the window does not carry it on upwards.
    win::SendMessageW(hwnd, win::WM_TIMER, 77, 0);
    // A WM_TIMER with another id leaves the window where it is.
    EXPECT_EQ(Rect(hwnd).bottom, work.bottom - 20);

    // Arguments that are not all zero return the third one and move nothing.
    EXPECT_EQ(first->Reanchor(1, 2, 3, 4), 3);
    first->Reanchor(0, 0, 0, 0);
    // The all-zero call moves the alert down so its bottom lies on the work area's bottom.
    EXPECT_EQ(Rect(hwnd).bottom, work.bottom);

    // Its close button and the desktop's close end it (and its object).
    Settle(hwnd);
    // The close button ends the window, and OnFinalMessage deletes first; neither pointer is used
    // after its window is gone.
    ClickAt(hwnd, first->GetPaintManager()->FindControl(L"closebtn"));
    EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd); }, 2000));
    win::SendMessageW(other, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(other); }, 2000));
    EXPECT_TRUE(win::IsWindow(parent_));
    // Closing the alerts leaves the owner alive and posts no quit message.
    EXPECT_FALSE(win::IsQuitPending());
}

TEST_F(Alert, RestartStartsTheLauncherWithItsOneArgument) {
    const std::string marker = home_.Root() + "/started";
    const std::string launcher = program_ + "/Kickstand";
    // The launcher is a shell script that writes its arguments, each followed by '|', to a partial
    // file and then renames it, so the marker only appears once complete.
    mirel::test::WriteFile(launcher, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker +
                                         ".part'\nmv '" + marker + ".part' '" + marker + "'\n");
    // The script must be executable for the start to succeed.
    ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
    RightBottomAlert* alert = CreateRightBottomAlert(parent_);
    HWND hwnd = alert->GetHWND();
    Settle(hwnd);
    CControlUI* restart = alert->GetPaintManager()->FindControl(L"restart");
    ASSERT_NE(restart, nullptr);
    ClickAt(hwnd, restart);
    ASSERT_TRUE(win::PumpUntil([&] { return mirel::test::PathExists(marker); }, 5000));
    // Exactly one argument reached the launcher.
    EXPECT_EQ(mirel::test::ReadFile(marker), "/updatecomplated|");
    EXPECT_TRUE(win::IsWindow(hwnd));  // the alert stays

    // Without the launcher: nothing to see, the alert stays, the log says why.
    ASSERT_TRUE(win::DeleteFile(win::FromSystemPath(launcher)));
    // With the launcher deleted, the click fails; the window must stay shown and a warning must be
    // logged.
    ClickAt(hwnd, restart);
    win::PumpMessages(50);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    // The program's log is read as UTF-16 from the test home's data folder.
    std::wstring log = ReadUtf16File(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_NE(log.find(L"/Kickstand cannot be started"), std::wstring::npos);
    // Destroying the window ends the alert, which deletes its own object.
    win::DestroyWindow(hwnd);
}

TEST_F(SharedWindows, AMissingSkinLeavesAnEmptyWindowAndOneDuiLibLogLine) {
    mirel::test::TestHome home;
    // Sends skin failures to the DuiLib log in this test's home.
    InstallSkinFailureLog();
    class Broken : public WindowImplBase {
    protected:
        CDuiString GetSkinFolder() override { return L"skin\\"; }
        CDuiString GetSkinFile() override { return L"NoSuchWindow.xml"; }
        LPCTSTR GetWindowClassName() const override { return L"BrokenWnd"; }
    };
    Broken broken;
    HWND hwnd = broken.Create(nullptr, L"broken", kPopup, 0, 0, 0, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    // With no skin loaded, the window has no controls at all.
    EXPECT_EQ(broken.GetPaintManager()->FindControl(L"closebtn"), nullptr);
    win::DestroyWindow(hwnd);
    std::wstring log = ReadUtf16File(home.DataHome() + "/Mirel/crashdump/MRlog/DuiLib.log");
    EXPECT_NE(log.find(L"[ERROR] - Create xml= NoSuchWindow.xml filed!\r\n"), std::wstring::npos)
        << log.size();
    // The first and last occurrence are the same, so the failure is logged once.
    EXPECT_EQ(log.find(L"Create xml="), log.rfind(L"Create xml="));  // one line
    // Clears the reporter again before the test's home goes away.
    SetSkinFailureReporter(nullptr);
}

TEST_F(SharedWindows, WhatASkinLeavesOutIsOneDuiLibWarningNamingTheControlAndAttribute) {
    mirel::test::TestHome home;
    InstallSkinFailureLog();
    CPaintManagerUI pm;
    CDialogBuilder builder;
    // The XML text holds an unknown attribute and an unknown element. The tree is built with a
    // paint manager that has no window, and the test owns the root.
    std::unique_ptr<CControlUI> root(builder.Create(
        L"<Window><VerticalLayout><Control name=\"bar\" colour=\"#FF000000\" /><Blink />"
        L"</VerticalLayout></Window>",
        nullptr, nullptr, &pm));
    ASSERT_NE(root, nullptr);
    std::wstring log = ReadUtf16File(home.DataHome() + "/Mirel/crashdump/MRlog/DuiLib.log");
    // The warning names the skin source, the control's name and the attribute with its value.
    EXPECT_NE(log.find(L"[ WARN] - Skin (xml text), Control name=bar, colour=\"#FF000000\": "
                       L"unknown attribute, ignored\r\n"),
              std::wstring::npos)
        << log.size();
    // An unknown element is reported by its tag and left out of the tree.
    EXPECT_NE(log.find(L"[ WARN] - Skin (xml text), Blink: unknown element, left out\r\n"),
              std::wstring::npos);
    SetSkinFailureReporter(nullptr);
}

}  // namespace
