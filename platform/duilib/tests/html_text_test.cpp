// The kit's text mark-up: what stays as text, what becomes a look, where
// the links are, and mark-up that is broken or asks for too much.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/duilib/ui_html_text.h"
#include "platform/win/utf8.h"

using namespace DuiLib;

namespace {

// One attribute's type and byte range, copied out so it can be compared after the attribute itself
// has been freed.
struct Look {
    PangoAttrType type;
    guint start;
    guint end;
};

// pango_attr_list_get_attributes hands back copies owned by the caller. Each copy is read, then
// destroyed, and the list is freed, so the HtmlText's own list is left as it was.
std::vector<Look> LooksOf(const HtmlText& html) {
    std::vector<Look> looks;
    GSList* list = pango_attr_list_get_attributes(html.attrs.get());
    for (GSList* item = list; item; item = item->next) {
        auto* attr = static_cast<PangoAttribute*>(item->data);
        looks.push_back(Look{attr->klass->type, attr->start_index, attr->end_index});
        pango_attribute_destroy(attr);
    }
    g_slist_free(list);
    return looks;
}

// Matches only on exact type, start and end bytes. A look split in two, or one reaching past the
// range, does not count.
bool HasLook(const HtmlText& html, PangoAttrType type, guint start, guint end) {
    for (const Look& look : LooksOf(html)) {
        if (look.type == type && look.start == start && look.end == end)
            return true;
    }
    return false;
}

TEST(HtmlText, TagsBecomeLooksAndTheRestStaysText) {
    struct Case {
        const wchar_t* markup;
        const char* text;
    } cases[] = {
        {L"plain", "plain"},
        {L"<b>名师</b>辅导", "名师辅导"},
        {L"{b}名师{/b}辅导", "名师辅导"},
        {L"a<n>b", "a\nb"},
        {L"<p>a<p>b", "a\nb"},
        {L"a<x 8>b", "a  b"},
        {L"a<s>b</s><r>c</r>", "abc"},
        {L"<q>not a tag</q>", "<q>not a tag</q>"},
        {L"<bold>x", "<bold>x"},
        {L"open <b never closed", "open <b never closed"},
        {L"</i>closed only", "closed only"},
        {L"<", "<"},
    };
    // Texts are compared as UTF-8 bytes. The failure message prints the expected text.
    for (const Case& c : cases) {
        HtmlText html = ParseHtmlText(nullptr, c.markup, 0xFF0000FF);
        EXPECT_EQ(html.text, c.text) << std::string(c.text);
    }
    HtmlText bold = ParseHtmlText(nullptr, L"<b>名师</b>辅导", 0xFF0000FF);
    EXPECT_TRUE(HasLook(bold, PANGO_ATTR_WEIGHT, 0, 6));  // two characters, six bytes
    HtmlText colour = ParseHtmlText(nullptr, L"x<c #FFFF0000>red</c>", 0xFF0000FF);
    // "x" takes byte 0, so the colour covers "red" from byte 1 up to, but not including, byte 4.
    EXPECT_TRUE(HasLook(colour, PANGO_ATTR_FOREGROUND, 1, 4));
}

TEST(HtmlText, LinksKeepTheirPlaceAndTarget) {
    HtmlText html =
        ParseHtmlText(nullptr, L"see <a https://example.com>here</a> and <a>there</a>", 0xFF0000FF);
    EXPECT_EQ(html.text, "see here and there");
    // The test stops here if the count is wrong, so the indexing below never reads past the end.
    ASSERT_EQ(html.links.size(), 2u);
    EXPECT_EQ(html.links[0], L"https://example.com");
    // A link without a target still counts, with an empty target, and keeps its own span.
    EXPECT_EQ(html.links[1], L"");
    // Spans are byte offsets into the shown text. "see " is 4 bytes, so "here" runs 4 to 8. "see
    // here and " is 13 bytes, so "there" runs 13 to 18.
    EXPECT_EQ(html.link_spans[0], std::make_pair(4, 8));
    EXPECT_EQ(html.link_spans[1], std::make_pair(13, 18));
    EXPECT_TRUE(HasLook(html, PANGO_ATTR_UNDERLINE, 4, 8));
}

TEST(HtmlText, ASpaceOrNumberThatDoesNotReadIsOneBlank) {
    // "<x 2000000000>" once made half a gigabyte of blanks.
    for (const wchar_t* markup : {L"a<x 2000000000>b", L"a<x 99999999999>b", L"a<x 400004>b",
                                  L"a<x -8>b", L"a<x wide>b", L"a<x>b"}) {
        HtmlText html = ParseHtmlText(nullptr, markup, 0xFF0000FF);
        // Each of these gives a single blank, whereas a readable "<x 8>" gives two.
        EXPECT_EQ(html.text, "a b");
    }
    // A font size or colour that cannot be read drops the tag but keeps the text inside it.
    HtmlText font = ParseHtmlText(nullptr, L"<f 99999999999>x</f><c #nothex>y</c>", 0xFF0000FF);
    EXPECT_EQ(font.text, "xy");
}

TEST(HtmlText, ATextMakesNoMoreThanItsBoundsWhateverItAsks) {
    struct Case {
        const char* what;
        std::wstring markup;
        size_t max_chars;
    };
    auto times = [](const std::wstring& part, int n) {
        std::wstring all;
        for (int i = 0; i < n; ++i) all += part;
        return all;
    };
    // Every case asks for far more than the bounds allow: many spaces, tags, links, or brackets.
    const Case cases[] = {
        {"spaces", times(L"{x 99999}", 4000), kMaxHtmlTextChars},
        {"spaces, small control", times(L"{x 99999}", 4000), 430},
        {"looks", times(L"<b>a</b><a x>b</a>", 4000), kMaxHtmlTextChars},
        {"open tags", times(L"<b>", 20000) + L"x" + times(L"</i>", 20000), kMaxHtmlTextChars},
        {"brackets never closed", std::wstring(20000, L'<'), kMaxHtmlTextChars},
        {"new lines", times(L"<n>", 20000), 100},
    };
    for (const Case& c : cases) {
        HtmlText html = ParseHtmlText(nullptr, c.markup, 0xFF0000FF, c.max_chars);
        EXPECT_LE(html.chars, c.max_chars) << c.what;
        // A character takes at most four bytes in UTF-8, so this bounds the bytes by the character
        // limit.
        EXPECT_LE(html.text.size(), 4 * c.max_chars) << c.what;
        EXPECT_LE(html.runs, kMaxHtmlRuns) << c.what;
        EXPECT_LE(LooksOf(html).size(), kMaxHtmlRuns) << c.what;
        EXPECT_LE(html.links.size(), kMaxHtmlRuns) << c.what;
    }
    // All spaces of a text share one width: the first takes it, the rest
    // are a blank each.
    HtmlText spaces = ParseHtmlText(nullptr, L"a<x 99999>b<x 99999>c", 0xFF0000FF);
    // The first 99999 is held to kMaxHtmlSpacePixels and gives a quarter of that in blanks, as 8
    // gives 2. The second space gets one blank.
    EXPECT_EQ(spaces.text, "a" + std::string(kMaxHtmlSpacePixels / 4, ' ') + "b c");
    // A cut text keeps the looks of the tags it cut through.
    HtmlText cut = ParseHtmlText(nullptr, L"<b>" + std::wstring(100, L'x') + L"</b>", 0, 40);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.text, std::string(40, 'x'));
    // The bold look ends where the text was cut, at byte 40.
    EXPECT_TRUE(HasLook(cut, PANGO_ATTR_WEIGHT, 0, 40));
}

