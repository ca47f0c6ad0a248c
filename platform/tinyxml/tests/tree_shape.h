#pragma once

// What TinyXML made of a text, for the tests and the fuzz target that hold
// the shape reading to it: the deepest nesting of elements and the most
// attributes on one element (what it linked before an error too).

#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace tinyxml_test {

struct TreeShape {
    int depth = 0;
    int attributes = 0;
};

inline TreeShape ShapeOf(const TiXmlNode& node, int depth = 0) {
    TreeShape shape;
    if (const TiXmlElement* element = node.ToElement()) {
        shape.depth = ++depth;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            ++shape.attributes;
        }
    }
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        const TreeShape below = ShapeOf(*child, depth);
        shape.depth = std::max(shape.depth, below.depth);
        shape.attributes = std::max(shape.attributes, below.attributes);
    }
    return shape;
}

// TinyXML's tree of the text, given as the skin builder gives it: with
// three zero bytes after it, so that TinyXML never steps out of it.
inline TreeShape TinyXmlShape(std::string text, TiXmlEncoding encoding) {
    text.append(3, '\0');
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, encoding);
    return ShapeOf(doc);
}

}  // namespace tinyxml_test
