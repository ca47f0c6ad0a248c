#include "desk/transfer/download_store.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <variant>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "common/xmlstore/store_xml.h"
#include "common/xmlstore/xml_store.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/store_file.h"
#include "desk/transfer/task_files.h"
#include "platform/win/files.h"

namespace {

// The number of members of an aggregate: the most values its braces take.
struct AnyValue {
    template <typename T>
    operator T() const;  // never called: only asked whether it converts
};
template <typename T, typename... Values>
constexpr size_t MemberCount(long) {
    return sizeof...(Values);
}
template <typename T, typename... Values>
constexpr auto MemberCount(int) -> decltype(void(T{Values{}..., AnyValue{}}), size_t{}) {
    return MemberCount<T, Values..., AnyValue>(0);
}
static_assert(MemberCount<DownloadRecord>(0) == std::size(kStoredDownloadFields),
              "each member of DownloadRecord needs its row in kStoredDownloadFields");

constexpr const StoredDownloadField* FieldOf(StoredDownloadMember member) {
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        if (field.member == member) {
            return &field;
        }
    }
    return nullptr;
}

constexpr char kRoot[] = "下载文件信息";
constexpr char kRecord[] = "文件信息";
constexpr const char* kName = FieldOf(&DownloadRecord::name)->attribute;
constexpr const char* kDir = FieldOf(&DownloadRecord::dir)->attribute;
constexpr const char* kProgress = FieldOf(&DownloadRecord::progress)->attribute;
constexpr const char* kStatus = FieldOf(&DownloadRecord::status)->attribute;
constexpr char kReserved[] = "保留";
// A store this large was not written by the program.
constexpr size_t kMaxStoreBytes = 32u << 20;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

std::wstring Wide(const std::string& utf8) {
    return win::FromSystemPath(utf8);
}

constexpr StoreFileKind kStore = {
    {L"download store", L"下载列表", kMaxStoreBytes, TIXML_ENCODING_UTF8}, kRoot};

std::string Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

bool IsReserved(const TiXmlElement* element) {
    return Attribute(element, kName) == kReserved && Attribute(element, kDir) == kReserved;
}

// The root of a store document, or null.
TiXmlElement* RootOf(TiXmlDocument* doc) {
    return doc->FirstChildElement(kRoot);
}

std::string IntText(long long value) {
    return std::to_string(value);
}

int ProgressInt(double progress) {
    if (!std::isfinite(progress) || progress < 0) {
        return 0;
    }
    return progress > 100 ? 100 : static_cast<int>(progress);
}

// A field's value as the store writes it, and back.
std::string StoredText(const std::string& text) {
    return text;
}
std::string StoredText(double percent) {
    return IntText(ProgressInt(percent));
}
std::string StoredText(int32_t number) {
    return IntText(number);
}
std::string StoredText(int64_t number) {
    return IntText(number);
}
void ReadStored(const std::string& text, std::string* value) {
    *value = text;
}
void ReadStored(const std::string& text, double* percent) {
    const double value = std::strtod(text.c_str(), nullptr);
    *percent = std::isfinite(value) ? std::min(std::max(value, 0.0), 100.0) : 0;
}
// Counts: never below 0.
template <typename Int>
void ReadStored(const std::string& text, Int* count) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    *count = value > 0
                 ? static_cast<Int>(std::min<long long>(value, std::numeric_limits<Int>::max()))
                 : 0;
}

void SetStored(TiXmlElement* element, const StoredDownloadField& field,
               const DownloadRecord& task) {
    std::visit(
        [&](auto member) { element->SetAttribute(field.attribute, StoredText(task.*member)); },
        field.member);
}

TiXmlElement NewRecord(const DownloadRecord& task) {
    TiXmlElement element(kRecord);
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        SetStored(&element, field, task);
    }
    return element;
}

DownloadRecord ReservedTask() {
    DownloadRecord task;
    task.name = task.dir = task.extension = kReserved;
    return task;
}

bool IsKeyOf(const TiXmlElement* element, const DownloadRecord& task) {
    return Attribute(element, kName) == task.name && Attribute(element, kDir) == task.dir;
}

