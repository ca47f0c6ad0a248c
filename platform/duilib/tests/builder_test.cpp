// The skin builder against skins that are wrong: includes that come back to
// themselves, skins nested without end, unknown elements and attributes,
// numbers that do not read. Each is reported (file, control, attribute) and
// left out, and the rest of the skin is built.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/duilib/skin_shape.h"
#include "platform/duilib/tests/kit_fixture.h"
#include "platform/duilib/ui_text.h"
#include "platform/tinyxml/tests/tree_shape.h"

using namespace DuiLib;

namespace kittest {
namespace {

class Builder : public Kit {
protected:
    // Builds the skin into the manager; the root goes before the manager.
    CControlUI* Build(const std::wstring& skin, IDialogBuilderCallback* callback = nullptr) {
        CDialogBuilder builder;
        root_.reset(builder.Create(STRINGorID(skin.c_str()), nullptr, callback, &pm_));
        return root_.get();
    }

    Reports reports_;
    CPaintManagerUI pm_;
    std::unique_ptr<CControlUI> root_;
};

TEST_F(Builder, ASkinThatIncludesItselfIsBuiltOnceAndTheRefusalNamesTheFile) {
    CControlUI* root = Build(L"self.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(pm_.FindSubControlByName(root, L"after"), nullptr);
    ASSERT_EQ(reports_.seen.size(), 1u);
    const SkinReport& report = reports_.seen[0];
    EXPECT_EQ(report.problem, SkinProblem::kIncludeRefused);
    EXPECT_EQ(report.file, L"self.xml");
    EXPECT_EQ(report.control, L"Include");
    EXPECT_EQ(report.value, L"self.xml");
}

TEST_F(Builder, ACycleThroughAnotherSkinIsRefusedWhereItCloses) {
    CControlUI* root = Build(L"cycle_a.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(pm_.FindSubControlByName(root, L"b"), nullptr);
    ASSERT_EQ(reports_.seen.size(), 1u);
    EXPECT_EQ(reports_.seen[0].problem, SkinProblem::kIncludeRefused);
    EXPECT_EQ(reports_.seen[0].file, L"cycle_b.xml");
    EXPECT_EQ(reports_.seen[0].value, L"cycle_a.xml");
}

// A control whose builder callback builds a skin holding the same control:
// no file repeats, so only the depth bound ends it.
class Nester : public IDialogBuilderCallback {
public:
    explicit Nester(CPaintManagerUI* pm) : pm_(pm) {}
    int made = 0;
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        if (std::wcscmp(pstrClass, L"Nest") != 0)
            return nullptr;
        ++made;
        CDialogBuilder inner;
        return inner.Create(L"<VerticalLayout><Nest /></VerticalLayout>", nullptr, this, pm_);
    }

private:
    CPaintManagerUI* pm_;
};

TEST_F(Builder, SkinsNestedWithoutEndStopAtTheDepthBound) {
    Nester nester(&pm_);
    ASSERT_NE(Build(L"<Window><VerticalLayout><Nest /></VerticalLayout></Window>", &nester),
              nullptr);
    EXPECT_GT(nester.made, 1);
    EXPECT_LT(nester.made, 64);
    EXPECT_EQ(reports_.Count(SkinProblem::kIncludeRefused), 1);
}

// Elements nested ten thousand deep would overflow the stack inside TinyXML,
// and tens of thousands of attributes on one element take minutes: both are
// refused before TinyXML reads them, with the reason.
TEST_F(Builder, SkinsBeyondTheElementBoundsAreRefusedBeforeTheyAreParsed) {
    std::wstring deep = L"<Window>";
    for (int i = 0; i < 10000; ++i) {
        deep += L"<VerticalLayout>";
    }
    std::wstring many = L"<Window><VerticalLayout";
    for (int i = 0; i < 32809; ++i) {
        many += L" a" + std::to_wstring(i) + L"=\"1\"";
    }
    many += L" /></Window>";
    struct Case {
        std::wstring skin;
        const wchar_t* error;
    };
    const Case cases[] = {
        {deep, L"skin refused, its elements nest deeper than 16"},
        {many, L"skin refused, an element carries more than 64 attributes"},
    };
    for (const Case& c : cases) {
        CDialogBuilder builder;
        EXPECT_EQ(builder.Create(STRINGorID(c.skin.c_str()), nullptr, nullptr, &pm_), nullptr);
        const std::wstring error = builder.GetLastErrorMessage();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << ToUtf8(error);
    }
}

// What is no element is not counted: comments, CDATA, quoted values, and
// elements that close themselves or close before the next opens.
TEST(SkinShapeReading, CountsOnlyWhatNests) {
    std::string siblings = "<Window>";
    std::string quoted = "<Window>";
    for (int i = 0; i < 100; ++i) {
        siblings += "<Label /><Button></Button>";
        quoted += "<!-- <a> --><![CDATA[<b>]]><Label text=\"<c> = '>'\" />";
    }
    EXPECT_EQ(ReadSkinShape(siblings + "</Window>"), SkinShape::kFits);
    EXPECT_EQ(ReadSkinShape(quoted + "</Window>"), SkinShape::kFits);
    std::string nested;
    for (int i = 0; i < kMaxSkinElementDepth + 1; ++i) {
        nested += "<a>";
    }
    EXPECT_EQ(ReadSkinShape(nested), SkinShape::kTooDeep);
    EXPECT_EQ(ReadSkinShape(nested.substr(3)), SkinShape::kFits);
    // End tags before any element end no level of what follows.
    std::string stray;
    for (int i = 0; i < 100; ++i) {
        stray += "</a>";
    }
    EXPECT_EQ(ReadSkinShape(stray + nested), SkinShape::kTooDeep);
}

// Skins whose text reads one way byte by byte and another way to TinyXML: a
// declaration whose quoted value holds ">" and "<!--", a character reference
// that runs over a quote and markup to the next ";", and the first byte of a
// character that TinyXML takes together with the quote (or the zero byte)
// after it. Each hides from a plain reading what follows it; the check reads
// it as TinyXML does.
TEST_F(Builder, WhatTinyXmlReadsIsCountedHoweverTheTextHidesIt) {
    auto nested = [](int levels) {
        std::string inner;
        for (int i = 0; i < levels; ++i) inner += "<Control>";
        for (int i = 0; i < levels; ++i) inner += "</Control>";
        return inner;
    };
    auto attributes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
        return text;
    };
    struct Case {
        const char* name;
        std::function<std::string(int)> skin;  // with that many levels or attributes
        SkinShape beyond;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"a declaration's quoted value",
         [&](int n) { return "<?xml version=\"><!--\"?><Window>" + nested(n) + "</Window>"; },
         SkinShape::kTooDeep, L"skin refused, its elements nest deeper than 16"},
        {"a character reference over a quote",
         [&](int n) { return "<Window b=\"&#x\"><!--x1;\">" + nested(n) + "</Window>"; },
         SkinShape::kTooDeep, L"skin refused, its elements nest deeper than 16"},
        {"a first byte with the quote after it",
         [&](int n) {
             return "<Window><Control b=\"\xE4\"><!--\"" + attributes(n) + " /></Window>";
         },
         SkinShape::kTooManyAttributes,
         L"skin refused, an element carries more than 64 attributes"},
        {"a first byte that steps over a zero byte",
         [&](int n) {
             return "<Window b=\"\xF0\"" + std::string(1, '\0') + "x\">" + nested(n) + "</Window>";
         },
         SkinShape::kTooDeep, L"skin refused, its elements nest deeper than 16"},
        {"a stack's worth of levels behind a declaration",
         [&](int n) {
             return "<?xml version=\"><!--\"?><Window>" +
                    nested(n < kMaxSkinElementDepth ? n : 25000) + "</Window>";
         },
         SkinShape::kTooDeep, L"skin refused, its elements nest deeper than 16"},
    };
    const std::string folder = ::testing::TempDir() + "skin_shape_" + std::to_string(getpid());
    ASSERT_TRUE(std::filesystem::create_directories(folder) ||
                std::filesystem::is_directory(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Within the bounds TinyXML finds every level and attribute the text
        // hides, and the check lets the skin through.
        const bool deep = c.beyond == SkinShape::kTooDeep;
        const int within = deep ? kMaxSkinElementDepth - 1 : kMaxSkinAttributes - 1;
        const tinyxml_test::TreeShape shape =
            tinyxml_test::TinyXmlShape(c.skin(within), TIXML_ENCODING_UTF8);
        EXPECT_EQ(deep ? shape.depth : shape.attributes, within + 1);
        EXPECT_EQ(ReadSkinShape(c.skin(within)), SkinShape::kFits);
        // Past them, the skin file is refused before TinyXML parses it.
        const std::string beyond = c.skin(deep ? kMaxSkinElementDepth + 2 : kMaxSkinAttributes + 2);
        EXPECT_EQ(ReadSkinShape(beyond), c.beyond);
        const std::string path = folder + "/hidden.xml";
        std::ofstream(path, std::ios::binary) << beyond;
        CDialogBuilder builder;
        const std::wstring file = FromUtf8(path.c_str());
        EXPECT_EQ(builder.Create(STRINGorID(file.c_str()), nullptr, nullptr, &pm_), nullptr);
        EXPECT_EQ(builder.GetLastErrorMessage().rfind(c.error, 0), 0u)
            << ToUtf8(builder.GetLastErrorMessage());
    }
    std::filesystem::remove_all(folder);
}

TEST_F(Builder, AnIncludeRepeatedIntoAParentAddsEachCopyOnce) {
    CControlUI* root = Build(
        L"<Window><VerticalLayout><Include source=\"part.xml\" count=\"2\" /></VerticalLayout>"
        L"</Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<CContainerUI*>(root)->GetCount(), 2);
    EXPECT_TRUE(reports_.seen.empty());
}

TEST_F(Builder, EverythingLeftOutIsReportedWithItsControlAndAttribute) {
    struct Case {
        const wchar_t* body;  // inside <Window ...>
        const wchar_t* window_attributes;
        SkinProblem problem;
        const wchar_t* control;
        const wchar_t* attribute;
    } cases[] = {
        {L"<Control width=\"12px\" />", L"", SkinProblem::kBadValue, L"Control", L"width"},
        {L"<Control height=\"-4\" />", L"", SkinProblem::kBadValue, L"Control", L"height"},
        {L"<Control width=\"99999999999\" />", L"", SkinProblem::kBadValue, L"Control", L"width"},
        {L"<Control bkcolor=\"#12345\" />", L"", SkinProblem::kBadValue, L"Control", L"bkcolor"},
        {L"<Control pos=\"1,2,3\" />", L"", SkinProblem::kBadValue, L"Control", L"pos"},
        {L"<Control padding=\"1,2,3,4,5\" />", L"", SkinProblem::kBadValue, L"Control", L"padding"},
        {L"<Label font=\"x\" />", L"", SkinProblem::kBadValue, L"Label", L"font"},
        {L"<TileLayout columns=\"0\" />", L"", SkinProblem::kBadValue, L"TileLayout", L"columns"},
        {L"<List itemtextcolor=\"red\" />", L"", SkinProblem::kBadValue, L"List", L"itemtextcolor"},
        {L"<ScrollBar thumbcolor=\"#GG000000\" />", L"", SkinProblem::kBadValue, L"ScrollBar",
         L"thumbcolor"},
        {L"<Button normalimage=\"file='a.png' source='0,0,x,1'\" />", L"", SkinProblem::kBadValue,
         L"Button", L"normalimage"},
        {L"<Control colour=\"#FF000000\" />", L"", SkinProblem::kUnknownAttribute, L"Control",
         L"colour"},
        {L"<Blink />", L"", SkinProblem::kUnknownTag, L"Blink", L""},
        {L"<Control />", L"alpha=\"300\"", SkinProblem::kBadValue, L"Window", L"alpha"},
        {L"<Control />", L"sizes=\"1,1\"", SkinProblem::kUnknownAttribute, L"Window", L"sizes"},
        {L"<Font name=\"x\" size=\"big\" /><Control />", L"", SkinProblem::kBadValue, L"Font",
         L"size"},
        {L"<Font name=\"x\" weight=\"bold\" /><Control />", L"", SkinProblem::kUnknownAttribute,
         L"Font", L"weight"},
        {L"<VerticalLayout><Font name=\"x\" /></VerticalLayout>", L"", SkinProblem::kMisplaced,
         L"Font", L""},
        {L"<Label><Control /></Label>", L"", SkinProblem::kMisplaced, L"Control", L""},
        {L"<Control /><Control name=\"second\" />", L"", SkinProblem::kMisplaced, L"Control", L""},
        {L"<Include /><Control />", L"", SkinProblem::kBadValue, L"Include", L"source"},
        {L"<VerticalLayout><Include source=\"nosuch.xml\" /></VerticalLayout>", L"",
         SkinProblem::kBadValue, L"Include", L"source"},
    };
    for (const Case& c : cases) {
        std::wstring skin =
            std::wstring(L"<Window ") + c.window_attributes + L">" + c.body + L"</Window>";
        SCOPED_TRACE(std::string(skin.begin(), skin.end()));
        reports_.seen.clear();
        Build(skin);
        ASSERT_EQ(reports_.seen.size(), 1u);
        const SkinReport& report = reports_.seen[0];
        EXPECT_EQ(report.problem, c.problem);
        EXPECT_EQ(report.file, L"");  // built from text
        EXPECT_EQ(report.control, c.control);
        EXPECT_EQ(report.attribute, c.attribute);
    }
}

TEST_F(Builder, ABadNumberLeavesTheAttributeAsItWas) {
    CControlUI* root = Build(
        L"<Window size=\"320,200\" mininfo=\"1,x\"><Control width=\"30\" height=\"12px\" "
        L"bkcolor=\"#zz\" bordersize=\"2\" leftbordersize=\"-1\" /></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetFixedWidth(), 30);
    EXPECT_EQ(root->GetFixedHeight(), 0);
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBorderSize().left, 2);
    EXPECT_EQ(pm_.GetInitSize().cx, 320);
    EXPECT_EQ(pm_.GetMinInfo().cx, 0);
    EXPECT_EQ(reports_.Count(SkinProblem::kBadValue), 4);
}

TEST_F(Builder, AnAttributeSetByTheProgramIsReportedWithTheControlsClass) {
    CButtonUI button;
    button.SetName(L"ok");
    button.SetAttribute(L"nosuch", L"1");
    ASSERT_EQ(reports_.seen.size(), 1u);
    EXPECT_EQ(reports_.seen[0].file, L"");
    EXPECT_EQ(reports_.seen[0].control, L"ButtonUI");
    EXPECT_EQ(reports_.seen[0].name, L"ok");
    EXPECT_EQ(reports_.seen[0].attribute, L"nosuch");
}

TEST_F(Builder, TheKitsOwnTestSkinsBuildWithoutAReport) {
    for (const wchar_t* skin : {L"layout.xml", L"controls.xml", L"scroll.xml", L"part.xml"}) {
        EXPECT_NE(Build(skin), nullptr);
    }
    CMenuWnd menu;  // makes the menu skin's own elements, as when it opens
    EXPECT_NE(Build(L"menu.xml", &menu), nullptr);
    EXPECT_TRUE(reports_.seen.empty());
}

TEST(SkinText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"ab\xF0", L"ab\xFFFD"},  // a four-byte lead at the end
        {"\xE6\x96", L"\xFFFD"},  // a cut three-byte sequence is one character
        {"x\xFFy", L"x\xFFFDy"},        {"\xE8\xAF\xAD\xE6\x96\x87", L"语文"},
        {std::string("a\0b", 3), L"a"},
    };
    for (const auto& c : cases) {
        // On the heap, so reading past the end is seen.
        auto bytes = std::make_unique<char[]>(c.bytes.size() + 1);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
        EXPECT_EQ(FromUtf8(bytes.get()), c.text);
        EXPECT_EQ(FromUtf8(bytes.get(), static_cast<long>(c.bytes.size())), c.text);
    }
}

// A text and what it reads as; nothing when it does not read.
template <typename T>
struct Reading {
    const wchar_t* text;
    std::optional<T> value;
};

TEST(CheckedNumbers, AreReadWholeAndWithinTheirRange) {
    const Reading<int> ints[] = {
        {L"12", 12}, {L" 12 ", 12}, {L"-3", -3},   {L"+4", 4},          {L"12px", {}},
        {L"", {}},   {L"1 2", {}},  {L"0x10", {}}, {L"2147483648", {}}, {L"-2147483648", INT_MIN},
    };
    for (const auto& c : ints) EXPECT_EQ(ReadInt(c.text), c.value) << c.text;
    EXPECT_EQ(ReadInt(L"256", 0, 255), std::nullopt);
    EXPECT_EQ(ReadInt(nullptr), std::nullopt);

    const Reading<DWORD> colors[] = {
        {L"#80112233", 0x80112233u},
        {L"#112233", 0xFF112233u},
        {L"0xFF00FF00", 0xFF00FF00u},
        {L"112233", {}},
        {L"#12345", {}},
        {L"#1234567", {}},
        {L"#FF11223344", {}},
        {L"#GG112233", {}},
        {L"#", {}},
    };
    for (const auto& c : colors) EXPECT_EQ(ReadColor(c.text), c.value) << c.text;

    const Reading<LONG> rect_tops[] = {
        {L"1,2,3,4", 2},   {L" 1 , -2 ,3, 4 ", -2}, {L"1,2,3", {}},
        {L"1,2,3,4,", {}}, {L"1,,3,4", {}},         {L"200000,0,0,0", {}},
    };
    for (const auto& c : rect_tops) {
        std::optional<RECT> rc = ReadRect(c.text);
        EXPECT_EQ(rc ? std::optional<LONG>(rc->top) : std::nullopt, c.value) << c.text;
    }
    EXPECT_EQ(ReadSize(L"3,4")->cy, 4);
    EXPECT_FALSE(ReadSize(L"3"));
}

}  // namespace
}  // namespace kittest
