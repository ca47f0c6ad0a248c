/*
 * Keeps the upload list in a TinyXML document on disk. The public functions open, change or write
 * the store file through the kStore descriptor, and the helpers here build, find and read the
 * entry elements. FindEntry locates an entry by comparing the UploadKey parsed from its service id
 * and micro flag, and it skips the reserved placeholder. New entries go before the root's first
 * child element through InsertFirst, which needs that placeholder to already exist, so
 * CreateUploadListFile seeds it. When the list is read, entries split by state: state 0 becomes a
 * pack item with its file list, and every other state becomes a transfer record.
 */
#include "desk/transfer/upload/upload_store.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "desk/transfer/store_file.h"
#include "desk/transfer/upload/upload_names.h"
#include "platform/zip/zip_writer.h"

namespace {

// These are the element and attribute names written on disk. Renaming one makes entries in
// existing files unfindable and unreadable.
constexpr char kRoot[] = "上传文件信息";
constexpr char kEntry[] = "文件信息";
constexpr char kZipPath[] = "本地文件名";
constexpr char kFtpName[] = "FTP文件名";
constexpr char kProgress[] = "进度";
constexpr char kSize[] = "文件大小";
constexpr char kTime[] = "时间";
constexpr char kState[] = "状态";
constexpr char kTitle[] = "标题";
constexpr char kDescription[] = "标题说明";
constexpr char kServiceId[] = "任务ID";
constexpr char kMicro[] = "是否是微课";
constexpr char kPackFile[] = "打包文件";
constexpr char kSource[] = "本地文件路径";
constexpr char kNameInZip[] = "zip包中路径";
constexpr char kReserved[] = "保留";
// A store this large was not written by the program.
constexpr size_t kMaxStoreBytes = 32u << 20;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

// This descriptor bundles the 32 MiB size limit (33554432 bytes), the UTF-8 encoding and the root
// name. Every open, change and write of the store passes it.
constexpr StoreFileKind kStore = {
    {L"upload store", L"上传列表", kMaxStoreBytes, TIXML_ENCODING_UTF8}, kRoot};

// A missing attribute reads as an empty string. Downstream parsing therefore treats it like a
// blank value: no key, state 0, progress 0.
std::string Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// A match on either name marks the placeholder. FindEntry and LoadUploadList both pass over it.
bool IsReserved(const TiXmlElement* e) {
    return Attribute(e, kZipPath) == kReserved || Attribute(e, kFtpName) == kReserved;
}

TiXmlElement* RootOf(TiXmlDocument* doc) {
    return doc->FirstChildElement(kRoot);
}

// Maps any double into the range 0 to 100 by truncation. NaN, infinities and negatives give 0, 150
// gives 100, and 42.9 gives 42.
int ProgressInt(double progress) {
    if (!std::isfinite(progress) || progress < 0) {
        return 0;
    }
    return progress > 100 ? 100 : static_cast<int>(progress);
}

// Formats the clamped integer with "%f", so 42.9 becomes "42.000000". Only CreateUploadListFile
// uses this form; every later write stores std::to_string of the integer, e.g. "42".
std::string ProgressLf(double progress) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(ProgressInt(progress)));
    return text;
}

// Defaults to state 0 and no time attribute. Callers set only what differs.
struct EntryTexts {
    std::string zipPath, ftpName, progress, title, description, serviceId;
    bool micro = false;
    int state = kStoredToPack;
    bool withTime = false;
};

// "文件大小" is always written as "0". The time attribute is empty and appears only with withTime. One
// pack-file child is added per map entry, in ascending order of local path. The element is
// returned by value, and the TinyXML insert calls copy it into the document.
TiXmlElement NewEntry(const EntryTexts& t, const UploadFileMap& files) {
    TiXmlElement e(kEntry);
    e.SetAttribute(kZipPath, t.zipPath);
    e.SetAttribute(kFtpName, t.ftpName);
    e.SetAttribute(kProgress, t.progress);
    e.SetAttribute(kSize, "0");
    if (t.withTime) {
        e.SetAttribute(kTime, "");
    }
    e.SetAttribute(kState, std::to_string(t.state));
    e.SetAttribute(kTitle, t.title);
    e.SetAttribute(kDescription, t.description);
    e.SetAttribute(kServiceId, t.serviceId);
    e.SetAttribute(kMicro, t.micro ? "1" : "0");
    for (const auto& [source, name] : files) {
        TiXmlElement file(kPackFile);
        file.SetAttribute(kSource, source);
        file.SetAttribute(kNameInZip, name);
        e.InsertEndChild(file);
    }
    return e;
}

// The state stays at the default 0. The caller supplies the progress text already formatted.
EntryTexts TextsOf(const UploadPackItem& item, std::string progress) {
    EntryTexts t;
    t.zipPath = item.localZipPath;
    t.ftpName = item.ftpName;
    t.progress = std::move(progress);
    t.title = item.title;
    t.description = item.description;
    t.serviceId = item.serviceId;
    t.micro = item.microCourse;
    return t;
}

