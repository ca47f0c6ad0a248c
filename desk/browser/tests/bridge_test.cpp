// The page bridge end to end: real pages from the local test service in real
// web views, with MirelDesk's render side loaded into the engine's web
// processes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "desk/browser/client_app.h"
#include "desk/browser/js_invoke.h"
#include "platform/cef/tests/cef_harness.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RecordingClient;
using cef_test::RunUntil;

// A list as text with its element types: "[i:1, d:2.5, s:x, b:true, [i:3], null]".
std::string Describe(CefRefPtr<CefListValue> list) {
    // Nested lists recurse into a bracketed part of their own. NaN and negative zero get fixed
    // spellings, so the expected strings do not rest on how the stream prints them.
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < list->GetSize(); ++i) {
        // CEF's list accessors take int indexes, so the size_t loop counter is narrowed for each
        // call.
        int index = static_cast<int>(i);
        if (i > 0) {
            out << ", ";
        }
        switch (list->GetType(index)) {
            case VTYPE_NULL:
                out << "null";
                break;
            case VTYPE_BOOL:
                out << "b:" << (list->GetBool(index) ? "true" : "false");
                break;
            case VTYPE_INT:
                out << "i:" << list->GetInt(index);
                break;
            // The braces give the local double a scope of its own inside the switch.
            case VTYPE_DOUBLE: {
                double d = list->GetDouble(index);
                if (std::isnan(d)) {
                    out << "d:NaN";
                } else if (d == 0 && std::signbit(d)) {
                    out << "d:-0";
                } else {
                    out << "d:" << d;
                }
                break;
            }
            case VTYPE_STRING:
                out << "s:" << list->GetString(index).ToString();
                break;
            case VTYPE_LIST:
                out << Describe(list->GetList(index));
                break;
            // Types with no case here, such as dictionaries or binary values, print "?", so an
            // unexpected type fails the string comparison visibly.
            default:
                out << "?";
                break;
        }
    }
    out << "]";
    return out.str();
}

// A process message with list arguments, as the program builds them.
CefRefPtr<CefProcessMessage> Message(const std::string& name,
                                     std::initializer_list<CefRefPtr<CefListValue>> items) {
    // Each item goes to the next argument index, so the arguments form a list of lists. For
    // example, Message("JsInvoke", {IntList(1)}) describes as "[[i:1]]".
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    int i = 0;
    for (const auto& item : items) {
        message->GetArgumentList()->SetList(i++, item);
    }
    return message;
}

// A one-element list, the shape each argument of the program's messages takes.
CefRefPtr<CefListValue> IntList(int value) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, value);
    return list;
}

CefRefPtr<CefListValue> StringList(const std::string& value) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, value);
    return list;
}

class BridgeTest : public ::testing::Test {
protected:
    // Every test starts with default settings; a test may call Start again with other settings.
    void SetUp() override { Start(CefSettings()); }
    void TearDown() override { runtime_.reset(); }

