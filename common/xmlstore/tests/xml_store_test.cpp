// The stores' XML reading against what TinyXML makes of the same bytes, and
// the store files on disk: what stands in a store's place, stores moved
// aside without losing an earlier one, and what the user is told.
#include "common/xmlstore/xml_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/xmlstore/store_xml.h"
#include "platform/win/files.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;
using xml_store::kMaxStoreDepth;
using xml_store::StoreNotice;

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::string Nested(int depth) {
    return Repeat("<a>", depth) + Repeat("</a>", depth);
}

// How deep TinyXML nested the elements it read.
int TreeDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) {
            deepest = std::max(deepest, 1 + TreeDepth(child));
        }
    }
    return deepest;
}

std::string Hidden(int levels) {
    return "<r>&#x<!--x;" + Repeat("<a>", levels - 1) + Repeat("</a>", levels - 1) + "--></r>";
}

// A store is what TinyXML reads whole, in the form the stores write,
// within the bounds: whatever a made-up file does to hide its nesting from
// a reading byte by byte, TinyXML's own reading of it is what counts.
TEST(StoreXml, AStoreIsWhatTinyXmlReadsWholeWithinTheBounds) {
    using xml_store::XmlParse;
    const std::string store =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>\n"
        "    <文件信息 文件名=\"a&lt;b&gt;.pdf\" URL='http://h/x?a=1&amp;b=\"2\"' />\n"
        "    <!-- a note </下载文件信息> -->\n"
        "    <文件信息 文件名=\"b\">\n        <打包文件 本地文件路径=\"/p\" />\n    </文件信息>\n"
        "</下载文件信息>\n";
    struct Case {
        const char* what;
        std::string bytes;
        XmlParse parse;
    };
    const std::vector<Case> cases = {
        {"a store as the program writes it", store, XmlParse::kParsed},
        {"a root alone", "<r/>", XmlParse::kParsed},
        // A character reference runs to the next ";" over a comment's
        // start: 131 bytes nest 17 deep, and 27 hold an unknown tag.
        {"nesting behind a character reference", Hidden(kMaxStoreDepth + 1), XmlParse::kTooDeep},
        {"as deep as a store may be behind one", Hidden(kMaxStoreDepth), XmlParse::kParsed},
        {"an unknown tag behind a character reference", "<r>&#x<!--x;<!x y z>--></r>",
         XmlParse::kNotStoreXml},
        {"end tags inside a comment, then nesting",
         "<r><!--" + Repeat("</r>", 50) + "-->" + Nested(40) + "</r>", XmlParse::kTooDeep},
        // TinyXML drops what follows text beside the root without an error:
        // a write would lose it.
        {"text beside the root", "<r></r> text <a><a><a></a></a></a>", XmlParse::kNotStoreXml},
        {"an unclosed CDATA after the root", "<r/><![CDATA[<a/>", XmlParse::kNotStoreXml},
        {"end tags before anything opens", Repeat("</a>", 50) + Nested(3), XmlParse::kNotStoreXml},
        {"a declaration that is not first", "<r><?xml version=\"1.0\"?></r>",
         XmlParse::kNotStoreXml},
        {"a document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", XmlParse::kNotStoreXml},
        {"a processing instruction", "<r><?pi </r> ?></r>", XmlParse::kNotStoreXml},
        {"CDATA holding an end tag", "<r><![CDATA[</r>]]></r>", XmlParse::kNotStoreXml},
        // In UTF-8 mode TinyXML takes a lead byte and the bytes after it as
        // one character, "</" included.
        {"a lead byte before an end tag", "<r>\xE4</r>" + Nested(3), XmlParse::kNotStoreXml},
        {"a zero byte", std::string("<r>\0</r>", 8), XmlParse::kNotStoreXml},
        {"unclosed", "<r><a>", XmlParse::kNotStoreXml},
        {"an unclosed comment", "<r><!-- </r>", XmlParse::kNotStoreXml},
        {"nothing", "", XmlParse::kNotStoreXml},
        // What TinyXML reads as the stores' own form is theirs.
        {"an end tag in an attribute value", "<r x=\"</r>\">" + Nested(3) + "</r>",
         XmlParse::kParsed},
        {"a byte-order mark beside the root", "<r/>\xEF\xBB\xBF" + Nested(3), XmlParse::kParsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        EXPECT_EQ(xml_store::ParseStoreXml(c.bytes, TIXML_ENCODING_UTF8, &doc), c.parse);
        if (c.parse == XmlParse::kParsed) {
            EXPECT_LE(TreeDepth(&doc), kMaxStoreDepth);
        } else {
            EXPECT_EQ(doc.FirstChild(), nullptr);
        }
    }
    EXPECT_EQ(Hidden(kMaxStoreDepth + 1).size(), 131u);
}

// Stores in a legacy code page (GBK) are read byte by byte, as TinyXML
// then reads them: no UTF-8 is asked of them, and the depth still holds.
TEST(StoreXml, LegacyCodePageStoresAreReadByteByByte) {
    using xml_store::XmlParse;
    // "名校" and "地区" in GBK; their second bytes include ASCII letters.
    const std::string root = "\xC3\xFB\xD0\xA3";
    const std::string child = "\xB5\xD8\xC7\xF8";
    struct Case {
        const char* what;
        std::string bytes;
        XmlParse parse;
    } cases[] = {
        {"a GBK store", "<" + root + "><" + child + " a=\"\xD5\x5C\" /></" + root + ">",
         XmlParse::kParsed},
        {"GBK nested deep", Repeat("<" + child + ">", 40000), XmlParse::kTooDeep},
        {"a zero byte", "<" + root + std::string(1, '\0') + "/>", XmlParse::kNotStoreXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        EXPECT_EQ(xml_store::ParseStoreXml(c.bytes, TIXML_ENCODING_UTF8, &doc),
                  XmlParse::kNotStoreXml);
        EXPECT_EQ(xml_store::ParseStoreXml(c.bytes, TIXML_ENCODING_LEGACY, &doc), c.parse);
        if (c.parse == XmlParse::kParsed) {
            EXPECT_EQ(TreeDepth(&doc), 2);
        }
    }
}

TEST(StoreXml, OnlyShallowStoreXmlReachesTinyXml) {
    TiXmlDocument doc;
    using xml_store::XmlParse;
    EXPECT_EQ(xml_store::ParseStoreXml(Nested(kMaxStoreDepth), TIXML_ENCODING_UTF8, &doc),
              XmlParse::kParsed);
    EXPECT_EQ(TreeDepth(&doc), kMaxStoreDepth);
    // The files that crashed the program: 40,000 elements deep, 200,000
    // behind a comment full of end tags, and a message or upload store of
    // 980 KB nesting behind a character reference.
    EXPECT_EQ(xml_store::ParseStoreXml(Repeat("<a>", 40000), TIXML_ENCODING_UTF8, &doc),
              XmlParse::kTooDeep);
    EXPECT_EQ(doc.FirstChild(), nullptr);
    EXPECT_EQ(
        xml_store::ParseStoreXml("<r><!--" + Repeat("</", 300000) + "-->" + Repeat("<a>", 200000),
                                 TIXML_ENCODING_UNKNOWN, &doc),
        XmlParse::kTooDeep);
    for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8}) {
        const std::string hidden =
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n" + Hidden(326000);
        ASSERT_GT(hidden.size(), 980000u);
        EXPECT_EQ(xml_store::ParseStoreXml(hidden, encoding, &doc), XmlParse::kTooDeep);
    }
    EXPECT_EQ(xml_store::ParseStoreXml("<r><a></r>", TIXML_ENCODING_UTF8, &doc),
              XmlParse::kNotStoreXml);  // store XML in form, but TinyXML refuses it
}