// The placeholder's service id stays empty, so KeyOfEntry also yields no key for it.
EntryTexts ReservedTexts() {
    EntryTexts t;
    t.zipPath = t.ftpName = kReserved;
    t.progress = "0";
    return t;
}

// An entry whose id is missing or fails ParseServiceId gets nullopt. That never equals a key, so
// FindEntry cannot return it.
std::optional<UploadKey> KeyOfEntry(const TiXmlElement* e) {
    std::optional<int32_t> id = ParseServiceId(Attribute(e, kServiceId));
    if (!id) {
        return std::nullopt;
    }
    return UploadKey{Attribute(e, kMicro) == "1", *id};
}

// Returns the first match in document order. Since entries are inserted at the front, that is the
// newest one. Later duplicates are left untouched. A missing root gives null.
TiXmlElement* FindEntry(TiXmlDocument* doc, const UploadKey& key) {
    TiXmlElement* root = RootOf(doc);
    for (TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (!IsReserved(e) && KeyOfEntry(e) == key) {
            return e;
        }
    }
    return nullptr;
}

// Fails when the root is missing or has no child element. The placeholder keeps one there, which
// is why new files are created with it.
bool InsertFirst(TiXmlDocument* doc, const TiXmlElement& entry) {
    TiXmlElement* root = RootOf(doc);
    TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
    return first && root->InsertBeforeChild(first, entry);
}

// atoi turns a missing or non-numeric state into 0. Such an entry is therefore treated as still to
// be packed.
int StateOf(const TiXmlElement* e) {
    return std::atoi(Attribute(e, kState).c_str());
}

template <typename Change>
bool ChangeStore(const std::wstring& path, Change change) {
    return ChangeStoreFile(path, kStore, change);
}

// Returns false when no entry has the key. Example: an entry in state 3 updated with state 0 and
// progress 55.5 keeps state 3, gets progress "55" and gets size "0". Title, description and files
// are not touched.
bool UpdateIn(TiXmlDocument* doc, const UploadKey& key, int state, double progress) {
    TiXmlElement* e = FindEntry(doc, key);
    if (!e) {
        return false;
    }
    if (state == kStoredToPack && StateOf(e) != kStoredToPack) {
        // Its file list is gone: packing it again would send an empty zip.
        state = StateOf(e);
    }
    e->SetAttribute(kSize, "0");
    e->SetAttribute(kProgress, std::to_string(ProgressInt(progress)));
    e->SetAttribute(kState, std::to_string(state));
    return true;
}

// The file list of a stored entry; false when a source is no absolute path
// or a name inside the zip is not plain.
bool ReadFiles(const TiXmlElement* e, UploadFileMap* files) {
    // Reads every child element whatever its name. A repeated source path keeps its first name,
    // because emplace does not overwrite. On failure the map is partly filled, and the caller then
    // drops the whole item.
    for (const TiXmlElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const std::string source = Attribute(f, kSource);
        const std::string name = Attribute(f, kNameInZip);
        if (source.empty() || source.front() != '/' || !zip::IsSafeZipEntryName(name)) {
            return false;
        }
        files->emplace(source, name);
    }
    return true;
}

// The key field is not set here; items and records keep the default 0. Skipped entries stay in the
// file, because this only reads.
void ReadEntry(const TiXmlElement* e, std::vector<UploadPackItem>* items,
               std::vector<UploadFileRecord>* records) {
    const std::string zipPath = Attribute(e, kZipPath);
    const std::string ftpName = Attribute(e, kFtpName);
    const std::string serviceId = Attribute(e, kServiceId);
    const bool micro = Attribute(e, kMicro) == "1";
    if (!HasUploadNames(zipPath, ftpName, serviceId, micro)) {
        LogWarn(Log(), L"stored upload \"%s\" (%s, %s) names no zip of its own; not listed",
                serviceId.c_str(), zipPath.c_str(), ftpName.c_str());
        return;
    }
    const int state = StateOf(e);
    if (state == kStoredToPack) {
        UploadPackItem item;
        item.localZipPath = zipPath;
        item.ftpName = ftpName;
        item.title = Attribute(e, kTitle);
        item.description = Attribute(e, kDescription);
        item.serviceId = serviceId;
        item.microCourse = micro;
        // One bad file path removes the whole entry from the result, not just that file.
        if (!ReadFiles(e, &item.files)) {
            LogWarn(Log(), L"stored upload %s names a file outside a plain path; not listed",
                    serviceId.c_str());
            return;
        }
        items->push_back(std::move(item));
        return;
    }
    UploadFileRecord record;
    record.localZipPath = zipPath;
    record.ftpName = ftpName;
    // Progress text is clamped into 0 to 100. "250" gives 100, and a missing or unparsable value
    // gives 0. A negative or unparsable size becomes 0. Any nonzero state, including values
    // outside UploadStoredState, is kept in storedState.
    const double progress = std::strtod(Attribute(e, kProgress).c_str(), nullptr);
    record.progress = std::isfinite(progress) ? std::min(std::max(progress, 0.0), 100.0) : 0;
    const long long size = std::strtoll(Attribute(e, kSize).c_str(), nullptr, 10);
    record.fileSize = size > 0 ? size : 0;
    record.storedState = state;
    record.title = Attribute(e, kTitle);
    record.description = Attribute(e, kDescription);
    record.serviceId = serviceId;
    record.microCourse = micro;
    records->push_back(std::move(record));
}

}  // namespace

