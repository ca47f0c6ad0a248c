// The skin kit on headless windows: building, look-up, layout, input and
// notifications, option groups, pages, timers, the modal loop, scrolling
// reports and the failed-skin path.
#include <gtest/gtest.h>

#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/duilib/tests/kit_fixture.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/paint.h"

using namespace DuiLib;

namespace kittest {
namespace {

bool SameRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A pixel of a rendered window, as cairo keeps it (0xAARRGGBB).
uint32_t PixelAt(const win::SurfacePtr& surface, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

TEST_F(Kit, BuildsTheSkinAndFindsControlsByNameAndPoint) {
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(50, 50);
    ASSERT_NE(hwnd, nullptr);
    RECT rc;
    win::GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 400);  // the skin's size
    EXPECT_EQ(rc.bottom - rc.top, 300);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_WINDOWINIT), 1);

    auto* ok = w.Find<CButtonUI>(L"ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetClass(), L"ButtonUI");
    EXPECT_EQ(ok->GetText(), L"确定");
    EXPECT_NE(ok->GetInterface(L"Button"), nullptr);
    EXPECT_EQ(ok->GetInterface(L"Option"), nullptr);
    EXPECT_EQ(w.pm().FindControl(L"nosuchcontrol"), nullptr);
    EXPECT_EQ(w.pm().FindControl(POINT{200, 60}), ok);
    EXPECT_NE(w.pm().FindSubControlByName(w.pm().FindControl(L"tabs"), L"ok"), nullptr);
    EXPECT_EQ(w.pm().FindSubControlByName(w.pm().FindControl(L"left"), L"ok"), nullptr);
    // Default attribute list of the class applies before the element's own.
    EXPECT_EQ(w.Find<CButtonUI>(L"closebtn")->GetTextColor(), 0xFF333333u);
    EXPECT_EQ(w.pm().GetCaptionRect().bottom, 30);
    EXPECT_EQ(w.pm().GetRoundCorner().cx, 6);
    win::DestroyWindow(hwnd);
    EXPECT_TRUE(w.final_message);
}

TEST_F(Kit, NestedLayoutsPlaceChildrenByFixedSizesPaddingAndInset) {
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(400, 300);
    struct Case {
        const wchar_t* name;
        LONG l, t, r, b;
    } cases[] = {
        {L"root", 0, 0, 400, 300},       {L"titlebar", 10, 10, 390, 40},
        {L"middle", 10, 45, 390, 245},   {L"footer", 10, 250, 390, 290},
        {L"title", 10, 10, 322, 40},     {L"minbtn", 326, 10, 356, 40},
        {L"closebtn", 360, 10, 390, 40}, {L"left", 10, 45, 110, 245},
        {L"tabs", 120, 45, 390, 245},    {L"opt2", 10, 75, 110, 105},
        {L"ok", 120, 45, 390, 85},       {L"pad", 305, 255, 385, 285},
        {L"floater", 30, 270, 40, 282},
    };
    for (const Case& c : cases) {
        CControlUI* control = w.pm().FindControl(c.name);
        ASSERT_NE(control, nullptr) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_TRUE(SameRect(control->GetPos(), c.l, c.t, c.r, c.b))
            << std::string(c.name, c.name + wcslen(c.name)) << " at " << Show(control->GetPos());
    }
    // Hiding a child gives its room to the others.
    w.pm().FindControl(L"titlebar")->SetVisible(false);
    Settle(hwnd);
    EXPECT_TRUE(SameRect(w.pm().FindControl(L"middle")->GetPos(), 10, 10, 390, 245))
        << Show(w.pm().FindControl(L"middle")->GetPos());
}

TEST_F(Kit, MouseClicksNotifyAndOptionGroupsKeepOneSelected) {
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(400, 300);
    auto* ok = w.Find<CButtonUI>(L"ok");
    Click(hwnd, ok);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_CLICK, L"ok"), 1);

    // Pressing inside and releasing outside is no click.
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(200, 60));
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, win::MK_LBUTTON, At(5, 295));
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, At(5, 295));
    EXPECT_EQ(w.Count(DUI_MSGTYPE_CLICK, L"ok"), 1);

    // A disabled button takes no click.
    ok->SetEnabled(false);
    Click(hwnd, ok);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_CLICK, L"ok"), 1);

    auto* opt1 = w.Find<COptionUI>(L"opt1");
    auto* opt3 = w.Find<COptionUI>(L"opt3");
    EXPECT_TRUE(opt1->IsSelected());
    Click(hwnd, opt3);
    EXPECT_TRUE(opt3->IsSelected());
    EXPECT_FALSE(opt1->IsSelected());
    EXPECT_EQ(w.Count(DUI_MSGTYPE_SELECTCHANGED, L"opt3"), 1);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_SELECTCHANGED, L"opt1"), 0);
    Click(hwnd, opt3);  // selecting the selected one changes nothing
    EXPECT_EQ(w.Count(DUI_MSGTYPE_SELECTCHANGED, L"opt3"), 1);
    CStdPtrArray* group = w.pm().GetOptionGroup(L"g");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize(), 3);
    EXPECT_EQ(w.pm().GetOptionGroup(L"nogroup"), nullptr);
}

