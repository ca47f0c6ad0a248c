// Any bytes, read in each of TinyXML's encodings: the reading's shape is the
// tree TinyXML makes of the same bytes. Within wide bounds the depth and the
// most attributes on one element are TinyXML's exactly; within the skins'
// and the stores' bounds the reading lets through only what fits them, and
// refuses nothing that does. TinyXML gets the bytes with three zero bytes
// after them, as the skin builder gives them, so that it never steps out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/tinyxml/tests/tree_shape.h"
#include "platform/tinyxml/xml_shape.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Wide enough for what a fuzzer makes, narrow enough for TinyXML's stack.
constexpr tinyxml::Bounds kWide = {1000, 10000};
constexpr tinyxml::Bounds kNarrow = {16, 64};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string padded = bytes + std::string(3, '\0');
    for (TiXmlEncoding encoding :
         {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY}) {
        const tinyxml::Shape wide = tinyxml::ReadShape(bytes, encoding, kWide);
        const tinyxml::Shape narrow = tinyxml::ReadShape(bytes, encoding, kNarrow);
        if (wide.fit != tinyxml::Fit::kFits) {
            Check(narrow.fit != tinyxml::Fit::kFits);
            continue;
        }
        TiXmlDocument doc;
        doc.Parse(padded.c_str(), nullptr, encoding);
        const tinyxml_test::TreeShape tree = tinyxml_test::ShapeOf(doc);
        Check(tree.depth == wide.depth && tree.attributes == wide.attributes);
        const bool fits = tree.depth <= kNarrow.depth && tree.attributes <= kNarrow.attributes;
        Check((narrow.fit == tinyxml::Fit::kFits) == fits);
        if (fits) {
            Check(narrow.depth == wide.depth && narrow.attributes == wide.attributes &&
                  narrow.whole == wide.whole && narrow.encoding == wide.encoding);
        }
        // What TinyXML read whole it read without an error of its own.
        Check(!wide.whole || !doc.Error() || !doc.FirstChild());
    }
    return 0;
}
