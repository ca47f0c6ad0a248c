// Values, text and the wire format of process messages: no engine needed.

#include <gtest/gtest.h>

#include "platform/cef/cef_command_line.h"
#include "platform/cef/cef_process_message.h"
#include "platform/cef/common/wire.h"

namespace {

// The test checks three rules for inserting into lists and dictionaries. A value with no owner
// goes in as the same object. A value that is already owned, or whose insertion would form a
// cycle, goes in as a copy. Removing a value frees it again.
TEST(CefValues, AContainerOwnsWhatItGetsAndCopiesWhatIsOwnedOrWouldMakeACycle) {
    CefRefPtr<CefListValue> outer = CefListValue::Create();
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    // inner has no owner yet, so outer takes this very object rather than a copy, which the next
    // two checks rely on.
    ASSERT_TRUE(outer->SetList(0, inner));
    EXPECT_TRUE(inner->IsOwned());
    inner->SetInt(0, 7);  // still the same list: the change shows in outer
    EXPECT_EQ(outer->GetList(0)->GetInt(0), 7);

    // Owned elsewhere: a copy goes in.
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    // outer now owns inner, so dict receives a copy holding 7. The write of 8 below reaches only
    // outer's element, which gives 7 in dict and 8 in outer.
    ASSERT_TRUE(dict->SetList("a", inner));
    inner->SetInt(0, 8);
    EXPECT_EQ(dict->GetList("a")->GetInt(0), 7);
    EXPECT_EQ(outer->GetList(0)->GetInt(0), 8);

    // A list put into itself, or into what it contains, is copied: no cycles.
    CefRefPtr<CefListValue> self = CefListValue::Create();
    self->SetString(0, "x");
    // Putting self into itself would form a cycle, so slot 1 receives a copy taken before the
    // insert: one element, "x", in a different object.
    ASSERT_TRUE(self->SetList(1, self));
    EXPECT_EQ(self->GetList(1)->GetSize(), 1u);
    EXPECT_NE(self->GetList(1).get(), self.get());
    CefRefPtr<CefListValue> root = CefListValue::Create();
    CefRefPtr<CefListValue> child = CefListValue::Create();
    root->SetList(0, child);
    // root already holds child, so child receives a copy of root taken at this moment. That copy's
    // own child is still empty, which is why the nested size reads 0.
    ASSERT_TRUE(child->SetList(0, root));
    EXPECT_NE(child->GetList(0).get(), root.get());
    EXPECT_EQ(child->GetList(0)->GetList(0)->GetSize(), 0u) << "the copy is a snapshot";

    // Removing gives a value its freedom back.
    ASSERT_TRUE(outer->Remove(0));
    // With slot 0 removed, inner has no owner, so a later insert would take it without copying.
    EXPECT_FALSE(inner->IsOwned());
}

TEST(CefValues, ReadingMissingOrOtherTypesGivesDefaultsAndReceivedValuesAreReadOnly) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 3);
    list->SetDouble(1, 2.5);
    // Index 2 is skipped, so the list grows to four with a null in the gap.
    list->SetString(3, "text");
    EXPECT_EQ(list->GetSize(), 4u);
    EXPECT_EQ(list->GetType(2), VTYPE_NULL) << "setting past the end fills with nulls";
    // Index 9 lies past the size of 4, so no type is reported, unlike the null filling index 2.
    EXPECT_EQ(list->GetType(9), VTYPE_INVALID);
    // Conversion goes one way only: an int reads as a double, but a double does not read as an
    // int.
    EXPECT_EQ(list->GetInt(1), 0) << "a double is no int";
    EXPECT_EQ(list->GetDouble(0), 3.0) << "an int reads as a double";
    EXPECT_EQ(list->GetString(0).ToString(), "");
    EXPECT_EQ(list->GetList(3), nullptr);
    // A negative index gives the default on reads and fails on writes.
    EXPECT_EQ(list->GetString(-1).ToString(), "");
    EXPECT_FALSE(list->SetInt(-1, 1));
    EXPECT_FALSE(list->SetSize(CefListValue::kMaxSize + 1));
    // Setting index kMaxSize would need kMaxSize + 1 elements, so it fails as SetSize does.
    EXPECT_FALSE(list->SetBool(static_cast<int>(CefListValue::kMaxSize), true));

    // A received message's arguments refuse writes; only a Copy of the message gives a writable
    // list.
    CefRefPtr<CefProcessMessage> received = CefProcessMessage::CreateReceived("m", list->Copy());
    EXPECT_TRUE(received->IsReadOnly());
    EXPECT_FALSE(received->GetArgumentList()->SetInt(0, 1));
    EXPECT_TRUE(received->Copy()->GetArgumentList()->SetInt(0, 1)) << "a copy can be changed";
}

