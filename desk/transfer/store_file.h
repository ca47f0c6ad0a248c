#pragma once

// The file of a transfer store (DownLoad.xml, UpLoad.xml), read and written
// the way every store of the program is (common/xmlstore): bounded, never
// through a link, written in one step. A file that is not such a store (a
// folder, a link, too large, not store XML, nested too deep, no root with an
// entry) is moved aside ("<file>.broken", numbered when taken) so that a
// fresh store can start, and the user is told.

#include <tinyxml.h>

#include <cstddef>
#include <string>

#include "common/xmlstore/xml_store.h"

using StoreOpened = xml_store::Opened;

struct StoreFileKind {
    xml_store::StoreKind store;  // label, title, size limit, UTF-8
    const char* root;            // the root element's name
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