    void Start(const CefSettings& settings) {
        ASSERT_TRUE(service_.Running());
        // The test service becomes the service root the program reads from the environment, so its
        // pages are of the served origin and pages of any other host are not.
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        // The previous runtime is torn down before the next one is made, so two never run at once.
        runtime_.reset();
        runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp(), settings);
        ASSERT_TRUE(runtime_->started());
        // A fresh recording client per start, so every count and list of messages begins empty.
        client_ = new RecordingClient();
    }

    std::string Url(const std::string& page) const {
        return service_.BaseUrl() + "/bridge/" + page;
    }

    // Opens a page and waits until it has reported itself through the bridge.
    CefRefPtr<CefBrowser> OpenReady(const std::string& page) {
        // The count is taken before opening, so the wait needs a new "page-ready" and is not
        // satisfied by one recorded earlier, as after a reload.
        size_t before = client_->CountOf("page-ready");
        CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url(page));
        if (!browser || !client_->WaitForMessage("page-ready", before + 1)) {
            ADD_FAILURE() << "page " << page << " did not report itself";
            return nullptr;
        }
        return browser;
    }

    // Runs script in the main frame and waits until it reported `ran`.
    void Run(CefRefPtr<CefBrowser> browser, const std::string& script) {
        size_t before = client_->CountOf("ran");
        // "ran" is reported after the script, so the wait succeeds only when the whole script ran
        // without throwing. On a throw the assertion fails and prints the script.
        browser->GetMainFrame()->ExecuteJavaScript(script + "\nreport('ran');", "", 0);
        ASSERT_TRUE(client_->WaitForMessage("ran", before + 1)) << script;
    }

    // Everything sent before it has been handled once the page answers.
    void Barrier(CefRefPtr<CefBrowser> browser) {
        size_t before = client_->CountOf("callback-got");
        // The page's "browserSays" callback answers "callback-got". Messages to the web process
        // are handled in order, so by the time it answers, every earlier message has been handled,
        // including those that should have had no effect.
        browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("browserSays"));
        ASSERT_TRUE(client_->WaitForMessage("callback-got", before + 1));
    }

    // The "tried" reports as "label: outcome".
    std::vector<std::string> Tried() const {
        std::vector<std::string> out;
        // Each "tried" report carries the label as its first string argument and the outcome, "ok"
        // or the error text, as its second.
        for (const auto& m : client_->MessagesNamed("tried")) {
            out.push_back(m.arguments->GetString(0).ToString() + ": " +
                          m.arguments->GetString(1).ToString());
        }
        return out;
    }

    // Declared before runtime_, so the home and the service outlive the runtime when the fixture
    // is destroyed.
    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::unique_ptr<cef_test::Runtime> runtime_;
    CefRefPtr<RecordingClient> client_;
};

TEST_F(BridgeTest, PageMessageReachesTheProgramAndJsInvokeCallsTheRegisteredFunction) {
    // The program answers the page's message by calling the page back.
    client_->on_message = [](CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) {
        if (message->GetName() == "page-ready") {
            // The function name, the count of values, then the values. The page's "done" reports
            // its arguments and whether it was called with window as this.
            SendJsInvoke(browser, "done", 2, "1", "0");
            return true;
        }
        return false;
    };
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    // "page-ready" carries the page's own address as its first argument.
    EXPECT_EQ(client_->MessagesNamed("page-ready")[0].arguments->GetString(0).ToString(),
              Url("echo.html"));

    ASSERT_TRUE(client_->WaitForMessage("done-called"));
    EXPECT_EQ(Describe(client_->MessagesNamed("done-called")[0].arguments), "[s:1, s:0, b:true]")
        << "the values arrive as strings, with window as this";
}

TEST_F(BridgeTest, ValuesConvertBetweenScriptAndMessageLists) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    Run(browser,
        "app.sendMessage('table', [1, 2.5, 'text', true, [3], null, {a: 1}, 2.0, -0, 2147483648,"
        " -2147483648, NaN, undefined, function () {}, new Date(0), '', '\\u4e2d\\u6587']);");
    auto table = client_->MessagesNamed("table");
    ASSERT_EQ(table.size(), 1u);
    // Whole numbers that fit 32 bits become ints, 2.0 included. 2147483648 is one past the int
    // range and stays a double, while -2147483648 fits. -0 stays a double so its sign survives.
    // Objects, undefined, functions and dates become null, and the empty string stays a string.
    EXPECT_EQ(Describe(table[0].arguments),
              "[i:1, d:2.5, s:text, b:true, [i:3], null, null, i:2, d:-0, d:2.14748e+09, "
              "i:-2147483648, d:NaN, null, null, null, s:, s:\xE4\xB8\xAD\xE6\x96\x87]");

    // The other way: a browser message reaches the page callback of its name.
    CefRefPtr<CefListValue> nested = CefListValue::Create();
    nested->SetDouble(0, 2.5);
    nested->SetBool(1, true);
    nested->SetNull(2);
    // The page callback gets the message name and the arguments as nested arrays, here reported as
    // JSON text.
    browser->SendProcessMessage(
        PID_RENDERER, Message("browserSays", {IntList(1), StringList("the string"), nested}));
    ASSERT_TRUE(client_->WaitForMessage("callback-got"));
    EXPECT_EQ(Describe(client_->MessagesNamed("callback-got")[0].arguments),
              "[s:browserSays, s:[[1],[\"the string\"],[2.5,true,null]], s:number]");
}

