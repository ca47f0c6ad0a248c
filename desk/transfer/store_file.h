#pragma once

// The file of a transfer store (DownLoad.xml, UpLoad.xml): read whole into a
// TinyXML document, and written back in one step. A file that is not such a
// store (a folder, too large, not XML, no root with an entry) is moved
// aside to "<file>.broken" so that a fresh store can start; every failure
// is logged under the store's label.

#include <tinyxml.h>

#include <cstddef>
#include <string>

enum class StoreOpened { kMissing, kRead, kSetAside, kUnreadable };

struct StoreFileKind {
    const wchar_t* label;  // "download store", for the log
    const char* root;      // the root element's name
    std::size_t maxBytes;  // a larger file was not written by the program
};

// kRead: *doc holds the store, whose root has at least one child element.
StoreOpened OpenStoreFile(const std::wstring& path, const StoreFileKind& kind, TiXmlDocument* doc);
// Makes the folder when missing, then replaces the file in one step.
bool WriteStoreFile(const std::wstring& path, const StoreFileKind& kind, const TiXmlDocument& doc);

// Runs `change` on the store's document and writes it back when it changed
// something. A missing or set-aside file gives false.
template <typename Change>
bool ChangeStoreFile(const std::wstring& path, const StoreFileKind& kind, Change change) {
    TiXmlDocument doc;
    if (OpenStoreFile(path, kind, &doc) != StoreOpened::kRead || !change(&doc)) {
        return false;
    }
    return WriteStoreFile(path, kind, doc);
}
