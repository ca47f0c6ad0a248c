#pragma once

// The message store's files on disk: read without following links or
// blocking on what is not a plain file, set aside when they are no store,
// written in one step.

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace message_store {

enum class Opened {
    kNone,        // no file (also one just moved aside): start afresh
    kRead,        // the bytes were read
    kUnreadable,  // a file is there but cannot be read or moved aside: leave it
};

// Reads a plain file of at most max_bytes. A link, a folder, a device or a
// larger file is moved aside (SetAside).
Opened ReadStoreFile(const std::string& path, std::size_t max_bytes, std::string* bytes);
// Reads the store file into *doc (kRead); a file that is no store (see
// ParseStore) is moved aside.
Opened OpenStore(const std::string& path, TiXmlDocument* doc);
// Moves the file to "<file>.broken" (replacing an earlier one) with a line
// in the "MirelDesk" log saying why; kNone when it moved.
Opened SetAside(const std::string& path, const wchar_t* why);
// Writes the document over the file in one step, its folder made first.
bool SaveStore(const std::string& path, const TiXmlDocument& doc);

}  // namespace message_store