TEST_F(Kit, TabSwitchingShowsOnePageAndNotifies) {
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(400, 300);
    auto* tabs = w.Find<CTabLayoutUI>(L"tabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(tabs->SelectItem(1));
    Settle(hwnd);
    EXPECT_FALSE(w.pm().FindControl(L"page1")->IsVisible());
    EXPECT_TRUE(w.pm().FindControl(L"page2")->IsVisible());
    EXPECT_EQ(w.Count(DUI_MSGTYPE_TABSELECT, L"tabs"), 1);
    // The button of the hidden page is not under the mouse any more.
    EXPECT_NE(w.pm().FindControl(POINT{200, 60}), w.pm().FindControl(L"ok"));
    EXPECT_FALSE(tabs->SelectItem(5));
}

TEST_F(Kit, KeyboardMovesFocusAndPressesButtons) {
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(400, 300);
    CControlUI* first = w.pm().GetFocus();
    ASSERT_NE(first, nullptr);  // the first tab stop takes the focus
    win::SendMessageW(hwnd, win::WM_KEYDOWN, win::VK_TAB, 0);
    CControlUI* second = w.pm().GetFocus();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_GE(w.Count(DUI_MSGTYPE_KILLFOCUS, first->GetName()), 1);
    EXPECT_GE(w.Count(DUI_MSGTYPE_SETFOCUS, second->GetName()), 1);

    w.Find<CButtonUI>(L"ok")->SetFocus();
    win::SendMessageW(hwnd, win::WM_KEYDOWN, win::VK_SPACE, 0);
    EXPECT_EQ(w.Count(DUI_MSGTYPE_CLICK, L"ok"), 1);
}

class TimerButton : public CButtonUI {
public:
    int ticks = 0;
    void DoEvent(TEventUI& event) override {
        if (event.Type == UIEVENT_TIMER && event.wParam == 42) {
            if (++ticks == 2)
                m_pManager->KillTimer(this, 42);
            return;
        }
        CButtonUI::DoEvent(event);
    }
};

TEST_F(Kit, ControlTimersReachTheirControlUntilKilled) {
    TestWindow w(L"layout.xml");
    ASSERT_NE(w.Open(400, 300), nullptr);
    auto* button = new TimerButton();
    static_cast<CContainerUI*>(w.pm().FindControl(L"page2"))->Add(button);
    ASSERT_TRUE(w.pm().SetTimer(button, 42, 5));
    EXPECT_TRUE(win::PumpUntil([&] { return button->ticks >= 2; }, 3000));
    win::PumpMessages(40);
    EXPECT_EQ(button->ticks, 2);
    EXPECT_FALSE(w.pm().KillTimer(button, 42));
    // A timer of a control that goes away goes with it.
    w.pm().SetTimer(button, 43, 5);
    static_cast<CContainerUI*>(w.pm().FindControl(L"page2"))->Remove(button);
    win::PumpMessages(40);
}

// Writes down what it is told, as "enter left", "leave middle", "gone opt2".
class PointerLog : public IControlObserver {
public:
    std::vector<std::wstring> told;
    void OnPointerEnter(CControlUI* c) override { told.push_back(L"enter " + c->GetName()); }
    void OnPointerLeave(CControlUI* c) override { told.push_back(L"leave " + c->GetName()); }
    void OnControlGone(CControlUI* c) override { told.push_back(L"gone " + c->GetName()); }
    std::vector<std::wstring> Take() { return std::exchange(told, {}); }
};

// The pointer over a control or anything inside it, told without asking
// the display where the pointer is; a control that goes under the pointer
// or for good is no dangling pointer.
TEST_F(Kit, ObserversFollowThePointerOverAControlAndItsChildren) {
    using Told = std::vector<std::wstring>;
    TestWindow w(L"layout.xml");
    HWND hwnd = w.Open(400, 300);
    PointerLog log;
    auto* left = w.Find<CContainerUI>(L"left");
    left->AddObserver(&log);
    left->AddObserver(&log);  // once is enough
    w.Find<CControlUI>(L"middle")->AddObserver(&log);
    w.Find<CControlUI>(L"opt2")->AddObserver(&log);
    const auto move = [&](int x, int y) {
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, At(x, y));
    };
    struct Step {
        int x, y;
        Told told;
    } steps[] = {
        {50, 60, {L"enter left", L"enter middle"}},  // opt1, inside both
        {50, 120, {}},                               // opt3: still inside
        {50, 200, {}},                               // the container's own room
        {200, 60, {L"leave left"}},                  // "ok": inside "middle" only
        {50, 20, {L"leave middle"}},                 // the title bar
        {50, 90, {L"enter opt2", L"enter left", L"enter middle"}},
    };
    for (const Step& step : steps) {
        move(step.x, step.y);
        EXPECT_EQ(log.Take(), step.told) << step.x << "," << step.y;
    }
    // The control under the pointer goes: the others still hold it, and
    // the pointer leaving the window leaves them all.
    left->Remove(w.Find<CControlUI>(L"opt2"));
    win::PumpMessages(0);  // removed controls go once the queue is idle
    EXPECT_EQ(log.Take(), Told{L"gone opt2"});
    win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log.Take(), (Told{L"leave left", L"leave middle"}));
    win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log.Take(), Told{});

    left->RemoveObserver(&log);
    move(50, 60);
    EXPECT_EQ(log.Take(), Told{L"enter middle"});
    // A control that goes with its container tells its observers.
    static_cast<CContainerUI*>(w.Find<CControlUI>(L"middle")->GetParent())
        ->Remove(w.Find<CControlUI>(L"middle"));
    win::PumpMessages(0);
    EXPECT_EQ(log.Take(), Told{L"gone middle"});
    move(50, 61);
    EXPECT_EQ(log.Take(), Told{});
}

