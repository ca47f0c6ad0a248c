// What a document's own markup may make the reader do, with scripts off: on
// the real engine, against the local test service as the service (question
// pictures live there) and a second instance on another address as a
// stranger that nothing may reach.
#include <arpa/inet.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/ui/window.h"
#include "reader/document/page_envelope.h"
#include "reader/document/tests/document_files.h"
#include "reader/tests/reader_harness.h"
#include "reader/tests/view_input.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace mirel::reader {
namespace {

using test::DialogAnswerer;
using test::ReaderRun;
using test::ScopedEnv;
using test::WriteDocument;

// A 4 x 4 picture in PNG.
constexpr char kPicture[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGPQrb0ERwzEcQBfghfBRurmbwAAAABJRU5E"
    "rkJggg==";
constexpr char kPicturePath[] = "/pictures/q1.png";

// A document of fill-in questions whose titles are the given markup.
std::string Document(const std::vector<std::string>& titles) {
    Json::Value root;
    Json::Value& questions = root["questionList"];
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Json::Value question;
        question["quesId"] = static_cast<int>(i + 1);
        question["baseTypeId"] = 3;
        question["title"] = titles[i];
        question["answer"] = "A";
        questions.append(question);
    }
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

// The paths a service was asked for.
std::vector<std::string> RequestPaths(mirel::test::TestService& service) {
    Json::Value requests;
    std::vector<std::string> paths;
    std::istringstream text(service.Requests());
    if (!Json::parseFromStream(Json::CharReaderBuilder(), text, &requests, nullptr)) {
        ADD_FAILURE() << "the service's capture is not JSON";
        return paths;
    }
    for (const Json::Value& request : requests) {
        paths.push_back(request["path"].asString());
    }
    return paths;
}

std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += path + " ";
    }
    return text;
}

// A listener on a loopback port that only counts the connections made to
// it: a preconnect opens one and sends nothing.
class ConnectionCounter {
public:
    ConnectionCounter() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(fd_, 64) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~ConnectionCounter() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ConnectionCounter(const ConnectionCounter&) = delete;
    ConnectionCounter& operator=(const ConnectionCounter&) = delete;

    int Port() const { return port_; }
    // The connections made so far.
    int Count() {
        for (int client = accept(fd_, nullptr, nullptr); client >= 0;
             client = accept(fd_, nullptr, nullptr)) {
            close(client);
            ++count_;
        }
        return count_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    int count_ = 0;
};

// What the engine asks of the views about navigations, read from the
// views' signals before any handler of the program runs: so also what the
// reader refuses. In order: each navigation or new window it asked about
// (the address, and whether the answer was given: the question is gone),
// and an empty entry where a page load finished.
class EngineRequests {
public:
    EngineRequests() {
        const GType view = WEBKIT_TYPE_WEB_VIEW;
        class_ = g_type_class_ref(view);
        for (const char* name : {"decide-policy", "load-changed"}) {
            const guint signal = g_signal_lookup(name, view);
            hooks_.push_back({signal, g_signal_add_emission_hook(signal, 0, &EngineRequests::Seen,
                                                                 this, nullptr)});
        }
    }
    ~EngineRequests() {
        for (const auto& [signal, hook] : hooks_) {
            g_signal_remove_emission_hook(signal, hook);
        }
        g_type_class_unref(class_);
    }
    EngineRequests(const EngineRequests&) = delete;
    EngineRequests& operator=(const EngineRequests&) = delete;

    void Clear() { seen_->clear(); }

    // Whether the engine asked about going to `address` after the first page
    // load that finished since Clear(), and had its answer.
    bool AnsweredAfterLoad(const std::string& address) const {
        auto loaded = std::find_if(seen_->begin(), seen_->end(),
                                   [](const Asked& asked) { return asked.address.empty(); });
        return std::any_of(loaded, seen_->end(), [&](const Asked& asked) {
            return asked.address == address && asked.answered;
        });
    }

private:
    struct Asked {
        std::string address;
        bool answered = false;
    };
    using Log = std::vector<Asked>;
    // Tells the log that a question was answered, when the log is still kept.
    struct Answer {
        std::weak_ptr<Log> log;
        std::size_t index;
    };

