#pragma once

// The records that carry one upload (a micro-course video with its exercise
// documents, or a courseware document) through its stages: packed into a
// temporary zip, sent to the upload account's FTP server, unzipped by the
// service. Texts are UTF-8, paths use "/"; nothing here is converted to
// another code page.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Local path of each chosen file to its name inside the zip, in the order of
// the local paths.
using UploadFileMap = std::map<std::string, std::string>;

// An upload before packing: what a page submitted, or a stored entry that is
// still to be packed.
struct UploadPackItem {
    int key = 0;               // the row key, given by the upload window
    std::string ftpName;       // UploadFtpName(folder, id): "<folder>/<id>.zip"
    std::string localZipPath;  // UploadLocalZipPath(id, micro)
    UploadFileMap files;
    std::string title;
    std::string description;
    std::string serviceId;     // decimal digits, see ParseServiceId
    bool microCourse = false;  // true: a video; with the id, the upload's identity
};

// An upload in its transfer stages, made from a pack item once its zip is
// ready, or from a stored entry whose zip waits in the temporary folder.
struct UploadFileRecord {
    int key = 0;
    std::string localZipPath;
    std::string ftpName;
    double progress = 0;  // percent
    int64_t fileSize = 0;
    int storedState = 0;  // the UploadStoredState it was loaded with
    std::string title;
    std::string description;
    std::string serviceId;
    bool microCourse = false;
    // The item it was made from, for packing again after a failed packing;
    // null for a record loaded from the store.
    std::shared_ptr<const UploadPackItem> packItem;
};

// What identifies an upload in the store and in the service's replies: a
// video and a courseware may carry the same service id.
struct UploadKey {
    bool microCourse = false;
    int32_t serviceId = 0;
    bool operator==(const UploadKey& other) const {
        return microCourse == other.microCourse && serviceId == other.serviceId;
    }
};

// The service id of a text of 1 to 10 decimal digits (leading zeros allowed:
// "007" is 7) that fits a positive 32-bit value; nothing else is an id.
std::optional<int32_t> ParseServiceId(const std::string& text);

// The key of an item or record; nullopt when its service id is no id.
std::optional<UploadKey> KeyOf(const UploadPackItem& item);
std::optional<UploadKey> KeyOf(const UploadFileRecord& record);

// A record for the transfer stages of a packed item (progress 0).
UploadFileRecord RecordOfPackItem(std::shared_ptr<const UploadPackItem> item);