TEST_F(BridgeTest, BadCallsOfTheAppObjectThrowAndSendNothing) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    Run(browser,
        "tryCall('name only', function () { app.sendMessage('only-name'); });"
        "tryCall('string for array', function () { app.sendMessage('string-args', 'abc'); });"
        "tryCall('empty name', function () { app.sendMessage('', [1]); });"
        "tryCall('number name', function () { app.sendMessage(5, [1]); });"
        "tryCall('no arguments', function () { app.sendMessage(); });"
        "tryCall('callback no function', function () { app.setMessageCallback('x', 'f'); });"
        "tryCall('remove no name', function () { app.removeMessageCallback(); });");
    // A name alone, or a non-array second argument, still sends the message, with no arguments. A
    // missing, empty or non-string name, a non-function callback or a remove with no name throws
    // instead.
    EXPECT_EQ(Tried(), (std::vector<std::string>{
                           "name only: ok",
                           "string for array: ok",
                           "empty name: Invalid method arguments",
                           "number name: Invalid method arguments",
                           "no arguments: Invalid method arguments",
                           "callback no function: Invalid method arguments",
                           "remove no name: Invalid method arguments",
                       }));
    ASSERT_EQ(client_->CountOf("only-name"), 1u);
    EXPECT_EQ(client_->MessagesNamed("only-name")[0].arguments->GetSize(), 0u);
    ASSERT_EQ(client_->CountOf("string-args"), 1u);
    EXPECT_EQ(client_->MessagesNamed("string-args")[0].arguments->GetSize(), 0u);
    // The rejected empty-name call reached the program under no name at all.
    EXPECT_EQ(client_->CountOf(""), 0u);
}

TEST_F(BridgeTest, ArraysBeyondTheBoundsAreRefusedWithoutHarmingThePage) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    Run(browser,
        "tryCall('self', function () { var a = [1]; a.push(a); app.sendMessage('self', a); });"
        "tryCall('huge', function () { app.sendMessage('huge', new Array(1e9)); });"
        "tryCall('deep', function () {"
        "  var a = []; for (var i = 0; i < 40; i++) a = [a]; app.sendMessage('deep', a); });"
        "tryCall('fanout', function () {"
        "  var a = new Array(1000).fill(0); var b = new Array(1000).fill(a);"
        "  app.sendMessage('fanout', b); });"
        "tryCall('nested', function () {"
        "  var a = []; for (var i = 0; i < 30; i++) a = [a]; app.sendMessage('nested', a); });"
        "tryCall('large', function () { app.sendMessage('large', new Array(50000).fill(7)); });");
    // A self-containing array, a length of 1e9, 41 levels of nesting and a million elements
    // reached through one shared array of 1000 are refused. 31 levels and 50000 elements pass, so
    // the limits lie between these.
    EXPECT_EQ(Tried(), (std::vector<std::string>{
                           "self: Invalid method arguments",
                           "huge: Invalid method arguments",
                           "deep: Invalid method arguments",
                           "fanout: Invalid method arguments",
                           "nested: ok",
                           "large: ok",
                       }));
    for (const char* refused : {"self", "huge", "deep", "fanout"}) {
        EXPECT_EQ(client_->CountOf(refused), 0u) << refused;
    }
    ASSERT_EQ(client_->CountOf("large"), 1u);
    EXPECT_EQ(client_->MessagesNamed("large")[0].arguments->GetSize(), 50000u);
    // Refusing the oversized arrays did not kill the web process.
    EXPECT_EQ(client_->terminated, 0);
}

