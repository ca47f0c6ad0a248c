/*
 * Reads, parses and writes the program's XML store files, and reports stores that had to be set
 * aside or could not be saved. OpenStore gets bytes from ReadStoreBytes, which refuses links and
 * stops at the kind's byte limit, and then parses them. A file that turns out to be no store goes
 * through SetStoreAside, which renames it to the first free ".broken" name found by PutAside.
 * WriteStore prints the document within the limit, makes the parent folder and replaces the file.
 * One process-wide Notices record, guarded by one mutex, holds the sink and the stores whose last
 * write failed; a successful write clears a store's entry, so its next failure is told again.
 */
#include "common/xmlstore/xml_store.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "common/logger/logger.h"
#include "common/xmlstore/store_xml.h"
#include "platform/win/files.h"

namespace xml_store {

namespace {

// Numbered names tried after "<file>.broken"; past them the store is left
// where it is.
constexpr int kMaxAsideNumber = 999;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

unsigned long LastError() {
    return static_cast<unsigned long>(win::GetLastError());
}

// The mutex guards both the sink and the unsaved map. Every thread that reads or writes stores
// goes through this one instance.
struct Notices {
    std::mutex mutex;
    std::function<void(const StoreNotice&)> sink;
    // The stores told about until saved again, with why the last write failed.
    std::map<std::wstring, StoreNotice::Kind> unsaved;
};

Notices& TheNotices() {
    // This object is never freed, so it stays usable by a thread that reports while the program
    // exits.
    static Notices* notices = new Notices;
    return *notices;
}

// The sink is copied under the lock and called after the lock is released. A sink that calls
// SetStoreNoticeSink or UnsavedBecause therefore does not deadlock on the same mutex, and a slow
// sink does not hold up other threads.
void Tell(const StoreNotice& notice) {
    std::function<void(const StoreNotice&)> sink;
    {
        std::lock_guard<std::mutex> lock(TheNotices().mutex);
        sink = TheNotices().sink;
    }
    if (sink) {
        sink(notice);
    }
}

// True the first time a store cannot be saved since it last was.
bool FirstFailure(const std::wstring& path, StoreNotice::Kind why) {
    std::lock_guard<std::mutex> lock(TheNotices().mutex);
    // insert_or_assign sets .second only when the path is newly inserted. A repeat failure only
    // updates the stored reason: kNotSaved followed by kDiskFull leaves one entry holding
    // kDiskFull, and only the first failure is told.
    return TheNotices().unsaved.insert_or_assign(path, why).second;
}

void Saved(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(TheNotices().mutex);
    TheNotices().unsaved.erase(path);
}

// The user is told at most once for each run of failures of a store, while UnsavedBecause still
// reports the latest reason.
void NotSaved(const std::wstring& path, const StoreKind& kind,
              StoreNotice::Kind why = StoreNotice::kNotSaved) {
    if (FirstFailure(path, why)) {
        Tell(StoreNotice{why, kind.title, path, {}});
    }
}

// Why a write failed, as the user is to be told: a full disk is no
// missing permission.
StoreNotice::Kind WriteFailure(win::DWORD error) {
    return error == win::ERROR_DISK_FULL ? StoreNotice::kDiskFull : StoreNotice::kNotSaved;
}

// SetStoreAside compares this by address (why == kTooLarge) to pick the kTooLarge cause. A caller
// must pass this very array; an equal text counts as damage.
constexpr wchar_t kTooLarge[] = L"is too large";

// Why the file in the store's place is no store, when that is the reason
// it could not be read; null when it is a file that could not be read.
const wchar_t* NotAStoreFile(const std::wstring& path, win::DWORD error) {
    if (error == win::ERROR_FILE_TOO_LARGE) {
        return kTooLarge;
    }
    struct stat info;
    // lstat is used rather than stat, so a link in the store's place is reported as a link and not
    // as its target. A path that cannot be examined at all counts as an unreadable file, not as a
    // non-store.
    if (lstat(win::ToSystemPath(path).c_str(), &info) != 0) {
        return nullptr;
    }
    if (S_ISLNK(info.st_mode)) {
        return L"is a link";
    }
    // Folders, pipes and devices count as no store. A regular file that still failed to read gives
    // nullptr and is left alone.
    return S_ISREG(info.st_mode) ? nullptr : L"is not a plain file";
}

}  // namespace

Opened ReadStoreBytes(const std::wstring& path, const StoreKind& kind, std::string* bytes) {
    // This read fails on a link or on a file past kind.max_bytes. The error code left behind
    // decides which case below applies.
    if (win::ReadWholeFile(path, bytes, kind.max_bytes, win::FileLinks::kRefuse)) {
        return Opened::kRead;
    }
    const win::DWORD error = win::GetLastError();
    // Either not-found code means there is no store yet. Nothing is logged or told, and the caller
    // can start a new store.
    if (error == win::ERROR_FILE_NOT_FOUND || error == win::ERROR_PATH_NOT_FOUND) {
        return Opened::kMissing;
    }
    if (const wchar_t* why = NotAStoreFile(path, error)) {
        return SetStoreAside(path, kind, why);
    }
    LogError(Log(), L"%ls %ls cannot be read (error %lu)", kind.label, path.c_str(),
             static_cast<unsigned long>(error));
    // The file stays where it is, and the user is told once through NotSaved, the same way as
    // after a failed write.
    NotSaved(path, kind);
    return Opened::kUnreadable;
}

Opened OpenStore(const std::wstring& path, const StoreKind& kind, TiXmlDocument* doc) {
    // The document is cleared first, so a missing, unreadable or set-aside file never leaves an
    // earlier document in *doc.
    doc->Clear();
    std::string bytes;
    const Opened read = ReadStoreBytes(path, kind, &bytes);
    if (read != Opened::kRead) {
        return read;
    }
    // Each parse failure moves the file aside, so the caller can start a new store in its place
    // instead of failing on the same file again.
    switch (ParseStoreXml(bytes, kind.encoding, doc)) {
        case XmlParse::kNotStoreXml:
            return SetStoreAside(path, kind, L"is not store XML");
        case XmlParse::kTooDeep:
            return SetStoreAside(path, kind, L"is nested too deep");
        case XmlParse::kTooManyAttributes:
            return SetStoreAside(path, kind, L"has an element with too many attributes");
        case XmlParse::kParsed:
            break;
    }
    return Opened::kRead;
}

namespace {

// Puts the store at "<file>.broken", or "<file>.broken.1", ".2", ... when that
// is taken, so no earlier one is ever replaced, with `place` (a move or a
// copy that fails on a name that is taken); the name it took, or none.
template <typename Place>
std::optional<std::wstring> PutAside(const std::wstring& path, Place place) {
    const std::wstring first = path + L".broken";
    // At most 1000 names are tried: ".broken", then ".broken.1" through ".broken.999".
    for (int number = 0; number <= kMaxAsideNumber; ++number) {
        const std::wstring aside = number == 0 ? first : first + L"." + std::to_wstring(number);
        if (place(aside)) {
            return aside;
        }
        const win::DWORD error = win::GetLastError();
        // Only a name that is already taken moves on to the next number. Any other error stops the
        // search at once and returns none.
        if (error != win::ERROR_ALREADY_EXISTS && error != win::ERROR_FILE_EXISTS) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

Opened SetStoreAside(const std::wstring& path, const StoreKind& kind, const wchar_t* why) {
    const std::optional<std::wstring> aside =
        PutAside(path, [&](const std::wstring& to) { return win::MoveFileEx(path, to, 0); });
    if (!aside) {
        LogError(Log(), L"%ls %ls %ls and cannot be moved aside (error %lu)", kind.label,
                 path.c_str(), why, LastError());
        NotSaved(path, kind);
        return Opened::kUnreadable;
    }
    LogWarn(Log(), L"%ls %ls %ls; moved to %ls, a new one is started", kind.label, path.c_str(),
            why, aside->c_str());
    // aside is the name actually taken; for example, when "s.xml.broken" and "s.xml.broken.1"
    // exist, it is "s.xml.broken.2".
    Tell(StoreNotice{StoreNotice::kSetAside, kind.title, path, *aside,
                     why == kTooLarge ? StoreNotice::kTooLarge : StoreNotice::kDamaged});
    return Opened::kSetAside;
}

bool CopyStoreAside(const std::wstring& path, const StoreKind& kind) {
    const std::optional<std::wstring> aside =
        PutAside(path, [&](const std::wstring& to) { return win::CopyFile(path, to, true); });
    if (!aside) {
        LogError(Log(),
                 L"%ls %ls would pass its limit written back and cannot be copied aside "
                 L"(error %lu); not written",
                 kind.label, path.c_str(), LastError());
        NotSaved(path, kind);
        // Returning false tells the caller to write nothing, so the file's contents are not
        // replaced while no copy of them exists.
        return false;
    }
    LogWarn(Log(), L"%ls %ls would pass its limit written back; copied to %ls", kind.label,
            path.c_str(), aside->c_str());
    Tell(StoreNotice{StoreNotice::kSetAside, kind.title, path, *aside,
                     StoreNotice::kTooLargeWrittenBack});
    return true;
}

bool WriteStore(const std::wstring& path, const StoreKind& kind, const TiXmlDocument& doc) {
    std::string bytes;
    // Printing stops at max_bytes, so an oversize document costs no more than the limit to print.
    // The file on disk is untouched, and the user is told kFull.
    if (!PrintStoreWithin(doc, kind.encoding, kind.max_bytes, &bytes)) {
        LogError(Log(), L"%ls %ls would grow past its limit of %zu bytes; not written", kind.label,
                 path.c_str(), kind.max_bytes);
        NotSaved(path, kind, StoreNotice::kFull);
        return false;
    }
    // The parent folder is everything before the last '/'. For example, "a/b/s.xml" makes "a/b". A
    // path with no slash, or with its only slash at index 0, needs no folder.
    const std::size_t slash = path.rfind(L'/');
    if (slash != std::wstring::npos && slash > 0 &&
        !win::CreateDirectoryTree(path.substr(0, slash))) {
        const win::DWORD error = win::GetLastError();
        LogError(Log(), L"%ls folder of %ls cannot be made (error %lu)", kind.label, path.c_str(),
                 static_cast<unsigned long>(error));
        NotSaved(path, kind, WriteFailure(error));
        return false;
    }
    if (!win::WriteFileAtomic(path, bytes)) {
        const win::DWORD error = win::GetLastError();
        LogError(Log(), L"%ls %ls cannot be written (error %lu%ls)", kind.label, path.c_str(),
                 static_cast<unsigned long>(error),
                 error == win::ERROR_DISK_FULL ? L": the disk is full" : L"");
        NotSaved(path, kind, WriteFailure(error));
        return false;
    }
    // Clears the unsaved entry, so UnsavedBecause returns false and a later failure is told to the
    // user again.
    Saved(path);
    return true;
}

// Builds the user's message from title, path and aside. kNotSaved falls through the switch to the
// last message.
std::wstring StoreNotice::Text() const {
    switch (kind) {
        case kSetAside:
            // Only kSetAside looks at cause. kTooLargeWrittenBack comes from CopyStoreAside, and
            // kTooLarge comes from SetStoreAside when it was given kTooLarge.
            if (cause == kTooLargeWrittenBack) {
                return title + L"文件写回后会超过大小上限，已复制到 " + aside + L"，" + title +
                       L"只保留最新的记录。";
            }
            return title + (cause == kTooLarge ? L"文件太大，无法读取" : L"文件已损坏") +
                   L"，已移到 " + aside + L"，" + title + L"重新开始。";
        case kFull:
            return title + L"已满，最新的改动无法保存到 " + path + L"，请删除一些不再需要的记录。";
        case kDiskFull:
            return title + L"无法保存到 " + path + L"：磁盘已满，请腾出一些磁盘空间。";
        case kNotSaved:
            break;
    }
    return title + L"无法保存到 " + path + L"，请检查这个文件夹的权限。";
}

// *why is written only when the function returns true. It holds the latest reason, which can
// differ from the reason the user was first told.
bool UnsavedBecause(const std::wstring& path, StoreNotice::Kind* why) {
    std::lock_guard<std::mutex> lock(TheNotices().mutex);
    const auto unsaved = TheNotices().unsaved.find(path);
    if (unsaved == TheNotices().unsaved.end()) {
        return false;
    }
    *why = unsaved->second;
    return true;
}

// Replaces any earlier sink, and an empty function turns telling off. A notice already being
// delivered still goes to the sink Tell copied.
void SetStoreNoticeSink(std::function<void(const StoreNotice&)> sink) {
    std::lock_guard<std::mutex> lock(TheNotices().mutex);
    TheNotices().sink = std::move(sink);
}

}  // namespace xml_store
