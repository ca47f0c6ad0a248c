#pragma once

// How deep the elements of a store file nest, read before TinyXML sees the
// file. TinyXML parses nested elements by recursion without a bound, so a
// file nested tens of thousands deep overflows the stack; the depth must be
// known first, and known right whatever the file holds.
//
// The reading takes only the XML that a store is written in: an optional
// byte-order mark and declaration ("<?xml" with quoted attributes), then
// elements with quoted attributes, text, comments and white space, all of
// it valid UTF-8 without a zero byte (or, read in a legacy code page such as
// GBK, any bytes but zero: TinyXML then steps byte by byte as this reading
// does, and no byte of a two-byte GBK character is "<", ">", a quote or
// white space). Anything else (a document type,
// processing instructions, CDATA, unquoted or "<" in attribute values,
// stray markup or text beside the root, unclosed elements) is no store. Within that form every
// element, comment and end tag begins and ends where TinyXML finds it, so
// TinyXML never nests deeper than the depth given here.

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xml_store {

// The stores are three or four elements deep.
inline constexpr int kMaxStoreDepth = 16;

// The stores' records carry a handful of attributes each. TinyXML looks
// every attribute up among those before it on the same element, so an
// element with hundreds of thousands of them takes minutes to parse.
inline constexpr int kMaxStoreAttributes = 64;

inline constexpr int kNotStoreXml = -1;
inline constexpr int kTooManyAttributes = -2;

// The deepest nesting of elements (a root alone is 1); kNotStoreXml for
// bytes that are not in the form above; kTooManyAttributes when an element
// carries more than kMaxStoreAttributes. Reading stops as soon as the depth
// passes `limit`, which is then returned as limit + 1. `encoding` is the
// one TinyXML will read the bytes in.
int StoreXmlDepth(std::string_view bytes, int limit, TiXmlEncoding encoding = TIXML_ENCODING_UTF8);

enum class XmlParse { kParsed, kNotStoreXml, kTooDeep, kTooManyAttributes };

// Parses bytes that are store XML nested at most kMaxStoreDepth deep, with
// at most kMaxStoreAttributes on an element, into
// *doc (emptied first, and left empty on failure); kNotStoreXml also for
// what TinyXML then refuses.
XmlParse ParseStoreXml(const std::string& bytes, TiXmlEncoding encoding, TiXmlDocument* doc);

// The node as the stores write it: laid out as TinyXML's printer lays it
// out, with every value escaped so that what is written reads back as it
// was, whatever the file it was read from held. `encoding` is the one the
// store is read in.
std::string PrintStore(const TiXmlNode& node, TiXmlEncoding encoding = TIXML_ENCODING_UTF8);

// The size of the node as the stores print it.
std::size_t PrintedSize(const TiXmlNode& node);

// Makes room in a store that prints to `size` bytes, more than `max_bytes`:
// removes the elements of `oldest_first`, in that order, until the document
// prints within `max_bytes` or none is left. The number removed; the caller
// chooses what may go (never a record whose loss would lose more than a row).
std::size_t DropOldest(TiXmlDocument* doc, const std::vector<TiXmlElement*>& oldest_first,
                       std::size_t size, std::size_t max_bytes);

}  // namespace xml_store
