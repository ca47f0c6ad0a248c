// The reader's skin without a display: every control the window needs is
// there, every text has its glyphs and fits its control, and the window
// renders (to reader-skin.png in the test folder, to look at).
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "reader/main_frame.h"
#include "reader/reader_app.h"
#include "reader/tests/reader_harness.h"

namespace mirel::reader {
namespace {

using DuiLib::CControlUI;
using DuiLib::CLabelUI;

// Builds the main window without a display and checks its controls, glyphs and text sizes against
// the laid-out skin.
TEST(ReaderSkin, HasEveryControlWithReadableTextsThatFit) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    // Checks are made only in headless mode, so the skip covers a process that already has a
    // display-backed UI.
    if (!win::IsHeadless()) {
        GTEST_SKIP() << "this process already shows windows on a display";
    }
    test::UseProductSkins();
    MainFrame* frame = CreateMainWindow(L"");
    win::HWND hwnd = frame->GetHWND();
    // Pumping and rendering first give the controls their positions; before that GetPos would be
    // empty.
    win::PumpMessages(0);
    win::RenderWindowToSurface(hwnd);
    DuiLib::CPaintManagerUI* manager = frame->GetPaintManager();
    for (const wchar_t* name : {L"layout_browser", L"prt", L"cs", L"SwitchAnsShow"}) {
        EXPECT_NE(manager->FindControl(name), nullptr) << "no control named " << name;
    }
    // The browser area must leave room for the page: wider than 380 and taller than 200 pixels.
    const win::RECT area = manager->FindControl(L"layout_browser")->GetPos();
    EXPECT_GT(area.right - area.left, 380);
    EXPECT_GT(area.bottom - area.top, 200);

    for (const wchar_t* name :
         {L"readerTitle", L"minbtn", L"maxbtn", L"restorebtn", L"cs", L"SwitchAnsShow", L"prt"}) {
        auto* label = dynamic_cast<CLabelUI*>(manager->FindControl(name));
        ASSERT_NE(label, nullptr);
        std::vector<std::wstring> texts{label->GetText()};
        // This button switches its text, so both texts must fit the same control.
        if (std::wstring(name) == L"SwitchAnsShow") {
            texts.push_back(L"隐藏答案");  // the button's text while answers show
        }
        for (const std::wstring& text : texts) {
            SCOPED_TRACE(std::string(name, name + wcslen(name)));
            EXPECT_FALSE(text.empty());
            PangoLayout* layout = DuiLib::CRenderEngine::CreateTextLayout(
                manager, text.c_str(), label->GetFont(), DuiLib::DT_SINGLELINE, 0, false);
            // A count of zero means the label's font has a glyph for every character.
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            const win::RECT pos = label->GetPos();
            if (label->IsVisible()) {
                // Text needs 8 pixels of room; a 60-pixel text needs a control at least 68 wide.
                // Hidden labels are checked only for glyphs.
                EXPECT_LE(width + 8, pos.right - pos.left);
                EXPECT_LE(height, pos.bottom - pos.top);
            }
            g_object_unref(layout);
        }
    }
    std::string error;
    // The image is written relative to the working directory.
    EXPECT_TRUE(win::RenderWindowToPng(hwnd, "reader-skin.png", &error)) << error;
    win::DestroyWindow(hwnd);
}

}  // namespace
}  // namespace mirel::reader
