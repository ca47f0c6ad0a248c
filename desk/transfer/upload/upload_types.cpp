/*
 * Parses service ids and derives the UploadKey of items and records. It also builds the
 * transfer-stage record of a packed item, keeping a shared pointer to that item.
 */
#include "desk/transfer/upload/upload_types.h"

#include <limits>
#include <utility>

// The 10-digit cap keeps int64_t from overflowing. "2147483647" parses, while "2147483648", "0",
// "-1" and "+5" give nullopt.
std::optional<int32_t> ParseServiceId(const std::string& text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

namespace {

std::optional<UploadKey> KeyFrom(const std::string& serviceId, bool microCourse) {
    std::optional<int32_t> id = ParseServiceId(serviceId);
    if (!id) {
        return std::nullopt;
    }
    return UploadKey{microCourse, *id};
}

}  // namespace

std::optional<UploadKey> KeyOf(const UploadPackItem& item) {
    return KeyFrom(item.serviceId, item.microCourse);
}

std::optional<UploadKey> KeyOf(const UploadFileRecord& record) {
    return KeyFrom(record.serviceId, record.microCourse);
}

// item must be non-null, since it is dereferenced. Progress, size and stored state stay 0. The
// record shares ownership of the item.
UploadFileRecord RecordOfPackItem(std::shared_ptr<const UploadPackItem> item) {
    UploadFileRecord record;
    record.key = item->key;
    record.localZipPath = item->localZipPath;
    record.ftpName = item->ftpName;
    record.title = item->title;
    record.description = item->description;
    record.serviceId = item->serviceId;
    record.microCourse = item->microCourse;
    record.packItem = std::move(item);
    return record;
}
