/*
 * Opens and writes a download store's XML file through the shared store code, adding one rule: a
 * read store whose root element holds no record is set aside.
 */
#include "desk/transfer/store_file.h"

StoreOpened OpenStoreFile(const std::wstring& path, const StoreFileKind& kind, TiXmlDocument* doc) {
    const StoreOpened opened = xml_store::OpenStore(path, kind.store, doc);
    if (opened != StoreOpened::kRead) {
        return opened;
    }
    const TiXmlElement* root = doc->FirstChildElement(kind.root);
    if (!root || !root->FirstChildElement()) {
        // The document is emptied first, so the caller finds nothing of the rejected file in it.
        doc->Clear();
        return xml_store::SetStoreAside(path, kind.store, L"has no records");
    }
    return StoreOpened::kRead;
}

bool WriteStoreFile(const std::wstring& path, const StoreFileKind& kind, const TiXmlDocument& doc) {
    return xml_store::WriteStore(path, kind.store, doc);
}
