// The kit's text mark-up: what stays as text, what becomes a look, where
// the links are, and mark-up that is broken or asks for too much.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/duilib/ui_html_text.h"

using namespace DuiLib;

namespace {

struct Look {
    PangoAttrType type;
    guint start;
    guint end;
};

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
    for (const Case& c : cases) {
        HtmlText html = ParseHtmlText(nullptr, c.markup, 0xFF0000FF);
        EXPECT_EQ(html.text, c.text) << std::string(c.text);
    }
    HtmlText bold = ParseHtmlText(nullptr, L"<b>名师</b>辅导", 0xFF0000FF);
    EXPECT_TRUE(HasLook(bold, PANGO_ATTR_WEIGHT, 0, 6));  // two characters, six bytes
    HtmlText colour = ParseHtmlText(nullptr, L"x<c #FFFF0000>red</c>", 0xFF0000FF);
    EXPECT_TRUE(HasLook(colour, PANGO_ATTR_FOREGROUND, 1, 4));
}

TEST(HtmlText, LinksKeepTheirPlaceAndTarget) {
    HtmlText html =
        ParseHtmlText(nullptr, L"see <a https://example.com>here</a> and <a>there</a>", 0xFF0000FF);
    EXPECT_EQ(html.text, "see here and there");
    ASSERT_EQ(html.links.size(), 2u);
    EXPECT_EQ(html.links[0], L"https://example.com");
    EXPECT_EQ(html.links[1], L"");
    EXPECT_EQ(html.link_spans[0], std::make_pair(4, 8));
    EXPECT_EQ(html.link_spans[1], std::make_pair(13, 18));
    EXPECT_TRUE(HasLook(html, PANGO_ATTR_UNDERLINE, 4, 8));
}

TEST(HtmlText, ASpaceOrNumberThatDoesNotReadIsOneBlank) {
    // "<x 2000000000>" once made half a gigabyte of blanks.
    for (const wchar_t* markup : {L"a<x 2000000000>b", L"a<x 99999999999>b", L"a<x 400004>b",
                                  L"a<x -8>b", L"a<x wide>b", L"a<x>b"}) {
        HtmlText html = ParseHtmlText(nullptr, markup, 0xFF0000FF);
        EXPECT_EQ(html.text, "a b");
    }
    HtmlText font = ParseHtmlText(nullptr, L"<f 99999999999>x</f><c #nothex>y</c>", 0xFF0000FF);
    EXPECT_EQ(font.text, "xy");
}

}  // namespace
