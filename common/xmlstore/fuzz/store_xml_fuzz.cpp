// Any bytes read as a store: refused, or parsed by TinyXML no deeper than the
// depth read before it (in each of TinyXML's ways of stepping through text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/xmlstore/store_xml.h"

namespace {

int TreeDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) {
            const int depth = 1 + TreeDepth(child);
            deepest = depth > deepest ? depth : deepest;
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (TiXmlEncoding encoding :
         {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY}) {
        const int depth = xml_store::StoreXmlDepth(bytes, xml_store::kMaxStoreDepth, encoding);
        if (depth < 0 || depth > xml_store::kMaxStoreDepth) {
            continue;
        }
        TiXmlDocument doc;
        doc.Parse(bytes.c_str(), nullptr, encoding);
        if (TreeDepth(&doc) > depth) {
            std::abort();
        }
    }
    return 0;
}