std::string Attributes(int count) {
    std::string attributes;
    for (int i = 0; i < count; ++i) {
        attributes += " a" + std::to_string(i) + "=\"\"";
    }
    return attributes;
}

// TinyXML takes quadratic time over the attributes of one element: an
// element with 300,000 of them (4.9 MB, under the message store's size limit)
// took minutes at every start.
TEST(StoreXml, AnElementWithTooManyAttributesNeverReachesTinyXml) {
    TiXmlDocument doc;
    using xml_store::XmlParse;
    const std::string most = "<r><a" + Attributes(xml_store::kMaxStoreAttributes) + "/></r>";
    ASSERT_EQ(xml_store::ParseStoreXml(most, TIXML_ENCODING_UTF8, &doc), XmlParse::kParsed);
    const std::string flood = "<r><a" + Attributes(300000) + "/></r>";
    for (TiXmlEncoding encoding :
         {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY}) {
        EXPECT_EQ(xml_store::ParseStoreXml(flood, encoding, &doc), XmlParse::kTooManyAttributes);
        EXPECT_EQ(doc.FirstChild(), nullptr);
    }
    EXPECT_EQ(xml_store::ParseStoreXml("<r" + Attributes(xml_store::kMaxStoreAttributes + 1) + "/>",
                                       TIXML_ENCODING_UTF8, &doc),
              XmlParse::kTooManyAttributes);
}

