// Windows without a display: life cycle, state, placement, look-up, timers
// and the off-screen picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/region.h"
#include "platform/win/ui/tests/recorder.h"
#include "platform/win/ui/window.h"

using namespace win;
using wintest::Count;
using wintest::MakeWindow;

namespace {

// Each test runs against a headless UI and starts from an empty message log and no handler, so
// counts and sequences see only the windows that test makes.
class HeadlessWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitUi(UiMode::Headless));
        wintest::Log().clear();
        wintest::CurrentHandler() = nullptr;
    }
};

TEST_F(HeadlessWindows, CreationSendsCreateAndSizeAndDestructionTearsDownChildrenAndOwned) {
    HWND top = MakeWindow(L"top", WS_POPUP | WS_VISIBLE);
    ASSERT_NE(top, nullptr);
    HWND child = MakeWindow(L"child", WS_CHILD | WS_VISIBLE, top, 50, 20);
    HWND owned = MakeWindow(L"owned", WS_POPUP, top);
    ASSERT_TRUE(child && owned);
    // Sequence lists the messages the window received, in order. Creation must open with
    // WM_NCCREATE, WM_CREATE and WM_SIZE, as SendCreateMessages and FinishCreation send them,
    // ahead of the WM_MOVE that follows.
    auto seq = wintest::Sequence(top);
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(seq[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(seq[1], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(seq[2], static_cast<UINT>(WM_SIZE));
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindowOwner(owned), top);

    // Destroying the top window also destroys its owned popup and its child. The log outlives the
    // handles, so Count still reads the messages of windows that are gone.
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(Count(child, WM_NCDESTROY), 1);
    EXPECT_EQ(Count(owned, WM_NCDESTROY), 1);
    EXPECT_EQ(Count(top, WM_DESTROY), 1);
    // A second destroy finds no record and returns FALSE.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(HeadlessWindows, CreateRefusedByTheProcedureGivesNoWindow) {
    // Returning -1 from WM_CREATE makes SendCreateMessages destroy the half-made window, and
    // CreateWindowExW then returns null.
    wintest::CurrentHandler() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg == WM_CREATE) {
            *r = -1;
            return true;
        }
        return false;
    };
    EXPECT_EQ(MakeWindow(L"refused"), nullptr);
    EXPECT_EQ(FindLocalWindow(L"RecorderWnd", L"refused"), nullptr);
    // An unregistered class fails the GetClassInfoW lookup before any record is made.
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST_F(HeadlessWindows, MinimiseMaximiseRestoreAndPlacement) {
    HWND hwnd = MakeWindow(L"states", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX);
    RECT before;
    ASSERT_TRUE(GetWindowRect(hwnd, &before));
    EXPECT_EQ(before.left, 10);
    EXPECT_EQ(before.right - before.left, 200);

    // Maximising fills the work area. The monitor record agrees with it and with the screen
    // metrics.
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(hwnd));
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT now;
    GetWindowRect(hwnd, &now);
    EXPECT_TRUE(EqualRect(&now, &work));
    MONITORINFO monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), &monitor));
    EXPECT_TRUE(EqualRect(&monitor.rcWork, &work));
    EXPECT_EQ(monitor.rcMonitor.right - monitor.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(monitor.rcMonitor.bottom - monitor.rcMonitor.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(monitor.dwFlags, MONITORINFOF_PRIMARY);
    // With MONITOR_DEFAULTTONULL a null window gives no monitor, and GetMonitorInfoW refuses a
    // null monitor.
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &monitor));
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(hwnd, &wp));
    // While the window is maximised, the placement keeps the pre-maximise rectangle as its normal
    // position.
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(EqualRect(&wp.rcNormalPosition, &before));

    // WM_SYSCOMMAND reaches DefWindowProcW, which turns SC_MINIMIZE into ShowWindow(SW_MINIMIZE).
    // A minimised window still counts as visible.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // Restoring steps back one state at a time. The first SC_RESTORE leaves the minimised state
    // and the second leaves the maximised one, after which the rect equals the one saved before
    // maximising.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(hwnd));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(hwnd));
    GetWindowRect(hwnd, &now);
    EXPECT_TRUE(EqualRect(&now, &before));

    // The second start's way of bringing a window back.
    ShowWindow(hwnd, SW_MINIMIZE);
    GetWindowPlacement(hwnd, &wp);
    // Setting showCmd to SW_RESTORE on the fetched placement un-minimises the window through
    // SetWindowPlacement.
    wp.showCmd = SW_RESTORE;
    SetWindowPlacement(hwnd, &wp);
    EXPECT_FALSE(IsIconic(hwnd));
    SetForegroundWindow(hwnd);
    EXPECT_EQ(GetForegroundWindow(), hwnd);

    // Caption double click maximises only windows that may be maximised.
    SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    HWND fixed = MakeWindow(L"fixed", WS_POPUP | WS_VISIBLE);
    SendMessageW(fixed, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(IsZoomed(fixed));
    DestroyWindow(fixed);
    DestroyWindow(hwnd);
}

