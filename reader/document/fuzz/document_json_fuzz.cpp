// A document's JSON text parsed in pieces (every text long enough to be
// split) must give what one parse of the whole text gives: the same success
// and the same root. Seed it with the fixtures' JSON files.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reader/document/document_json.h"
#include "reader/document/document_limits.h"
#include "reader/document/json_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // documents end at their first NUL
    mirel::reader::DocumentLimits limits;
    limits.maxNesting = 20;
    limits.splitTextBytes = 0;
    Json::Value whole;
    Json::Value pieces;
    const bool wholeParsed =
        mirel::reader::json::Parse(*mirel::reader::json::MakeReader(limits), text, whole);
    const bool piecesParsed = mirel::reader::json::ParseDocument(text, limits, pieces);
    if (wholeParsed != piecesParsed || !(whole == pieces)) {
        std::abort();
    }
    return 0;
}
