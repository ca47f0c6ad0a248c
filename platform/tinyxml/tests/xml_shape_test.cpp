// The reading of TinyXML's shape against the tree TinyXML makes of the same
// text, in each of its encodings, for texts that read one way byte by byte
// and another way to TinyXML.
#include "platform/tinyxml/xml_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/tinyxml/tests/tree_shape.h"

namespace {

using tinyxml::Fit;
using tinyxml::ReadShape;

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::string Nested(int levels) {
    return Repeat("<a>", levels) + Repeat("</a>", levels);
}

std::string Attributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=\"1\"";
    }
    return text;
}

constexpr TiXmlEncoding kEncodings[] = {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN,
                                        TIXML_ENCODING_LEGACY};

// Each text hides what follows its first part from a reading that steps byte
// by byte, or counts what TinyXML never links: the reading counts the levels
// and attributes TinyXML makes, no more and no fewer, in every encoding.
TEST(XmlShape, IsTheTreeTinyXmlMakesHoweverTheTextHidesIt) {
    const std::string deep = Nested(17);
    const std::string cases[] = {
        // A character reference runs to the next ";", over a comment's start.
        "<r>&#x<!--x;" + Repeat("<a>", 16) + Repeat("</a>", 16) + "--></r>",
        "<r a=\"&#x\"><!--x1;\">" + deep + "</r>",
        // A declaration's quoted value holds a comment's start.
        "<?xml version=\"><!--\"?><r>" + deep + "</r>",
        // End tags and elements inside comments, CDATA and unknown tags.
        "<r><!--" + Repeat("</r>", 20) + "-->" + deep + "</r>",
        "<r><![CDATA[" + deep + "]]><!x " + deep + "></r>",
        // The first byte of a UTF-8 character taken with the quote, or the
        // zero byte, after it.
        "<r><c b=\"\xE4\"><!--\"" + Attributes(70) + " /></r>",
        "<r b=\"\xF0\"" + std::string(1, '\0') + "x\">" + deep + "</r>",
        // A name given twice ends TinyXML's reading there.
        "<r a=\"1\" a=\"2\">" + deep + "</r>",
        "<r" + Attributes(70) + ">" + deep + "</r>",
        // Text beside the root ends it too, without an error.
        "<r/>text" + deep,
        Repeat("</a>", 20) + deep,
    };
    for (const std::string& text : cases) {
        for (TiXmlEncoding encoding : kEncodings) {
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << ": " << text);
            const tinyxml::Shape shape = ReadShape(text, encoding, {1000, 1000});
            ASSERT_EQ(shape.fit, Fit::kFits);
            const tinyxml_test::TreeShape tree = tinyxml_test::TinyXmlShape(text, encoding);
            EXPECT_EQ(shape.depth, tree.depth);
            EXPECT_EQ(shape.attributes, tree.attributes);
        }
    }
}

// Past its bounds the reading stops at once: the 980 KB store behind a
// character reference that once overflowed TinyXML's stack, and an element
// with 300,000 attributes that took minutes, are answered without TinyXML.
TEST(XmlShape, StopsAtItsBounds) {
    const std::string hidden = "<r>&#x<!--x;" + Repeat("<a>", 326000) + "--></r>";
    const std::string flood = "<r><a" + Attributes(300000) + "/></r>";
    for (TiXmlEncoding encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(ReadShape(hidden, encoding, {16, 64}).fit, Fit::kTooDeep);
        EXPECT_EQ(ReadShape(Nested(16), encoding, {16, 64}).fit, Fit::kFits);
        EXPECT_EQ(ReadShape(Nested(17), encoding, {16, 64}).fit, Fit::kTooDeep);
        EXPECT_EQ(ReadShape(flood, encoding, {16, 64}).fit, Fit::kTooManyAttributes);
        EXPECT_EQ(ReadShape("<r" + Attributes(64) + "/>", encoding, {16, 64}).fit, Fit::kFits);
    }
}

// Whether TinyXML reads every byte, and which encoding an unknown one
// becomes: seen in TinyXML's own reading of "&#xC4;", one byte in legacy,
// two in UTF-8.
TEST(XmlShape, TellsWhereTinyXmlStopsAndWhichEncodingItChose) {
    const std::string value = " a=\"&#xC4;\"";
    struct Case {
        std::string text;
        bool whole;
        TiXmlEncoding chosen;  // for TIXML_ENCODING_UNKNOWN
    };
    const Case cases[] = {
        {"<r" + value + "/>", true, TIXML_ENCODING_UNKNOWN},
        {"<?xml version=\"1.0\"?><r" + value + "/>", true, TIXML_ENCODING_UTF8},
        {"<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<r" + value + "/>\n", true,
         TIXML_ENCODING_LEGACY},
        {"<?xml encoding='utf&#x2D;8x'?><r" + value + "/>", true, TIXML_ENCODING_UTF8},
        {"<!-- c --><?xml encoding=\"x\"?><r" + value + "/>", true, TIXML_ENCODING_LEGACY},
        {"\xEF\xBB\xBF<?xml encoding=\"gb2312\"?><r" + value + "/>", true, TIXML_ENCODING_UTF8},
        {"<r" + value + "/><!-- never closed", true, TIXML_ENCODING_UNKNOWN},
        {"<r" + value + "/>text<a/>", false, TIXML_ENCODING_UNKNOWN},
        {"<r" + value + "/>" + std::string(1, '\0') + "<a/>", false, TIXML_ENCODING_UNKNOWN},
        {"<r" + value + "/><![CDATA[never closed", false, TIXML_ENCODING_UNKNOWN},
        {"<r" + value + "><a></r>", false, TIXML_ENCODING_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const tinyxml::Shape shape = ReadShape(c.text, TIXML_ENCODING_UNKNOWN, {16, 64});
        EXPECT_EQ(shape.whole, c.whole);
        EXPECT_EQ(shape.encoding, c.chosen);
        TiXmlDocument doc;
        doc.Parse(c.text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        const TiXmlElement* root = doc.FirstChildElement("r");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::string(root->Attribute("a")).size(),
                  c.chosen == TIXML_ENCODING_UTF8 ? 2u : 1u);
        for (TiXmlEncoding given : {TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
            EXPECT_EQ(ReadShape(c.text, given, {16, 64}).encoding, given);
        }
    }
}

}  // namespace
