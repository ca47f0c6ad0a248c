// Text as the kit draws it into a window: marked-up text that asks for far
// more than its control can show is laid out no further than that.
#include <gtest/gtest.h>

#include <pango/pango.h>

#include <string>

#include "platform/duilib/tests/kit_fixture.h"
#include "platform/duilib/ui_html_text.h"
#include "platform/duilib/ui_render.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/paint.h"

using namespace DuiLib;

namespace kittest {
namespace {

using LayoutPtr = glib::GObjectPtr<PangoLayout>;

// The layout the label is drawn with, for its text, font and rectangle.
LayoutPtr LayoutOf(CLabelUI* label, bool html) {
    return LayoutPtr::Adopt(CRenderEngine::CreateTextLayout(
        label->GetManager(), label->GetText().c_str(), label->GetFont(), label->GetTextStyle(),
        label->GetPos(), html));
}

// A teacher's introduction of 4,000 "{x 99999}" once made 100 million
// blanks for pango; "<" without ">" searched the rest of the text for each.
TEST_F(Kit, MarkUpAskingForMoreThanItsControlShowsIsLaidOutNoFurther) {
    std::wstring spaces, looks, opens, brackets;
    for (int i = 0; i < 4000; ++i) spaces += L"{x 99999}";
    for (int i = 0; i < 4000; ++i) looks += L"{b}a{/b}{c #FFFF0000}b{/c}";
    for (int i = 0; i < 4000; ++i) opens += L"{b}";
    brackets.assign(40000, L'{');
    TestWindow w(
        LR"(<Window size="400,200"><VerticalLayout bkcolor="#FFFFFFFF">
          <Text name="info" float="true" pos="10,10,180,42" showhtml="true"
                endellipsis="true" /></VerticalLayout></Window>)");
    HWND hwnd = w.Open(400, 200);
    ASSERT_NE(hwnd, nullptr);
    auto* info = w.Find<CTextUI>(L"info");
    ASSERT_NE(info, nullptr);
    for (const std::wstring* text : {&spaces, &looks, &opens, &brackets}) {
        info->SetText(text->c_str());
        ASSERT_TRUE(win::RenderWindowToSurface(hwnd));
        // 170 x 32 pixels hold a few hundred characters at most.
        LayoutPtr layout = LayoutOf(info, true);
        EXPECT_LE(std::string(pango_layout_get_text(layout.get())).size(), 1000u);
        HtmlText whole = ParseHtmlText(nullptr, *text, 0xFF0000FF);
        EXPECT_LE(whole.chars, kMaxHtmlTextChars);
        EXPECT_LE(whole.runs, kMaxHtmlRuns);
    }
}

}  // namespace
}  // namespace kittest
