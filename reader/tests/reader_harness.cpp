/*
 * Runs the reader's main window and browser runtime inside the test process and reads back what
 * the browser shows. ReaderRun's constructor points the skin kit and the module folder at the
 * product directory. It then starts the runtime, creates and shows the main window, and pumps the
 * loop until the client reports a browser. The destructor closes the window, pumps until the
 * browser is gone or a guard timer fires, and shuts the runtime down. ShownSource, ShownTitle and
 * CountPagePixels reach the WebKit view behind the browser; the asynchronous reads wait by pumping
 * the loop until a shared flag is set.
 */
#include "reader/tests/reader_harness.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/cef/cef_app.h"
#include "platform/win/folders.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "reader/document/tests/document_files.h"
#include "reader/reader_app.h"
#include "tests/support/test_home.h"

namespace mirel::reader::test {

namespace {

std::wstring ProductSkinFolder() {
    // When MIREL_PRODUCT_DIR is unset the current directory is used; with "/opt/p" the folder
    // becomes "/opt/p/skin/MirelReader/".
    const char* product = std::getenv("MIREL_PRODUCT_DIR");
    std::string folder = std::string(product ? product : ".") + "/skin/MirelReader/";
    return Wide(folder);
}

}  // namespace

void UseProductSkins() {
    // This runs before CreateMainWindow in the constructor, so the window's skin files are looked
    // up under the product folder.
    DuiLib::CPaintManagerUI::SetResourcePath(ProductSkinFolder().c_str());
    const char* product = std::getenv("MIREL_PRODUCT_DIR");
    // Lookups of the module folder resolve to the same product directory as the skins.
    win::OverrideModuleFolderForTest(Wide(product ? product : "."));
}

ReaderRun::ReaderRun(const std::wstring& document) {
    UseProductSkins();
    // On failure started_ stays false and frame_, hwnd_ and client_ stay null, so the accessors
    // below return null.
    if (!CefInitialize(CefMainArgs(), MakeReaderSettings(), nullptr)) {
        return;
    }
    frame_ = CreateMainWindow(document);
    hwnd_ = frame_->GetHWND();
    frame_->ShowWindow(true);
    client_ = frame_->GetClient();
    // started_ needs both a client and a browser that appears within RunUntil's default wait.
    started_ = client_ && RunUntil([&] { return client_->GetBrowser() != nullptr; });
}

ReaderRun::~ReaderRun() {
    if (win::IsWindow(hwnd_)) {
        // The close is posted rather than sent, so it is handled inside CefRunMessageLoop below.
        win::PostMessageW(hwnd_, win::WM_CLOSE, 0, 0);
        // The loop ends when the browser has closed; a stuck close must not
        // hang the test run.
        guint guard = g_timeout_add(
            15000,
            [](gpointer) -> gboolean {
                // Ends the loop after 15 s if the browser's close never does.
                CefQuitMessageLoop();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        CefRunMessageLoop();
        // Removes the timer when the loop ended first, so it cannot fire into a later loop.
        g_source_remove(guard);
    }
    // The client reference is dropped before the runtime shuts down.
    client_ = nullptr;
    CefShutdown();
}

CefRefPtr<CefBrowser> ReaderRun::browser() const {
    return client_ ? client_->GetBrowser() : nullptr;
}

std::string ReaderRun::ShownSource() {
    CefRefPtr<CefBrowser> shown = browser();
    GtkWidget* widget = shown ? ViewOf(shown) : nullptr;
    if (!widget) {
        return std::string();
    }
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    const char* uri = webkit_web_view_get_uri(view);
    // Stays empty until the view has finished loading kPageUrl, so polling in WaitForPage skips
    // intermediate pages.
    if (webkit_web_view_is_loading(view) || !uri || std::string(uri) != kPageUrl) {
        return std::string();
    }
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    if (!resource) {
        return std::string();
    }
    // Kept alive by the callback when the read outlasts the wait.
    struct Read {
        bool done = false;
        std::string data;
    };
    auto read = std::make_shared<Read>();
    // A heap copy of the shared pointer is the callback's user data and is deleted by it, so Read
    // outlives this function if the 5 s wait ends first.
    auto* keep = new std::shared_ptr<Read>(read);
    webkit_web_resource_get_data(
        resource, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* held = static_cast<std::shared_ptr<Read>*>(data);
            gsize length = 0;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result,
                                                                &length, nullptr);
            if (bytes) {
                (*held)->data.assign(reinterpret_cast<char*>(bytes), length);
                g_free(bytes);
            }
            (*held)->done = true;
            delete held;
        },
        keep);
    // On time-out the still-empty data is returned.
    RunUntil([&] { return read->done; }, 5000);
    return read->data;
}

bool ReaderRun::WaitForPage(const std::string& expected, int timeout_ms) {
    // Each ShownSource call pumps the loop itself while it waits for the resource data.
    if (RunUntil([&] { return ShownSource() == expected; }, timeout_ms)) {
        return true;
    }
    GtkWidget* widget = ViewOf(browser());
    WebKitWebView* view = widget ? WEBKIT_WEB_VIEW(widget) : nullptr;
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    // The failure names the view's address, whether it is loading and the client's last result, to
    // tell a missing load from a wrong page.
    ADD_FAILURE() << "the page did not come: the view shows \"" << (uri ? uri : "")
                  << "\", loading " << (view && webkit_web_view_is_loading(view)) << "; last build "
                  << (client_ && client_->GetLastResult() ? "good" : "failed");
    return false;
}

std::string ReaderRun::ShownTitle() {
    CefRefPtr<CefBrowser> shown = browser();
    GtkWidget* widget = shown ? ViewOf(shown) : nullptr;
    const char* title = widget ? webkit_web_view_get_title(WEBKIT_WEB_VIEW(widget)) : nullptr;
    return title ? title : "";
}

// rgb is 0xRRGGBB; the count covers only the visible region of the view.
int ReaderRun::CountPagePixels(unsigned rgb) {
    CefRefPtr<CefBrowser> shown = browser();
    GtkWidget* widget = shown ? ViewOf(shown) : nullptr;
    if (!widget) {
        return -1;
    }
    struct Shot {
        bool done = false;
        int count = -1;
        unsigned rgb = 0;
    };
    auto shot = std::make_shared<Shot>();
    shot->rgb = rgb;
    webkit_web_view_get_snapshot(
        WEBKIT_WEB_VIEW(widget), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
        nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* held = static_cast<std::shared_ptr<Shot>*>(data);
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (surface) {
                cairo_surface_flush(surface);
                const int width = cairo_image_surface_get_width(surface);
                const int height = cairo_image_surface_get_height(surface);
                const int stride = cairo_image_surface_get_stride(surface);
                const unsigned char* data = cairo_image_surface_get_data(surface);
                int count = 0;
                for (int y = 0; data && y < height; ++y) {
                    // Rows lie stride bytes apart, and each pixel is read as a 32-bit word;
                    // masking with 0xFFFFFF drops alpha, so opaque red 0xFFFF0000 matches rgb
                    // 0xFF0000.
                    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                    for (int x = 0; x < width; ++x) {
                        count += (row[x] & 0xFFFFFFu) == (*held)->rgb;
                    }
                }
                (*held)->count = count;

                cairo_surface_destroy(surface);
            }
            (*held)->done = true;
            delete held;
        },
        new std::shared_ptr<Shot>(shot));
    RunUntil([&] { return shot->done; }, 5000);
    // Stays -1 when no surface came back or the 5 s wait ran out.
    return shot->count;
}