TEST_F(Kit, ModalLoopReturnsTheCloseCodeAndFreesTheOwner) {
    TestWindow owner(L"layout.xml", L"KitOwner");
    HWND owner_hwnd = owner.Open(400, 300);
    TestWindow dialog(L"layout.xml", L"KitDialog");
    HWND dialog_hwnd = dialog.Open(0, 0, 400, 300, owner_hwnd);
    bool owner_disabled_meanwhile = false;
    win::PostTask([&] {
        owner_disabled_meanwhile = !win::IsWindowEnabled(owner_hwnd);
        dialog.Close(7);
    });
    EXPECT_EQ(dialog.ShowModal(), 7u);
    EXPECT_TRUE(owner_disabled_meanwhile);
    EXPECT_TRUE(win::IsWindowEnabled(owner_hwnd));
    EXPECT_FALSE(win::IsWindow(dialog_hwnd));

    // The skin's close button closes with the default code.
    TestWindow second(L"layout.xml", L"KitDialog");
    HWND second_hwnd = second.Open(0, 0, 400, 300, owner_hwnd);
    win::PostTask([&] { Click(second_hwnd, second.pm().FindControl(L"closebtn")); });
    EXPECT_EQ(second.ShowModal(), static_cast<UINT>(win::IDOK));
}