TEST_F(BridgeTest, MessageCallbacksAreKeptPerNameAndBrowser) {
    CefRefPtr<CefBrowser> opener = OpenReady("echo.html");
    ASSERT_TRUE(opener);
    Run(opener,
        "app.setMessageCallback('twice', function () { report('first'); return true; });"
        "app.setMessageCallback('twice', function () { report('second'); return true; });"
        "report('removed-none', [app.removeMessageCallback('nothing')]);"
        "app.setMessageCallback('gone', function () { report('gone-called'); });"
        "report('removed-once', [app.removeMessageCallback('gone'),"
        "                        app.removeMessageCallback('gone')]);"
        "app.setMessageCallback('who', function () { report('who-answer', ['opener']); });"
        "app.setMessageCallback('JsContextClear', function () { report('clear-reached'); });"
        "app.setMessageCallback('JsInvoke', function (name, args) {"
        "  report('invoke-reached', [args[0][0]]); });");
    // Removing a name that has no callback answers false.
    EXPECT_EQ(Describe(client_->MessagesNamed("removed-none")[0].arguments), "[b:false]");
    // The first removal answers true and the second false, so a callback is removed once.
    EXPECT_EQ(Describe(client_->MessagesNamed("removed-once")[0].arguments), "[b:true, b:false]");

    // A pop-up shares its opener's web process, so both callbacks for "who"
    // sit in one callback map, one per browser.
    size_t ready = client_->CountOf("page-ready");
    opener->GetMainFrame()->ExecuteJavaScript("window.open('" + Url("echo.html") + "');", "", 0);
    ASSERT_TRUE(client_->WaitForMessage("page-ready", ready + 1));
    // created holds the browsers in creation order, so index 1 is the pop-up.
    ASSERT_EQ(client_->created.size(), 2u);
    CefRefPtr<CefBrowser> popup = client_->created[1];
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_NE(popup->GetIdentifier(), opener->GetIdentifier());
    popup->GetMainFrame()->ExecuteJavaScript(
        "app.setMessageCallback('who', function () { report('who-answer', ['popup']); });"
        "report('popup-ran');",
        "", 0);
    ASSERT_TRUE(client_->WaitForMessage("popup-ran"));

    for (const char* name : {"twice", "gone", "who"}) {
        opener->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create(name));
    }
    // A message a render delegate takes never reaches a page callback; one
    // it looks at and leaves (JsInvoke) does.
    opener->SendProcessMessage(PID_RENDERER, Message("JsContextClear", {IntList(0)}));
    SendJsInvoke(opener, "nobody", 0);
    popup->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("who"));
    // Both "who" answers, the opener's and the pop-up's, must arrive before the barrier.
    ASSERT_TRUE(client_->WaitForMessage("who-answer", 2));
    // The barrier makes sure "twice", "gone" and JsContextClear have been handled before the
    // counts that must stay zero are checked.
    Barrier(opener);

    EXPECT_EQ(client_->CountOf("first"), 1u);
    // Setting a callback for a name that already has one leaves the first in place.
    EXPECT_EQ(client_->CountOf("second"), 0u) << "the first callback of a name stays";
    EXPECT_EQ(client_->CountOf("gone-called"), 0u);
    auto answers = client_->MessagesNamed("who-answer");
    EXPECT_EQ(answers[0].browser_id, opener->GetIdentifier());
    EXPECT_EQ(answers[0].arguments->GetString(0).ToString(), "opener");
    EXPECT_EQ(answers[1].browser_id, popup->GetIdentifier());
    EXPECT_EQ(answers[1].arguments->GetString(0).ToString(), "popup");
    EXPECT_EQ(client_->CountOf("clear-reached"), 0u);
    ASSERT_EQ(client_->CountOf("invoke-reached"), 1u);
    EXPECT_EQ(Describe(client_->MessagesNamed("invoke-reached")[0].arguments), "[s:nobody]");

    // The opener's new document drops the opener's callbacks only.
    size_t ready_again = client_->CountOf("page-ready");
    // The reload replaces the opener's document. The pop-up keeps its callback because the map is
    // kept per browser.
    opener->Reload();
    ASSERT_TRUE(client_->WaitForMessage("page-ready", ready_again + 1));
    opener->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("who"));
    popup->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("who"));
    // Only the pop-up can answer here. The barrier that follows gives an answer from the opener
    // time to arrive, so the size check would catch one.
    ASSERT_TRUE(client_->WaitForMessage("who-answer", 3));
    Barrier(opener);
    answers = client_->MessagesNamed("who-answer");
    ASSERT_EQ(answers.size(), 3u);
    // The third answer comes from the pop-up; the opener's callback went with its old document.
    EXPECT_EQ(answers[2].arguments->GetString(0).ToString(), "popup");
}

