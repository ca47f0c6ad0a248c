/*
 * Builds the answer-detail page as one UTF-8 string. It writes a fixed head carrying a content
 * security policy and the page's style, then a paragraph with the correct-answer heading and the
 * answer laid out by question type, then one paragraph per explanation. PageText collects the
 * markup: the program's own markup and numbers go in as they are, and every service text goes
 * through Service.
 */
#include "desk/pages/answer/answer_page.h"

#include "common/sysutil/text_conversion.h"
#include "desk/pages/answer/html_sanitizer.h"
#include "weburl/web_url.h"

namespace mirel {
namespace {

// The page's own style, character for character as the service's pages
// have it (spaces in "100 % ;" and "margin - left" included).
constexpr const char* kStyleLines[] = {
    "body,html{font-size:14px;font-family:Arial,Helvetica,sans-serif,\"宋体\";margin:0 "
    "auto;padding:0;width:100 % ;}",
    "div,p,h2,h3,h4{margin:0;padding:0}",
    ".retract1{margin-left:8px}",
    ".answer{margin:0;padding:0 0 20px;height:260px;overflow-y:auto;background:#f1f7fa;}",
    ".answer h2{ background:url(../images/snBg.png) "
    "repeat-x;height:34px;color:#e0e0e0;font-size:14px;line-height:34px;padding:0 10px; "
    "margin - left:-20px}",
    ".answer p{line-height:22px; overflow:hidden;word-break:break-all;padding:5px 0 5px 8px}",
    ".answer p b{display:inline-block;width:112px;vertical-align:top}",
    ".answer p span{display:inline-block;}",
    ".answer p em{margin:-23px 0 0 110px;float:left}",
    ".answer p span img,.answer p img{vertical-align:middle}",
    ".answerLine{border-bottom:1px solid #e4e4e4;border-top:1px solid #fff;padding:0 !important}",
};

// What the page may load: pictures of the service's origin and inline
// ones, and its own style; nothing else. The sanitiser already keeps other
// hosts out of the texts; the policy holds should anything slip past it.
std::string PagePolicy(const std::string& serviceRoot) {
    // When serviceRoot parses as an origin, pictures may come from that origin and from data:
    // addresses. A root that does not parse leaves only "img-src data:".
    WebOrigin service;
    const std::string pictures =
        ParseWebOrigin(serviceRoot, service) ? OriginSourceText(service) + " data:" : "data:";
    return "default-src 'none'; img-src " + pictures +
           "; style-src 'unsafe-inline'; frame-src 'none'; form-action 'none'; base-uri 'none'";
}

// Holds only a reference to the root, so it must not outlive the string it was given;
// BuildAnswerHtml keeps both inside one call.
class PageText {
public:
    explicit PageText(const std::string& serviceRoot) : m_Root(serviceRoot) {}

    PageText& operator<<(const char* markup) {
        m_Text += markup;
        return *this;
    }
    PageText& operator<<(const std::string& markup) {
        m_Text += markup;
        return *this;
    }
    PageText& operator<<(int number) {
        m_Text += std::to_string(number);
        return *this;
    }
    // A text of the service.
    PageText& Service(const std::wstring& html) {
        // The wide text is turned into UTF-8 first and then sanitised against the root, so no
        // service text reaches the page unfiltered.
        m_Text += SanitizeServiceHtml(WideToUtf8(html), m_Root);
        return *this;
    }
    // Moves the text out and leaves m_Text moved-from, so it is taken once, after the last piece
    // is added.
    std::string Take() { return std::move(m_Text); }

private:
    const std::string& m_Root;
    std::string m_Text;
};

// Closes the paragraph that BuildAnswerHtml opened with the heading. Only the first item's
// baseQuesTypeId picks the layout. For type 6, every item is written as "pageNum:subAnswer<br>",
// so items with pageNum 1 and 2 give "1:…<br>2:…<br>" inside answerSpan.
void AddAnswer(PageText& page, const std::vector<ZnjfAnswerItem>& answers) {
    if (answers.empty()) {
        return;  // the paragraph stays open
    }
    const ZnjfAnswerItem& first = answers.front();
    switch (first.baseQuesTypeId) {
        case 6:
            page << "<span id=\"answerSpan\">";
            for (const ZnjfAnswerItem& part : answers) {
                page << part.pageNum << ":";
                page.Service(part.subAnswer) << "<br>";
            }
            page << "</span>"
                 << "</p>";
            return;
        case 1:
        case 2:
            page << "<span id=\"answerSpan\">";
            page.Service(first.answer) << "</span>"
                                       << "</p>";
            return;
        // Any other type closes the heading's paragraph first, so the answer follows as a block of
        // its own below the heading.
        default:
            page << "</p>";
            page.Service(first.answer);
            return;
    }
}

}  // namespace

std::string BuildAnswerHtml(const std::vector<ZnjfAnswerItem>& answers,
                            const std::vector<ZnjfAnswerSection>& sections,
                            const std::string& serviceRoot) {
    PageText page(serviceRoot);
    page << "<html>\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << PagePolicy(serviceRoot)
         << "\">\n"
         << "<title></title>\n"
         << "<style type=\"text/css\">\n";
    for (const char* line : kStyleLines) {
        page << line << "\n";
    }
    page << "</style>"
         << "</head>"
         << "<body scroll=\"no\" style=\"overflow-y:hidden\">"
         << "<div class=\"answer\">"
         << "<p><b>"
         << "【正确答案】"
         << "</b>";
    // The heading's <p> is still open at this point; AddAnswer writes the closing tag.
    AddAnswer(page, answers);
    page << "<div id=\"answerDetailSpan\">";
    // Each title and content is sanitised separately. With no sections, answerDetailSpan stays
    // empty but is still written.
    for (const ZnjfAnswerSection& section : sections) {
        page << "<p>"
             << "<b>"
             << "【";
        page.Service(section.title) << "】"
                                    << "</b>"
                                    << "<span class=\"answerCon\">";
        page.Service(section.content) << "</span>"
                                      << "</p>";
    }
    page << "</div>"
         << "</div></body>\n</html>";
    return page.Take();
}

}  // namespace mirel