TEST_F(HeadlessWindows, MoveSendsSizeOnlyWhenTheSizeChanges) {
    HWND hwnd = MakeWindow(L"move");
    // The WM_SIZE count from creation is the baseline. Moving to 200 by 100 adds none, which
    // relies on the window's created size already being 200 by 100.
    int sizes = Count(hwnd, WM_SIZE);
    MoveWindow(hwnd, 300, 200, 200, 100, TRUE);
    EXPECT_EQ(Count(hwnd, WM_SIZE), sizes);
    // There are two WM_MOVE messages: the one FinishCreation sends at creation and the one from
    // this move.
    EXPECT_EQ(Count(hwnd, WM_MOVE), 2);
    // SWP_NOMOVE keeps the left edge at 300, while the new 320 by 240 size sends exactly one
    // WM_SIZE.
    SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Count(hwnd, WM_SIZE), sizes + 1);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 240);
    POINT pt{5, 6};
    // Client point (5, 6) plus the window origin (300, 200) gives (305, 206).
    ClientToScreen(hwnd, &pt);
    EXPECT_EQ(pt.x, 305);
    EXPECT_EQ(pt.y, 206);
    HWND child = MakeWindow(L"c", WS_CHILD, hwnd, 10, 10);
    // A child is placed relative to its parent, but GetWindowRect reports screen coordinates: 300
    // + 7 = 307 and 200 + 8 = 208.
    MoveWindow(child, 7, 8, 10, 10, FALSE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 307);
    EXPECT_EQ(r.top, 208);
    DestroyWindow(hwnd);
}

TEST_F(HeadlessWindows, CloseAndAltF4GoThroughTheSystemCloseCommand) {
    HWND a = MakeWindow(L"a", WS_POPUP | WS_VISIBLE);
    SendMessageW(a, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(Count(a, WM_CLOSE), 1);

    HWND b = MakeWindow(L"b", WS_POPUP | WS_VISIBLE);
    // Bit 29 of lparam is the Alt context flag of key messages. DefWindowProcW acts on VK_F4 in
    // WM_SYSKEYDOWN by sending SC_CLOSE to the top-level ancestor.
    SendMessageW(b, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    EXPECT_FALSE(IsWindow(b));

    // A window that keeps itself open on WM_CLOSE stays.
    wintest::CurrentHandler() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        // Answering WM_CLOSE itself keeps the message from the default procedure, so DestroyWindow
        // is not called.
        return msg == WM_CLOSE;
    };
    HWND c = MakeWindow(L"c", WS_POPUP | WS_VISIBLE);
    SendMessageW(c, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(c));
    wintest::CurrentHandler() = nullptr;
    DestroyWindow(c);
}

TEST_F(HeadlessWindows, FindWindowMatchesClassAndTitleOfTopLevelWindowsOnly) {
    HWND a = MakeWindow(L"Alpha");
    HWND child = MakeWindow(L"Inner", WS_CHILD, a);
    // Class and title must both match, letter case is ignored, and a null for either matches any
    // value.
    EXPECT_EQ(FindWindowW(L"RecorderWnd", L"Alpha"), a);
    EXPECT_EQ(FindWindowW(L"recorderwnd", nullptr), a);
    EXPECT_EQ(FindWindowW(nullptr, L"alpha"), a);
    // Children are not searched, only top-level windows.
    EXPECT_EQ(FindLocalWindow(nullptr, L"Inner"), nullptr);
    EXPECT_EQ(FindLocalWindow(L"Other", nullptr), nullptr);
    // The search reads the current title, so a renamed window is found by its new one.
    SetWindowTextW(a, L"Beta");
    EXPECT_EQ(FindLocalWindow(nullptr, L"Beta"), a);
    EXPECT_EQ(GetWindowTextString(a), L"Beta");
    EXPECT_EQ(GetClassNameString(child), L"RecorderWnd");
    DestroyWindow(a);
    EXPECT_EQ(FindLocalWindow(L"RecorderWnd", nullptr), nullptr);
}

TEST_F(HeadlessWindows, TimersFireUntilKilledAndDieWithTheirWindow) {
    HWND hwnd = MakeWindow(L"timers");
    int fired = 0;
    wintest::CurrentHandler() = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        // The handler kills timer 7 from inside its own third WM_TIMER. Fire then finds the key
        // gone and lets the GLib source go.
        if (msg == WM_TIMER && wp == 7 && ++fired == 3) {
            KillTimer(hwnd, 7);
        }
        return false;
    };
    ASSERT_EQ(SetTimer(hwnd, 7, 5, nullptr), 7u);
    EXPECT_TRUE(PumpUntil([&] { return fired >= 3; }, 2000));
    // Pumping 40 more milliseconds gives a 5 ms timer room to fire again, which shows that the
    // kill stopped it.
    PumpMessages(40);
    EXPECT_EQ(fired, 3);
    // The entry is already gone, so a second kill reports FALSE.
    EXPECT_FALSE(KillTimer(hwnd, 7));

    SetTimer(hwnd, 8, 5, nullptr);
    // Destroying the window removes its timer 8 through KillAllTimers, so a later kill finds
    // nothing.
    DestroyWindow(hwnd);
    PumpMessages(30);
    EXPECT_FALSE(KillTimer(hwnd, 8));
    wintest::CurrentHandler() = nullptr;

    // The counter is static because the callback must be a captureless lambda to convert to the
    // TIMERPROC function pointer.
    static int proc_calls = 0;
    // A windowless timer gets a fresh id from the timers' own counter, and its proc is called
    // directly instead of dispatching WM_TIMER.
    UINT_PTR id = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) { ++proc_calls; });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(PumpUntil([] { return proc_calls > 0; }, 2000));
    KillTimer(nullptr, id);
}

