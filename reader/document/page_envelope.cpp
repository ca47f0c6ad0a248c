/*
 * Builds the reader's whole HTML page for one document and the texts of its error box.
 * BuildDocumentPage places what LoadDocument appends between AppendPageHead with AppendGroupOpen
 * and AppendPageTail. AppendPageTail closes the division and body that the first two open, so the
 * three keep that order around the loaded markup. RemoveResourceHints then reads the finished
 * page.
 */
#include "reader/document/page_envelope.h"

#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"
#include "reader/document/page_policy.h"
#include "reader/document/resource_hints.h"

namespace mirel::reader {

std::string TitleFromPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (slash == std::string_view::npos || dot == std::string_view::npos) {
        return {};
    }
    std::string_view name = path.substr(slash + 1);
    // A last dot that lies in a directory leaves the file name whole: "/v1.2/notes" gives "notes".
    if (dot > slash) {
        name = name.substr(0, dot - slash - 1);
    }
    const std::size_t open = name.rfind('(');
    // Any ")" in the name allows the cut, and a name with none stays as it is: "x(1" gives "x(1".
    if (open != std::string_view::npos && name.find(')') != std::string_view::npos) {
        name = name.substr(0, open);
    }
    return std::string(name);
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void AppendPageHead(std::string& page, const std::wstring& documentPath) {
    // The policy comes first, before anything of the document could load.
    page +=
        "<html>\n<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
        "content=\"";
    page += PagePolicy(ServiceRoot());
    page +=
        "\">\n<title>parsedemo</title>\n</head>"
        "<body onselectstart='return false;'><div align='center'><h3>";
    // The path becomes UTF-8 first. "/", "." and "(" are ASCII bytes, which never occur inside a
    // multibyte UTF-8 character, so the byte searches in TitleFromPath find only real ones.
    page += EscapeHtml(TitleFromPath(WideToUtf8(documentPath)));
    page += "</h3></div>";
}

void AppendGroupOpen(std::string& page) {
    page += "<div class=\"groupCategory\">\n";
}

void AppendPageTail(std::string& page) {
    page += "</div></body>\n</html>";
}

DocumentStatus BuildDocumentPage(std::string& page, const std::wstring& documentPath,
                                 int answersFlag, QuestionEntryList& entries,
                                 const DocumentLimits& limits) {
    page.clear();
    AppendPageHead(page, documentPath);
    AppendGroupOpen(page);
    const DocumentStatus status = LoadDocument(page, documentPath, answersFlag, entries, limits);
    // Entries are emptied whatever the status, so the list never carries over into the next build.
    entries.Clear();
    AppendPageTail(page);
    // The policy in the head is the second wall: it does not stop them all.
    RemoveResourceHints(page);
    return status;
}

std::wstring MakeOpenErrorText(const std::wstring& documentPath) {
    return L"Ostrel阅读器无法打开" + documentPath;
}

std::wstring MakeDocumentErrorText(const std::wstring& documentPath, DocumentStatus status) {
    // Only kNotOpened gets the unreadable-file wording; every other status, such as kTooLarge or
    // kBadKey, gets the damaged wording.
    if (status == DocumentStatus::kNotOpened) {
        return MakeOpenErrorText(documentPath) + L",因为文件不存在或者无法读取。";
    }
    return MakeOpenErrorText(documentPath) + L",因为不支持此文件类型或者文件已损坏。";
}

}  // namespace mirel::reader