// Two modal windows of one owner, the second opened inside the first's
// loop (a page's second prompt): when the second ends, the first stays above
// its still disabled owner; when the first ends, the owner comes back.
TEST_F(Kit, ANestedModalWindowLeavesTheOuterOneAboveItsOwner) {
    TestWindow owner(L"layout.xml", L"KitOwner");
    HWND owner_hwnd = owner.Open(400, 300);
    TestWindow outer(L"layout.xml", L"KitDialog");
    HWND outer_hwnd = outer.Open(0, 0, 400, 300, owner_hwnd);
    TestWindow inner(L"layout.xml", L"KitDialog");
    HWND inner_hwnd = nullptr;
    bool inner_on_top = false;
    bool owner_disabled_after_inner = false;
    HWND foreground_after_inner = nullptr;
    win::PostTask([&] {
        inner_hwnd = inner.Open(0, 0, 400, 300, owner_hwnd);
        win::PostTask([&] {
            inner_on_top = win::GetForegroundWindow() == inner_hwnd;
            inner.Close(2);
        });
        EXPECT_EQ(inner.ShowModal(), 2u);
        win::PumpMessages(0);
        owner_disabled_after_inner = !win::IsWindowEnabled(owner_hwnd);
        foreground_after_inner = win::GetForegroundWindow();
        outer.Close(1);
    });
    EXPECT_EQ(outer.ShowModal(), 1u);
    EXPECT_TRUE(inner_on_top);
    EXPECT_TRUE(owner_disabled_after_inner);
    EXPECT_EQ(foreground_after_inner, outer_hwnd);
    EXPECT_TRUE(win::IsWindowEnabled(owner_hwnd));
    EXPECT_EQ(win::GetForegroundWindow(), owner_hwnd);
}

TEST_F(Kit, ASkinThatFailsLeavesAnEmptyWindowAndIsReported) {
    Reports reports;
    for (const wchar_t* skin :
         {L"missing.xml", L"<Window><Broken></Window>", L"<Window size=\"10,10\"/>"}) {
        TestWindow w(skin);
        HWND hwnd = w.Open(100, 80);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_TRUE(win::IsWindow(hwnd));
        EXPECT_EQ(w.pm().GetRoot(), nullptr);
        EXPECT_EQ(w.pm().FindControl(L"anything"), nullptr);
        EXPECT_EQ(w.pm().FindControl(POINT{5, 5}), nullptr);
        win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, 0, At(5, 5));
        win::SendMessageW(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), At(5, 5));
        EXPECT_TRUE(win::RenderWindowToSurface(hwnd));
    }
    ASSERT_EQ(reports.Count(SkinProblem::kNoControl), 3);
    EXPECT_EQ(reports.seen[0].file, L"missing.xml");
}

TEST(ScrollSections, BoundsOfTheFourSections) {
    struct Case {
        int pos, section;
    } cases[] = {{0, 0},   {120, 0}, {121, 1}, {290, 1},  {291, 2},
                 {400, 2}, {401, 3}, {-1, 3},  {99999, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CScrollBarUI::GetSectionIndex(c.pos), c.section) << c.pos;
    }
}

// Stands in for the settings window and the retrieval dialog.
class Receiver : public CWindowWnd {
public:
    explicit Receiver(const wchar_t* cls) : cls_(cls) {}
    std::vector<std::pair<UINT, WPARAM>> got;

protected:
    LPCTSTR GetWindowClassName() const override { return cls_; }
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == 5168 || msg == 5189)
            got.emplace_back(msg, wp);
        return CWindowWnd::HandleMessage(msg, wp, lp);
    }

private:
    const wchar_t* cls_;
};

