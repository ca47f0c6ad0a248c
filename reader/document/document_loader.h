#pragma once

#include <string>
#include <string_view>

#include "reader/document/document_key.h"
#include "reader/document/document_limits.h"
#include "reader/document/question_entry.h"

namespace mirel::reader {

// What became of one document.
enum class DocumentStatus {
    kRendered,    // its markup was appended to the page
    kNoDocument,  // no document chosen yet (an empty path): nothing appended
    kNotOpened,   // the named file cannot be read (missing, no access, not a
                  // regular file): nothing appended
    kDamaged,     // not a document under this key: Base64 or cipher text that does
                  // not give JSON
    kTooLarge,    // the file, or the page it asks for, passes DocumentLimits
    kBadKey,      // the "document_key" setting is not 32 hexadecimal digits
};

// True where the page may be shown (a rendered document, or none chosen);
// false where the user gets the error box and the last good page stays: a
// file that was named but cannot be read is not shown as an empty document.
inline bool IsShowable(DocumentStatus status) {
    return status == DocumentStatus::kRendered || status == DocumentStatus::kNoDocument;
}

// Reads the .mr document at `path`, deciphers it under the deployment's key
// and appends its HTML to `page` (answers hidden for answersFlag 0, shown
// otherwise). Answers hidden for the sheet are added to `entries`; the caller
// empties the list after the page is built. On any status but kRendered the
// page is as it was. Nothing is logged: neither the key nor the text.
DocumentStatus LoadDocument(std::string& page, const std::wstring& path, int answersFlag,
                            QuestionEntryList& entries, const DocumentLimits& limits = {});

// The same for the bytes of a file already read: Base64 text (ending at its
// first NUL; every byte outside the alphabet skipped), AES-128-ECB cipher text
// (a partial last block completed with zero bytes), UTF-8 JSON (ending at its
// first NUL).
DocumentStatus RenderDocumentText(std::string& page, std::string_view fileText,
                                  const DocumentKey& key, int answersFlag,
                                  QuestionEntryList& entries, const DocumentLimits& limits = {});

}  // namespace mirel::reader