    static gboolean Seen(GSignalInvocationHint* hint, guint, const GValue* values, gpointer data) {
        auto* self = static_cast<EngineRequests*>(data);
        if (hint->signal_id == self->hooks_[1].first) {
            if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED) {
                self->seen_->push_back({});
            }
            return TRUE;
        }
        const auto type = static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&values[2]));
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            return TRUE;
        }
        GObject* decision = G_OBJECT(g_value_get_object(&values[1]));
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        self->seen_->push_back(
            {webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))});
        // The question lives until its answer is given (or given for it).
        g_object_weak_ref(
            decision,
            [](gpointer answer, GObject*) {
                std::unique_ptr<Answer> given(static_cast<Answer*>(answer));
                if (std::shared_ptr<Log> log = given->log.lock();
                    log && given->index < log->size()) {
                    (*log)[given->index].answered = true;
                }
            },
            new Answer{self->seen_, self->seen_->size() - 1});
        return TRUE;
    }

    gpointer class_ = nullptr;
    std::vector<std::pair<guint, gulong>> hooks_;
    std::shared_ptr<Log> seen_ = std::make_shared<Log>();
};

bool Loading(ReaderRun& reader) {
    CefRefPtr<CefBrowser> browser = reader.browser();
    GtkWidget* view = browser ? test::ViewOf(browser) : nullptr;
    return view && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view));
}

class ReaderContainment : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        ASSERT_TRUE(stranger_.Running());
        ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kPicturePath +
                                     R"(", "headers": {"Content-Type": "image/png"}, )"
                                     R"("body_base64": ")" +
                                     kPicture + "\"}"));
    }

    void OpenWithDialog(ReaderRun& reader, const std::wstring& path) {
        DialogAnswerer answerer(win::IDOK, path);
        reader.Click(L"cs");
        answerer.Seen();
    }

    // The view's address and source stay those of the page built for the
    // document, and the stranger hears nothing, once the engine has had
    // the answer about going to `asked` after the page loaded (nothing to
    // wait for where `asked` is empty: what the page's policy stops, it
    // stops while the page loads, and the page had loaded).
    void ExpectThePageStays(ReaderRun& reader, const std::string& page, const std::string& asked) {
        if (!asked.empty()) {
            EXPECT_TRUE(test::RunUntil([&] { return requests_.AnsweredAfterLoad(asked); }))
                << "the engine never asked about going to " << asked << ", or had no answer";
            // A navigation let through starts its load in the page's
            // process, which answers in order: once it has answered a read
            // of the page, such a load is under way, and it is let end.
            reader.ShownSource();
            EXPECT_TRUE(test::RunUntil([&] { return !Loading(reader); }));
        }
        EXPECT_EQ(reader.ShownSource(), page);
        EXPECT_EQ(reader.browser()->GetMainFrame()->GetURL().ToString(), kPageUrl);
        EXPECT_EQ(Joined(RequestPaths(stranger_)), "");
    }

    std::string Stranger() const { return stranger_.BaseUrl(); }

    EngineRequests requests_;

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    mirel::test::TestService stranger_{
        mirel::test::TestService::Options::Serving("", mirel::test::UniqueLoopbackAddress())};
    ScopedEnv serviceRoot_{"MIREL_SERVICE_ROOT", service_.BaseUrl().c_str()};
};