// A window object deleted while its window lives (an owned pop-up freed by
// its owner's code): the window goes with its owner later, and its last
// messages must not reach the freed object.
TEST_F(Kit, AWindowWhoseObjectGoesFirstGoesWithItAndLeavesItsOwnerUntouched) {
    Guarded<Receiver> owner(L"MRDKOwnerOfAGoneObject");
    ASSERT_TRUE(owner.Create(nullptr, L"owner", WS_POPUP_VISIBLE(), 0));
    HWND hwnd = nullptr;
    {
        // As a modal window on the stack whose loop the program's quit ended.
        Receiver owned(L"MRDKGoneFirst");
        hwnd = owned.Create(owner.GetHWND(), L"owned", WS_POPUP_VISIBLE(), 0);
        ASSERT_TRUE(hwnd);
        win::PostQuitMessage(0);
        EXPECT_EQ(owned.ShowModal(), 0u);
        ASSERT_TRUE(win::IsWindow(hwnd));
    }
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_TRUE(win::IsWindowEnabled(owner.GetHWND()));
    win::DestroyWindow(owner.GetHWND());
}

TEST_F(Kit, WheelScrollingReportsTheSectionAndTheRetrievalDirection) {
    TestWindow w(L"scroll.xml");
    HWND hwnd = w.Open(300, 200);
    auto* list = w.Find<CContainerUI>(L"switchXTVertical");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
    EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(list->GetScrollRange().cy, 300);

    // Without a settings window the wheel just scrolls.
    win::SendMessageW(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), At(50, 50));
    EXPECT_EQ(list->GetScrollPos().cy, 8);

    Guarded<Receiver> settings(L"MRDKsettingsWnd");
    settings.Create(nullptr, L"settings", WS_POPUP_VISIBLE(), 0);
    Guarded<Receiver> dialog(L"XTRetrivalDialogWndClass");
    dialog.Create(nullptr, L"MRDKXTRetirevalDialog", WS_POPUP_VISIBLE(), 0);
    list->SetScrollPos(SIZE{0, 118});
    win::SendMessageW(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), At(50, 50));
    EXPECT_EQ(list->GetScrollPos().cy, 126);
    ASSERT_EQ(settings.got.size(), 1u);
    EXPECT_EQ(settings.got[0].second, 1u);  // 126 lies in section 1
    ASSERT_EQ(dialog.got.size(), 1u);
    EXPECT_EQ(dialog.got[0].second, 0u);  // down
    win::SendMessageW(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, 120), At(50, 50));
    ASSERT_EQ(dialog.got.size(), 2u);
    EXPECT_EQ(dialog.got[1].second, 1u);  // up
    EXPECT_EQ(settings.got.back().second, 0u);

    // Another container never reaches the retrieval dialog.
    win::SendMessageW(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), At(50, 150));
    EXPECT_EQ(w.Find<CContainerUI>(L"plainlist")->GetScrollPos().cy, 8);
    EXPECT_EQ(dialog.got.size(), 2u);
    EXPECT_EQ(settings.got.size(), 3u);

    // A press on the bar reports too, with the retrieval code 0.
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    RECT down = bar->GetButton2Rect();
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON,
                      At((down.left + down.right) / 2, (down.top + down.bottom) / 2));
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0,
                      At((down.left + down.right) / 2, (down.top + down.bottom) / 2));
    EXPECT_EQ(settings.got.size(), 4u);
    ASSERT_EQ(dialog.got.size(), 3u);
    EXPECT_EQ(dialog.got[2].second, 0u);
    // Held down, the button repeats after its delay; each step reports,
    // with the retrieval code 1.
    size_t before = settings.got.size();
    LPARAM at = At((down.left + down.right) / 2, (down.top + down.bottom) / 2);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    EXPECT_TRUE(win::PumpUntil([&] { return settings.got.size() >= before + 3; }, 3000));
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
    EXPECT_EQ(dialog.got.back().second, 1u);
    size_t held = settings.got.size();
    win::PumpMessages(200);
    EXPECT_EQ(settings.got.size(), held);  // released: no more steps
}

