// What the answer-detail window makes of the service's texts: the answer
// replies read without trusting their shape, the page built as the window
// shows it, and the sanitiser that keeps only the markup answers use.

#include <gtest/gtest.h>

#include <string>

#include "common/json/tests/hostile_json.h"
#include "desk/pages/answer/answer_page.h"
#include "desk/pages/answer/answer_records.h"
#include "desk/pages/answer/html_sanitizer.h"

namespace {

using mirel::AnswerReplyStatus;

constexpr char kRoot[] = "http://svc.test:8080";

// The page up to and including the heading of the answer.
const std::string kHead =
    "<html>\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
    "http://svc.test:8080 data:; style-src 'unsafe-inline'; frame-src 'none'; form-action "
    "'none'; base-uri 'none'\">\n"
    "<title></title>\n<style type=\"text/css\">\n"
    "body,html{font-size:14px;font-family:Arial,Helvetica,sans-serif,\"宋体\";margin:0 "
    "auto;padding:0;width:100 % ;}\n"
    "div,p,h2,h3,h4{margin:0;padding:0}\n"
    ".retract1{margin-left:8px}\n"
    ".answer{margin:0;padding:0 0 20px;height:260px;overflow-y:auto;background:#f1f7fa;}\n"
    ".answer h2{ background:url(../images/snBg.png) repeat-x;height:34px;color:#e0e0e0;"
    "font-size:14px;line-height:34px;padding:0 10px; margin - left:-20px}\n"
    ".answer p{line-height:22px; overflow:hidden;word-break:break-all;padding:5px 0 5px 8px}\n"
    ".answer p b{display:inline-block;width:112px;vertical-align:top}\n"
    ".answer p span{display:inline-block;}\n"
    ".answer p em{margin:-23px 0 0 110px;float:left}\n"
    ".answer p span img,.answer p img{vertical-align:middle}\n"
    ".answerLine{border-bottom:1px solid #e4e4e4;border-top:1px solid #fff;padding:0 "
    "!important}\n"
    "</style></head><body scroll=\"no\" style=\"overflow-y:hidden\"><div class=\"answer\">"
    "<p><b>【正确答案】</b>";
const std::string kTail = "</div></body>\n</html>";

ZnjfAnswerItem Answer(int type, const std::wstring& answer, int part = 0,
                      const std::wstring& subAnswer = L"") {
    ZnjfAnswerItem item;
    item.baseQuesTypeId = type;
    item.answer = answer;
    item.pageNum = part;
    item.subAnswer = subAnswer;
    return item;
}

ZnjfAnswerSection Section(const std::wstring& title, const std::wstring& content) {
    ZnjfAnswerSection section;
    section.title = title;
    section.content = content;
    return section;
}

// The answer's form by the first item's type, and the explanations after
// it, each a paragraph of its own; service texts sanitised on the way in.
TEST(AnswerPageTest, BuildsThePageByTheAnswersTypeWithEveryExplanation) {
    const std::vector<ZnjfAnswerSection> sections = {
        Section(L"考点", L"a<sup>2</sup>"),
        Section(L"解析", L"见图<img src=\"/p/f.png\" onerror=\"x()\">")};
    const std::string explanations =
        "<div id=\"answerDetailSpan\">"
        "<p><b>【考点】</b><span class=\"answerCon\">a<sup>2</sup></span></p>"
        "<p><b>【解析】</b><span class=\"answerCon\">见图<img "
        "src=\"http://svc.test:8080/p/f.png\"></span></p></div>";
    const struct {
        const char* what;
        std::vector<ZnjfAnswerItem> answers;
        std::string answer;
    } kCases[] = {
        {"no answers: the paragraph stays open", {}, ""},
        {"type 1: in a line",
         {Answer(1, L"B"), Answer(3, L"ignored")},
         "<span id=\"answerSpan\">B</span></p>"},
        {"type 2: in a line", {Answer(2, L"对")}, "<span id=\"answerSpan\">对</span></p>"},
        {"type 6: every part in order",
         {Answer(6, L"", 1, L"x=2"), Answer(6, L"", 2, L"y<script>z()</script>=3")},
         "<span id=\"answerSpan\">1:x=2<br>2:y=3<br></span></p>"},
        {"type 3: below the heading", {Answer(3, L"<p>见解析</p>")}, "</p><p>见解析</p>"},
        {"another type, decided by the first item", {Answer(0, L"A"), Answer(1, L"B")}, "</p>A"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mirel::BuildAnswerHtml(c.answers, sections, kRoot),
                  kHead + c.answer + explanations + kTail);
    }
    EXPECT_EQ(mirel::BuildAnswerHtml({}, {}, kRoot),
              kHead + "<div id=\"answerDetailSpan\"></div>" + kTail);
}

// A fragment that leaves elements open or closes the page's own cannot
// change the page around it.
TEST(AnswerPageTest, AServiceTextStaysInsideItsPlace) {
    const std::string page = mirel::BuildAnswerHtml(
        {Answer(1, L"<table><tr><td>B")},
        {Section(L"</b></p></div></div>题", L"<b>粗</span></p></div></body></html>")}, kRoot);
    EXPECT_EQ(page, kHead +
                        "<span id=\"answerSpan\"><table><tr><td>B</td></tr></table></span></p>"
                        "<div id=\"answerDetailSpan\"><p><b>【题】</b><span "
                        "class=\"answerCon\"><b>粗</b></span></p></div>" +
                        kTail);
}

TEST(HtmlSanitizerTest, KeepsTheMarkupOfAnswersAndNothingThatRunsOrLoadsElsewhere) {
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {
        // Text and references.
        {"1 < 2 & 3 > 2 a<", "1 &lt; 2 &amp; 3 &gt; 2 a&lt;"},
        {"x&nbsp;&#65;&#x42;&amp;&copy;", "x&nbsp;&#65;&#x42;&amp;&copy;"},
        {"&#x;&;&1;", "&amp;#x;&amp;;&amp;1;"},
        // What answers are written with.
        {"<p>段</p><br/>H<sub>2</sub>O x<sup>2</sup>", "<p>段</p><br>H<sub>2</sub>O x<sup>2</sup>"},
        {"<P ALIGN=center class='retract1'>x</P>", "<p align=\"center\" class=\"retract1\">x</p>"},
        {"<table border=1 cellpadding=\"2\"><tr><td colspan='2' nowrap>1</td></tr></table>",
         "<table border=\"1\" cellpadding=\"2\"><tr><td colspan=\"2\" nowrap=\"\">1</td></tr>"
         "</table>"},
        {"<font color=red face=\"宋体\">字</font><u>u</u><ol start=3><li>i</ol>",
         "<font color=\"red\" face=\"宋体\">字</font><u>u</u><ol start=\"3\"><li>i</li></ol>"},
        // Pictures: the service's paths become its addresses; pictures of
        // the service's origin (in any case, blanks around) and inline ones
        // stay; anything else, another host above all, takes the picture
        // away.
        {"<img src=\"/p/a.png\" alt=\"图\" width=20>",
         "<img src=\"http://svc.test:8080/p/a.png\" alt=\"图\" width=\"20\">"},
        {"<img src=\" HTTP://SVC.test:8080/p/b.png \"><img src=\"http://svc.test:8080\">",
         "<img src=\"HTTP://SVC.test:8080/p/b.png\"><img src=\"http://svc.test:8080\">"},
        {"<img src=\"https://cdn.test/a.png\"><img src=\" http://cdn.test/b.png \">"
         "<IMG SRC=\"HTTP://CDN.TEST/c.png\"><img src=\"\thttp://cdn.test/d.png\">"
         "<img src=\"http://svc.test:8080@cdn.test/e.png\"><img src=\"http://svc.test/f.png\">"
         "<img src=\"https://svc.test:8080/g.png\"><img "
         "src=\"http://cdn.test/?u=http://svc.test:8080/\">"
         "<img src=\"http://cdn.test\\@svc.test:8080/h.png\">",
         ""},
        {"<img src=\"data:image/png;base64,iVBO\">", "<img src=\"data:image/png;base64,iVBO\">"},
        {"<img src=\"javascript:alert(1)\"><img src=\"//evil.test/a.png\">"
         "<img src=\"/\\evil.test/a.png\"><img src=\"a.png\"><img src=\"data:text/html,x\">"
         "<img src=\"file:///etc/passwd\"><img>",
         ""},
        {"<img src=\"/a.png\" src=\"javascript:1\">", "<img src=\"http://svc.test:8080/a.png\">"},
        // Event attributes, ids and names.
        {"<img src=\"/a.png\" onerror=\"x()\" ONLOAD=y><p id=\"answerSpan\" name=n "
         "onclick='z()'>p</p>",
         "<img src=\"http://svc.test:8080/a.png\"><p>p</p>"},
        // Scripts and everything whose content is no markup.
        {"a<script>alert(1)</script>b<SCRIPT type=x>y</ScRiPt >c", "abc"},
        {"<script>a</scriptx>b</script>c", "c"},
        {"x<script>alert(1)", "x"},
        {"<style>body{display:none}</style>s<title>t</title><textarea><img src=/a.png>"
         "</textarea><xmp><b></xmp><noscript><img src=x onerror=alert(1)></noscript>e",
         "se"},
        {"a<plaintext></plaintext><b>", "a"},
        // Frames, objects, vector graphics: gone with what they hold.
        {"<iframe src=\"http://other.test/\">inner</iframe>after", "after"},
        {"<object data=x><object></object><param name=a>in</object>out<embed src=x>", "out"},
        {"<svg><script>alert(1)</script><text>t</text></svg>z<math><mi>x</mi></math>", "z"},
        // Links: only web addresses and the service's paths.
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" JaVaScRiPt:alert(1)\">x</a><a href=\"jav&#x09;ascript:alert(1)\">y</a>"
         "<a href=\"&#106;avascript:alert(1)\">z</a><a href=\"vbscript:x\">v</a>",
         "<a>x</a><a>y</a><a>z</a><a>v</a>"},
        {"<a href=\"https://x.test/?a=1&amp;b=2\" target=_blank>l</a>",
         "<a href=\"https://x.test/?a=1&amp;b=2\">l</a>"},
        {"<a href=\" HTTP://x.test/a\">u</a><a href=\"http://svc.test:8080@x.test/\">w</a>",
         "<a href=\"HTTP://x.test/a\">u</a><a>w</a>"},
        {"<a href=\"/html/a.html\">s</a>", "<a href=\"http://svc.test:8080/html/a.html\">s</a>"},
        // Styles that can load or run nothing stay.
        {"<span style=\"color:red;font-family:&quot;宋体&quot;\">s</span>",
         "<span style=\"color:red;font-family:&quot;宋体&quot;\">s</span>"},
        {"<div style=\"background:url(javascript:x)\">d</div><p style=\"w:expression(a())\">p</p>"
         "<i style=\"background:u&#114;l(x)\">i</i><b style=\"x:\\75rl(y)\">b</b>",
         "<div>d</div><p>p</p><i>i</i><b>b</b>"},
        // An attribute value cannot break out of its quotes.
        {"<span title='a\"><script>alert(1)</script>'>t</span>",
         "<span title=\"a&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">t</span>"},
        // Every element closed as it opened; end tags of nothing open here
        // left out.
        {"<b><i>x", "<b><i>x</i></b>"},
        {"</div></p>x</span>", "x"},
        {"<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        // Comments, declarations and unknown elements (their text stays).
        {"a<!-- <script>alert(1)</script> -->b<!DOCTYPE html><?xml x?>c</ >d", "abcd"},
        {"<form action=x><label>L</label><input value=v><button onclick=y>B</button></form>"
         "<o:p>o</o:p>",
         "LBo"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(mirel::SanitizeServiceHtml(c.in, kRoot), c.out) << c.in;
    }
    // NULs are left out of what is written, so they are out of what is
    // checked too: "u\0rl(" is an address.
    EXPECT_EQ(mirel::SanitizeServiceHtml(std::string("a\0b<b>\0</b>", 11), kRoot), "ab<b></b>");
    EXPECT_EQ(mirel::SanitizeServiceHtml(std::string("<i style=\"x:u\0rl(y)\">i</i>", 26), kRoot),
              "<i>i</i>");
}

std::string Times(const std::string& part, size_t count) {
    std::string all;
    while (count-- > 0) all += part;
    return all;
}

// The shapes that once cost the sanitiser time with the square of their
// size: end tags of nothing open under many open elements, one tag with
// many attributes, a text far longer than any answer. Each is read to its
// bounds, and ordinary markup around them comes out as it always did.
TEST(HtmlSanitizerTest, HostileShapesAreReadToTheirBounds) {
    std::string attributes;
    for (int i = 0; i < 100; ++i) {
        attributes += " a" + std::to_string(i);
    }
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } kCases[] = {
        {"stray end tags under a few open elements",
         "<b><i>x" + Times("</u>", 1000) + "</i>y" + Times("</td></i>", 1000) + "</b>",
         "<b><i>x</i>y</b>"},
        {"stray end tags under many open elements",
         Times("<b>", 1000) + "x" + Times("</i>", 10000) + "</b>y",
         Times("<b>", 128) + "x</b>y" + Times("</b>", 127)},
        {"elements past the depth: left out, their content kept",
         Times("<div>", 200) + "<p class=\"c\">in</p><br>" + Times("</div>", 200) + "out",
         Times("<div>", 128) + "in<br>" + Times("</div>", 128) + "out"},
        {"the first attributes of a tag", "<p class=\"c\"" + attributes + " class=\"d\">x</p>",
         "<p class=\"c\">x</p>"},
        {"attributes past the bound", "<p" + attributes + " title=\"t\">x</p>", "<p>x</p>"},
        {"a tag after many attributes", "<i" + attributes + ">i</i><b title=\"t\">b</b>",
         "<i>i</i><b title=\"t\">b</b>"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(mirel::SanitizeServiceHtml(c.in, kRoot), c.out) << c.what;
    }
    // A text past the bound is read up to it, cut before a whole
    // character: "字" is three bytes, which the bound does not divide.
    const std::string longText = "<b>" + Times("字", mirel::kMaxServiceHtmlBytes / 3 + 10);
    const std::string cut = mirel::SanitizeServiceHtml(longText, kRoot);
    EXPECT_EQ(cut, "<b>" + Times("字", (mirel::kMaxServiceHtmlBytes - 3) / 3) + "</b>");
}

// A number of another type or past int reads as 0, as a missing one does.
TEST(AnswerRecordsTest, HostileNumbersReadAsMissing) {
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        SCOPED_TRACE(hostile.name);
        std::vector<ZnjfAnswerItem> answers;
        ASSERT_EQ(
            mirel::ParseZnjfAnswerReply(
                mirel::test::WithMember(R"([{"quesId":7,"pageNum":1}])", "pageNum", hostile.json),
                answers),
            AnswerReplyStatus::kRead);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].quesId, 7);
        EXPECT_EQ(answers[0].pageNum, 0);
        std::vector<ZnjfAnswerSection> sections;
        ASSERT_EQ(mirel::ParseZnjfSectionReply(
                      mirel::test::WithMember(R"([{"adId":1}])", "adId", hostile.json), sections),
                  AnswerReplyStatus::kRead);
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].adId, 0);
    }
}