TEST_F(HeadlessWindows, RendersThroughPaintToAPicture) {
    wintest::CurrentHandler() = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_PAINT) {
            return false;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        cairo_t* cr = GetCairo(dc);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        EndPaint(hwnd, &ps);
        *r = 0;
        return true;
    };
    HWND hwnd = MakeWindow(L"paint", WS_POPUP | WS_VISIBLE, nullptr, 40, 30);
    // PaintInto clips painting to the region's rectangles, and the rounded corner leaves pixel (0,
    // 0) outside them.
    SetWindowRgn(hwnd, CreateRoundRectRgn(0, 0, 41, 31, 10, 10), TRUE);
    SurfacePtr picture = RenderWindowToSurface(hwnd);
    ASSERT_TRUE(picture);
    EXPECT_EQ(cairo_image_surface_get_width(picture.get()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(picture.get()), 30);
    // Reads cairo image data as native 32-bit words, with alpha in the top byte. Opaque red is
    // therefore 0xFFFF0000, and an untouched pixel is 0.
    auto pixel = [&](int x, int y) {
        unsigned char* data = cairo_image_surface_get_data(picture.get());
        int stride = cairo_image_surface_get_stride(picture.get());
        return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
    };
    EXPECT_EQ(pixel(20, 15), 0xFFFF0000u);  // painted
    EXPECT_EQ(pixel(0, 0), 0u);             // cut away by the round corner

    // The process id in the file name keeps concurrent runs apart, and the file is removed once
    // its existence is checked.
    std::string path =
        std::string(getenv("TMPDIR")) + "/render-" + std::to_string(getpid()) + ".png";
    std::string error;
    EXPECT_TRUE(RenderWindowToPng(hwnd, path, &error)) << error;
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    std::remove(path.c_str());
    DestroyWindow(hwnd);
    // A destroyed window can no longer be rendered.
    EXPECT_FALSE(RenderWindowToPng(hwnd, path, &error));
    wintest::CurrentHandler() = nullptr;
}

TEST_F(HeadlessWindows, LongPointersAndLayeredAlpha) {
    HWND hwnd = MakeWindow(L"longs", WS_POPUP | WS_CAPTION);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(static_cast<DWORD>(style) & WS_CAPTION);
    // Styles come back as LONG. Casting to DWORD before masking keeps high bits such as WS_POPUP
    // intact.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(style) & ~WS_CAPTION));
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CAPTION);
    // Layered attributes are refused until WS_EX_LAYERED is in the extended style.
    EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, 0, 150, LWA_ALPHA));
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
    EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 150, LWA_COLORKEY | LWA_ALPHA));
    DestroyWindow(hwnd);
}

}  // namespace
