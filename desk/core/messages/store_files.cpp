/*
 * Binds the message store to the shared xml_store file layer. kStore gives the layer the store's
 * names, size limit and parse encoding, and each call converts the UTF-8 path to a wide one.
 * FromStore folds the layer's missing and set-aside results into kNone, so callers treat a file
 * just moved aside like no file at all. SaveStore writes directly when the printed document fits,
 * and otherwise writes a trimmed copy.
 */
#include "desk/core/messages/store_files.h"

#include "common/logger/logger.h"
#include "common/xmlstore/store_xml.h"
#include "common/xmlstore/xml_store.h"
#include "desk/core/messages/store_document.h"
#include "platform/win/files.h"

namespace message_store {

namespace {

constexpr xml_store::StoreKind kStore = {L"message store", L"消息记录", kMaxStoreBytes,
                                         TIXML_ENCODING_UNKNOWN};

// kMissing and kSetAside break out of the switch to reach the shared kNone return.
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
    const std::wstring file = win::FromSystemPath(path);
    // Measured as printed, which are the same bytes that ParseStore later checks against the same
    // limit.
    if (xml_store::PrintedSize(doc) <= kMaxStoreBytes) {
        return xml_store::WriteStore(file, kStore, doc);
    }
    // A full store makes room for the newest notices; one that cannot is
    // refused as a whole by the writer, and the file keeps what it had.
    TiXmlDocument trimmed(doc);
    const std::size_t dropped = DropOldestNotices(&trimmed, kMaxStoreBytes);
    LogWarn(GetLogger(L"MirelDesk"),
            L"message store %ls is full: its %zu oldest notices are dropped", file.c_str(),
            dropped);
    return xml_store::WriteStore(file, kStore, trimmed);
}

}  // namespace message_store
