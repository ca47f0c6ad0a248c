// Store files are read as they are found on disk: any bytes must parse or be
// refused without a crash, and a file that parses must take a notice, give
// it back as the member's newest and print again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/core/messages/store_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (!message_store::ParseStore(bytes, &doc)) {
        return 0;
    }
    TiXmlElement* all = message_store::AllUserOf(&doc, true);
    if (const TiXmlElement* user = message_store::FindUser(all, "0")) {
        message_store::ReadNotices(*user);
    }
    message_store::AppendNotice(all, "0", kDownloadFailedNotice, "2024-01-02", "a<b&\"c\"");
    const TiXmlElement* user = message_store::FindUser(all, "0");
    if (!user || message_store::ReadNotices(*user).back().text != "a<b&\"c\"") {
        std::abort();
    }
    message_store::PrintStore(doc);
    return 0;
}