// What TinyXML writes is what the reading takes back, whatever the values.
TEST(StoreXml, WhatTinyXmlWritesReadsBack) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("下载文件信息");
    doc.LinkEndChild(root);
    auto* record = new TiXmlElement("文件信息");
    record->SetAttribute("文件名", "<a> & \"b\" 'c'\n\t</下载文件信息>");
    root->LinkEndChild(record);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    TiXmlDocument back;
    ASSERT_EQ(xml_store::ParseStoreXml(printer.Str(), TIXML_ENCODING_UTF8, &back),
              xml_store::XmlParse::kParsed)
        << printer.Str();
    EXPECT_STREQ(back.FirstChildElement()->FirstChildElement()->Attribute("文件名"),
                 "<a> & \"b\" 'c'\n\t</下载文件信息>");
}

// What the stores write reads back as it was, whatever the file they read
// held: a declaration's values and a "&#x" in a value, which TinyXML's own
// printer writes back as the markup they stand for, are escaped. Ordinary
// stores are laid out as TinyXML's printer lays them out.
TEST(StoreXml, WhatTheStoresPrintReadsBackAsItWas) {
    using xml_store::XmlParse;
    const std::string ordinary =
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<r>\n    <c a=\"1\" b='&quot;' />\n    "
        "<d>text &amp; more</d>\n    <!-- note -->\n</r>\n";
    const std::string cases[] = {
        ordinary,
        "<?xml version=\"1.0\" encoding=\"&gt;\"?><r a=\"1\"/>",
        "<?xml version='&quot;' standalone=\"&lt;&#x0;\" ?><r/>",
        "<r a=\"&amp;#x&lt;;\" b=\"&#x0;&#x9;x\">&amp;#x&lt;; <c/>&amp;#x3E;</r>",
    };
    for (const TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        for (const std::string& bytes : cases) {
            SCOPED_TRACE(bytes);
            TiXmlDocument doc;
            ASSERT_EQ(xml_store::ParseStoreXml(bytes, encoding, &doc), XmlParse::kParsed);
            const std::string printed = xml_store::PrintStore(doc, encoding);
            TiXmlDocument back;
            ASSERT_EQ(xml_store::ParseStoreXml(printed, encoding, &back), XmlParse::kParsed)
                << printed;
            EXPECT_EQ(xml_store::PrintStore(back, encoding), printed);
            const TiXmlElement* root = back.RootElement();
            ASSERT_NE(root, nullptr);
            const TiXmlElement* first = doc.RootElement();
            for (const char* name : {"a", "b"}) {
                EXPECT_EQ(root->Attribute(name) ? std::string(root->Attribute(name)) : "",
                          first->Attribute(name) ? std::string(first->Attribute(name)) : "");
            }
        }
    }
    // References TinyXML turns into bytes that are no UTF-8 (a surrogate, a
    // character past Unicode) read back as those bytes from the first
    // writing on.
    for (const TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        TiXmlDocument doc;
        ASSERT_EQ(xml_store::ParseStoreXml("<r a=\"&#xD800;x&#x10FFFF;\" b=\"&#1114112;\"/>",
                                           encoding, &doc),
                  XmlParse::kParsed);
        const std::string printed = xml_store::PrintStore(doc, encoding);
        TiXmlDocument back;
        ASSERT_EQ(xml_store::ParseStoreXml(printed, encoding, &back), XmlParse::kParsed) << printed;
        for (const char* name : {"a", "b"}) {
            EXPECT_EQ(std::string(back.RootElement()->Attribute(name)),
                      doc.RootElement()->Attribute(name));
        }
        EXPECT_EQ(xml_store::PrintStore(back, encoding), printed);
    }
    TiXmlDocument doc;
    ASSERT_EQ(xml_store::ParseStoreXml(ordinary, TIXML_ENCODING_UTF8, &doc), XmlParse::kParsed);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    EXPECT_EQ(xml_store::PrintStore(doc), printer.Str());
    EXPECT_EQ(xml_store::PrintStore(doc), ordinary);
}

