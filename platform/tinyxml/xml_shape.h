#pragma once

// What TinyXML makes of a text, read before TinyXML parses it: how deep its
// elements nest, how many attributes one of them carries, and whether it
// reads the text to its end. TinyXML parses nested elements by recursion
// without a bound (ten thousand levels overflow the stack) and looks every
// attribute up among those before it on the same element (hundreds of
// thousands take minutes), so every reader of outside XML (the skins, the
// stores) asks this first and hands TinyXML only a text within its bounds.
//
// The reading is TinyXML's own parse (white space condensed, as the programs
// leave it), step for step, in each of its encodings: declarations with
// their quoted values, comments, CDATA, unknown tags, character references
// that run to the next ";" wherever it is, a UTF-8 character's first byte
// taken with the bytes after it whatever they are, zero bytes where TinyXML
// stops at them and where it steps over them, a name given twice on one
// element, and for an unknown encoding the byte-order mark or the first
// declaration that chooses one. It enters the elements TinyXML enters, at
// the same depth, and stops where TinyXML stops: there is no second reading
// of TinyXML's shape to keep in step with it.

#include <tinyxml.h>

#include <string_view>

namespace tinyxml {

struct Bounds {
    int depth;       // elements nested in one another (a root alone is 1)
    int attributes;  // on one element
};

enum class Fit { kFits, kTooDeep, kTooManyAttributes };

struct Shape {
    // kTooDeep or kTooManyAttributes as soon as the reading met an element
    // past the bounds; it stops there.
    Fit fit = Fit::kFits;
    // Within the bounds: the deepest nesting and the most attributes on one
    // element of the tree TinyXML makes (what it links before an error too).
    int depth = 0;
    int attributes = 0;
    // TinyXML read every byte of the text: false when it stopped before the
    // end, at an error or where it stops without one (text beside the root
    // elements, a zero byte, an unclosed declaration or CDATA), dropping
    // what follows.
    bool whole = false;
    // The encoding TinyXML reads in at the end: the one given, but for
    // TIXML_ENCODING_UNKNOWN UTF-8 after a byte-order mark at the start or
    // from the first declaration that names UTF-8 (or none) on, legacy from
    // one that names another on, and TIXML_ENCODING_UNKNOWN without either
    // (TinyXML then steps byte by byte, as in legacy). Nodes before that
    // declaration were read byte by byte.
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
};

// The text as TinyXML is given it. Past the end it reads zero bytes: TinyXML
// steps over the bytes after a UTF-8 character's first byte whatever they
// are, so a caller whose text may end in one gives TinyXML three zero bytes
// after it (as the skin builder does).
Shape ReadShape(std::string_view text, TiXmlEncoding encoding, Bounds bounds);

}  // namespace tinyxml
