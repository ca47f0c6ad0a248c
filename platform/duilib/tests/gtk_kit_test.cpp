// The kit on a display: skinned windows are GTK windows whose caption and
// size box the desktop can use, and edits type through a native GtkEntry
// (rich edits a GtkTextView) that lives as long as the editing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/duilib/tests/kit_fixture.h"
#include "platform/win/ui/native.h"

using namespace DuiLib;

namespace kittest {
namespace {

class GtkKit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win::InitUi(win::UiMode::Gtk) || win::IsHeadless())
            GTEST_SKIP() << "no display";
        SetUpKit();
    }

    // Opens the window and waits until the desktop shows it.
    static HWND OpenShown(TestWindow& w, int x, int y, int cx, int cy) {
        HWND hwnd = w.Open(x, y, cx, cy);
        if (!hwnd || !win::PumpUntil(
                         [&] { return gtk_widget_get_mapped(win::GetNativeWidget(hwnd)); }, 3000))
            return nullptr;
        Settle(hwnd);
        return hwnd;
    }
};

TEST_F(GtkKit, CaptionAndSizeBoxAnswerTheHitTest) {
    TestWindow w(L"layout.xml");
    HWND hwnd = OpenShown(w, 100, 100, 400, 300);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(GTK_IS_WINDOW(win::GetNativeWidget(hwnd)));
    auto hit = [&](int x, int y) {
        return win::SendMessageW(hwnd, win::WM_NCHITTEST, 0, win::MAKELPARAM(100 + x, 100 + y));
    };
    EXPECT_EQ(hit(150, 20), win::HTCAPTION);  // on the title label
    EXPECT_EQ(hit(370, 20), win::HTCLIENT);   // on the close button
    EXPECT_EQ(hit(1, 150), win::HTLEFT);
    EXPECT_EQ(hit(398, 298), win::HTBOTTOMRIGHT);
    EXPECT_EQ(hit(200, 150), win::HTCLIENT);
    // The round corners shape the GTK window too.
    EXPECT_TRUE(win::RenderWindowToSurface(hwnd));
}

TEST_F(GtkKit, EditTypesThroughANativeEntryWhileItHasTheFocus) {
    TestWindow w(L"controls.xml");
    HWND hwnd = OpenShown(w, 50, 50, 420, 360);
    ASSERT_NE(hwnd, nullptr);
    auto* edit = w.Find<CEditUI>(L"name");
    ASSERT_NE(edit, nullptr);
    Click(hwnd, edit);
    GtkWidget* entry = edit->GetNativeEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(entry), win::GetNativeContainer(hwnd));
    gint pos = 0;
    gtk_editable_insert_text(GTK_EDITABLE(entry), "你好ab", -1, &pos);
    EXPECT_EQ(edit->GetText(), L"你好ab");
    EXPECT_GE(w.Count(DUI_MSGTYPE_TEXTCHANGED, L"name"), 1);
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(w.Count(DUI_MSGTYPE_RETURN, L"name"), 1);
    // Characters sent to the window go into the entry too, at its caret.
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    win::SendMessageW(hwnd, win::WM_CHAR, L'c', 0);
    EXPECT_EQ(edit->GetText(), L"你好abc");
    // The maximum length holds in the entry as well.
    pos = -1;
    gtk_editable_insert_text(GTK_EDITABLE(entry), "123456789", -1, &pos);
    EXPECT_EQ(edit->GetText().size(), 8u);
    // Another control takes the focus: the entry goes, the text stays.
    w.pm().FindControl(L"digits")->SetFocus();
    EXPECT_EQ(edit->GetNativeEntry(), nullptr);
    EXPECT_EQ(edit->GetText().size(), 8u);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_KILLFOCUS, L"name"), 1);
}

// The native text view that lies over the window's rich edit, or null.
GtkWidget* NativeTextView(HWND hwnd) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(win::GetNativeContainer(hwnd)));
    for (GList* child = children; child; child = child->next) {
        if (GTK_IS_TEXT_VIEW(child->data))
            found = GTK_WIDGET(child->data);
    }
    g_list_free(children);
    return found;
}

