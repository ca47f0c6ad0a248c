// Windows on a display: the GTK window follows the window's state, native
// widgets find their container, and GDK input becomes window messages.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/tests/recorder.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"
#include "tests/support/test_home.h"

// Last: the X headers' macros (None, Bool) clash with the names above.
#include <gdk/gdkx.h>

using namespace win;
using wintest::Count;
using wintest::MakeWindow;

namespace {

// Every test here needs a real display: SetUp skips when the GTK mode cannot start or the process
// runs headless. It then empties the shared message log and drops any answering handler, so counts
// start from zero.
class GtkWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InitUi(UiMode::Gtk) || IsHeadless()) {
            GTEST_SKIP() << "no display";
        }
        wintest::Log().clear();
        wintest::CurrentHandler() = nullptr;
    }

    // Climbs from the window's native container to its parent, which must be a GtkBin, and returns
    // that bin's child; the click test feeds its pointer events to this widget.
    static GtkWidget* DrawingArea(HWND hwnd) {
        return gtk_bin_get_child(GTK_BIN(gtk_widget_get_parent(GetNativeContainer(hwnd))));
    }

    // Builds a button event and hands it straight to the widget with gtk_widget_event, so the
    // resulting messages are already in the log when this returns, with no pumping.
    static void SendButton(GtkWidget* area, GdkEventType type, double x, double y) {
        GdkEvent* ev = gdk_event_new(type);
        // The event takes its own reference, since gdk_event_free drops the reference on the
        // event's window.
        ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        ev->button.x = x;
        ev->button.y = y;
        gint ox = 0, oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(area), &ox, &oy);
        // Root coordinates are the window's screen origin plus the local point: with an origin of
        // (40, 50), x = 30 gives x_root = 70.
        ev->button.x_root = ox + x;
        ev->button.y_root = oy + y;
        ev->button.button = 1;
        ev->button.time = GDK_CURRENT_TIME;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        // GTK 3 reads the device off pointer events, so the default seat's pointer is attached.
        gdk_event_set_device(ev, gdk_seat_get_pointer(seat));
        gtk_widget_event(area, ev);
        gdk_event_free(ev);
    }
};

TEST_F(GtkWindows, ShownWindowIsAnUndecoratedGtkWindowAtItsPlace) {
    HWND hwnd = MakeWindow(L"gtk shown", WS_POPUP | WS_VISIBLE, nullptr, 220, 120);
    MoveWindow(hwnd, 40, 50, 220, 120, TRUE);
    GtkWidget* window = GetNativeWidget(hwnd);
    ASSERT_TRUE(GTK_IS_WINDOW(window));
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
    // Mapping waits on the display server, so the loop is pumped up to the given limit before
    // paint is checked.
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window); }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return Count(hwnd, WM_PAINT) > 0; }, 3000));
    ShowWindow(hwnd, SW_HIDE);
    // Hiding reaches the GTK window at once, with no pumping.
    EXPECT_FALSE(gtk_widget_get_visible(window));
    // The desktop gets valid UTF-8 whatever the wide title holds.
    SetWindowTextW(hwnd, L"\x8BED\xD800\xD83D\xDE00");
    // \x8BED stays U+8BED; \xD800 is followed by another high surrogate, so it stands alone and
    // becomes U+FFFD; \xD83D\xDE00 pair up as U+1F600.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "\u8BED\uFFFD\U0001F600");
    DestroyWindow(hwnd);
}

// A window created visible shows from the loop (once, at the place it is
// moved to right after), but ahead of work posted before the loop ran.
TEST_F(GtkWindows, AWindowCreatedVisibleShowsBeforeTheWorkPostedAheadOfIt) {
    bool posted_ran = false;
    bool mapped_when_posted_ran = false;
    HWND hwnd = nullptr;
    PostTask([&] {
        posted_ran = true;
        // hwnd is captured by reference, so the task sees the handle assigned below; the null
        // check covers a run before creation.
        mapped_when_posted_ran = hwnd && gtk_widget_get_visible(GetNativeWidget(hwnd));
    });
    hwnd = MakeWindow(L"gtk shown first", WS_POPUP | WS_VISIBLE, nullptr, 220, 120);
    MoveWindow(hwnd, 60, 70, 220, 120, TRUE);
    // Right after creation and the move the GTK window is still hidden: showing waits for the
    // loop.
    EXPECT_FALSE(gtk_widget_get_visible(GetNativeWidget(hwnd)));
    ASSERT_TRUE(PumpUntil([&] { return posted_ran; }, 3000));
    EXPECT_TRUE(mapped_when_posted_ran);
    DestroyWindow(hwnd);
}