// A "<" or "{" far from the next ">" or "}" once copied the rest of the
// text for itself; what such text shows stays as it was. The source is read
// no further than its bound, whatever it holds.
TEST(HtmlText, FarOffClosingCharactersAndLongSourcesAreReadOnce) {
    auto times = [](const std::wstring& part, size_t n) {
        std::wstring all;
        for (size_t i = 0; i < n; ++i) all += part;
        return all;
    };
    for (const wchar_t* open : {L"<", L"{"}) {
        const std::wstring close = *open == L'<' ? L">" : L"}";
        // 100000 openers come before the single closer. Only kMaxHtmlTextChars of them are shown,
        // as plain characters with no looks.
        HtmlText html = ParseHtmlText(nullptr, times(open, 100000) + close, 0xFF0000FF);
        EXPECT_EQ(html.text, std::string(kMaxHtmlTextChars, static_cast<char>(*open)));
        EXPECT_TRUE(html.cut);
        EXPECT_EQ(html.runs, 0u);
    }
    // The target keeps all 50000 '<' characters as it reads them, and only "x" is shown.
    HtmlText link = ParseHtmlText(nullptr, L"<a " + times(L"<", 50000) + L">x</a>", 0xFF0000FF);
    EXPECT_EQ(link.text, "x");
    ASSERT_EQ(link.links.size(), 1u);
    EXPECT_EQ(link.links[0], times(L"<", 50000));
    // Tags that show nothing up to the bound: what follows is never read.
    HtmlText tags = ParseHtmlText(nullptr, L"<b>a" + times(L"<s>", 30000) + L"b</b>", 0xFF0000FF);
    EXPECT_EQ(tags.text, "a");
    EXPECT_TRUE(tags.cut);
    // Bold still covers "a", bytes 0 to 1, even though its closing tag was never read.
    EXPECT_TRUE(HasLook(tags, PANGO_ATTR_WEIGHT, 0, 1));
}

TEST(HtmlText, EscapedTextShowsAsItStands) {
    for (const wchar_t* plain : {L"{x 99999}{x 99999}", L"<b>名师</b>", L"{c #FFFF0000}red{/c}",
                                 L"a < b", L"{", L"<<>>", L"plain"}) {
        // Escaping and then parsing should show the plain text itself, with no looks made.
        HtmlText html = ParseHtmlText(nullptr, EscapeHtmlText(plain), 0xFF0000FF);
        std::string shown = html.text;
        // Each U+2060 the escaping inserts is three bytes in UTF-8. These are taken out before
        // comparing.
        for (size_t at; (at = shown.find("\u2060")) != std::string::npos;) shown.erase(at, 3);
        EXPECT_EQ(shown, win::utf8::Encode(plain));
        EXPECT_EQ(html.runs, 0u);
    }
}

}  // namespace