TEST_F(BridgeTest, CallbacksAndRegisteredFunctionsOfAReplacedPageAreNotCalled) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    Run(browser,
        "app.setMessageCallback('ping', function () { report('pong'); });"
        "function old() { report('old-called'); } register(old);");
    // The callback works on the first document, so its later silence comes from the reload and not
    // from a bad setup.
    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("ping"));
    ASSERT_TRUE(client_->WaitForMessage("pong"));

    size_t ready = client_->CountOf("page-ready");
    browser->Reload();
    ASSERT_TRUE(client_->WaitForMessage("page-ready", ready + 1));
    Run(browser, "function marker() { report('marker'); } register(marker);");

    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("ping"));
    SendJsInvoke(browser, "old", 0);
    SendJsInvoke(browser, "marker", 0);
    // "marker" is sent last, so once it arrives the earlier "ping" and "old" have been handled.
    ASSERT_TRUE(client_->WaitForMessage("marker"));
    EXPECT_EQ(client_->CountOf("pong"), 1u);
    // The function registered before the reload is not called, although its name was sent.
    EXPECT_EQ(client_->CountOf("old-called"), 0u);
}

TEST_F(BridgeTest, RegistrySlotsDecideWhatJsInvokeCalls) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    Run(browser,
        "function same() { report('same'); } register(same); register(same);"
        "var a = function twin() { report('twin', ['A']); };"
        "var b = function twin() { report('twin', ['B']); };"
        "register(a); register(b);"
        "function marker() { report('marker'); } register(marker);");
    SendJsInvoke(browser, "same", 0);
    SendJsInvoke(browser, "twin", 0);
    SendJsInvoke(browser, "marker", 0);
    ASSERT_TRUE(client_->WaitForMessage("marker", 1));
    // Registering the same function twice keeps one entry, so one invoke calls it once.
    EXPECT_EQ(client_->CountOf("same"), 1u) << "one entry for a function registered twice";
    ASSERT_EQ(client_->CountOf("twin"), 1u) << "exactly one of two functions of one name";
    // Of two functions that share the name "twin", the one registered first is the one kept.
    EXPECT_EQ(client_->MessagesNamed("twin")[0].arguments->GetString(0).ToString(), "A");

    // "regpre" empties the slot.
    Run(browser, "regpre(); register(marker);");
    SendJsInvoke(browser, "same", 0);
    SendJsInvoke(browser, "marker", 0);
    ASSERT_TRUE(client_->WaitForMessage("marker", 2));
    // After "regpre", "same" is no longer found; "marker" works only because it was registered
    // again.
    EXPECT_EQ(client_->CountOf("same"), 1u);

    // Slot 9 is no slot: nothing is recorded until a real slot is chosen.
    browser->SendProcessMessage(PID_RENDERER, Message("JsContextClear", {IntList(9)}));
    Run(browser, "function late() { report('late'); } register(late);");
    // Choosing slot 0 again brings back its entries ("marker" still answers), but not "late",
    // which was registered while slot 9 was chosen.
    browser->SendProcessMessage(PID_RENDERER, Message("JsContextClear", {IntList(0)}));
    SendJsInvoke(browser, "late", 0);
    SendJsInvoke(browser, "marker", 0);
    ASSERT_TRUE(client_->WaitForMessage("marker", 3));
    // "late" had never been recorded, so invoking it calls nothing.
    EXPECT_EQ(client_->CountOf("late"), 0u);
    Run(browser, "register(late);");
    SendJsInvoke(browser, "late", 0);
    // Registered with slot 0 chosen, "late" is found.
    ASSERT_TRUE(client_->WaitForMessage("late"));
}

