// Downloads that a section page starts in the real engine: each route ends
// in a Grablet task whose file lands byte for byte and is in the store, the
// engine itself writes nothing, the page hears "cancelDown" as the route
// says, and a foreign site or a folder outside the user's gets nothing.

#include <sys/stat.h>

#include "desk/browser/tests/download_route_fixture.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_prompts.h"
#include "platform/win/ui/dialogs.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;
using mirel::test::PathExists;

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