TEST_F(ReaderContainment, MarkupLoadsPicturesOfTheServiceAndNothingFromElsewhere) {
    const std::string s = Stranger();
    const std::string markup[] = {
        "<img src=\"" + service_.BaseUrl() + kPicturePath + "\">",
        "<img src=\"" + s + "/img.png\"><img srcset=\"" + s + "/srcset.png 1x\">",
        "<picture><source srcset=\"" + s + "/source.png\"><img src=\"data:,\"></picture>",
        "<link rel=\"stylesheet\" href=\"" + s + "/link.css\">",
        "<style>@import url(\"" + s + "/import.css\"); .x { background: url(\"" + s +
            "/background.png\") } @font-face { font-family: f; src: url(\"" + s +
            "/font.woff\") } .f { font-family: f }</style><p class=\"x f\">styled</p>",
        "<div style=\"background-image: url('" + s + "/inline.png')\">inline</div>",
        "<iframe src=\"" + s + "/frame.html\"></iframe><frameset><frame src=\"" + s +
            "/frame2.html\"></frameset>",
        "<video src=\"" + s + "/video.mp4\" preload=\"auto\" poster=\"" + s +
            "/poster.png\"></video><audio src=\"" + s + "/audio.mp3\" preload=\"auto\"></audio>",
        "<video preload=\"auto\"><source src=\"" + s + "/source.mp4\"><track default src=\"" + s +
            "/track.vtt\"></video>",
        "<object data=\"" + s + "/object.html\"></object><embed src=\"" + s + "/embed.html\">",
        "<input type=\"image\" src=\"" + s + "/input.png\"><svg><image href=\"" + s +
            "/svg.png\" width=\"4\" height=\"4\"/></svg>",
        "<link rel=\"prefetch\" href=\"" + s +
            "/prefetch\"><link rel=\"preload\" as=\"image\" href=\"" + s +
            "/preload.png\"><link rel=\"icon\" href=\"" + s + "/icon.png\">",
        "<base href=\"" + s + "/base/\"><img src=\"relative.png\">",
    };
    const std::wstring path =
        WriteDocument(home_.Tmp() + "/markup.mr", Document({std::begin(markup), std::end(markup)}));
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    const std::string page = test::PageFor(path);
    ASSERT_TRUE(reader.WaitForPage(page));
    // The service's picture comes: sub-resources do load, from there.
    EXPECT_TRUE(test::RunUntil(
        [&] { return Joined(RequestPaths(service_)).find(kPicturePath) != std::string::npos; }));
    // Media and prefetches may be asked for after the page's load, and the
    // engine tells nothing of a request its policy stops: a while of quiet
    // is all there is to watch for them.
    test::RunFor(2000);
    ExpectThePageStays(reader, page, "");
    EXPECT_EQ(Joined(RequestPaths(service_)), std::string(kPicturePath) + " ");
}

// Resource hints in any field of a document, however written, open no
// connection to another host: the page drops them, and its policy is only
// the second wall (a preconnect passes it). A picture of the service shows
// the page was read.
TEST_F(ReaderContainment, ResourceHintsReachNoOtherHost) {
    ConnectionCounter other;
    ASSERT_NE(other.Port(), 0);
    const std::string to = "http://127.0.0.1:" + std::to_string(other.Port());
    const std::string hints[] = {
        "<link rel=\"preconnect\" href=\"" + to + "/\">",
        "<LINK REL=PreConnect HREF=" + to + "/up>",
        "<link rel=\"pre&#99;onnect\" href=\"" + to + "/ref\">",
        "<link rel=\"dns-prefetch\" href=\"" + to + "/\"><link rel=prefetch href=" + to +
            "/prefetch>",
        "<link rel=preload as=image href=\"" + to +
            "/preload.png\"><link rel=modulepreload href=\"" + to + "/m.js\">",
        "<link rel=prerender href=\"" + to + "/prerender.html\">",
        "<img src=\"" + service_.BaseUrl() + kPicturePath + "\">",
    };
    const std::wstring path =
        WriteDocument(home_.Tmp() + "/hints.mr", Document({std::begin(hints), std::end(hints)}));
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    ASSERT_TRUE(reader.WaitForPage(test::PageFor(path)));
    EXPECT_TRUE(test::RunUntil(
        [&] { return Joined(RequestPaths(service_)).find(kPicturePath) != std::string::npos; }));
    // The engine opened its preconnection some 3 s after the page showed.
    test::RunFor(6000);
    EXPECT_EQ(other.Count(), 0);
}

