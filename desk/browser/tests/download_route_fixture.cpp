/*
 * Builds the shared setup for engine-download tests. It starts a test service on a unique loopback
 * address at port 80, and makes a download folder and record store under the test home. It also
 * serves attachments by rule with bytes that repeat for a seed, and runs timers that answer a Save
 * dialog or close a prompt once it shows. SetUp wires the fixture's list and prompt windows into
 * owner_ after the base setup. TearDown cancels every Grablet task before the base teardown.
 * Landed waits for a finished task, then flushes and checks the store.
 */
#include "desk/browser/tests/download_route_fixture.h"

#include <glib.h>
#include <sys/stat.h>

#include <random>

#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store_writer.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace web_client_test {

using cef_test::RunUntil;
using mirel::test::ReadFile;

namespace {

// The GCharPtr owns the encoded text. Returning get() copies it into the std::string before the
// buffer is freed.
std::string Base64(const std::string& bytes) {
    glib::GCharPtr text(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return text.get();
}

mirel::test::TestService::Options OnPort80() {
    mirel::test::TestService::Options options;
    options.host = mirel::test::UniqueLoopbackAddress();
    options.port = 80;  // the only port Grablet speaks to
    return options;
}

}  // namespace

std::string Bytes(size_t size, uint32_t seed) {
    // The generator is seeded, so a seed always gives the same bytes. Modulo 251 keeps each byte
    // in 0..250.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() % 251);
    }
    return bytes;
}

void AnswerWhenShown(const std::string& path, bool prompt) {
    struct Answer {
        std::string path;
        bool prompt;
        int ticks = 0;
    };
    // The check runs every 20 ms and gives up after 500 ticks, about ten seconds. The destroy
    // callback deletes the Answer whenever the source is removed. A prompt is retried until a box
    // is found and the close is posted. An empty path cancels the Save dialog; any other path
    // confirms it.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
            auto* answer = static_cast<Answer*>(data);
            if (++answer->ticks > 500) {
                return G_SOURCE_REMOVE;
            }
            if (answer->prompt) {
                win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr);
                return box && win::PostMessageW(box, win::WM_CLOSE, 1, 0) ? G_SOURCE_REMOVE
                                                                          : G_SOURCE_CONTINUE;
            }
            if (win::GetOpenDialog().kind != win::DialogKind::kSaveFile) {
                return G_SOURCE_CONTINUE;
            }
            win::EndOpenDialog(answer->path.empty() ? win::IDCANCEL : win::IDOK,
                               win::FromSystemPath(answer->path));
            return G_SOURCE_REMOVE;
        },
        new Answer{path, prompt}, [](gpointer data) { delete static_cast<Answer*>(data); });
}

DownloadRouteTest::DownloadRouteTest() : WebClientTest(OnPort80()) {}

void DownloadRouteTest::SetUp() {
    WebClientTest::SetUp();
    owner_.downloads = &list_;
    owner_.prompts = &prompts_;
    folder_ = home_.Tmp() + "/dl/";
    // folder_ ends in '/', so file paths are written as folder_ + name. Landed uses folder_.size()
    // to cut the name that the store records.
    mkdir(folder_.c_str(), 0755);
    owner_.settings.SetDownloadFolder(win::FromSystemPath(folder_));
    store_ = home_.Tmp() + "/config/DownLoad.xml";
    list_.SetPath(win::FromSystemPath(store_));
}

void DownloadRouteTest::TearDown() {
    {
        // The task list is copied and walked while the list's guard is held.
        DownloadListGuard guard(list_.Lock());
        for (const DownloadTaskInfo& task : list_.Copy()) {
            if (task.manager) {
                task.manager->cancelDownload();
            }
        }
    }
    WebClientTest::TearDown();
}

std::string DownloadRouteTest::ServeAttachment(const std::string& path, const std::string& name,
                                               uint32_t seed) {
    // The size grows with the seed, so attachments served under different seeds differ in length
    // as well as content.
    std::string bytes = Bytes(150 * 1024 + seed, seed);
    // The trailing '*' lets the rule match the path with a query attached. The name goes into the
    // JSON unescaped.
    EXPECT_TRUE(service_.SetRule("{\"path\": \"" + path + "*\", \"body_base64\": \"" +
                                 Base64(bytes) +
                                 "\", \"headers\": {\"Content-Disposition\": "
                                 "\"attachment; filename=\\\"" +
                                 name +
                                 "\\\"\", \"Content-Type\": "
                                 "\"application/octet-stream\"}}"));
    return bytes;
}

void DownloadRouteTest::Run(CefRefPtr<CefBrowser> page, const std::string& script) {
    page->GetMainFrame()->ExecuteJavaScript(script, "", 0);
}

void DownloadRouteTest::RunAsClicked(CefRefPtr<CefBrowser> page, const std::string& script) {
    // The page answers the next press on it, then says it is ready; the
    // click that follows the press does nothing else on the page.
    const std::string ready = "clicked-" + std::to_string(++clicks_);
    // The click is swallowed only if it is trusted. It is removed with capture set to true,
    // matching how it was added.
    Run(page, "document.addEventListener('mousedown', function () {" + script +
                  "}, {capture: true, once: true});"
                  "document.addEventListener('click', function swallow(e) {"
                  "  if (!e.isTrusted) return;"
                  "  e.preventDefault(); e.stopPropagation();"
                  "  document.removeEventListener('click', swallow, true);"
                  "}, true);"
                  "document.title = '" +
                  ready + "';");
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(page) == ready; }));
    cef_test::ClickView(cef_test::ViewOf(page), 300, 200);
}

bool DownloadRouteTest::Landed(const std::string& file, const std::string& bytes) {
    // Waits up to 60 s for a task at that exact full path to finish. After that, the file's bytes
    // and the store's record of the name are checked.
    bool done = RunUntil(
        [&] {
            for (const DownloadTaskInfo& task : list_.Copy()) {
                if (task.FullPath() == file && task.status == kDownloadFinished) {
                    return true;
                }
            }
            return false;
        },
        60000);
    // The store's worker may still have the record queued.
    return done && ReadFile(file) == bytes && FlushDownloadRecords(win::FromSystemPath(store_)) &&
           ReadFile(store_).find(file.substr(folder_.size())) != std::string::npos;
}

size_t DownloadRouteTest::Told(const std::string& value) {
    // For example, Told("1") counts requests made for "/report/cancelDown?1".
    return service_.CountRequests("/report/cancelDown?" + value);
}

}  // namespace web_client_test