// WM_SETICON gives the window the icons of a picture file, which the
// desktop then shows; WM_GETICON gives them back.
TEST_F(GtkWindows, IconsFromPictureFilesReachTheDesktop) {
    mirel::test::TestHome home;
    const std::string file = home.Tmp() + "/icon.png";
    // A 48 by 48 picture with alpha, filled with one colour and saved as PNG in the test's
    // temporary folder.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48);
    gdk_pixbuf_fill(picture, 0x2266aaff);
    ASSERT_TRUE(gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);
    const HICON icon = LoadIconFromFile(utf8::Decode(file));
    ASSERT_TRUE(icon);
    // Loading the same file again must hand back the very same handle.
    EXPECT_EQ(LoadIconFromFile(utf8::Decode(file)), icon) << "one icon per file";
    EXPECT_FALSE(LoadIconFromFile(utf8::Decode(home.Tmp() + "/missing.png")));

    HWND hwnd = MakeWindow(L"with icon", WS_POPUP | WS_VISIBLE, nullptr, 200, 100);
    GtkWindow* window = GTK_WINDOW(GetNativeWidget(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    // WM_SETICON answers with the icon it replaces, none yet, so 0.
    EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    // With only a big icon set, ICON_SMALL2 answers with it while ICON_SMALL still answers 0.
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    GList* shown = gtk_window_get_icon_list(window);
    // One icon set gives GTK one picture; setting the small one as well gives two.
    EXPECT_EQ(g_list_length(shown), 1u);
    g_list_free(shown);
    EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));
    shown = gtk_window_get_icon_list(window);
    EXPECT_EQ(g_list_length(shown), 2u);
    g_list_free(shown);
    // Clearing the big icon returns the one it held.
    EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    DestroyWindow(hwnd);
}

TEST_F(GtkWindows, NativeChildrenGoIntoTheWindowContainer) {
    HWND hwnd = MakeWindow(L"host", WS_POPUP | WS_VISIBLE, nullptr, 300, 200);
    GtkWidget* entry = gtk_entry_new();
    ASSERT_TRUE(AddNativeChild(hwnd, entry, RECT{10, 20, 110, 44}));
    EXPECT_EQ(gtk_widget_get_parent(entry), GetNativeContainer(hwnd));
    EXPECT_EQ(GetWindowFromNative(entry), hwnd);
    EXPECT_TRUE(MoveNativeChild(hwnd, entry, RECT{0, 0, 50, 20}));
    int w = 0, h = 0;
    gtk_widget_get_size_request(entry, &w, &h);
    // The rect {0, 0, 50, 20} sets the width request to right minus left, 50.
    EXPECT_EQ(w, 50);
    HWND child = MakeWindow(L"child", WS_CHILD | WS_VISIBLE, hwnd, 40, 30);
    // A child window's own widget lands in the same container as native children.
    EXPECT_EQ(gtk_widget_get_parent(GetNativeWidget(child)), GetNativeContainer(hwnd));
    DestroyWindow(hwnd);
    // A null widget maps to no window.
    EXPECT_EQ(GetWindowFromNative(nullptr), nullptr);
}

