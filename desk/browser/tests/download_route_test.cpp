// Downloads that a section page starts in the real engine: each route ends
// in a Grablet task whose file lands byte for byte and is in the store, the
// engine itself writes nothing, the page hears "cancelDown" as the route
// says, and a foreign site or a folder outside the user's gets nothing.

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "desk/browser/tests/download_route_fixture.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_prompts.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;
using mirel::test::PathExists;

// What the folder holds, by name.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Closes every prompt box as soon as it shows, for as long as it lives, and
// keeps their texts.
class PromptCloser {
public:
    explicit PromptCloser(const DownloadPromptWindows& shown) : shown_(shown) {
        source_ = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<PromptCloser*>(data);
                if (win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr)) {
                    if (box != self->last_) {
                        self->texts_.push_back(self->shown_.LastPrompt());
                        self->last_ = box;
                    }
                    win::PostMessageW(box, win::WM_CLOSE, 1, 0);
                }
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    ~PromptCloser() { g_source_remove(source_); }
    PromptCloser(const PromptCloser&) = delete;
    PromptCloser& operator=(const PromptCloser&) = delete;

    const std::vector<std::wstring>& Texts() const { return texts_; }

private:
    const DownloadPromptWindows& shown_;
    guint source_ = 0;
    win::HWND last_ = nullptr;
    std::vector<std::wstring> texts_;
};

// The prompt of a paper aimed at a folder that is not the user's download
// folder or one in it: it names the download folder.
std::wstring OutsidePromptFor(const std::string& download_folder) {
    return L"下载路径不正确，请重新选择下载路径！文件只能保存在下载文件夹“" +
           win::FromSystemPath(download_folder) + L"”或其中已有的文件夹里。";
}

TEST_F(DownloadRouteTest, EachRouteOfASectionPageLandsThroughGrablet) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);

    // The download the page prepared, into the user's folder.
    std::string paper = ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 1);
    RunAsClicked(page, "prepare('" + folder_ +
                           "', '期中试卷', 'paper.mr');"
                           "document.getElementById('prepared').click();");
    EXPECT_TRUE(Landed(folder_ + "期中试卷.mr", paper));

    // The problem set, where the user chose in the Save dialog.
    std::string problems = ServeAttachment("/service/msct/problem/addDownload", "set.mr", 2);
    AnswerWhenShown(folder_ + "我的题集.mr", false);
    RunAsClicked(page, "document.getElementById('problems').click();");
    EXPECT_TRUE(Landed(folder_ + "我的题集.mr", problems));
    EXPECT_EQ(win::GetLastDialog().text, L"题集.mr");

    // A resource: its name from the address, the page told it started.
    std::string resource = ServeAttachment("/source/paper/a.pdf", "a.pdf", 3);
    AnswerWhenShown(folder_ + "资源.pdf", false);
    RunAsClicked(page, "document.getElementById('resource').click();");
    EXPECT_TRUE(Landed(folder_ + "资源.pdf", resource));
    // The stored name ends with the address's extension: it gets no second.
    EXPECT_EQ(win::GetLastDialog().text, L"a题.pdf");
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

