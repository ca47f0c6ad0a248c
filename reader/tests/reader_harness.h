#pragma once

// Runs the reader inside the test's process, on the display, as its start
// does: the browser runtime with the reader's settings, the skin of the
// product folder and the main window with a first argument; and reads back
// what its browser shows.

#include <functional>
#include <string>

#include "platform/cef/cef_browser.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/ui/dialogs.h"
#include "reader/main_frame.h"
#include "reader/web_client_handler.h"

typedef struct _GtkWidget GtkWidget;

namespace mirel::reader::test {

// Loop pumping and the web view of a browser, as every browser test has them.
using cef_test::RunFor;
using cef_test::RunUntil;
using cef_test::ViewOf;

class ReaderRun {
public:
    // Starts the reader with `document` as its first argument (empty: none)
    // and waits until its browser exists. Check started() first.
    explicit ReaderRun(const std::wstring& document);
    // Closes the window when it is still open, then stops the runtime.
    ~ReaderRun();
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    bool started() const { return started_; }
    win::HWND hwnd() const { return hwnd_; }
    MainFrame* frame() const { return frame_; }
    CefRefPtr<WebClientHandler> client() const { return client_; }
    CefRefPtr<CefBrowser> browser() const;

    // The source of the page the browser shows under the page address, once
    // no load is under way; empty while there is none.
    std::string ShownSource();
    // Waits until the shown page's source is `expected`; false on time-out.
    bool WaitForPage(const std::string& expected, int timeout_ms = 40000);
    // The title the engine gives the shown document.
    std::string ShownTitle();

    // Pixels of the colour (0xRRGGBB) in a snapshot of the visible page;
    // -1 when no snapshot could be taken.
    int CountPagePixels(unsigned rgb);

    // Clicks the skin's control of that name with the mouse.
    void Click(const wchar_t* control);
    DuiLib::CControlUI* Control(const wchar_t* name);

private:
    bool started_ = false;
    win::HWND hwnd_ = nullptr;
    MainFrame* frame_ = nullptr;
    CefRefPtr<WebClientHandler> client_;
};

// Answers the next dialog, as every browser test can.
using cef_test::DialogAnswerer;

// The skin kit reads the reader's skins from the product folder.
void UseProductSkins();

// A document of the reader's test fixtures, written as a .mr file.
std::wstring WriteReaderFixture(const std::string& folder, const std::string& name);

}  // namespace mirel::reader::test
