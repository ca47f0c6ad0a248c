/*
 * Loads and saves the message store file. OpenStore reads the file through ReadStoreFile and then
 * parses it with ParseStore. A file that is the wrong kind, too large or not parsable goes through
 * SetAside, and its kNone result lets the caller start a new store. A kUnreadable result means the
 * file stays where it is. SaveStore makes the folder and then writes the printed document
 * atomically, and every failure is logged to the "MirelDesk" logger.
 */
#include "desk/app/messages/store_files.h"

#include <filesystem>
#include <system_error>

#include "desk/app/logger/logger.h"
#include "desk/app/messages/store_document.h"
#include "platform/win/files.h"

namespace message_store {

namespace {

namespace fs = std::filesystem;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

unsigned long LastError() {
    return static_cast<unsigned long>(win::GetLastError());
}

}  // namespace

Opened SetAside(const std::string& path, const wchar_t* why) {
    const std::wstring wide = win::FromSystemPath(path);
    // On success the file has left its path, so kNone tells the caller to start afresh; on failure
    // it stays put and kUnreadable keeps the caller from overwriting it.
    if (!win::MoveFileEx(wide, wide + L".broken", win::MOVEFILE_REPLACE_EXISTING)) {
        LogError(Log(), L"message store %ls %ls and cannot be moved aside (error %lu)",
                 wide.c_str(), why, LastError());
        return Opened::kUnreadable;
    }
    LogWarn(Log(), L"message store %ls %ls: moved to %ls.broken, a new one starts", wide.c_str(),
            why, wide.c_str());
    return Opened::kNone;
}

Opened ReadStoreFile(const std::string& path, std::size_t max_bytes, std::string* bytes) {
    std::error_code error;
    // symlink_status does not follow a link, so a link is judged as a link and set aside below.
    // The missing case is tested ahead of the error code, so an absent file yields kNone.
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return Opened::kNone;
    }
    const std::wstring wide = win::FromSystemPath(path);
    if (error) {
        LogError(Log(), L"message store %ls cannot be read", wide.c_str());
        return Opened::kUnreadable;
    }
    if (status.type() != fs::file_type::regular) {
        return SetAside(path, L"is not a plain file");
    }
    const std::uintmax_t size = fs::file_size(path, error);
    // When the size cannot be read, the limit test is skipped and the read is still attempted.
    if (!error && size > max_bytes) {
        return SetAside(path, L"is too large");
    }
    if (!win::ReadWholeFile(wide, bytes)) {
        LogError(Log(), L"message store %ls cannot be read (error %lu)", wide.c_str(), LastError());
        return Opened::kUnreadable;
    }
    return Opened::kRead;
}

Opened OpenStore(const std::string& path, TiXmlDocument* doc) {
    std::string bytes;
    const Opened opened = ReadStoreFile(path, kMaxStoreBytes, &bytes);
    if (opened != Opened::kRead) {
        return opened;
    }
    if (!ParseStore(bytes, doc)) {
        return SetAside(path, L"is not a message store");
    }
    return Opened::kRead;
}

bool SaveStore(const std::string& path, const TiXmlDocument& doc) {
    const std::wstring wide = win::FromSystemPath(path);
    // Example: "/home/u/store.xml" gives the folder "/home/u"; "/store.xml" gives an empty folder,
    // so no folder is made.
    const std::wstring folder = wide.substr(0, wide.rfind(L'/'));
    if (!folder.empty() && !win::CreateDirectoryTree(folder)) {
        LogError(Log(), L"message store folder %ls cannot be made (error %lu)", folder.c_str(),
                 LastError());
        return false;
    }
    if (!win::WriteFileAtomic(wide, PrintStore(doc))) {
        LogError(Log(), L"message store %ls cannot be written (error %lu)", wide.c_str(),
                 LastError());
        return false;
    }
    return true;
}

}  // namespace message_store