std::wstring UploadListFilePath() {
    return GetAppDataDir() + L"/config/UpLoad.xml";
}

// Builds a fresh document without reading any existing file. The result is written over the path:
// the placeholder first, then the item with its "%f" progress and empty time.
bool CreateUploadListFile(const std::wstring& path, const UploadPackItem& item, double progress) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement(kRoot);
    doc.LinkEndChild(root);
    EntryTexts texts = TextsOf(item, ProgressLf(progress));
    texts.withTime = true;
    root->InsertEndChild(NewEntry(texts, item.files));
    // This insert succeeds because the item's entry is already the root's child. The placeholder
    // lands before it.
    InsertFirst(&doc, NewEntry(ReservedTexts(), {}));
    return WriteStoreFile(path, kStore, doc);
}

// There is no duplicate check. An entry with the same key is shadowed, because FindEntry returns
// the new one first.
bool AddUploadListItem(const std::wstring& path, const UploadPackItem& item, double progress) {
    return ChangeStore(path, [&](TiXmlDocument* doc) {
        return InsertFirst(
            doc, NewEntry(TextsOf(item, std::to_string(ProgressInt(progress))), item.files));
    });
}

// A missing or unreadable file and an absent key both give false.
bool FindUploadListItem(const std::wstring& path, const UploadKey& key) {
    TiXmlDocument doc;
    return OpenStoreFile(path, kStore, &doc) == StoreOpened::kRead && FindEntry(&doc, key);
}

bool UpdateUploadListItem(const std::wstring& path, const UploadKey& key, int state,
                          double progress) {
    return ChangeStore(path,
                       [&](TiXmlDocument* doc) { return UpdateIn(doc, key, state, progress); });
}

// A missing or set-aside file is recreated holding only this item, at progress 0. An unreadable
// file is left as it is and false is returned.
bool SaveUploadListItem(const std::wstring& path, const UploadPackItem& item) {
    const std::optional<UploadKey> key = KeyOf(item);
    if (!key) {
        LogError(Log(), L"upload \"%s\" has no service id; not stored", item.serviceId.c_str());
        return false;
    }
    TiXmlDocument doc;
    switch (OpenStoreFile(path, kStore, &doc)) {
        case StoreOpened::kMissing:
        case StoreOpened::kSetAside:
            return CreateUploadListFile(path, item, 0);
        case StoreOpened::kUnreadable:
            return false;
        case StoreOpened::kRead:
            break;
    }
    const TiXmlElement entry = NewEntry(TextsOf(item, "0"), item.files);
    // A new upload of the same key replaces the old entry with its own files.
    if (TiXmlElement* old = FindEntry(&doc, *key)) {
        // ReplaceChild puts the copy at the old entry's position and deletes the old node. The old
        // pointer is invalid afterwards.
        if (!old->Parent()->ReplaceChild(old, entry)) {
            return false;
        }
    } else if (!InsertFirst(&doc, entry)) {
        return false;
    }
    return WriteStoreFile(path, kStore, doc);
}

// State 0 is refused, since a record carries no file list to pack from. An existing entry only
// gets its progress, size and state updated. Otherwise a new entry is inserted with the record's
// texts and no pack-file children.
bool SaveUploadRecord(const std::wstring& path, const UploadFileRecord& record, int state) {
    const std::optional<UploadKey> key = KeyOf(record);
    if (!key || state == kStoredToPack) {
        return false;
    }
    return ChangeStore(path, [&](TiXmlDocument* doc) {
        if (UpdateIn(doc, *key, state, record.progress)) {
            return true;
        }
        EntryTexts t;
        t.zipPath = record.localZipPath;
        t.ftpName = record.ftpName;
        t.progress = std::to_string(ProgressInt(record.progress));
        t.title = record.title;
        t.description = record.description;
        t.serviceId = record.serviceId;
        t.micro = record.microCourse;
        t.state = state;
        return InsertFirst(doc, NewEntry(t, {}));
    });
}

// Only the first matching entry is removed, and RemoveChild deletes it. RootOf is non-null here
// because FindEntry found a child of it.
bool DeleteUploadListItem(const std::wstring& path, const UploadKey& key) {
    return ChangeStore(path, [&](TiXmlDocument* doc) {
        TiXmlElement* e = FindEntry(doc, key);
        return e && RootOf(doc)->RemoveChild(e);
    });
}

// Results are appended to the vectors, which are not cleared first. True is returned even when
// every entry was skipped.
bool LoadUploadList(const std::wstring& path, std::vector<UploadPackItem>* items,
                    std::vector<UploadFileRecord>* records) {
    TiXmlDocument doc;
    if (OpenStoreFile(path, kStore, &doc) != StoreOpened::kRead) {
        return false;
    }
    for (const TiXmlElement* e = RootOf(&doc)->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        if (!IsReserved(e)) {
            ReadEntry(e, items, records);
        }
    }
    return true;
}