TEST_F(BridgeTest, JsInvoke2CallsInTheChosenFrameWithEveryValueAsAStringLiteral) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url("frames.html"));
    ASSERT_TRUE(browser);
    ASSERT_TRUE(RunUntil([&] { return browser->GetFrame(CefString("right")) != nullptr; }));
    CefRefPtr<CefFrame> right = browser->GetFrame(CefString("right"));
    // Callers name a frame by the low 32 bits of its identifier.
    std::string right_id = std::to_string(static_cast<int32_t>(right->GetIdentifier()));

    // JsInvoke2 takes the function name, the count of values, the frame identifier as text (empty
    // for the main frame), then the values.
    SendJsInvoke2(browser, "called", 3, "", "a", "b");
    SendJsInvoke2(browser, "called", 1, "");
    SendJsInvoke2(browser, "called", 2, right_id.c_str(), "x");
    SendJsInvoke2(browser, "called", 2, "", "it's");
    SendJsInvoke2(browser, "called", 2, "", "');app.sendMessage('pwned',[]);('");
    SendJsInvoke2(browser, "called", 2, "", "back\\slash\nline\xE2\x80\xA8sep</script>");
    SendJsInvoke2(browser, "called();app.sendMessage", 2, "", "pwned");
    // An identifier that matches no frame, or text that is not a number, calls nothing: neither
    // shows in the expected calls.
    SendJsInvoke2(browser, "called", 2, "123456789", "no such frame");
    SendJsInvoke2(browser, "called", 2, "12x", "no number");
    SendJsInvoke2(browser, "called", 2, "", "end");
    // "end" is sent last and messages are handled in order, so once it arrives every earlier call
    // has been made or refused.
    ASSERT_TRUE(RunUntil([&] {
        auto calls = client_->MessagesNamed("called");
        return !calls.empty() && calls.back().arguments->GetString(1).ToString() == "end";
    }));
    std::vector<std::string> calls;
    for (const auto& m : client_->MessagesNamed("called")) {
        calls.push_back(Describe(m.arguments));
    }
    // Each value, with its quotes, backslash, newline, separator bytes or closing script tag,
    // arrives as the same text it was sent as. A name carrying extra script is not called.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "[s:main, s:a, s:b]",
                         "[s:main]",
                         "[s:right, s:x]",
                         "[s:main, s:it's]",
                         "[s:main, s:');app.sendMessage('pwned',[]);(']",
                         "[s:main, s:back\\slash\nline\xE2\x80\xA8sep</script>]",
                         "[s:main, s:end]",
                     }));
    // Neither a value nor a name made the page send a message of its own.
    EXPECT_EQ(client_->CountOf("pwned"), 0u);
}

TEST_F(BridgeTest, PagesOfAnotherOriginCannotUseTheBridge) {
    mirel::test::TestService::Options elsewhere;
    // A different loopback address gives the page another origin than the service's.
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    ASSERT_NE(foreign.BaseUrl(), service_.BaseUrl());
    CefRefPtr<CefBrowser> browser =
        runtime_->Open(client_, foreign.BaseUrl() + "/bridge/foreign.html");
    ASSERT_TRUE(browser);
    ASSERT_TRUE(RunUntil([&] {
        return !client_->titles.empty() && client_->titles.back().rfind("refused", 0) == 0;
    }));
    // The foreign page reports through its title, since the bridge is refused to it. The text is
    // the error the app object throws there.
    EXPECT_EQ(client_->titles.back(), "refused: The program does not serve this page");

    // Its registered function is not kept either; the marker (evaluated by
    // the program in the frame) shows the invoke before it was handled.
    SendJsInvoke(browser, "sneak", 0);
    SendJsInvoke2(browser, "marker", 1, "");
    // The title "marker" shows that the JsInvoke for "sneak", sent before it, has been handled.
    ASSERT_TRUE(RunUntil([&] { return client_->titles.back() == "marker"; }));
    for (const std::string& title : client_->titles) {
        EXPECT_NE(title, "sneak-called");
    }
    // The foreign page sent nothing through the bridge.
    EXPECT_EQ(client_->messages.size(), 0u);

    // The same browser back on the service (perhaps in another web process)
    // has the bridge again.
    browser->GetMainFrame()->LoadURL(Url("echo.html"));
    ASSERT_TRUE(client_->WaitForMessage("page-ready"));
    SendJsInvoke(browser, "done", 1, "back");
    ASSERT_TRUE(client_->WaitForMessage("done-called"));
    // The same browser, by identifier, has the bridge again once it is back on the service's
    // origin.
    EXPECT_EQ(client_->MessagesNamed("done-called")[0].browser_id, browser->GetIdentifier());
}