TEST(CefValues, MessagesCrossTheWireWhole) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("na\xE4\xB8\xAD\0me");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetNull(0);
    args->SetBool(1, true);
    args->SetInt(2, -5);
    args->SetDouble(3, 0.125);
    // The explicit length keeps the embedded zero byte, which a plain char pointer would cut off.
    args->SetString(4, std::string("a\0b", 3));
    const unsigned char bytes[] = {0, 1, 255};
    args->SetBinary(5, CefBinaryValue::Create(bytes, sizeof bytes));
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetString("key", "value");
    dict->SetList("list", CefListValue::Create());
    args->SetDictionary(6, dict);
    CefRefPtr<CefListValue> nested = CefListValue::Create();
    nested->SetString(0, "\xF0\x9F\x98\x80");
    args->SetList(7, nested);

    // Sinking turns the floating reference into one owned here, so the unref below frees it.
    GVariant* encoded = g_variant_ref_sink(cef_wire::EncodeMessage(*message, 0x300005));
    ASSERT_NE(encoded, nullptr);
    // What crosses the process boundary is the serialised form.
    GBytes* data = g_variant_get_data_as_bytes(encoded);
    // With the last argument FALSE, GLib checks the raw bytes before use, as it would for data
    // from another process.
    GVariant* arrived =
        g_variant_ref_sink(g_variant_new_from_bytes(g_variant_get_type(encoded), data, FALSE));
    CefRefPtr<CefProcessMessage> decoded = cef_wire::DecodeMessage(arrived);
    // The decoded message is read only after these releases, so it must not rely on the variant or
    // its bytes.
    g_variant_unref(arrived);
    g_bytes_unref(data);
    g_variant_unref(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetName(), message->GetName());
    EXPECT_EQ(decoded->GetSenderFrameId(), 0x300005) << "the sending frame travels with it";
    EXPECT_EQ(message->GetSenderFrameId(), 0) << "a message made here names no frame";
    CefRefPtr<CefListValue> got = decoded->GetArgumentList();
    ASSERT_EQ(got->GetSize(), 8u);
    EXPECT_EQ(got->GetType(0), VTYPE_NULL);
    EXPECT_TRUE(got->GetBool(1));
    EXPECT_EQ(got->GetInt(2), -5);
    EXPECT_EQ(got->GetDouble(3), 0.125);
    EXPECT_EQ(got->GetString(4).ToString(), std::string("a\0b", 3));
    ASSERT_EQ(got->GetBinary(5)->GetSize(), 3u);
    EXPECT_EQ(got->GetBinary(5)->bytes(), std::vector<unsigned char>(bytes, bytes + 3));
    EXPECT_EQ(got->GetDictionary(6)->GetString("key").ToString(), "value");
    EXPECT_EQ(got->GetDictionary(6)->GetType("list"), VTYPE_LIST);
    EXPECT_EQ(got->GetList(7)->GetString(0).ToString(), "\xF0\x9F\x98\x80");
    // Decoded arguments are read-only, like those of a received message.
    EXPECT_TRUE(got->IsReadOnly());
}