TiXmlElement* FindRecord(TiXmlDocument* doc, const DownloadRecord& task) {
    TiXmlElement* root = RootOf(doc);
    for (TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (IsKeyOf(e, task)) {
            return e;
        }
    }
    return nullptr;
}

bool UpdateIn(TiXmlDocument* doc, const DownloadRecord& task) {
    TiXmlElement* e = FindRecord(doc, task);
    if (!e) {
        return false;
    }
    // An attribute the record lacks is added at its end: the status and
    // the progress go first, as they always went.
    SetStored(e, *FieldOf(&DownloadRecord::status), task);
    SetStored(e, *FieldOf(&DownloadRecord::progress), task);
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        if (field.use != StoredDownloadField::kKey) {
            SetStored(e, field, task);
        }
    }
    return true;
}

bool AppendIn(TiXmlDocument* doc, const DownloadRecord& task) {
    TiXmlElement* root = RootOf(doc);
    TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
    return first && root->InsertBeforeChild(first, NewRecord(task));
}

// A finished download's record: its file is whole and it owns no partial
// file, so the store loses no more than a row when it goes.
bool IsFinishedRecord(const TiXmlElement* element) {
    return Attribute(element, kStatus) == IntText(kDownloadFinished) &&
           std::strtod(Attribute(element, kProgress).c_str(), nullptr) >= 100;
}

// The finished records, oldest first (the store lists the newest first),
// but those of the tasks being written.
std::vector<TiXmlElement*> FinishedOldestFirst(TiXmlDocument* doc,
                                               const std::vector<DownloadTaskInfo>& writing) {
    std::vector<TiXmlElement*> finished;
    TiXmlElement* root = RootOf(doc);
    for (TiXmlNode* node = root ? root->LastChild() : nullptr; node;
         node = node->PreviousSibling()) {
        TiXmlElement* e = node->ToElement();
        if (!e || IsReserved(e) || !IsFinishedRecord(e) ||
            std::any_of(writing.begin(), writing.end(),
                        [e](const DownloadTaskInfo& task) { return IsKeyOf(e, task); })) {
            continue;
        }
        finished.push_back(e);
    }
    return finished;
}

// Writes the store. A store that would grow past the size it is read back
// at first drops its oldest finished records, so that the newest downloads
// are kept; without one to drop the write is refused and the user told the
// list is full (xml_store::WriteStore).
bool WriteDownloadStore(const std::wstring& path, TiXmlDocument* doc,
                        const std::vector<DownloadTaskInfo>& writing) {
    const std::size_t size = xml_store::PrintedSize(*doc);
    if (size > kMaxStoreBytes) {
        const std::size_t dropped =
            xml_store::DropOldest(doc, FinishedOldestFirst(doc, writing), size, kMaxStoreBytes);
        if (dropped > 0) {
            LogWarn(Log(),
                    L"download store %ls is full: its %zu oldest finished records are dropped",
                    path.c_str(), dropped);
        }
    }
    return WriteStoreFile(path, kStore, *doc);
}

template <typename Change>
bool ChangeStore(const std::wstring& path, const DownloadTaskInfo& task, Change change) {
    DownloadStoreTurn turn(path);
    TiXmlDocument doc;
    if (OpenStoreFile(path, kStore, &doc) != StoreOpened::kRead || !change(&doc)) {
        return false;
    }
    return WriteDownloadStore(path, &doc, {task});
}

// A new store: the reserved entry first, the task second.
void StartStore(TiXmlDocument* doc, const DownloadTaskInfo& task) {
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement(kRoot);
    doc->LinkEndChild(root);
    root->InsertEndChild(NewRecord(task));
    AppendIn(doc, ReservedTask());
}