// A value may hold any bytes (a folder's name made on another system is
// no UTF-8): each way a store is read gets them back as they were written,
// and a file an earlier version wrote, with such a byte as "&#xC4;", still
// reads (as the character U+00C4).
TEST(StoreXml, AnyBytesInAValueReadBackAsTheyWere) {
    using xml_store::XmlParse;
    std::string every;
    for (int byte = 1; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    const std::string values[] = {every, "/home/u/\xC4\xFA\xBA\xC3/", "\xED\xB3\xBF\xED\xA0\x80",
                                  "\xF4\x90\x80\x80 \xC3"};
    struct Way {
        TiXmlEncoding encoding;
        const char* declared;
    } ways[] = {{TIXML_ENCODING_UTF8, "UTF-8"},
                {TIXML_ENCODING_UNKNOWN, "gb2312"},
                {TIXML_ENCODING_UNKNOWN, "UTF-8"},
                {TIXML_ENCODING_LEGACY, "gb2312"}};
    for (const Way& way : ways) {
        for (const std::string& value : values) {
            SCOPED_TRACE(testing::Message() << way.encoding << " " << way.declared << " " << value);
            TiXmlDocument doc;
            doc.LinkEndChild(new TiXmlDeclaration("1.0", way.declared, ""));
            auto* record = new TiXmlElement("r");
            record->SetAttribute("dir", value);
            record->LinkEndChild(new TiXmlText(value));
            doc.LinkEndChild(record);
            const std::string printed = xml_store::PrintStore(doc, way.encoding);
            TiXmlDocument back;
            ASSERT_EQ(xml_store::ParseStoreXml(printed, way.encoding, &back), XmlParse::kParsed)
                << printed;
            EXPECT_EQ(std::string(back.RootElement()->Attribute("dir")), value);
            EXPECT_EQ(std::string(back.RootElement()->GetText()), value);
        }
    }
    TiXmlDocument old;
    ASSERT_EQ(xml_store::ParseStoreXml("<r dir=\"/a/&#xC4;/\"/>", TIXML_ENCODING_UTF8, &old),
              XmlParse::kParsed);
    EXPECT_STREQ(old.RootElement()->Attribute("dir"), "/a/\xC3\x84/");
}

// A document past a limit is printed no further than the limit: values of
// control characters, printed six times their size, stop where it is passed.
TEST(StoreXml, APrintStopsAtItsLimit) {
    TiXmlDocument doc;
    auto* root = new TiXmlElement("r");
    root->SetAttribute("a", std::string(1 << 20, '\t'));
    doc.LinkEndChild(root);
    const std::size_t size = xml_store::PrintedSize(doc);
    EXPECT_EQ(size, xml_store::PrintStore(doc).size());
    EXPECT_GT(size, 6u << 20);
    std::string out;
    EXPECT_FALSE(xml_store::PrintStoreWithin(doc, TIXML_ENCODING_UTF8, 1000, &out));
    EXPECT_LE(out.size(), 1000u);
    EXPECT_TRUE(xml_store::PrintStoreWithin(doc, TIXML_ENCODING_UTF8, size, &out));
    EXPECT_EQ(out.size(), size);
}

class XmlStore : public ::testing::Test {
protected:
    void SetUp() override {
        xml_store::SetStoreNoticeSink(
            [this](const StoreNotice& notice) { told_.push_back(notice); });
        folder_ = home_.Tmp() + "/cfg";
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        path_ = folder_ + "/Store.xml";
    }
    void TearDown() override { xml_store::SetStoreNoticeSink(nullptr); }

    std::wstring Path() const { return win::FromSystemPath(path_); }
    xml_store::Opened Open(TiXmlDocument* doc) { return xml_store::OpenStore(Path(), kKind, doc); }
    bool Write() {
        TiXmlDocument doc;
        doc.LinkEndChild(new TiXmlElement("r"));
        return xml_store::WriteStore(Path(), kKind, doc);
    }

    static constexpr xml_store::StoreKind kKind = {L"test store", L"测试列表", 1000,
                                                   TIXML_ENCODING_UTF8};
    mirel::test::TestHome home_;
    std::string folder_;
    std::string path_;
    std::vector<StoreNotice> told_;
};

// Whatever stands in a store's place that cannot be a store is moved aside
// at once (never read through, never waited on), each under a name of its
// own, and the user is told of each.
TEST_F(XmlStore, WhatIsNoStoreIsMovedAsideEachTimeUnderANewName) {
    const std::string outside = home_.Tmp() + "/outside.xml";
    WriteFile(outside, "<r/>");
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }},
        {"a link", [&] { ASSERT_EQ(symlink(outside.c_str(), path_.c_str()), 0); }},
        {"a link to a device", [&] { ASSERT_EQ(symlink("/dev/zero", path_.c_str()), 0); }},
        {"a folder", [&] { ASSERT_EQ(mkdir(path_.c_str(), 0755), 0); }},
        {"too large", [&] { WriteFile(path_, "<r>" + std::string(1000, ' ') + "</r>"); }},
        {"too deep", [&] { WriteFile(path_, Nested(kMaxStoreDepth + 1)); }},
        {"too many attributes",
         [&] { WriteFile(path_, "<r" + Attributes(xml_store::kMaxStoreAttributes + 1) + "/>"); }},
        {"not XML", [&] { WriteFile(path_, "not a store"); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        cases[i].second();
        TiXmlDocument doc;
        EXPECT_EQ(Open(&doc), xml_store::Opened::kSetAside);
        EXPECT_FALSE(PathExists(path_));
        const std::string aside = path_ + ".broken" + (i == 0 ? "" : "." + std::to_string(i));
        struct stat info;
        EXPECT_EQ(lstat(aside.c_str(), &info), 0);
        ASSERT_EQ(told_.size(), i + 1);
        // A store too large is not damaged, and the user is not told so.
        const bool large = std::string(cases[i].first) == "too large";
        EXPECT_EQ(told_[i].kind, StoreNotice::kSetAside);
        EXPECT_EQ(told_[i].cause, large ? StoreNotice::kTooLarge : StoreNotice::kDamaged);
        EXPECT_EQ(told_[i].aside, win::FromSystemPath(aside));
        EXPECT_NE(told_[i].Text().find(large ? L"测试列表文件太大" : L"测试列表文件已损坏"),
                  std::wstring::npos);
    }
    EXPECT_EQ(ReadFile(outside), "<r/>");
    EXPECT_EQ(ReadFile(path_ + ".broken.7"), "not a store");
    EXPECT_EQ(ReadFile(path_ + ".broken.5"), Nested(kMaxStoreDepth + 1));

    TiXmlDocument doc;
    EXPECT_EQ(Open(&doc), xml_store::Opened::kMissing);
    ASSERT_TRUE(Write());
    EXPECT_EQ(Open(&doc), xml_store::Opened::kRead);
    EXPECT_EQ(told_.size(), cases.size());
}