TEST(AnswerRecordsTest, ReadsTheRepliesWithoutTrustingTheirShape) {
    std::vector<ZnjfAnswerItem> answers;
    EXPECT_EQ(mirel::ParseZnjfAnswerReply(
                  "[{\"quesId\": 7, \"answer\": \"B\\u00e9\", \"answerDetail\": \"d\", "
                  "\"baseQuesTypeId\": 6, \"pageNum\": \"2\", \"subAnswer\": \"s\"}]",
                  answers),
              AnswerReplyStatus::kRead);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].quesId, 7);
    EXPECT_EQ(answers[0].answer, L"Bé");
    EXPECT_EQ(answers[0].answerDetail, L"d");
    EXPECT_EQ(answers[0].baseQuesTypeId, 6);
    EXPECT_EQ(answers[0].pageNum, 2);
    EXPECT_EQ(answers[0].subAnswer, L"s");

    // Wrong types read as missing; elements that are no object are left out.
    EXPECT_EQ(mirel::ParseZnjfAnswerReply(
                  "[\"x\", 7, null, [1], {\"quesId\": \"x\", \"answer\": [\"B\"], "
                  "\"baseQuesTypeId\": {\"a\": 1}, \"pageNum\": 1.5, \"subAnswer\": true}, "
                  "{\"quesId\": 99999999999, \"answer\": 12}]",
                  answers),
              AnswerReplyStatus::kRead);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].quesId, 0);
    EXPECT_EQ(answers[0].answer, L"");
    EXPECT_EQ(answers[0].baseQuesTypeId, 0);
    EXPECT_EQ(answers[0].pageNum, 0);
    EXPECT_EQ(answers[0].subAnswer, L"true");
    EXPECT_EQ(answers[1].quesId, 0);
    EXPECT_EQ(answers[1].answer, L"12");

    const struct {
        const char* reply;
        AnswerReplyStatus status;
    } kDamaged[] = {
        {"", AnswerReplyStatus::kNotJson},
        {"<html>502</html>", AnswerReplyStatus::kNotJson},
        {"[{\"quesId\": 1", AnswerReplyStatus::kNotJson},
        {"{\"quesId\": 1, \"answer\": \"D\"}", AnswerReplyStatus::kNoList},
        {"null", AnswerReplyStatus::kNoList},
        {"\"[]\"", AnswerReplyStatus::kNoList},
        {"[]", AnswerReplyStatus::kRead},
    };
    for (const auto& c : kDamaged) {
        answers.assign(1, ZnjfAnswerItem());
        EXPECT_EQ(mirel::ParseZnjfAnswerReply(c.reply, answers), c.status) << c.reply;
        EXPECT_TRUE(answers.empty()) << c.reply;
    }

    std::vector<ZnjfAnswerSection> sections;
    EXPECT_EQ(mirel::ParseZnjfSectionReply(
                  "[[1], {\"adId\": \"3\", \"subject\": \"02\", \"quesId\": 5, \"mid\": 6, "
                  "\"type\": 1, \"title\": \"解析\", \"content\": 4.25, \"picture\": \"p\", "
                  "\"createTime\": \"t\", \"adoption\": 1, \"auditStatus\": 2, \"auditMid\": 3, "
                  "\"auditTime\": \"u\", \"status\": 4, \"adMidName\": \"王\", "
                  "\"answerSupport\": \"many\"}]",
                  sections),
              AnswerReplyStatus::kRead);
    ASSERT_EQ(sections.size(), 1u);
    const ZnjfAnswerSection& s = sections[0];
    EXPECT_EQ(s.adId, 3);
    EXPECT_EQ(s.subject, L"02");
    EXPECT_EQ(s.quesId, 5);
    EXPECT_EQ(s.mid, 6);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.title, L"解析");
    EXPECT_EQ(s.content, L"4.25");
    EXPECT_EQ(s.picture, L"p");
    EXPECT_EQ(s.createTime, L"t");
    EXPECT_EQ(s.adoption, 1);
    EXPECT_EQ(s.auditStatus, 2);
    EXPECT_EQ(s.auditMid, 3);
    EXPECT_EQ(s.auditTime, L"u");
    EXPECT_EQ(s.status, 4);
    EXPECT_EQ(s.adMidName, L"王");
    EXPECT_EQ(s.answerSupport, 0);
}

}  // namespace