TEST_F(GtkKit, RichEditsNativeViewEndsWhenTheWindowLosesTheKeyboardAndWithTheControl) {
    TestWindow w(L"controls.xml");
    HWND hwnd = OpenShown(w, 50, 50, 420, 360);
    ASSERT_NE(hwnd, nullptr);
    auto* rich = w.Find<CRichEditUI>(L"notes");
    ASSERT_NE(rich, nullptr);
    rich->SetFocus();
    GtkWidget* view = NativeTextView(hwnd);
    ASSERT_NE(view, nullptr);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "写在这里", -1);
    EXPECT_EQ(rich->GetText(), L"写在这里");
    EXPECT_GE(w.Count(DUI_MSGTYPE_TEXTCHANGED, L"notes"), 1);
    // Characters sent to the window go into the view too, at its caret.
    for (wchar_t c : std::wstring(L"好x\b!")) win::SendMessageW(hwnd, win::WM_CHAR, c, 0);
    EXPECT_EQ(rich->GetText(), L"写在这里好!");
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "写在这里", -1);

    // The keyboard goes to another window: the view goes once the signal
    // is over, the text and the control's focus stay.
    GdkEvent* out = gdk_event_new(GDK_FOCUS_CHANGE);
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "focus-out-event", out, &handled);
    gdk_event_free(out);
    EXPECT_NE(NativeTextView(hwnd), nullptr);
    EXPECT_TRUE(win::PumpUntil([&] { return NativeTextView(hwnd) == nullptr; }, 2000));
    EXPECT_EQ(rich->GetText(), L"写在这里");
    EXPECT_EQ(w.pm().GetFocus(), rich);

    // Editing again, the control goes: its view (and the pending end of
    // a focus-out) go with it.
    TEventUI press = MakeEvent(UIEVENT_BUTTONDOWN, rich);
    rich->DoEvent(press);
    view = NativeTextView(hwnd);
    ASSERT_NE(view, nullptr);
    out = gdk_event_new(GDK_FOCUS_CHANGE);
    g_signal_emit_by_name(view, "focus-out-event", out, &handled);
    gdk_event_free(out);
    static_cast<CContainerUI*>(rich->GetParent())->Remove(rich);
    EXPECT_TRUE(win::PumpUntil([&] { return NativeTextView(hwnd) == nullptr; }, 2000));
    win::PumpMessages(50);
    EXPECT_EQ(w.pm().FindControl(L"notes"), nullptr);
}

TEST_F(GtkKit, ComboListIsAPopUpWindowOfItsOwn) {
    TestWindow w(L"controls.xml");
    HWND hwnd = w.Open(50, 50, 420, 360);
    ASSERT_NE(hwnd, nullptr);
    auto* combo = w.Find<CComboUI>(L"grade");
    Click(hwnd, combo);
    ASSERT_TRUE(combo->IsDropped());
    // Checked at once: another test's window on the same display may take
    // the activation, which rightly closes the list.
    GtkWidget* drop = win::GetNativeWidget(combo->GetDropWindow());
    ASSERT_TRUE(GTK_IS_WINDOW(drop));
    EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(drop))),
              win::GetNativeWidget(hwnd));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(drop)), GDK_WINDOW_TYPE_HINT_UTILITY);
    combo->CloseDropDown();
    EXPECT_FALSE(combo->IsDropped());
}

// A press puts the control's tip away before the list it opens shows (the
// tip would cover the list's first item), also while the pointer stays on
// the control; the tip of the next control shows as the pointer reaches it.
TEST_F(GtkKit, APressPutsTheTipAwayBeforeThePopUpItOpens) {
    TestWindow w(L"controls.xml");
    HWND hwnd = OpenShown(w, 50, 50, 420, 360);
    ASSERT_NE(hwnd, nullptr);
    auto* combo = w.Find<CComboUI>(L"grade");
    CControlUI* progress = w.pm().FindControl(L"progress");
    combo->SetToolTip(L"选择年级");
    progress->SetToolTip(L"进度");
    GtkWidget* area =
        gtk_bin_get_child(GTK_BIN(gtk_widget_get_parent(win::GetNativeContainer(hwnd))));
    // The tip GTK shows over the window's painted area.
    auto tip = [area] {
        gchar* text = gtk_widget_get_tooltip_text(area);
        std::string shown = text ? text : "";
        g_free(text);
        return shown;
    };
    auto move_to = [hwnd](CControlUI* control) {
        const RECT& r = control->GetPos();
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0,
                          At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    move_to(combo);
    EXPECT_EQ(tip(), "选择年级");
    Click(hwnd, combo);
    ASSERT_TRUE(combo->IsDropped());
    EXPECT_EQ(tip(), "");
    move_to(combo);
    EXPECT_EQ(tip(), "");
    combo->CloseDropDown();
    move_to(progress);
    EXPECT_EQ(tip(), "进度");
}

}  // namespace
}  // namespace kittest