// A frame of another host that calls the bridge a million times gets a few
// lines in the web process's standard error, not one a call: where a session
// keeps that stream in a file, the frame would fill the disk.
TEST_F(BridgeTest, RefusalsOfAnotherOriginWriteABoundedNumberOfLines) {
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    // The web process started for the page writes into this file.
    const std::string path = home_.Root() + "/render-stderr.txt";
    // Owner-only, and closed in any child started by exec, so only the stderr copy made below
    // reaches a web process.
    const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // The test's own stderr is saved so it can be put back after the run.
    const int saved = dup(2);
    // From here on, file descriptor 2 is the file, and a web process started for the foreign page
    // inherits it as its standard error.
    dup2(file, 2);
    CefRefPtr<CefBrowser> browser =
        runtime_->Open(client_, foreign.BaseUrl() + "/bridge/foreign.html");
    // The loop runs only if the page opened and was refused, so that refusals are what fill the
    // stream.
    const bool looped =
        browser && RunUntil([&] {
            return !client_->titles.empty() && client_->titles.back().rfind("refused", 0) == 0;
        });
    if (looped) {
        browser->GetMainFrame()->ExecuteJavaScript(
            "for (let i = 0; i < 1000000; ++i) {"
            "  try { app.sendMessage('foreign-says', ['x'.repeat(500)]); } catch (e) {}"
            "}"
            "show('looped');",
            "", 0);
    }
    const bool done =
        looped && RunUntil([&] { return client_->titles.back() == "looped"; }, 120000);
    // Standard error is restored before any assertion, so a failure message is not written into
    // the file.
    dup2(saved, 2);
    close(saved);
    close(file);
    ASSERT_TRUE(done);

    std::ifstream lines(path);
    size_t refusals = 0;
    for (std::string line; std::getline(lines, line);) {
        refusals += line.find("page bridge refused") != std::string::npos ? 1 : 0;
    }
    // The refusals are logged at least once, but no more than 20 lines for a million refused
    // calls.
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, 20u);
}

TEST_F(BridgeTest, MalformedMessagesFromTheProgramAreRefusedAndThePageGoesOn) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    // A JsInvoke whose first argument is a plain string instead of a list.
    CefRefPtr<CefProcessMessage> flat = CefProcessMessage::Create("JsInvoke");
    flat->GetArgumentList()->SetString(0, "done");
    browser->SendProcessMessage(PID_RENDERER, flat);
    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("JsInvoke"));
    browser->SendProcessMessage(PID_RENDERER, Message("JsInvoke", {IntList(1)}));
    browser->SendProcessMessage(PID_RENDERER,
                                Message("JsInvoke", {StringList("done"), IntList(2)}));
    browser->SendProcessMessage(PID_RENDERER, Message("JsInvoke2", {IntList(1), StringList("")}));
    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("JsInvoke2"));
    browser->SendProcessMessage(PID_RENDERER, Message("JsContextClear", {StringList("x")}));
    browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("JsContextClear"));
    CefRefPtr<CefProcessMessage> deep = CefProcessMessage::Create("Nonsense");
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    // 40 levels of lists around an empty list, under a name no delegate knows.
    for (int i = 0; i < 40; ++i) {
        CefRefPtr<CefListValue> outer = CefListValue::Create();
        outer->SetList(0, inner);
        inner = outer;
    }
    deep->GetArgumentList()->SetList(0, inner);
    browser->SendProcessMessage(PID_RENDERER, deep);

    SendJsInvoke(browser, "done", 1, "still here");
    ASSERT_TRUE(client_->WaitForMessage("done-called"));
    // Only the last, well-formed JsInvoke called "done".
    EXPECT_EQ(client_->CountOf("done-called"), 1u) << "no malformed JsInvoke called anything";
    EXPECT_EQ(client_->MessagesNamed("done-called")[0].arguments->GetString(0).ToString(),
              "still here");
    // None of the malformed messages killed the web process.
    EXPECT_EQ(client_->terminated, 0);
}

