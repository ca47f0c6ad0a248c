// The whole path from a .mr file's bytes to the page: Base64, deciphering,
// JSON and rendering, answers hidden and shown, and the resource hints taken
// out of the page.
//
// An input starting with byte 0x01 is taken as the file's text as it stands
// (the Base64 layer and the cipher see arbitrary bytes). Any other input is
// taken as the document's plain text and enciphered first, so the fuzzer
// reaches the JSON and the renderer: seed it with the fixtures' JSON files.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader/document/document_key.h"
#include "reader/document/document_loader.h"
#include "reader/document/page_envelope.h"
#include "reader/document/question_entry.h"
#include "reader/document/resource_hints.h"
#include "tools/mrdoc/document_writer.h"

namespace {

constexpr char kPrefix[] = "<html>";

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Render(std::string_view fileText, const mirel::reader::DocumentKey& key) {
    // Small bounds keep every run short; the bounds themselves are part of
    // what is checked.
    mirel::reader::DocumentLimits limits;
    limits.maxFileBytes = 1u << 20;
    limits.maxPageBytes = 4u << 20;
    limits.maxSteps = 100000;
    for (int answers : {0, 1}) {
        mirel::reader::QuestionEntryList entries;
        std::string page = kPrefix;
        const mirel::reader::DocumentStatus status =
            mirel::reader::RenderDocumentText(page, fileText, key, answers, entries, limits);
        Check(page.compare(0, sizeof kPrefix - 1, kPrefix) == 0);
        if (status != mirel::reader::DocumentStatus::kRendered) {
            Check(page == kPrefix);
            continue;
        }
        Check(page.find('\0') == std::string::npos);
        // The bounds are checked between texts, so a page passes them by a
        // few texts of the document at most.
        Check(page.size() <= limits.maxPageBytes + 16 * limits.maxFileBytes);
        // Once the hints are out, none is left to take: a second pass
        // changes nothing.
        mirel::reader::RemoveResourceHints(page);
        const std::string once = page;
        mirel::reader::RemoveResourceHints(page);
        Check(page == once);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const mirel::reader::DocumentKey* const key = [] {
        auto* made = new mirel::reader::DocumentKey;
        Check(mirel::reader::ParseDocumentKey("00112233445566778899aabbccddeeff", *made));
        return made;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (!input.empty() && input[0] == '\x01') {
        Render(input.substr(1), *key);
    } else {
        Render(mirel::mrdoc::EncodeDocument(input, *key), *key);
    }

    // The heading never carries markup of its own.
    const std::string heading = mirel::reader::EscapeHtml(mirel::reader::TitleFromPath(input));
    Check(heading.find_first_of("<>\"'") == std::string::npos);
    return 0;
}