// The folder's bytes as the record keeps them: a folder's name need not be
// UTF-8 (one made on another system), and a wide path would name another.
bool FolderExists(const std::string& dir) {
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Anything at the name, a link too: nothing is followed to find out.
bool SomethingAt(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A finished download whose file is gone (its folder too, maybe).
bool FinishedFileGone(const DownloadTaskInfo& task) {
    return task.progress >= 100 && !FileAtTaskName(task);
}

// An unfinished download resumes from its partial file, which is made
// empty when missing. Whatever else stands there is left for Grablet,
// which takes only a plain file of the user's. None is made beside a file
// at the task's own name: a resume would fetch the file again for nothing
// (Grablet never replaces it).
void MakePartialFileWhenMissing(DownloadTaskInfo& task) {
    if (task.progress >= 100 || SomethingAt(PartialPath(task)) || FileAtTaskName(task)) {
        return;
    }
    if (MakePartialFile(task) == PartialFile::kFailed) {
        LogWarn(Log(), L"partial file %ls cannot be made", Wide(PartialPath(task)).c_str());
    }
}

// An unfinished record whose download Grablet did finish: no partial file
// is left, and the file at its name is the task's own download (it carries
// the task's mark) with the size the record knows, if it knows one. A slow
// disk at the program's end can keep the record's last state from the
// store. A file at the name without the mark may be the user's: the record
// stays unfinished, and its resume names the file in the way.
bool FinishedOnDisk(const DownloadTaskInfo& task, int64_t* size) {
    struct stat info;
    if (task.progress >= 100 || SomethingAt(PartialPath(task)) || !IsTaskDownload(task) ||
        lstat(task.FullPath().c_str(), &info) != 0 ||
        (task.size > 0 && info.st_size != task.size)) {
        return false;
    }
    *size = info.st_size;
    return true;
}

DownloadTaskInfo RecordOf(const TiXmlElement* e) {
    DownloadTaskInfo task;
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        if (field.use != StoredDownloadField::kNotLoaded) {
            std::visit(
                [&](auto member) { ReadStored(Attribute(e, field.attribute), &(task.*member)); },
                field.member);
        }
    }
    task.status = task.progress >= 100 ? kDownloadFinished : kDownloadPaused;
    return task;
}

}  // namespace

bool SameDownloadRecord(const DownloadRecord& a, const DownloadRecord& b) {
    return std::all_of(std::begin(kStoredDownloadFields), std::end(kStoredDownloadFields),
                       [&](const StoredDownloadField& field) {
                           return std::visit([&](auto member) { return a.*member == b.*member; },
                                             field.member);
                       });
}

std::wstring DownloadListFilePath() {
    return GetAppDataDir() + L"/config/DownLoad.xml";
}

bool IsSafeDownloadTarget(const std::string& dir, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    // Each step of the folder is a name: no empty one ("//" is the root
    // again), no "." or "..", and at least one (never the root itself).
    if (dir.size() < 2 || dir.front() != '/' || dir.back() != '/' ||
        dir.find('\0') != std::string::npos) {
        return false;
    }
    return dir.find("//") == std::string::npos && dir.find("/../") == std::string::npos &&
           dir.find("/./") == std::string::npos;
}

bool SaveDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    return SaveDownloadRecords({task}, path);
}

bool SaveDownloadRecords(const std::vector<DownloadTaskInfo>& tasks, const std::wstring& path) {
    if (tasks.empty()) {
        return true;
    }
    DownloadStoreTurn turn(path);
    TiXmlDocument doc;
    size_t first = 0;
    switch (OpenStoreFile(path, kStore, &doc)) {
        case StoreOpened::kMissing:
        case StoreOpened::kSetAside:
            StartStore(&doc, tasks[0]);
            first = 1;
            break;
        case StoreOpened::kUnreadable:
            return false;
        case StoreOpened::kRead:
            break;
    }
    for (size_t i = first; i < tasks.size(); ++i) {
        if (!UpdateIn(&doc, tasks[i]) && !AppendIn(&doc, tasks[i])) {
            return false;
        }
    }
    return WriteDownloadStore(path, &doc, tasks);
}

bool CreateDownloadListFile(const DownloadTaskInfo& task, const std::wstring& path) {
    DownloadStoreTurn turn(path);
    TiXmlDocument doc;
    StartStore(&doc, task);
    return WriteDownloadStore(path, &doc, {task});
}