TEST(CefValues, TooDeepOrMalformedMessagesAreNeitherSentNorAccepted) {
    CefRefPtr<CefProcessMessage> deep = CefProcessMessage::Create("deep");
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    // kMaxDepth + 2 wraps, plus the argument list itself, go past the limit however the levels are
    // counted.
    for (int i = 0; i < cef_wire::kMaxDepth + 2; ++i) {
        CefRefPtr<CefListValue> outer = CefListValue::Create();
        outer->SetList(0, inner);
        inner = outer;
    }
    deep->GetArgumentList()->SetList(0, inner);
    // Encoding refuses the over-deep message and returns null instead of a partial result.
    EXPECT_EQ(cef_wire::EncodeMessage(*deep), nullptr);

    // Each label is printed beside the sample at the same index when that sample is wrongly
    // accepted.
    const char* malformed[] = {"(ay)", "(ayai)", "(ayav)", "uint32 in av", "negative sender"};
    GVariant* samples[] = {
        g_variant_new("(@ay)", cef_wire::Bytes("x")),
        g_variant_new("(@ay@ai)", cef_wire::Bytes("x"),
                      g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)),
        // Without the sender a message cannot tell whose it is.
        g_variant_new_parsed("(@ay [], @av [])"),
        // A value of a type the wire does not use.
        g_variant_new_parsed("(@ay [], [<uint32 5>], int64 0)"),
        g_variant_new_parsed("(@ay [], @av [], int64 -1)"),
    };
    // The count of 5 matches the length of both arrays.
    for (size_t i = 0; i < 5; ++i) {
        // Each sample starts floating; sinking it lets the unref after decoding free it.
        g_variant_ref_sink(samples[i]);
        EXPECT_EQ(cef_wire::DecodeMessage(samples[i]), nullptr) << malformed[i];
        g_variant_unref(samples[i]);
    }
    EXPECT_EQ(cef_wire::DecodeMessage(nullptr), nullptr);
}

TEST(CefText, ConversionsKeepTextAndReplaceWhatIsNotText) {
    EXPECT_EQ(CefString(L"中文\U0001F600").ToString(), "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80");
    EXPECT_EQ(CefString("\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80").ToWString(), L"中文\U0001F600");
    // The literal is split so that the hex escape stops at FF instead of swallowing the b. FF
    // cannot begin a UTF-8 sequence, so it becomes one replacement character.
    EXPECT_EQ(CefString("a\xFF"
                        "b")
                  .ToWString(),
              L"a\uFFFDb");
    EXPECT_EQ(CefString("\xE4\xB8z").ToWString(), L"\uFFFDz") << "a cut sequence is one";
    // Each byte of an overlong form is replaced on its own, giving two replacement characters,
    // unlike the cut sequence above.
    EXPECT_EQ(CefString("\xC0\xAF").ToWString(), L"\uFFFD\uFFFD") << "an overlong form";
    std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    // A lone surrogate is not text, so it becomes the three-byte UTF-8 form of U+FFFD.
    EXPECT_EQ(CefString(surrogate).ToString(), "\xEF\xBF\xBD");
    EXPECT_EQ(CefString(L"\xD83D\xDE00").ToString(), "\xF0\x9F\x98\x80") << "a pair is one";
    // The valid U+FFFD already in the input is kept. The stray FF and the cut tail each add one
    // more, giving three in all.
    EXPECT_EQ(cef_text::MakeValidUtf8("ok\xFF\xEF\xBF\xBD\xE4\xB8"),
              "ok\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // CefString converts implicitly to both string kinds.
    std::wstring wide = CefString("x");
    std::string narrow = CefString(L"y");
    EXPECT_EQ(wide, L"x");
    EXPECT_EQ(narrow, "y");
}

TEST(CefCommandLineTest, SwitchesAndArguments) {
    // The "--" ends switch parsing, so "--late" stays an argument. The url value keeps everything
    // after its first "=".
    const char* argv[] = {"prog", "--url=http://x/?a=b", "--flag", "plain", "--", "--late"};
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(6, argv);
    EXPECT_EQ(line->GetProgram().ToString(), "prog");
    EXPECT_EQ(line->GetSwitchValue("url").ToString(), "http://x/?a=b");
    EXPECT_TRUE(line->HasSwitch("flag"));
    EXPECT_FALSE(line->HasSwitch("late"));
    CefCommandLine::ArgumentList arguments;
    line->GetArguments(arguments);
    // Only "plain" and "--late" count as arguments; the program and the switches are excluded.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].ToString(), "plain");
    EXPECT_EQ(arguments[1].ToString(), "--late");
}

}  // namespace
