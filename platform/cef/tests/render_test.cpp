// The layer's render side on the real engine, through a probe module of its
// own: script values and native functions, contexts of frames, frames as
// both processes see them, and documents.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>

#include "platform/cef/tests/cef_harness.h"
#include "platform/cef/tests/probe_app.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RecordingClient;
using cef_test::RunUntil;

// Reads every entry as a string, in index order.
std::vector<std::string> Strings(CefRefPtr<CefListValue> list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list->GetSize(); ++i) {
        out.push_back(list->GetString(static_cast<int>(i)).ToString());
    }
    return out;
}

class RenderTest : public cef_test::BrowserTest<RecordingClient> {
protected:
    // Pointing web_extensions_dir at the probe module is what puts `probe` and the ProbeApp
    // handlers into the web processes.
    void SetUp() override {
        CefSettings settings;
        settings.web_extensions_dir = PROBE_WEBEXT_DIR;
        Start(new ProbeApp(), settings);
    }

    std::string Url(const std::string& page) const {
        return service_.BaseUrl() + "/bridge/" + page;
    }

    // Runs script in the main frame that reports `name` through probe.send.
    std::string Ask(CefRefPtr<CefBrowser> browser, const std::string& name,
                    const std::string& expression) {
        // Counts earlier messages of the name first, so the answer wanted is the (before+1)-th,
        // even if the same name was asked before. The expression runs inside try, so an exception
        // comes back as "caught: message" instead of no message. The name is spliced into single
        // quotes, so it must not contain a quote.
        size_t before = client_->CountOf(name);
        browser->GetMainFrame()->ExecuteJavaScript(
            "probe.send('" + name + "', (function () { try { return " + expression +
                "; } catch (e) { return 'caught: ' + e.message; } })());",
            "", 0);
        if (!client_->WaitForMessage(name, before + 1)) {
            // Time-out marker, which fails the test's comparison rather than aborting it.
            return "(no answer)";
        }
        return client_->MessagesNamed(name)[before].arguments->GetString(0).ToString();
    }

    // Context events as "created name main|sub" / "released name main|sub".
    std::vector<std::string> ContextEvents() const {
        std::vector<std::string> out;
        for (const auto& m : client_->MessagesNamed("context")) {
            auto s = Strings(m.arguments);
            // Uses only event, frame name and main/sub, which both created and released events
            // carry. A main frame with an empty name shows as "created  main", with two spaces.
            out.push_back(s[0] + " " + s[1] + " " + s[2]);
        }
        return out;
    }
};

TEST_F(RenderTest, NativeFunctionsSeeScriptValuesAsTheyAreAndGiveValuesBack) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url("probe.html"));
    ASSERT_TRUE(browser);
    // Shows how numbers are classified: -0, 4294967296 and NaN come out as "double", while
    // 2147483648 fits only the unsigned check.
    EXPECT_EQ(Ask(browser, "kinds",
                  "probe.kinds(1, -7, 2.5, -0, 2147483648, 4294967296, NaN, 'x', true, null,"
                  " undefined, [1], function () {}, new Date(0), {a: 1})"),
              "int+uint int double double uint double double string bool null undefined array "
              "function date object");
    EXPECT_EQ(Ask(browser, "made", "JSON.stringify(probe.make())"),
              "[-1,2.5,\"s\xE4\xB8\xAD\",true,null,4000000000]");
    EXPECT_EQ(Ask(browser, "failed", "probe.fail('bad input')"), "caught: bad input");
    // The first call returns normally; the next checks that a function that throws comes back as
    // text and that the page keeps running afterwards.
    EXPECT_EQ(Ask(browser, "called", "probe.call(function (x) { return x + '!'; }, 'a')"), "a!");
    EXPECT_EQ(Ask(browser, "thrown", "probe.call(function () { throw new Error('e1'); }, '')"),
              "threw: e1");
    EXPECT_EQ(Ask(browser, "after", "'the page goes on'"), "the page goes on");
    EXPECT_EQ(Ask(browser, "keys", "probe.keys({b: 1, a: 2})"), "b,a");
    EXPECT_EQ(Ask(browser, "same",
                  "[probe.same(document, document), probe.same(document, {}),"
                  " probe.same(1, 1)].join()"),
              "true,false,true");
    EXPECT_EQ(Ask(browser, "hidden", "typeof send + typeof kinds"), "undefinedundefined")
        << "the natives are not globals";

    // The context's own evaluation gives results and exceptions with lines.
    browser->SendProcessMessage(PID_RENDERER, [] {
        // Both evals are sent before waiting, and the answers are read by index, 0 then 1, in the
        // order they were sent.
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("eval");
        m->GetArgumentList()->SetString(0, "'a' + 'b'");
        return m;
    }());
    browser->SendProcessMessage(PID_RENDERER, [] {
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("eval");
        m->GetArgumentList()->SetString(0, "1;\n2;\nthrow new Error('line three');");
        return m;
    }());
    ASSERT_TRUE(client_->WaitForMessage("evaluated", 2));
    EXPECT_EQ(Strings(client_->MessagesNamed("evaluated")[0].arguments),
              (std::vector<std::string>{"ok", "ab"}));
    EXPECT_EQ(Strings(client_->MessagesNamed("evaluated")[1].arguments),
              (std::vector<std::string>{"threw", "line three", "3"}));
}