// What is written must read back: a document past the store's limit is not
// written, the file keeps what it had, and the user is told the store is full.
TEST_F(XmlStore, ADocumentPastTheLimitIsNotWrittenAndTheFileKeepsWhatItHad) {
    ASSERT_TRUE(Write());
    const std::string before = ReadFile(path_);
    TiXmlDocument doc;
    auto* root = new TiXmlElement("r");
    root->SetAttribute("a", std::string(kKind.max_bytes, 'x'));
    doc.LinkEndChild(root);
    EXPECT_FALSE(xml_store::WriteStore(Path(), kKind, doc));
    EXPECT_EQ(ReadFile(path_), before);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].kind, StoreNotice::kFull);
    EXPECT_NE(told_[0].Text().find(L"测试列表已满"), std::wstring::npos);
    TiXmlDocument back;
    EXPECT_EQ(Open(&back), xml_store::Opened::kRead);
}

// A store that cannot be written is told once, not at every save, and
// again only after it could be saved in between.
TEST_F(XmlStore, AStoreThatCannotBeSavedIsToldOnceUntilItIsSavedAgain) {
    ASSERT_EQ(rmdir(folder_.c_str()), 0);
    WriteFile(folder_, "a file where the folder goes");
    EXPECT_FALSE(Write());
    EXPECT_FALSE(Write());
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].kind, StoreNotice::kNotSaved);
    EXPECT_EQ(told_[0].path, Path());
    EXPECT_NE(told_[0].Text().find(L"测试列表无法保存"), std::wstring::npos);

    ASSERT_EQ(unlink(folder_.c_str()), 0);
    EXPECT_TRUE(Write());
    ASSERT_EQ(unlink(path_.c_str()), 0);
    ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);  // a folder in the file's place
    WriteFile(path_ + "/inside", "x");
    EXPECT_FALSE(Write());
    EXPECT_EQ(told_.size(), 2u);
}

// A store whose disk is full is told as such, not as a permission to
// check; the file keeps what it had.
TEST_F(XmlStore, AFullDiskIsToldAsAFullDisk) {
    mirel::test::FullDisk disk;
    if (disk.Folder().empty()) {
        GTEST_SKIP() << "no mount namespace for a full disk here";
    }
    path_ = disk.Folder() + "/Store.xml";
    EXPECT_FALSE(Write());
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].kind, StoreNotice::kDiskFull);
    EXPECT_NE(told_[0].Text().find(L"磁盘已满"), std::wstring::npos);
    EXPECT_EQ(told_[0].Text().find(L"权限"), std::wstring::npos);
    EXPECT_FALSE(mirel::test::PathExists(path_));
}

}  // namespace
