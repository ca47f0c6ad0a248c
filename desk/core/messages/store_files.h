#pragma once

// The message store's files on disk, read and written the way every store
// of the program is (common/xmlstore): bounded, never through a link, set
// aside when they are no store, written in one step.

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace message_store {

enum class Opened {
    kNone,        // no file (also one just moved aside): start afresh
    kRead,        // the bytes were read
    kUnreadable,  // a file is there but cannot be read or moved aside: leave it
};

// Reads a plain file of at most kMaxStoreBytes; a link, a folder, a device
// or a larger file is moved aside to "<file>.broken" (numbered when taken).
Opened ReadStoreFile(const std::string& path, std::string* bytes);
// Reads the store file into *doc (kRead); a file that is no store (see
// ParseStore) is moved aside.
Opened OpenStore(const std::string& path, TiXmlDocument* doc);
// Writes the document over the file in one step, its folder made first.
// A document past kMaxStoreBytes loses its oldest notices first, so the
// file stays one that reads back.
bool SaveStore(const std::string& path, const TiXmlDocument& doc);

}  // namespace message_store