// A refresh or a frame of a document, to a stranger or to the reader's own
// addresses, opens nothing in the page's place, and only the program's own
// request builds a page: the document is replaced on disk once it shows, and
// the page stays that of the first build (before, a refresh or a frame to
// the trigger address rebuilt and reloaded the page for ever).
TEST_F(ReaderContainment, RefreshesAndFramesOpenNothingAndBuildNothing) {
    const std::string trigger = kPageTriggerUrl;
    const std::string page = kPageUrl;
    // Each element with the address the engine asks for once the page has
    // loaded: a refresh's; none for a frame, which the page's policy stops.
    const std::pair<std::string, std::string> markup[] = {
        {"<meta http-equiv=\"refresh\" content=\"0; url=" + Stranger() + "/refresh.html\">",
         Stranger() + "/refresh.html"},
        {"<meta http-equiv=\"refresh\" content=\"0; url=" + trigger + "\">", trigger},
        {"<meta http-equiv=\"refresh\" content=\"0; url=" + page + "\">", page},
        {"<meta http-equiv=\"refresh\" content=\"0\">", page},
        {"<iframe src=\"" + trigger + "\"></iframe>", ""},
        {"<iframe name=\"named\" src=\"" + trigger + "\"></iframe>", ""},
        {"<iframe src=\"" + page + "\"></iframe>", ""},
    };
    ReaderRun reader(L"");
    ASSERT_TRUE(reader.started());
    int n = 0;
    for (const auto& [element, asked] : markup) {
        SCOPED_TRACE(element);
        const std::string file = home_.Tmp() + "/case" + std::to_string(++n) + ".mr";
        const std::wstring path = WriteDocument(file, Document({element}));
        const std::string shown = test::PageFor(path);
        requests_.Clear();
        OpenWithDialog(reader, path);
        ASSERT_TRUE(reader.WaitForPage(shown));
        WriteDocument(file, Document({"rebuilt"}));
        ExpectThePageStays(reader, shown, asked);
    }
    // The program's own requests still build: the answers switch shows the
    // document now on disk.
    reader.Click(L"SwitchAnsShow");
    EXPECT_TRUE(
        test::RunUntil([&] { return reader.ShownSource().find("rebuilt") != std::string::npos; }));
}

// A link the user clicks, in place or into a new window, opens nothing: the
// page stays, no window comes, the reader keeps running. The blocks lie at
// fixed places; the first proves that clicks land: it opens when clicked.
TEST_F(ReaderContainment, ClickedLinksOpenNothing) {
    auto at = [](int top, const char* colour) {
        return "style=\"position: absolute; left: 0; width: 400px; height: 100px; top: " +
               std::to_string(top) + "px; background: #" + colour + "\"";
    };
    const std::wstring path = WriteDocument(
        home_.Tmp() + "/links.mr",
        Document({"<details><summary " + at(0, "123456") + ">open</summary><div " +
                      at(100, "654321") + "></div></details>",
                  "<a " + at(250, "abcdef") + " href=\"" + Stranger() + "/link.html\">link</a>",
                  "<a " + at(400, "fedcba") + " target=\"_blank\" href=\"" + Stranger() +
                      "/window.html\">window</a>"}));
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    const std::string page = test::PageFor(path);
    GtkWidget* view = test::ShowPageSized(reader, page, 700, 900, 550);
    ASSERT_NE(view, nullptr);

    test::ClickView(view, 100, 50);
    ASSERT_TRUE(test::RunUntil([&] { return reader.CountPagePixels(0x654321) > 0; }, 10000))
        << "the click on the summary did not land";
    const std::pair<int, std::string> links[] = {{300, Stranger() + "/link.html"},
                                                 {450, Stranger() + "/window.html"}};
    for (const auto& [y, asked] : links) {
        SCOPED_TRACE(y);
        test::ClickView(view, 100, y);
        ExpectThePageStays(reader, page, asked);
        EXPECT_TRUE(win::IsWindow(reader.hwnd()));
        EXPECT_NE(reader.browser(), nullptr);
    }
}

}  // namespace
}  // namespace mirel::reader
