// The bridge's text rules, without an engine: how a JsInvoke2 call is
// written, and which arguments a message row takes. (Which addresses are the
// service's: the origin parser's tests in common/net.)

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "desk/browser/js_invoke.h"
#include "desk/browser/message_table.h"

namespace {

// BuildInvokeScript writes the function path and then each argument as one single-quoted literal.
// Quotes and backslashes are escaped. Newline, carriage return, '<' and '>' become hex escapes, so
// "</script>" turns into "\x3c/script\x3e" and no raw closing tag appears in the script. A
// function path that is not plain dotted identifiers yields an empty string rather than a call.
TEST(BuildInvokeScript, EveryValueBecomesOneStringLiteral) {
    using OslTools::JsInvoke::BuildInvokeScript;
    EXPECT_EQ(BuildInvokeScript("f", {"a", "b"}), "f('a','b')");
    EXPECT_EQ(BuildInvokeScript("f", {}), "f()");
    EXPECT_EQ(BuildInvokeScript("page.api.f", {"x"}), "page.api.f('x')");
    EXPECT_EQ(BuildInvokeScript("f", {"it's"}), "f('it\\'s')");
    EXPECT_EQ(BuildInvokeScript("f", {"C:\\dl\\"}), "f('C:\\\\dl\\\\')");
    EXPECT_EQ(BuildInvokeScript("f", {"a\nb\r\"</script>"}),
              "f('a\\x0ab\\x0d\\\"\\x3c/script\\x3e')");
    EXPECT_EQ(BuildInvokeScript("f", {"\xE2\x80\xA8"}), "f('\\u2028')");
    // The explicit length 3 keeps the NUL inside the string; built from a plain literal, the
    // string would end at "a".
    EXPECT_EQ(BuildInvokeScript("f", {std::string("a\0b", 3)}), "f('a\\x00b')");
    EXPECT_EQ(BuildInvokeScript("f", {"\xFF"}), "f('\xEF\xBF\xBD')") << "not UTF-8: replaced";
    // Each of these is rejected: empty names, call syntax, statements, a leading digit, empty
    // dotted parts, spaces and brackets.
    for (const char* bad : {"", "f()", "f;g", "1f", "f.", ".f", "f g", "a['b']"}) {
        EXPECT_EQ(BuildInvokeScript(bad, {"x"}), "") << bad;
    }
}

// A frame is named by its identifier in decimal and nothing else: what
// follows a NUL inside the text is no part of a number.
TEST(ParseFrameId, OnlyAWholeNumberOf64BitsNamesAFrame) {
    using OslTools::JsInvoke::ParseFrameId;
    EXPECT_EQ(ParseFrameId("12"), 12);
    // The whole signed 64-bit range is accepted, down to its minimum.
    EXPECT_EQ(ParseFrameId("-9223372036854775808"), INT64_MIN);
    // "9223372036854775808" is one past the largest int64, so it overflows and is refused. "12\0x"
    // is built with length 4 so that the NUL and "x" stay in the text.
    for (const std::string& bad : {std::string(), std::string("12x"), std::string("12\0x", 4),
                                   std::string("9223372036854775808"), std::string("x12")}) {
        EXPECT_FALSE(ParseFrameId(bad).has_value()) << bad;
    }
}

// Arguments by letter: s text, i whole number, b bool, d 2.5, n null,
// l empty list, S list holding a text, I list holding a whole number.
CefRefPtr<CefListValue> Arguments(const std::string& kinds) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int at = static_cast<int>(i);
        // A fresh inner list is made for each position but attached only for 'S', 'I' and the
        // default case. The default covers 'l' as an empty list, and any other letter too.
        CefRefPtr<CefListValue> inner = CefListValue::Create();
        switch (kinds[i]) {
            case 's':
                list->SetString(at, "x");
                break;
            case 'i':
                list->SetInt(at, 1);
                break;
            case 'b':
                list->SetBool(at, true);
                break;
            case 'd':
                list->SetDouble(at, 2.5);
                break;
            case 'n':
                list->SetNull(at);
                break;
            case 'S':
                inner->SetString(0, "x");
                list->SetList(at, inner);
                break;
            case 'I':
                inner->SetInt(0, 1);
                list->SetList(at, inner);
                break;
            default:
                list->SetList(at, inner);
                break;
        }
    }
    return list;
}

