#include "desk/core/messages/store_files.h"

#include "desk/core/messages/store_document.h"
#include "common/xmlstore/xml_store.h"
#include "platform/win/files.h"

namespace message_store {

namespace {

constexpr xml_store::StoreKind kStore = {L"message store", L"消息记录", kMaxStoreBytes,
                                         TIXML_ENCODING_UNKNOWN};

Opened FromStore(xml_store::Opened opened) {
    switch (opened) {
        case xml_store::Opened::kRead:
            return Opened::kRead;
        case xml_store::Opened::kUnreadable:
            return Opened::kUnreadable;
        case xml_store::Opened::kMissing:
        case xml_store::Opened::kSetAside:
            break;
    }
    return Opened::kNone;
}

}  // namespace

Opened ReadStoreFile(const std::string& path, std::string* bytes) {
    return FromStore(xml_store::ReadStoreBytes(win::FromSystemPath(path), kStore, bytes));
}

Opened OpenStore(const std::string& path, TiXmlDocument* doc) {
    return FromStore(xml_store::OpenStore(win::FromSystemPath(path), kStore, doc));
}

bool SaveStore(const std::string& path, const TiXmlDocument& doc) {
    return xml_store::WriteStore(win::FromSystemPath(path), kStore, doc);
}

}  // namespace message_store
