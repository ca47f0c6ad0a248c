#pragma once

// The XML of a store file: what of it reaches TinyXML, and how a store
// writes a document so that it reads back as it was.
//
// TinyXML parses nested elements by recursion without a bound, so a file
// nested tens of thousands deep overflows the stack; the depth must be known
// first, and known right whatever the file holds. It is read by TinyXML's
// own reading of the text (platform/tinyxml), in the encoding the store is
// read in. A store is then what TinyXML reads whole, without an error,
// nested at most kMaxStoreDepth deep with at most kMaxStoreAttributes on an
// element, valid UTF-8 without a zero byte (read in a legacy code page such
// as GBK: any bytes but zero), made of elements, texts and comments under an
// optional declaration that comes first: no document type, processing
// instruction, CDATA or other unknown tag, which no store writes.

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <vector>

namespace xml_store {

// The stores are three or four elements deep.
inline constexpr int kMaxStoreDepth = 16;

// The stores' records carry a handful of attributes each. TinyXML looks
// every attribute up among those before it on the same element, so an
// element with hundreds of thousands of them takes minutes to parse.
inline constexpr int kMaxStoreAttributes = 64;

enum class XmlParse { kParsed, kNotStoreXml, kTooDeep, kTooManyAttributes };

// Parses bytes that are store XML into *doc (emptied first, and left empty
// on failure). In a store read as UTF-8 the bytes PrintStore wrote as
// references (those that are no part of a character) are bytes again.
XmlParse ParseStoreXml(const std::string& bytes, TiXmlEncoding encoding, TiXmlDocument* doc);

// The node as the stores write it: laid out as TinyXML's printer lays it
// out, with every value escaped so that what is written reads back as it
// was, whatever bytes it holds and whatever the file it was read from held.
// `encoding` is the one the store is read in.
std::string PrintStore(const TiXmlNode& node, TiXmlEncoding encoding = TIXML_ENCODING_UTF8);
// The same, printed no further than `max_bytes`: false, *out then of no
// use, when the node would print to more.
bool PrintStoreWithin(const TiXmlNode& node, TiXmlEncoding encoding, std::size_t max_bytes,
                      std::string* out);

// The size of the node as the stores print it, counted without printing.
std::size_t PrintedSize(const TiXmlNode& node, TiXmlEncoding encoding = TIXML_ENCODING_UTF8);

// Makes room in a store that prints to `size` bytes, more than `max_bytes`:
// removes the elements of `oldest_first`, in that order, until the document
// prints within `max_bytes` or none is left. The number removed; the caller
// chooses what may go (never a record whose loss would lose more than a row).
std::size_t DropOldest(TiXmlDocument* doc, const std::vector<TiXmlElement*>& oldest_first,
                       std::size_t size, std::size_t max_bytes);

}  // namespace xml_store