TEST_F(RenderTest, EditingCommandsReachTheDocumentFromEitherProcess) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url("probe.html"));
    ASSERT_TRUE(browser);
    auto selected = [&] { return Ask(browser, "selection", "String(getSelection())"); };
    EXPECT_EQ(selected(), "");
    // Select-all is first driven from the web process by a message and then, below, from the
    // browser process with SelectAll.
    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("select-all"));
    ASSERT_TRUE(client_->WaitForMessage("selected"));
    EXPECT_NE(selected().find("box"), std::string::npos);

    // Ask only runs the script here; the comma expression clears the selection and returns ''.
    Ask(browser, "cleared", "getSelection().removeAllRanges(), ''");
    EXPECT_EQ(selected(), "");
    browser->GetMainFrame()->SelectAll();
    // Polls because the browser-side SelectAll reaches the document later, and each poll is itself
    // an Ask round trip.
    EXPECT_TRUE(RunUntil([&] { return selected().find("box") != std::string::npos; }));
}

TEST_F(RenderTest, FramesAndTheirContextsAreKnownToBothProcesses) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url("frames.html"));
    ASSERT_TRUE(browser);
    // The sub-frame named "right" may finish loading after the main frame's load, which Open
    // already waited for.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& load : client_->loads) {
            if (!load.main_frame && load.frame_name == "right") {
                return true;
            }
        }
        return false;
    })) << "the sub-frame's load end reaches the client";
    CefRefPtr<CefFrame> right = browser->GetFrame(CefString("right"));
    ASSERT_TRUE(right);
    EXPECT_FALSE(right->IsMain());
    EXPECT_EQ(right->GetURL().ToString(), Url("frame-right.html"));
    EXPECT_EQ(right->GetParent()->GetIdentifier(), browser->GetMainFrame()->GetIdentifier());
    // Frame identifiers must stay below 2^31.
    EXPECT_LT(right->GetIdentifier(), int64_t{1} << 31);
    EXPECT_EQ(browser->GetFrameCount(), 2u);
    EXPECT_EQ(browser->GetFrame(right->GetIdentifier())->GetName().ToString(), "right");

    // Both processes name the frames alike.
    auto created = client_->MessagesNamed("context");
    ASSERT_GE(created.size(), 2u);
    std::string right_id;
    for (const auto& m : created) {
        auto s = Strings(m.arguments);
        if (s[0] == "created" && s[1] == "right") {
            // Keeps the identifier the web process reported for the right frame, to compare it
            // with the browser side's below.
            right_id = s[3];
            EXPECT_EQ(s[4], Url("frame-right.html"));
            EXPECT_EQ(s[5], "own");
        }
    }
    EXPECT_EQ(right_id, std::to_string(right->GetIdentifier()));

    // Script and addresses reach the sub-frame from the browser process.
    size_t before = client_->CountOf("where");
    right->ExecuteJavaScript("probe.send('where', location.pathname + '|' + window.name);", "", 0);
    ASSERT_TRUE(client_->WaitForMessage("where", before + 1));
    EXPECT_EQ(client_->MessagesNamed("where")[0].arguments->GetString(0).ToString(),
              "/bridge/frame-right.html|right");
    // A message a frame's document sends names that frame; one the render
    // side sends as the browser's names none.
    size_t sent = client_->CountOf("as-page");
    right->ExecuteJavaScript("probe.sendAsPage('as-page', 'r'); probe.send('as-page', 'own');", "",
                             0);
    browser->GetMainFrame()->ExecuteJavaScript("probe.sendAsPage('as-page', 'm');", "", 0);
    // Three messages are expected: two from the right frame and one from the main frame.
    ASSERT_TRUE(client_->WaitForMessage("as-page", sent + 3));
    std::map<std::string, int64_t> senders;
    for (const auto& m : client_->MessagesNamed("as-page")) {
        senders[m.arguments->GetString(0).ToString()] = m.sender_frame_id;
    }
    EXPECT_EQ(senders["r"], right->GetIdentifier());
    EXPECT_EQ(senders["m"], browser->GetMainFrame()->GetIdentifier());
    // probe.send goes through the browser rather than a frame, so it names no sender frame.
    EXPECT_EQ(senders["own"], 0);
    EXPECT_EQ(browser->GetFrame(senders["r"])->GetName().ToString(), "right");

    // Navigating only the sub-frame keeps the same frame object valid.
    right->LoadURL(Url("probe.html"));
    ASSERT_TRUE(RunUntil([&] { return right->GetURL().ToString() == Url("probe.html"); }));
    EXPECT_TRUE(right->IsValid()) << "the frame stays, with a new document";

    // A new main document: the old sub-frame and its context are gone.
    size_t events = ContextEvents().size();
    browser->GetMainFrame()->LoadURL(Url("probe.html"));
    // The main frame's name is empty, so a fresh main context shows as "created  main".
    ASSERT_TRUE(RunUntil([&] { return ContextEvents().back() == "created  main"; }));
    EXPECT_FALSE(right->IsValid());
    ASSERT_TRUE(RunUntil([&] { return browser->GetFrame(CefString("right")) == nullptr; }));
    auto after = ContextEvents();
    // Keeps only the context events that came after the main-frame navigation.
    std::vector<std::string> tail(after.begin() + static_cast<long>(events), after.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "released right sub"), tail.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "released  main"), tail.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "created  main"), tail.end());
}