// A signature has one letter per argument. '|' starts the optional ones, and '*' repeats the
// letter before it any number of times. For example, "|iis" takes "", "ii" or "iis", but not
// "iiss". A double slot takes a whole number, but not the reverse. 'l' takes a list of any
// content, and 'v' takes any kind.
TEST(ArgumentCheck, CountsAndKindsOfEachRow) {
    struct Case {
        const char* signature;
        const char* arguments;
        bool fits;
    } cases[] = {
        {"sss", "sss", true},      {"sss", "ss", false},    {"sss", "ssss", false},
        {"sss", "sis", false},     {"|iis", "", true},      {"|iis", "ii", true},
        {"|iis", "iis", true},     {"|iis", "iiss", false}, {"|iis", "s", false},
        {"d", "i", true},          {"d", "d", true},        {"i", "d", false},
        {"b", "b", true},          {"b", "s", false},       {"S|S*", "S", true},
        {"S|S*", "SSSS", true},    {"S|S*", "", false},     {"S|S*", "SSl", false},
        {"S|S*", "SI", false},     {"SS|S*", "S", false},   {"I", "I", true},
        {"I", "S", false},         {"l", "S", true},        {"|v*", "", true},
        {"|v*", "sibdnlSI", true}, {"", "", true},          {"", "s", false},
    };
    for (const Case& c : cases) {
        ArgumentCheck check(c.signature);
        // Asserting the signature parses first keeps a typo in the table from passing as an
        // expected misfit.
        ASSERT_TRUE(check.valid()) << c.signature;
        EXPECT_EQ(check.Check(Arguments(c.arguments)).empty(), c.fits)
            << c.signature << " with " << c.arguments;
    }
    // Arguments are counted from zero: in "ss" checked against "si", the second one, argument 1,
    // fails.
    EXPECT_EQ(ArgumentCheck("si").Check(Arguments("ss")), "argument 1 is not a whole number");
    EXPECT_TRUE(ArgumentCheck("|s").Check(nullptr).empty()) << "no list: no arguments";
    // These are refused: an unknown letter, '*' with no letter before it or doubled, a second '|'
    // and a trailing '|'.
    for (const char* bad : {"x", "s*s", "*", "s**", "s||i", "s|i|"}) {
        EXPECT_FALSE(ArgumentCheck(bad).valid()) << bad;
    }
}

// Dispatch returns nullopt for a name it does not know. For a known name it returns the handler's
// result when the arguments fit. It returns true without calling the handler when they are
// refused.
TEST(MessageTable, ExactNamesCheckedArgumentsAndUnknownNamesLeftAlone) {
    MessageTable<int> table;
    int calls = 0;
    auto count = [&calls](const int& answer) {
        ++calls;
        return answer != 0;
    };
    ASSERT_TRUE(table.Add("login", "|i", count));
    // A signature that fails to parse registers nothing.
    EXPECT_FALSE(table.Add("bad", "q", count)) << "a signature that does not parse";
    EXPECT_FALSE(table.Has("bad"));

    EXPECT_EQ(table.Dispatch("login", Arguments("i"), 1), std::optional<bool>(true));
    EXPECT_EQ(table.Dispatch("login", Arguments(""), 0), std::optional<bool>(false));
    EXPECT_EQ(calls, 2);
    // calls stays at 2, so the refused row never reached the handler.
    EXPECT_EQ(table.Dispatch("login", Arguments("s"), 0), std::optional<bool>(true))
        << "refused: taken, and no further";
    // Names match exactly: a different case or a trailing space counts as unknown.
    EXPECT_EQ(table.Dispatch("Login", Arguments("i"), 1), std::nullopt);
    EXPECT_EQ(table.Dispatch("login ", Arguments("i"), 1), std::nullopt);
    EXPECT_EQ(calls, 2);

    // A page's table reads misfits as empty or 0 and refuses nothing.
    MessageTable<int> pages(ArgumentReading::kAsSent);
    ASSERT_TRUE(pages.Add("login", "|i", count));
    // Each of the five misfits reaches the handler with answer 0, which returns false. calls goes
    // from 2 to 7.
    for (const char* misfit : {"s", "n", "d", "ii", "lSs"}) {
        EXPECT_EQ(pages.Dispatch("login", Arguments(misfit), 0), std::optional<bool>(false))
            << misfit;
    }
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(pages.Dispatch("Login", Arguments("i"), 1), std::nullopt);
}

}  // namespace
