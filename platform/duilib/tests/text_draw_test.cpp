// Text as the kit draws it into a window: a multi-line label uses the lines
// it has room for before it ellipsises, and text, plain or marked up, that
// asks for far more than its control can show is laid out no further than
// that.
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

// The message label of the prompt box, and a one-line label beside it.
constexpr wchar_t kPromptSkin[] =
    LR"(<Window size="343,168"><Font id="0" name="微软雅黑" size="13" default="true" />
    <VerticalLayout bkcolor="#FFFFFFFF">
      <Label name="message" float="true" pos="70,44,326,92" textcolor="#FF303133"
             wordbreak="true" valign="vcenter" endellipsis="true" />
      <Label name="oneline" float="true" pos="70,100,326,124" textcolor="#FF303133"
             endellipsis="true" />
    </VerticalLayout></Window>)";

// The bands of rows within rc that hold ink (anything darker than the
// white ground): one per line of text drawn.
int InkBands(cairo_surface_t* surface, const RECT& rc) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int bands = 0;
    bool in_band = false;
    for (int y = rc.top; y < rc.bottom; ++y) {
        bool ink = false;
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = rc.left; x < rc.right && !ink; ++x) {
            ink = ((row[x] >> 8) & 0xFF) < 0xC0;  // green of ARGB, a dark pixel
        }
        bands += ink && !in_band;
        in_band = ink;
    }
    return bands;
}

// The layout the label is drawn with, for its text, font and rectangle.
LayoutPtr LayoutOf(CLabelUI* label, bool html) {
    return LayoutPtr::Adopt(CRenderEngine::CreateTextLayout(
        label->GetManager(), label->GetText().c_str(), label->GetFont(), label->GetTextStyle(),
        label->GetPos(), html));
}

// A page's "upgrzxinfo" or a teacher's name of millions of characters was
// laid out whole at every draw; a label lays out no more than it can show
// (256 x 48 pixels: a few hundred characters), and shows what an ordinary
// long text shows.
TEST_F(Kit, ALabelWrapsToTheLinesItHasEllipsisesTheLastAndLaysOutNoMore) {
    const std::wstring message = L"你所选择的文件格式不符合要求，请重新选择文件后再上传。";
    std::wstring huge;
    while (huge.size() < 400000) huge += message;
    struct Case {
        const wchar_t* label;
        std::wstring text;
        int lines;
        bool ellipsised;
    } cases[] = {
        {L"message", L"下载任务创建失败！", 1, false},
        {L"message", message, 2, false},
        {L"message", message + message + message, 2, true},
        {L"oneline", message, 1, true},
        {L"message", huge, 2, true},
        {L"oneline", huge, 1, true},
    };
    for (const Case& c : cases) {
        TestWindow w(kPromptSkin);
        HWND hwnd = w.Open(343, 168);
        ASSERT_NE(hwnd, nullptr);
        auto* label = w.Find<CLabelUI>(c.label);
        ASSERT_NE(label, nullptr);
        label->SetText(c.text.c_str());
        win::SurfacePtr picture = win::RenderWindowToSurface(hwnd);
        ASSERT_TRUE(picture);
        EXPECT_EQ(InkBands(picture.get(), label->GetPos()), c.lines) << c.lines;
        LayoutPtr layout = LayoutOf(label, false);
        EXPECT_EQ(pango_layout_get_line_count(layout.get()), c.lines);
        EXPECT_EQ(pango_layout_is_ellipsized(layout.get()) != FALSE, c.ellipsised) << c.lines;
        EXPECT_LE(pango_layout_get_character_count(layout.get()), 1000) << c.lines;
        // Measured for a width alone, a text has the bound of a whole text.
        LayoutPtr measured = LayoutPtr::Adopt(
            CRenderEngine::CreateTextLayout(label->GetManager(), c.text.c_str(), label->GetFont(),
                                            label->GetTextStyle(), 256, false));
        EXPECT_LE(static_cast<size_t>(pango_layout_get_character_count(measured.get())),
                  kMaxHtmlTextChars);
    }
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
