#pragma once

#include <string>
#include <string_view>

#include "reader/document/document_limits.h"
#include "reader/document/document_loader.h"
#include "reader/document/question_entry.h"

namespace mirel::reader {

// Caption of the reader's message boxes.
inline constexpr wchar_t kReaderCaption[] = L"Ostrel阅读器";

// The page heading made from a document path (UTF-8): the file name between
// the last "/" and the last ".", cut before its last "(" when it holds a "("
// and a ")" ("/下载/数学(上)(1).mr" gives "数学(上)"); empty for a path
// without "/" or without ".".
std::string TitleFromPath(std::string_view path);

// Text as HTML shows it literally: & < > " ' become character references.
std::string EscapeHtml(std::string_view text);

// Head, start of the body and the heading made from the document path (the
// heading escaped, since file names may hold any character).
void AppendPageHead(std::string& page, const std::wstring& documentPath);
// Opening of the division that holds the document's markup.
void AppendGroupOpen(std::string& page);
// End of that division, of the body and of the page.
void AppendPageTail(std::string& page);

// One whole page for the document: head and heading, the document's markup
// (LoadDocument), tail, without resource hints (RemoveResourceHints). `page`
// is replaced; `entries` is emptied at the end.
// Shown as it stands when IsShowable(result); otherwise the caller shows the
// error box (MakeDocumentErrorText) and keeps the last good page.
DocumentStatus BuildDocumentPage(std::string& page, const std::wstring& documentPath,
                                 int answersFlag, QuestionEntryList& entries,
                                 const DocumentLimits& limits = {});

// "Ostrel阅读器无法打开" followed by the path.
std::wstring MakeOpenErrorText(const std::wstring& documentPath);
// The error box's text for a document that cannot be shown: the text above
// followed by ",因为不支持此文件类型或者文件已损坏。", or for a file that cannot
// be read (kNotOpened) by ",因为文件不存在或者无法读取。".
std::wstring MakeDocumentErrorText(const std::wstring& documentPath,
                                   DocumentStatus status = DocumentStatus::kDamaged);

}  // namespace mirel::reader
