// The process-wide side of the paint manager: the program module, the
// folders skins are read from, resource numbers and the look-up of a skin's
// files.

#include "platform/duilib/ui_manager.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/duilib/ui_text.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/message_loop.h"

namespace DuiLib {

namespace {

// Process-wide settings; the resource path and the numbered resource files are written under
// g_resource_mutex, while the instance and current path are plain assignments.
HINSTANCE g_instance = nullptr;
CDuiString g_resource_path;
CDuiString g_current_path;
std::mutex g_resource_mutex;
std::map<UINT, CDuiString> g_resource_files;

std::wstring Wide(const std::string& text) {
    return FromUtf8(text.c_str(), static_cast<long>(text.size()));
}

// True only for an existing regular file; folders and failed stat calls count as missing.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of the folder whose name is the UTF-8 name without regard to
// case, or empty.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    // The unique_ptr closes the folder on every return path. Both names are case-folded with GLib,
    // so "Skin.XML" finds "skin.xml"; the first matching entry in readdir order wins.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir || !g_utf8_validate(name.c_str(), -1, nullptr))
        return {};
    glib::GCharPtr want(g_utf8_casefold(name.c_str(), -1));
    while (dirent* entry = readdir(dir.get())) {
        // Names that are not UTF-8 match nothing a skin can name.
        if (!g_utf8_validate(entry->d_name, -1, nullptr))
            continue;
        glib::GCharPtr have(g_utf8_casefold(entry->d_name, -1));
        if (std::strcmp(want.get(), have.get()) == 0)
            return entry->d_name;
    }
    return {};
}

// Finds each part of a relative path in its folder, ignoring case when the
// exact name is missing (skins written on Windows).
std::string MatchCase(const std::string& base, const std::string& rel) {
    std::string current = base;
    size_t start = 0;
    // After the last part start becomes rel.size() + 1, which ends the loop; until then a final
    // part with no slash is still taken. For example "img/Btn.png" yields the parts "img" and
    // "Btn.png".
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        std::string part =
            rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? rel.size() + 1 : slash + 1;
        // Empty parts from doubled or trailing slashes are skipped, and so are "." parts.
        if (part.empty() || part == ".")
            continue;
        std::string candidate =
            current + (current.empty() || current.back() == '/' ? "" : "/") + part;
        struct stat st;
        // The case-blind search runs only when the exact name is missing; a part found neither way
        // ends the whole match with an empty result.
        if (stat(candidate.c_str(), &st) != 0) {
            std::string found = FindNoCase(current.empty() ? "." : current, part);
            if (found.empty())
                return {};
            candidate = current + (current.empty() || current.back() == '/' ? "" : "/") + found;
        }
        current = candidate;
    }
    return current;
}

}  // namespace

HINSTANCE CPaintManagerUI::GetInstance() {
    return g_instance;
}

CDuiString CPaintManagerUI::GetInstancePath() {
    char buffer[4096];
    // readlink does not terminate the buffer, hence one byte kept free and the explicit length.
    // The folder keeps its trailing slash, so "/opt/app/run" gives "/opt/app/"; a failed read
    // gives "./".
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return L"./";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return Wide(path.substr(0, slash + 1));
}

CDuiString CPaintManagerUI::GetCurrentPath() {
    // A path set by SetCurrentPath takes the place of the process working directory.
    if (!g_current_path.empty())
        return g_current_path;
    char buffer[4096];
    if (!getcwd(buffer, sizeof(buffer)))
        return L"";
    return Wide(buffer);
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst) {
    g_instance = hInst;
}
void CPaintManagerUI::SetCurrentPath(LPCTSTR pStrPath) {
    g_current_path = pStrPath;
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    g_resource_path = pStrPath;
    // Backslashes become slashes and a trailing slash is added, so "skin\main" is stored as
    // "skin/main/"; an empty path stays empty.
    for (auto& c : g_resource_path) {
        if (c == L'\\')
            c = L'/';
    }
    if (!g_resource_path.empty() && g_resource_path.back() != L'/')
        g_resource_path.push_back(L'/');
}

const CDuiString& CPaintManagerUI::GetResourcePath() {
    return g_resource_path;
}

void CPaintManagerUI::SetResourceFile(UINT id, LPCTSTR pStrFile) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    g_resource_files[id] = pStrFile;
}

CDuiString CPaintManagerUI::GetResourceFile(UINT id) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    auto it = g_resource_files.find(id);
    return it == g_resource_files.end() ? CDuiString() : it->second;
}

CDuiString CPaintManagerUI::FindResourceFile(LPCTSTR name) {
    if (!name || !*name)
        return CDuiString();
    std::wstring rel = name;
    for (auto& c : rel) {
        if (c == L'\\')
            c = L'/';
    }
    std::string rel8 = ToUtf8(rel);
    // An absolute name is used as given and only checked to exist.
    if (!rel8.empty() && rel8[0] == '/') {
        return Exists(rel8) ? CDuiString(rel) : CDuiString();
    }
    // A relative name resolves against the resource path, or against the executable's folder when
    // none has been set.
    std::wstring base =
        g_resource_path.empty() ? std::wstring(GetInstancePath()) : std::wstring(g_resource_path);
    std::string base8 = ToUtf8(base);
    if (!base8.empty() && base8.back() == '/')
        base8.pop_back();
    std::string direct = base8 + "/" + rel8;
    if (Exists(direct))
        return Wide(direct);
    // MatchCase may resolve to a folder, hence the second Exists check.
    std::string matched = MatchCase(base8, rel8);
    if (!matched.empty() && Exists(matched))
        return Wide(matched);
    return CDuiString();
}

void CPaintManagerUI::MessageLoop() {
    win::RunMessageLoop();
}

void CPaintManagerUI::Term() {}
}  // namespace DuiLib