TEST_F(BridgeTest, ARenderProcessThatDiesComesBackWithTheBridge) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    std::vector<int> processes = cef_test::WebProcessIds();
    ASSERT_FALSE(processes.empty());
    for (int pid : processes) {
        // Every web process is killed, not only the page's, so no process with the old state
        // survives.
        kill(pid, SIGKILL);
    }
    // The client counts each web process ending it is told of, and one ending is expected.
    ASSERT_TRUE(RunUntil([&] { return client_->terminated == 1; }));

    size_t ready = client_->CountOf("page-ready");
    // Loading again starts a new web process, where the page must get the bridge anew.
    browser->GetMainFrame()->LoadURL(Url("echo.html"));
    ASSERT_TRUE(client_->WaitForMessage("page-ready", ready + 1));
    SendJsInvoke(browser, "done", 1, "again");
    ASSERT_TRUE(client_->WaitForMessage("done-called"));
    EXPECT_EQ(client_->MessagesNamed("done-called")[0].arguments->GetString(0).ToString(), "again");
}

TEST_F(BridgeTest, FocusMovesReportWhetherTheFocusIsEditable) {
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    browser->GetHost()->SetFocus(true);
    const char* kFocused = "ClientRenderer.FocusedNodeChanged";
    // An editable field, so the first report is true.
    Run(browser, "document.getElementById('first').focus();");
    ASSERT_TRUE(client_->WaitForMessage(kFocused, 1));
    // Two moves in one script give a single report, false. One of the two moves therefore left
    // editability as it was and was not reported.
    Run(browser,
        "document.getElementById('second').focus();"
        "document.getElementById('button').focus();");
    ASSERT_TRUE(client_->WaitForMessage(kFocused, 2));
    Run(browser, "document.getElementById('first').focus();");
    ASSERT_TRUE(client_->WaitForMessage(kFocused, 3));
    // The barrier gives a late extra report the chance to arrive, so the exact list below would
    // catch it.
    Barrier(browser);
    std::vector<std::string> reports;
    for (const auto& m : client_->MessagesNamed(kFocused)) {
        reports.push_back(Describe(m.arguments));
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"[b:true]", "[b:false]", "[b:true]"}));
}

TEST_F(BridgeTest, UncaughtErrorsAreReportedWhenTheSettingsAskForThem) {
    CefSettings settings;
    // A nonzero stack size is what makes uncaught errors reach the program. Default settings would
    // leave them unreported.
    settings.uncaught_exception_stack_size = 10;
    Start(settings);
    CefRefPtr<CefBrowser> browser = OpenReady("error.html");
    ASSERT_TRUE(browser);
    browser->GetMainFrame()->ExecuteJavaScript("fail();", "", 0);
    ASSERT_TRUE(client_->WaitForMessage("exceptionHandleMsg"));
    CefRefPtr<CefListValue> arguments = client_->MessagesNamed("exceptionHandleMsg")[0].arguments;
    ASSERT_EQ(arguments->GetType(0), VTYPE_LIST);
    // The first argument is a list whose first string holds the report's text.
    std::string text = arguments->GetList(0)->GetString(0).ToString();
    EXPECT_NE(text.find("boom"), std::string::npos) << text;
    // The text ends with a fixed label, the line number 12, a newline and the page's address.
    std::string tail = "Js\xE8\xA1\x8C\xE5\x8F\xB7:12\n" + Url("error.html");
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
