/*
 * Resolves per-user folders from XDG variables, falling back to the home folder from $HOME or the
 * password database, and finds the executable through /proc/self/exe. Each path is built as system
 * bytes first, and the wide forms only convert that result. GetModuleFolder checks a mutex-guarded
 * test override before reading /proc. GetPrivateRuntimeFolder creates and checks a 0700 folder.
 */
#include "platform/win/folders.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/win/files.h"

namespace win {

namespace {

// Guards g_moduleFolderOverride, which a test may set while other threads call GetModuleFolder;
// empty means no override.
std::mutex g_overrideLock;
std::wstring g_moduleFolderOverride;

// An absolute path from the environment, without trailing "/"; empty when
// unset or relative (the XDG rule: relative values are ignored).
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = getenv(name);
    if (!value || value[0] != '/') {
        return {};
    }
    std::string path = value;
    // Trailing slashes are dropped but a lone "/" stays: "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string HomeFolder() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it gives no limit, so 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

std::string GetLocalAppDataSystemFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (folder.empty()) {
        std::string home = HomeFolder();
        // A home of "/" becomes empty, giving "/.local/share" rather than "//.local/share".
        folder = (home == "/" ? "" : home) + "/.local/share";
    }
    return folder;
}

std::wstring GetLocalAppDataFolder() {
    return FromSystemPath(GetLocalAppDataSystemFolder());
}

std::string GetUserConfigSystemFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    if (folder.empty()) {
        std::string home = HomeFolder();
        folder = (home == "/" ? "" : home) + "/.config";
    }
    return folder;
}

std::wstring GetUserConfigFolder() {
    return FromSystemPath(GetUserConfigSystemFolder());
}

std::string GetTempSystemPath() {
    std::string folder = AbsoluteFromEnvironment("TMPDIR");
    if (folder.empty()) {
        folder = "/tmp";
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::wstring GetTempPath() {
    return FromSystemPath(GetTempSystemPath());
}

std::string GetModuleSystemFileName() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink does not null-terminate and cuts off silently, so a length equal to the buffer
        // size may be cut off; the buffer then doubles (4096, 8192, ...) and the read repeats.
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetModuleFileName() {
    return FromSystemPath(GetModuleSystemFileName());
}

std::wstring GetModuleFolder() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_moduleFolderOverride.empty()) {
            return g_moduleFolderOverride;
        }
    }
    std::wstring path = GetModuleFileName();
    std::wstring::size_type slash = path.rfind(L'/');
    if (slash == std::wstring::npos) {
        return {};
    }
    // "/opt/app/bin/prog" gives "/opt/app/bin"; "/prog" has its slash at index 0 and gives "/".
    return slash == 0 ? L"/" : path.substr(0, slash);
}

void OverrideModuleFolderForTest(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_moduleFolderOverride = folder;
}

namespace {

bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symlink fails S_ISDIR; the 077 mask requires that no group
    // or other permission bits are set.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string MakePrivateFolder(const std::string& path) {
    // An existing folder (EEXIST) is kept only when the check below shows it is private to this
    // user.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(path) ? path : std::string();
}

}  // namespace

std::string GetPrivateRuntimeFolder(const std::string& name) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder itself must be private before a subfolder is made in it.
    if (xdg && xdg[0] == '/' && IsPrivateFolder(xdg)) {
        std::string folder = MakePrivateFolder(std::string(xdg) + "/" + name);
        if (!folder.empty()) {
            return folder;
        }
    }
    // For name "app" and effective uid 1000 this is "/tmp/app-1000"; empty when it cannot be made
    // private.
    return MakePrivateFolder("/tmp/" + name + "-" + std::to_string(geteuid()));
}

}  // namespace win
