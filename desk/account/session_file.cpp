/*
 * Reads and writes the account values of the per-user session file through the INI profile calls,
 * using the [UserInfo] username and [Cookie] MyCookie keys. Loading the name falls back to the
 * older file under the program folder and moves that file into the session file's place. Saving
 * always deletes any older file, so after one save only the session file is read.
 * PrepareSessionFile must run before a write, and again after a move, so the file is owner-only.
 */
#include "desk/account/session_file.h"

#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

namespace {

// Shorter names are stored but read back as "": a saved "abcde" loads as "", while "abcdef" loads
// as it is.
constexpr std::size_t kMinRememberedName = 6;

std::wstring ReadUserName(const std::wstring& path) {
    std::wstring name = win::GetPrivateProfileString(L"UserInfo", L"username", L"", path);
    return name.size() >= kMinRememberedName ? name : std::wstring();
}

// A rename, or where the two places lie on different file systems a copy
// and a delete.
bool MoveAcrossFolders(const std::wstring& from, const std::wstring& to) {
    // A plain rename is tried first; only if it fails does the copy-then-delete path run, and that
    // path succeeds only when both steps do.
    if (win::MoveFileEx(from, to, 0)) {
        return true;
    }
    return win::CopyFile(from, to, true) && win::DeleteFile(from);
}

}  // namespace

std::wstring LegacySessionFilePath() {
    return win::GetModuleFolder() + L"/Temp/FileInfoTemp.ini";
}

bool SaveLoginUserName(const std::wstring& name) {
    // The write is attempted only after PrepareSessionFile succeeds, so a name never lands in a
    // file that was not prepared.
    const bool saved =
        PrepareSessionFile() &&
        win::WritePrivateProfileString(L"UserInfo", L"username", name.c_str(), SessionFilePath());
    // The older file is deleted even when the write failed, and the result reports only the write.
    const std::wstring legacy = LegacySessionFilePath();
    if (win::PathFileExists(legacy)) {
        win::DeleteFile(legacy);
    }
    return saved;
}

std::wstring LoadSavedUserName() {
    const std::wstring path = SessionFilePath();
    if (win::PathFileExists(path)) {
        return ReadUserName(path);
    }
    const std::wstring legacy = LegacySessionFilePath();
    if (!win::PathFileExists(legacy)) {
        return std::wstring();
    }
    // The name is read before the move, so it is returned even when the folder cannot be made or
    // the move fails; the next call then reads the older file again.
    std::wstring name = ReadUserName(legacy);
    // The file moves whatever it held; the session file it becomes is the
    // owner's alone like any other.
    if (win::CreatePrivateDirectoryTree(path.substr(0, path.rfind(L'/'))) &&
        MoveAcrossFolders(legacy, path)) {
        // The moved file keeps the older file's permissions until this call makes it owner-only
        // like a newly written one.
        PrepareSessionFile();
    }
    return name;
}

std::wstring ReadSavedSessionKey() {
    const std::wstring path = SessionFilePath();
    if (!win::PathFileExists(path)) {
        return std::wstring();
    }
    // No check on the key is made here; callers that send it validate it themselves.
    return win::GetPrivateProfileString(L"Cookie", L"MyCookie", L"", path);
}