// A resource the page asks for with no click of the user's: the Save
// dialog shows beside the main window (which stays the user's), the page's
// next requests in the span show nothing and hear "0", a click of the
// user's meanwhile gets its own dialog, and what the user then chooses in
// the page's dialog lands and the page hears "1".
TEST_F(DownloadRouteTest, APagesOwnSaveDialogShowsBesideTheWindowAndStillLands) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    const std::string resource = ServeAttachment("/source/paper/a.pdf", "a.pdf", 30);
    const std::string own_click = "document.getElementById('resource').click();";
    Run(page, own_click);
    ASSERT_TRUE(RunUntil([&] { return win::GetOpenDialog().kind == win::DialogKind::kSaveFile; }));
    EXPECT_TRUE(prompts_.PageBoxShown());
    EXPECT_TRUE(win::IsWindowEnabled(main_)) << "the page's dialog holds the window";

    Run(page, own_click);
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 1; }));

    // The user's dialog proposes the user's link's name; cancelled.
    bool users_dialog = false;
    const guint cancel_users = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            if (win::GetOpenDialog().text != L"mine.pdf") {
                return G_SOURCE_CONTINUE;
            }
            *static_cast<bool*>(data) = win::EndOpenDialog(win::IDCANCEL);
            return G_SOURCE_CONTINUE;
        },
        &users_dialog);
    RunAsClicked(page,
                 "var link = document.getElementById('resource');"
                 "link.href = '/source/paper/a.pdf?mxhjName=mine'; link.click();");
    EXPECT_TRUE(RunUntil([&] { return Told("0") >= 2; })) << "the user's dialog, cancelled";
    g_source_remove(cancel_users);
    EXPECT_TRUE(users_dialog);
    ASSERT_EQ(win::GetOpenDialog().kind, win::DialogKind::kSaveFile) << "the page's is still up";
    EXPECT_EQ(win::GetOpenDialog().text, L"a题.pdf");

    cef_test::RunFor(300);
    const size_t zeros = Told("0");
    ASSERT_TRUE(win::EndOpenDialog(win::IDOK, win::FromSystemPath(folder_ + "页.pdf")));
    EXPECT_TRUE(Landed(folder_ + "页.pdf", resource));
    EXPECT_TRUE(RunUntil([&] { return Told("1") == 1; }));
    EXPECT_FALSE(prompts_.PageBoxShown());
    EXPECT_EQ(Told("0"), zeros);
}

// The Save dialog proposes the stored name with the address's extension
// once: added only when the name lacks it (in any case of its letters).
TEST_F(DownloadRouteTest, TheSaveDialogProposesTheStoredNameWithOneExtension) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    struct Case {
        const char* stored;  // the address's "mxhjName", encoded
        std::wstring proposed;
    };
    const Case cases[] = {{"a%E9%A2%98.pdf", L"a题.pdf"},
                          {"B.PDF", L"B.PDF"},
                          {"%E7%AC%94%E8%AE%B0", L"笔记.pdf"},
                          {"x.doc", L"x.doc.pdf"}};
    uint32_t seed = 20;
    for (const Case& c : cases) {
        ServeAttachment("/source/paper/a.pdf", "a.pdf", ++seed);
        const size_t told = Told("0");
        AnswerWhenShown("", false);
        RunAsClicked(page, std::string("var link = document.getElementById('resource');"
                                       "link.href = '/source/paper/a.pdf?mxhjName=") +
                               c.stored + "'; link.click();");
        // Each case proposes another name: the dialog of this one has shown
        // once the record holds it.
        EXPECT_TRUE(RunUntil([&] {
            return win::GetLastDialog().kind == win::DialogKind::kSaveFile &&
                   win::GetLastDialog().text == c.proposed;
        })) << c.stored
            << ": proposed " << win::ToSystemPath(win::GetLastDialog().text);
        ASSERT_TRUE(RunUntil([&] { return Told("0") > told; })) << c.stored;
    }
    EXPECT_EQ(list_.Count(), 0u);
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
    EXPECT_EQ(list_.Count(), 0u);

    // A prepared download aimed outside the user's folder, under a climbing
    // name: refused with the folder prompt.
    const std::string outside = home_.Tmp() + "/outside/";
    mkdir(outside.c_str(), 0755);
    ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 4);
    AnswerWhenShown("", true);
    RunAsClicked(page, "prepare('" + outside +
                           "', '../dl/evil', 'paper.mr');"
                           "document.getElementById('prepared').click();");
    EXPECT_TRUE(RunUntil([&] { return prompts_.LastPrompt() == OutsidePromptFor(folder_); }));
    // Nothing started: the page is told so.
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 2; }));
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_FALSE(PathExists(outside + "evil.mr"));
    EXPECT_FALSE(PathExists(folder_ + "evil.mr"));
    EXPECT_FALSE(PathExists(store_));

    // A resource suggested as ".osl" whose address names no typed file: the
    // link is wrong, and the page is told nothing started.
    ServeAttachment("/source/paper/a.pdf", "a.osl", 5);
    AnswerWhenShown("", true);
    RunAsClicked(page,
                 "var link = document.getElementById('resource');"
                 "link.href = '/source/paper/a.pdf?mxhjName=noext'; link.click();");
    EXPECT_TRUE(RunUntil([&] { return prompts_.LastPrompt() == kPromptBadLink; }));
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 3; }));
    EXPECT_EQ(list_.Count(), 0u);
}