DuiLib::CControlUI* ReaderRun::Control(const wchar_t* name) {
    return frame_ ? frame_->GetPaintManager()->FindControl(name) : nullptr;
}

void ReaderRun::Click(const wchar_t* control) {
    DuiLib::CControlUI* target = Control(control);
    // A failed ASSERT returns from Click at once, with no message sent.
    ASSERT_NE(target, nullptr) << "no control in the skin";
    // The kit lays a new window out when it first paints it.
    ASSERT_TRUE(RunUntil([&] {
        win::RECT pos = target->GetPos();
        return !win::IsRectEmpty(&pos);
    }));
    const win::RECT& r = target->GetPos();
    // The centre of the control in window coordinates; a rect of 10,20,30,40 gives (20,30).
    win::LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // SendMessageW handles each message before returning, so the click is complete when Click
    // returns.
    win::SendMessageW(hwnd_, win::WM_MOUSEMOVE, 0, at);
    win::SendMessageW(hwnd_, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessageW(hwnd_, win::WM_LBUTTONUP, 0, at);
}

std::wstring WriteReaderFixture(const std::string& folder, const std::string& name) {
    // With MIREL_SOURCE_DIR unset the current directory is used; name "questions" reads
    // reader/tests/fixtures/questions.json and writes folder/questions.mr.
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    std::string json = mirel::test::ReadFile(std::string(source ? source : ".") +
                                             "/reader/tests/fixtures/" + name + ".json");
    // An empty fixture is only recorded as a failure; the document is still written.
    EXPECT_FALSE(json.empty()) << name;
    return WriteDocument(folder + "/" + name + ".mr", json);
}

}  // namespace mirel::reader::test
