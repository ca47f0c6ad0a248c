// Any bytes read as a store, in each way the stores read them: refused, or
// parsed within the store's bounds (xml_shape_fuzz holds the reading of
// TinyXML's shape to TinyXML itself). What a store parsed from them writes
// reads back with its elements and attributes as they were, whatever bytes
// the values hold, and prints within a limit exactly when its size is within
// it. Texts between elements, which no store keeps, may lose spaces to
// TinyXML's condensing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/xmlstore/store_xml.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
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
        TiXmlDocument doc;
        if (xml_store::ParseStoreXml(bytes, encoding, &doc) != xml_store::XmlParse::kParsed) {
            continue;
        }
        const std::string attributes = Attributes(&doc);
        std::string printed = xml_store::PrintStore(doc, encoding);
        const std::size_t printed_size = xml_store::PrintedSize(doc, encoding);
        Check(printed_size == printed.size());
        std::string within;
        Check(xml_store::PrintStoreWithin(doc, encoding, printed_size, &within) &&
              within == printed);
        Check(printed_size == 0 ||
              !xml_store::PrintStoreWithin(doc, encoding, printed_size - 1, &within));
        for (int round = 0; round < 2; ++round) {
            TiXmlDocument back;
            Check(xml_store::ParseStoreXml(printed, encoding, &back) ==
                  xml_store::XmlParse::kParsed);
            Check(Attributes(&back) == attributes);
            const std::string again = xml_store::PrintStore(back, encoding);
            Check(round == 0 || again == printed);
            printed = again;
        }
    }
    return 0;
}