// A name from "Dialog1" holding a control character (a NUL would end the
// path before the forced ".mr") is refused: nothing is planted in the
// folder, nothing is listed or recorded.
TEST_F(DownloadRouteTest, APreparedNameWithAControlCharacterPlantsNothing) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 6);
    PromptCloser prompts(prompts_);
    for (const char* name : {"试卷.desktop\\u0000", ".profile\\u0000", "a\\u0000/../../b",
                             "line\\nbreak", "tab\\tname", "c1\\u0085"}) {
        const size_t told = prompts.Texts().size();
        RunAsClicked(page, "prepare('" + folder_ + "', '" + name +
                               "', 'paper.mr');"
                               "document.getElementById('prepared').click();");
        ASSERT_TRUE(RunUntil([&] { return prompts.Texts().size() > told || list_.Count(); }))
            << name;
        ASSERT_EQ(list_.Count(), 0u) << name;
        EXPECT_EQ(prompts.Texts().back(), kPromptBadName) << name;
    }
    cef_test::RunFor(300);
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_EQ(Listing(folder_), std::vector<std::string>());
    EXPECT_FALSE(PathExists(store_));
}

// The prepared download's folder is checked before its name: a folder that
// is gone is told even when the page asks under another name; an existing
// folder with another name starts nothing and shows nothing.
TEST_F(DownloadRouteTest, AMissingFolderIsToldBeforeTheNameIsCompared) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 7);
    PromptCloser prompts(prompts_);
    Run(page, "prepare('" + folder_ +
                  "gone/', '试卷', 'other.mr');"
                  "document.getElementById('prepared').click();");
    ASSERT_TRUE(RunUntil([&] { return !prompts.Texts().empty(); }, 60000));
    EXPECT_EQ(prompts.Texts()[0], OutsidePromptFor(folder_));
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 1; }, 60000));

    Run(page, "prepare('" + folder_ +
                  "', '试卷', 'other.mr');"
                  "document.getElementById('prepared').click();");
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 2; }, 60000));
    cef_test::RunFor(300);
    EXPECT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_EQ(Listing(folder_), std::vector<std::string>());
}

// The paper's folder as the user types it under the link: none typed, the
// prompt says where the paper may go; a folder elsewhere, the same with the
// download folder named; the download folder itself, the paper lands.
TEST_F(DownloadRouteTest, ThePapersFolderPromptSaysWhereThePaperMayGo) {
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    const std::string paper = ServeAttachment("/service/mxhj/mxhj/resource", "paper.mr", 8);
    const std::string outside = home_.Tmp() + "/outside/";
    mkdir(outside.c_str(), 0755);
    PromptCloser prompts(prompts_);
    auto type_and_click = [&](const std::string& folder) {
        RunAsClicked(page, "document.getElementById('folder').value = '" + folder +
                               "';"
                               "document.getElementById('prepared').click();");
    };
    type_and_click("");
    ASSERT_TRUE(RunUntil([&] { return prompts.Texts().size() == 1; }, 60000));
    EXPECT_EQ(
        prompts.Texts()[0],
        L"下载路径不正确，请重新选择下载路径！没有填写保存的文件夹；文件可以保存在下载文件夹“" +
            win::FromSystemPath(folder_) + L"”或其中的文件夹里。");
    type_and_click(outside);
    ASSERT_TRUE(RunUntil([&] { return prompts.Texts().size() == 2; }, 60000));
    EXPECT_EQ(prompts.Texts()[1], OutsidePromptFor(folder_));
    EXPECT_EQ(list_.Count(), 0u);

    type_and_click(folder_);
    EXPECT_TRUE(Landed(folder_ + "期中试卷.mr", paper));
    EXPECT_EQ(prompts.Texts().size(), 2u);
}

}  // namespace
}  // namespace web_client_test