TEST_F(RenderTest, DocumentsAreVisitedAndTheirEventsHeard) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url("probe.html"));
    ASSERT_TRUE(browser);
    auto visit = [&](const char* id, const char* attribute, const char* value, const char* listen) {
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("visit");
        // An empty frame name is passed through as the first argument, ahead of the element id,
        // attribute, new value and event type.
        m->GetArgumentList()->SetString(0, "");
        m->GetArgumentList()->SetString(1, id);
        m->GetArgumentList()->SetString(2, attribute);
        m->GetArgumentList()->SetString(3, value);
        m->GetArgumentList()->SetString(4, listen);
        size_t before = client_->CountOf("visited");
        browser->SendProcessMessage(PID_RENDERER, m);
        EXPECT_TRUE(client_->WaitForMessage("visited", before + 1));
        return Strings(client_->MessagesNamed("visited")[before].arguments);
    };
    // The box starts with data-x "1" and gets "2", and a click listener is added.
    EXPECT_EQ(visit("box", "data-x", "2", "click"),
              (std::vector<std::string>{"DIV", "1", "had", "2", "not editable", "", "", "BODY"}));
    EXPECT_EQ(visit("field", "value", "set", ""),
              (std::vector<std::string>{"INPUT", "typed", "had", "set", "editable", "search", "set",
                                        "BODY"}));
    // No element has this id, so the visitor reports "missing" with the document title.
    EXPECT_EQ(visit("nothing", "a", "b", ""), (std::vector<std::string>{"missing", "probe"}));
    EXPECT_EQ(Ask(browser, "attribute", "document.getElementById('box').getAttribute('data-x')"),
              "2");

    // The click triggers the listener added by the first visit.
    browser->GetMainFrame()->ExecuteJavaScript("document.getElementById('box').click();", "", 0);
    ASSERT_TRUE(client_->WaitForMessage("event"));
    EXPECT_EQ(Strings(client_->MessagesNamed("event")[0].arguments),
              (std::vector<std::string>{"click", "box", "probe"}));

    // The same listener added again for the same event hears it once; for
    // another event type it is a registration of its own.
    visit("box", "data-x", "3", "click");
    // A second click registration with the same shared listener adds nothing; the mousedown one is
    // new.
    visit("box", "data-x", "4", "click");
    visit("box", "data-x", "5", "mousedown");
    browser->GetMainFrame()->ExecuteJavaScript(
        "var box = document.getElementById('box');"
        "box.dispatchEvent(new MouseEvent('mousedown')); box.click();"
        "probe.send('clicked', '');",
        "", 0);
    ASSERT_TRUE(client_->WaitForMessage("clicked"));
    std::vector<std::string> heard;
    for (const auto& m : client_->MessagesNamed("event")) {
        heard.push_back(m.arguments->GetString(0).ToString());
    }
    // The first "click" comes from the earlier click, then one mousedown and one click: the
    // repeated click registrations did not double it.
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "mousedown", "click"}));
}

}  // namespace