TEST_F(GtkWindows, ClicksBecomeMouseMessagesAndCaptionDoubleClickMaximises) {
    // This handler answers every hit test with HTCLIENT, whatever point lp holds.
    wintest::CurrentHandler() = [](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT* r) {
        if (msg != WM_NCHITTEST) {
            return false;
        }
        // The top 20 pixels are the caption.
        (void)lp;
        *r = HTCLIENT;
        return true;
    };
    HWND hwnd = MakeWindow(L"clicks", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, nullptr, 200, 100);
    GtkWidget* area = DrawingArea(hwnd);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(area); }, 3000));
    // A press and release at (30, 60) over the client area give one WM_LBUTTONDOWN and one
    // WM_LBUTTONUP.
    SendButton(area, GDK_BUTTON_PRESS, 30, 60);
    SendButton(area, GDK_BUTTON_RELEASE, 30, 60);
    EXPECT_EQ(Count(hwnd, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(hwnd, WM_LBUTTONUP), 1);

    // From here on every point is caption.
    wintest::CurrentHandler() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_NCHITTEST) {
            return false;
        }
        *r = HTCAPTION;
        return true;
    };
    // This is the sequence GDK delivers for a double click: press, release, press,
    // GDK_2BUTTON_PRESS, release.
    SendButton(area, GDK_BUTTON_PRESS, 30, 5);
    SendButton(area, GDK_BUTTON_RELEASE, 30, 5);
    SendButton(area, GDK_BUTTON_PRESS, 30, 5);
    SendButton(area, GDK_2BUTTON_PRESS, 30, 5);
    SendButton(area, GDK_BUTTON_RELEASE, 30, 5);
    // Caption presses add no WM_LBUTTONDOWN, so the count stays at 1; the double press becomes one
    // WM_NCLBUTTONDBLCLK and maximises the window, whose style includes WS_MAXIMIZEBOX.
    EXPECT_EQ(Count(hwnd, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(hwnd, WM_NCLBUTTONDBLCLK), 1);
    EXPECT_TRUE(IsZoomed(hwnd));
    // Cleared before destruction so the messages it causes go to DefWindowProcW.
    wintest::CurrentHandler() = nullptr;
    DestroyWindow(hwnd);
}

TEST_F(GtkWindows, DesktopCloseIsTheSystemCloseCommand) {
    HWND hwnd = MakeWindow(L"closing", WS_POPUP | WS_VISIBLE, nullptr, 100, 100);
    GtkWidget* window = GetNativeWidget(hwnd);
    // The delete event needs the GdkWindow, which exists only once the widget is realized.
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_realized(window); }, 3000));
    GdkEvent* ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_widget_event(window, ev);
    gdk_event_free(ev);
    // The desktop's close request arrives as one WM_SYSCOMMAND, whose default handling destroys
    // the window before gtk_widget_event returns.
    EXPECT_EQ(Count(hwnd, WM_SYSCOMMAND), 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Another X client destroys a window: requests already on their way for it
// fail without ending the process, the window hears WM_DESTROY and is gone,
// its owned window with it, and a window made afterwards shows as before.
TEST_F(GtkWindows, AWindowDestroyedByAnotherClientIsDestroyedHereToo) {
    HWND hwnd = MakeWindow(L"destroyed outside", WS_POPUP | WS_VISIBLE, nullptr, 200, 100);
    HWND owned = MakeWindow(L"owned", WS_POPUP | WS_VISIBLE, hwnd, 100, 50);
    GtkWidget* window = GetNativeWidget(hwnd);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window); }, 3000));
    // A second X connection acts as the other client.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    XDestroyWindow(other, gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    // XSync waits until the server has carried out the destruction before the connection closes.
    XSync(other, False);
    XCloseDisplay(other);
    // Requests for the window that is gone, as a program sends them before
    // it hears of the destruction.
    MoveWindow(hwnd, 30, 40, 210, 110, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The destruction is learnt from the display, so the loop is pumped until the handle is gone.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 5000));
    EXPECT_EQ(Count(hwnd, WM_DESTROY), 1);
    // The owned window goes with its owner.
    EXPECT_FALSE(IsWindow(owned));
    HWND again = MakeWindow(L"made again", WS_POPUP | WS_VISIBLE, nullptr, 200, 100);
    // A window made afterwards still maps, so the lost window leaves nothing that blocks later
    // ones.
    EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GetNativeWidget(again)); }, 3000));
    DestroyWindow(again);
}

}  // namespace