bool AddOrUpdateDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    return ChangeStore(
        path, task, [&](TiXmlDocument* doc) { return UpdateIn(doc, task) || AppendIn(doc, task); });
}

bool DownloadRecordExists(const DownloadTaskInfo& task, const std::wstring& path) {
    DownloadStoreTurn turn(path);
    TiXmlDocument doc;
    return OpenStoreFile(path, kStore, &doc) == StoreOpened::kRead && FindRecord(&doc, task);
}

bool UpdateDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    return ChangeStore(path, task, [&](TiXmlDocument* doc) { return UpdateIn(doc, task); });
}

bool AppendDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    return ChangeStore(path, task, [&](TiXmlDocument* doc) { return AppendIn(doc, task); });
}

bool DeleteDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    return ChangeStore(path, task, [&](TiXmlDocument* doc) {
        TiXmlElement* e = FindRecord(doc, task);
        return e && RootOf(doc)->RemoveChild(e);
    });
}

std::string WhyNotStored(const std::wstring& path) {
    xml_store::StoreNotice::Kind why = xml_store::StoreNotice::kNotSaved;
    if (!xml_store::UnsavedBecause(path, &why)) {
        return "下载列表无法保存，下载没有开始";
    }
    switch (why) {
        case xml_store::StoreNotice::kDiskFull:
            return "磁盘已满，下载没有开始，请腾出一些磁盘空间";
        case xml_store::StoreNotice::kFull:
            return "下载列表已满，下载没有开始，请删除一些不再需要的记录";
        default:
            return "下载列表无法保存，下载没有开始";
    }
}

bool CheckDownloadFiles(const std::wstring& path, DownloadTaskInfo& task) {
    if (FinishedFileGone(task)) {
        DeleteDownloadRecord(task, path);
        return true;
    }
    MakePartialFileWhenMissing(task);
    return false;
}

bool ResetTempFile(const DownloadTaskInfo& task) {
    if (task.extension != ".mr" || task.progress >= 100 ||
        (!SomethingAt(PartialPath(task)) && FileAtTaskName(task))) {
        return false;
    }
    return EmptyPartialFile(task);
}

bool LoadDownloadList(DownloadList& list, const std::wstring& path) {
    DownloadStoreTurn turn(path);
    TiXmlDocument doc;
    if (OpenStoreFile(path, kStore, &doc) != StoreOpened::kRead) {
        return false;
    }
    // The store is read once and written once: records dropped (or found
    // finished) here change the document in memory, however many there are.
    TiXmlElement* root = RootOf(&doc);
    bool dropped = false;
    DownloadListGuard guard(list.Lock());
    TiXmlElement* next = nullptr;
    for (TiXmlElement* e = root->FirstChildElement(kRecord); e; e = next) {
        next = e->NextSiblingElement(kRecord);
        if (IsReserved(e)) {
            continue;
        }
        DownloadTaskInfo task = RecordOf(e);
        if (!IsSafeDownloadTarget(task.dir, task.name)) {
            LogWarn(Log(), L"download record %ls in %ls names no file of a folder; not listed",
                    Wide(task.name).c_str(), Wide(task.dir).c_str());
            continue;
        }
        // Before the folder: a finished record whose folder went has lost
        // its file with it.
        if (FinishedFileGone(task)) {
            root->RemoveChild(e);
            dropped = true;
            continue;
        }
        if (!FolderExists(task.dir)) {
            continue;
        }
        int64_t size = 0;
        if (FinishedOnDisk(task, &size)) {
            // Listed, and stored, as the finished download it is.
            task.progress = 100;
            task.status = kDownloadFinished;
            task.size = size;
            UpdateIn(&doc, task);
            dropped = true;
        }
        MakePartialFileWhenMissing(task);
        if (ResetTempFile(task)) {
            // A ".mr" document is always fetched again from its first byte.
            task.progress = 0;
        }
        task.id = list.NextId();
        list.Append(task);
    }
    if (dropped) {
        WriteStoreFile(path, kStore, doc);
    }
    return true;
}
