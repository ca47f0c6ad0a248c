#include "reader/document/document_loader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/crypto/aes.h"
#include "common/crypto/base64.h"
#include "common/crypto/secure_wipe.h"
#include "platform/win/files.h"
#include "reader/document/document_renderer.h"
#include "reader/document/json_fields.h"

namespace mirel::reader {

namespace {

// One open, and the descriptor it gives is what gets checked and read: a
// path swapped for a pipe after a check would otherwise block the page build
// for good. Only regular files are read.
DocumentStatus ReadDocumentFile(const std::wstring& path, std::size_t limit, std::string& bytes) {
    if (win::ReadWholeFile(path, &bytes, limit)) {
        return DocumentStatus::kRendered;
    }
    return win::GetLastError() == win::ERROR_FILE_TOO_LARGE ? DocumentStatus::kTooLarge
                                                            : DocumentStatus::kNotOpened;
}

// Decodes the file's Base64 text over itself and deciphers the bytes in
// place: the buffer ends up as whole blocks, a partial last block completed
// with zeros. False when no cipher could be set up.
bool DecodeAndDecipher(std::string& text, const DocumentKey& key) {
    text.resize(Base64DecodeInPlace(text.data(), text.size()));
    const std::size_t blocks = (text.size() + kAesBlockSize - 1) / kAesBlockSize;
    text.resize(blocks * kAesBlockSize, '\0');
    AesContext context;
    if (!AesSetKey(context, kAesModeEcb, kDocumentKeyLength, key.bytes, nullptr)) {
        return false;
    }
    const bool ok = blocks == 0 ||
                    AesDecryptBlocks(context, reinterpret_cast<std::uint8_t*>(text.data()), blocks);
    SecureWipe(&context, sizeof context);
    return ok;
}

// The whole build from the file's text, which it uses up as its buffer.
DocumentStatus RenderFileText(std::string& page, std::string& fileText, const DocumentKey& key,
                              int answersFlag, QuestionEntryList& entries,
                              const DocumentLimits& limits) {
    if (fileText.size() > limits.maxFileBytes) {
        return DocumentStatus::kTooLarge;
    }
    if (!DecodeAndDecipher(fileText, key)) {
        return DocumentStatus::kDamaged;
    }
    const std::size_t length = strnlen(fileText.data(), fileText.size());
    Json::Value root;
    JsonReader reader = json::MakeReader(limits);
    const bool parsed = json::Parse(reader, {fileText.data(), length}, root);
    std::string().swap(fileText);
    if (!parsed) {
        return DocumentStatus::kDamaged;
    }

    const std::size_t start = page.size();
    // The page is about as long as the document's text: one allocation
    // instead of a string that doubles and copies itself a dozen times.
    page.reserve(start + length + length / 8);
    DocumentLimits bounds = limits;
    bounds.maxPageBytes = limits.PageBoundFor(length);
    DocumentRenderer renderer(root, entries, answersFlag, bounds);
    renderer.RenderDocument(page);
    if (renderer.Exhausted()) {
        page.resize(start);
        return DocumentStatus::kTooLarge;
    }
    return DocumentStatus::kRendered;
}

}  // namespace

DocumentStatus LoadDocument(std::string& page, const std::wstring& path, int answersFlag,
                            QuestionEntryList& entries, const DocumentLimits& limits) {
    if (path.empty()) {
        return DocumentStatus::kNoDocument;
    }
    std::string fileText;
    const DocumentStatus read = ReadDocumentFile(path, limits.maxFileBytes, fileText);
    if (read != DocumentStatus::kRendered) {
        return read;
    }
    DocumentKey key;
    if (!GetDocumentKey(key)) {
        return DocumentStatus::kBadKey;
    }
    return RenderFileText(page, fileText, key, answersFlag, entries, limits);
}

DocumentStatus RenderDocumentText(std::string& page, std::string_view fileText,
                                  const DocumentKey& key, int answersFlag,
                                  QuestionEntryList& entries, const DocumentLimits& limits) {
    if (fileText.size() > limits.maxFileBytes) {
        return DocumentStatus::kTooLarge;
    }
    std::string buffer(fileText);
    return RenderFileText(page, buffer, key, answersFlag, entries, limits);
}

}  // namespace mirel::reader
