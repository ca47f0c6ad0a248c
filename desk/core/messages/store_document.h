#pragma once

// The message store's XML document, in memory: what a store file must be to
// be read, and the element tree of members and notices. No file is touched
// here (see message_store.h for the files).

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <vector>

#include "desk/core/messages/message_store.h"

namespace message_store {

// A store file larger than this is not one of ours: a notice is a few
// hundred bytes.
inline constexpr std::size_t kMaxStoreBytes = 8u << 20;

// Parses a store file's bytes into *doc. False for anything that is not a
// store: too large, or not store XML nested at most 16 deep
// (common/xmlstore/store_xml.h).
bool ParseStore(const std::string& bytes, TiXmlDocument* doc);
// A new store: the declaration (version "1.0", encoding "gb2312") and an
// empty "AllUser".
void NewStore(TiXmlDocument* doc);
// The document as it is written to its file.
std::string PrintStore(const TiXmlDocument& doc);

// Removes the oldest notices (earliest "ShowTime", then document order, of
// any member) until the printed document is at most `max_bytes`; the number
// removed. A store must never grow past what it can read back.
std::size_t DropOldestNotices(TiXmlDocument* doc, std::size_t max_bytes);

// The first "AllUser"; appended to the document when `create` and missing.
TiXmlElement* AllUserOf(TiXmlDocument* doc, bool create);
// The first "UserInfo" of the member, or null.
TiXmlElement* FindUser(TiXmlElement* all_user, const std::string& user);
// The notice (with the line of types 1 and 2) at the end of the member's
// "UserInfo", which is appended when the member has none.
void AppendNotice(TiXmlElement* all_user, const std::string& user, int type,
                  const std::string& date, const std::string& text);
// The notices of one "UserInfo", oldest first.
std::vector<StoredNotice> ReadNotices(const TiXmlElement& user_info);
StoredNotice ReadNotice(const TiXmlElement& message_info);

}  // namespace message_store
