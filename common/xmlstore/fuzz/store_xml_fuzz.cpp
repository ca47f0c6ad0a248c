// Any bytes read as a store: refused, or parsed by TinyXML no deeper than the
// depth read before it (in each of TinyXML's ways of stepping through text).
// What a store parsed from them writes reads back, with its elements and
// attributes as they were (or, in a UTF-8 store that held references to no
// character, as they were at its first writing). Texts between elements,
// which no store keeps, may lose spaces to TinyXML's condensing.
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

// The elements' names and attributes in document order.
std::string Attributes(const TiXmlNode* node) {
    std::string all;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlElement* element = child->ToElement()) {
            all += "<" + element->ValueStr();
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                all += " " + a->NameTStr() + "=" + std::to_string(a->ValueStr().size()) + ":" +
                       a->ValueStr();
            }
            all += ">" + Attributes(child) + "</>";
        }
    }
    return all;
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
    for (TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        TiXmlDocument doc;
        if (xml_store::ParseStoreXml(bytes, encoding, &doc) != xml_store::XmlParse::kParsed) {
            continue;
        }
        std::string attributes = Attributes(&doc);
        std::string printed = xml_store::PrintStore(doc, encoding);
        for (int round = 0; round < 2; ++round) {
            TiXmlDocument back;
            if (xml_store::ParseStoreXml(printed, encoding, &back) !=
                xml_store::XmlParse::kParsed) {
                std::abort();
            }
            const std::string read = Attributes(&back);
            if (read != attributes && (round == 1 || encoding == TIXML_ENCODING_LEGACY)) {
                std::abort();
            }
            attributes = read;
            printed = xml_store::PrintStore(back, encoding);
        }
    }
    return 0;
}
