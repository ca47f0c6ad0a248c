// Downloads that a section page starts in the real engine: each route ends
// in a Grablet task whose file lands byte for byte and is in the store, the
// engine itself writes nothing, the page hears "cancelDown" as the route
// says, and a foreign site or a folder outside the user's gets nothing.

#include <glib.h>
#include <sys/stat.h>

#include <random>

#include "desk/browser/page_transfer.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_prompts.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;
using mirel::test::PathExists;
using mirel::test::ReadFile;

std::string Bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() % 251);
    }
    return bytes;
}

std::string Base64(const std::string& bytes) {
    glib::GCharPtr text(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return text.get();
}

// Answers the next Save dialog (a path, or cancel when empty) or closes the
// next prompt box once it is on the screen; gives up after ten seconds.
void AnswerWhenShown(const std::string& path, bool prompt) {
    struct Answer {
        std::string path;
        bool prompt;
        int ticks = 0;
    };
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

mirel::test::TestService::Options OnPort80() {
    mirel::test::TestService::Options options;
    options.host = mirel::test::UniqueLoopbackAddress();
    options.port = 80;  // the only port Grablet speaks to
    return options;
}

class DownloadRouteTest : public WebClientTest {
protected:
    DownloadRouteTest() : WebClientTest(OnPort80()) {}

    void SetUp() override {
        WebClientTest::SetUp();
        ClearDownloadTaskList();
        folder_ = home_.Tmp() + "/dl/";
        mkdir(folder_.c_str(), 0755);
        owner_.download_folder = win::FromSystemPath(folder_);
        store_ = home_.Tmp() + "/config/DownLoad.xml";
        SetDownloadListPath(win::FromSystemPath(store_));
        InitPageDownloadGlobals();
    }
    void TearDown() override {
        {
            DownloadListGuard guard(DownloadListLock());
            for (const DownloadTaskInfo& task : CopyDownloadTaskList()) {
                if (task.manager) {
                    task.manager->cancelDownload();
                }
            }
        }
        WebClientTest::TearDown();
    }

    // The path serves `bytes` as an attachment suggested as `name`.
    std::string ServeAttachment(const std::string& path, const std::string& name, uint32_t seed) {
        std::string bytes = Bytes(150 * 1024 + seed, seed);
        EXPECT_TRUE(service_.SetRule("{\"path\": \"" + path + "*\", \"body_base64\": \"" +
                                     Base64(bytes) +
                                     "\", \"headers\": {\"Content-Disposition\": "
                                     "\"attachment; filename=\\\"" +
                                     name +
                                     "\\\"\", \"Content-Type\": "
                                     "\"application/octet-stream\"}}"));
        return bytes;
    }
    void Run(CefRefPtr<CefBrowser> page, const std::string& script) {
        page->GetMainFrame()->ExecuteJavaScript(script, "", 0);
    }
    // The task that lands in `file`, finished.
    bool Landed(const std::string& file, const std::string& bytes) {
        bool done = RunUntil(
            [&] {
                for (const DownloadTaskInfo& task : CopyDownloadTaskList()) {
                    if (task.FullPath() == file && task.status == kDownloadFinished) {
                        return true;
                    }
                }
                return false;
            },
            60000);
        return done && ReadFile(file) == bytes &&
               ReadFile(store_).find(file.substr(folder_.size())) != std::string::npos;
    }
    size_t Told(const std::string& value) {
        return service_.CountRequests("/report/cancelDown?" + value);
    }

    std::string folder_;
    std::string store_;
};

TEST_F(DownloadRouteTest, EachRouteOfASectionPageLandsThroughGrablet) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);

    // The download the page prepared, into the user's folder.
    std::string paper = ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 1);
    Run(page, "prepare('" + folder_ +
                  "', '期中试卷', 'paper.mr');"
                  "document.getElementById('prepared').click();");
    EXPECT_TRUE(Landed(folder_ + "期中试卷.mr", paper));

    // The problem set, where the user chose in the Save dialog.
    std::string problems = ServeAttachment("/service/msct/problem/addDownload", "set.mr", 2);
    AnswerWhenShown(folder_ + "我的题集.mr", false);
    Run(page, "document.getElementById('problems').click();");
    EXPECT_TRUE(Landed(folder_ + "我的题集.mr", problems));
    EXPECT_EQ(win::GetLastDialog().text, L"题集.mr");

    // A resource: its name from the address, the page told it started.
    std::string resource = ServeAttachment("/source/paper/a.pdf", "a.pdf", 3);
    AnswerWhenShown(folder_ + "资源.pdf", false);
    Run(page, "document.getElementById('resource').click();");
    EXPECT_TRUE(Landed(folder_ + "资源.pdf", resource));
    EXPECT_NE(win::GetLastDialog().text.find(L"a题.pdf"), std::string::npos);
    EXPECT_TRUE(RunUntil([&] { return Told("1") == 1; }));
    cef_test::RunFor(300);
    EXPECT_EQ(Told("0"), 0u) << "a download that started is not reported cancelled";

    // Only Grablet wrote: nothing else in the folder, nothing in the
    // engine's download folders.
    for (const char* name : {"paper.mr", "set.mr", "a.pdf"}) {
        EXPECT_FALSE(PathExists(folder_ + name)) << name;
        EXPECT_FALSE(PathExists(home_.Root() + "/data/Mirel/tmp/" + name)) << name;
    }
}

TEST_F(DownloadRouteTest, ForeignSitesAndFoldersOutsideTheUsersGetNothing) {
    mirel::test::TestService other;
    ASSERT_TRUE(other.Running());
    ASSERT_TRUE(other.SetRule(
        "{\"path\": \"/file.mr\", \"body\": \"foreign\", \"headers\": {\"Content-Disposition\": "
        "\"attachment; filename=\\\"file.mr\\\"\"}}"));
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);

    // (A link there opens in the desktop's web browser, so the engine is
    // asked to download it directly.)
    page->GetHost()->StartDownload(other.BaseUrl() + "/file.mr");
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 1; }));
    EXPECT_EQ(DownloadTaskCount(), 0u);

    // A prepared download aimed outside the user's folder, under a climbing
    // name: refused with the folder prompt.
    const std::string outside = home_.Tmp() + "/outside/";
    mkdir(outside.c_str(), 0755);
    ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 4);
    AnswerWhenShown("", true);
    Run(page, "prepare('" + outside +
                  "', '../dl/evil', 'paper.mr');"
                  "document.getElementById('prepared').click();");
    EXPECT_TRUE(RunUntil([&] { return LastDownloadPrompt() == kPromptBadFolder; }));
    cef_test::RunFor(300);
    EXPECT_EQ(DownloadTaskCount(), 0u);
    EXPECT_FALSE(PathExists(outside + "evil.mr"));
    EXPECT_FALSE(PathExists(folder_ + "evil.mr"));
    EXPECT_FALSE(PathExists(store_));

    // A resource suggested as ".osl" whose address names no typed file: the
    // link is wrong, and the page is told nothing started.
    ServeAttachment("/source/paper/a.pdf", "a.osl", 5);
    AnswerWhenShown("", true);
    Run(page,
        "var link = document.getElementById('resource');"
        "link.href = '/source/paper/a.pdf?mxhjName=noext'; link.click();");
    EXPECT_TRUE(RunUntil([&] { return LastDownloadPrompt() == kPromptBadLink; }));
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 2; }));
    EXPECT_EQ(DownloadTaskCount(), 0u);
}

}  // namespace
}  // namespace web_client_test