TEST_F(Kit, ChineseTextHasAGlyphForEveryCharacter) {
    TestWindow w(L"layout.xml");
    w.Open(400, 300);
    for (int font : {-1, 0, 1}) {
        PangoLayout* layout = CRenderEngine::CreateTextLayout(
            &w.pm(), L"提示：下载失败，请重新下载！确定", font, DT_SINGLELINE, 0, false);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << font;
        g_object_unref(layout);
    }
    PangoLayout* html = CRenderEngine::CreateTextLayout(
        &w.pm(), L"<b>名师</b><c #FFFF0000>辅导</c>", 0, DT_WORDBREAK, 200, true);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(html), 0);
    EXPECT_STREQ(pango_layout_get_text(html), "名师辅导");
    g_object_unref(html);
}

// A container's border outlines it over its children: a caption and a
// bottom bar with their own backgrounds, reaching the edges, leave it whole.
TEST_F(Kit, AContainersBorderShowsOverChildrenThatReachItsEdge) {
    TestWindow w(
        L"<Window size=\"60,50\"><VerticalLayout bkcolor=\"#FFFFFFFF\" "
        L"bordercolor=\"#FFFF0000\" bordersize=\"1\"><Control height=\"10\" "
        L"bkcolor=\"#FF0000FF\" /><Control /><Control height=\"15\" bkcolor=\"#FF00FF00\" "
        L"/></VerticalLayout></Window>");
    HWND hwnd = w.Open(60, 50);
    ASSERT_NE(hwnd, nullptr);
    win::SurfacePtr surface = win::RenderWindowToSurface(hwnd);
    ASSERT_TRUE(surface);
    auto pixel = [&](int x, int y) { return PixelAt(surface, x, y); };
    for (int y : {0, 5, 25, 40, 49}) {
        EXPECT_EQ(pixel(0, y), 0xFFFF0000u) << "left, y " << y;
        EXPECT_EQ(pixel(59, y), 0xFFFF0000u) << "right, y " << y;
    }
    for (int x : {1, 30, 58}) {
        EXPECT_EQ(pixel(x, 0), 0xFFFF0000u) << "top, x " << x;
        EXPECT_EQ(pixel(x, 49), 0xFFFF0000u) << "bottom, x " << x;
    }
    EXPECT_EQ(pixel(30, 5), 0xFF0000FFu) << "the caption inside";
    EXPECT_EQ(pixel(30, 40), 0xFF00FF00u) << "the bottom bar inside";
}

// A child window (a balloon tip over a form) paints only what its skin
// paints: where it leaves pixels alone, the parent beneath shows, not a
// hole.
TEST_F(Kit, AChildWindowLeavesItsUnpaintedPixelsToItsParent) {
    TestWindow parent(L"<Window size=\"80,60\"><VerticalLayout bkcolor=\"#FFFF0000\" /></Window>");
    HWND hwnd = parent.Open(80, 60);
    ASSERT_NE(hwnd, nullptr);
    TestWindow tip(
        L"<Window size=\"40,30\"><VerticalLayout><Control float=\"true\" pos=\"10,10,30,20\" "
        L"bkcolor=\"#FF0000FF\" /></VerticalLayout></Window>");
    ASSERT_TRUE(tip.Create(hwnd, L"tip", win::WS_CHILD | win::WS_VISIBLE, 0, 20, 10, 40, 30));
    Settle(hwnd);
    win::SurfacePtr surface = win::RenderWindowToSurface(hwnd);
    ASSERT_TRUE(surface);
    auto pixel = [&](int x, int y) { return PixelAt(surface, x, y); };
    EXPECT_EQ(pixel(21, 11), 0xFFFF0000u) << "the tip's corner shows its parent";
    EXPECT_EQ(pixel(58, 38), 0xFFFF0000u) << "the tip's other corner";
    EXPECT_EQ(pixel(35, 25), 0xFF0000FFu) << "what the tip paints";
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u) << "the parent elsewhere";
}

// A control laid out with no room still asks for its rounded corners; the
// drawing context must stay usable for everything painted after it.
TEST(RoundCorners, APathWithNoRoomLeavesTheContextUsable) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    for (double size : {0.0, -3.0}) {
        double radius = std::min(4.0, size / 2);
        DuiLib::AppendRoundRectPath(cr, 1, 1, size, size, radius, radius);
        cairo_clip(cr);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << size;
        cairo_reset_clip(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace kittest
