#include "common/settings/user_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cwchar>
#include <utility>
#include <vector>

#include "common/logger/logger.h"
#include "common/settings/autorun.h"
#include "common/sysutil/download_folder.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

namespace {

constexpr size_t kMaxFolderLength = 260;

// The folder of a file, made private to the user when it is new: the
// settings tell what the user does.
bool MakePrivateFolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos || slash == 0) {
        return true;
    }
    const std::wstring folder = path.substr(0, slash);
    const size_t parent = folder.rfind(L'/');
    if (parent != std::wstring::npos && parent > 0 &&
        !win::CreateDirectoryTree(folder.substr(0, parent))) {
        return false;
    }
    std::string target = win::ToSystemPath(folder);
    if (mkdir(target.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    win::SetLastError(win::ErrorFromErrno(errno));
    return false;
}

}  // namespace

UserSettings::Subscription::Subscription(Subscription&& other) noexcept
    : m_Settings(std::exchange(other.m_Settings, nullptr)), m_Id(other.m_Id) {}

UserSettings::Subscription& UserSettings::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        m_Settings = std::exchange(other.m_Settings, nullptr);
        m_Id = other.m_Id;
    }
    return *this;
}

UserSettings::Subscription::~Subscription() {
    Reset();
}

void UserSettings::Subscription::Reset() {
    if (m_Settings) {
        std::exchange(m_Settings, nullptr)->Remove(m_Id);
    }
}

UserSettings::UserSettings(std::wstring path) : m_Path(std::move(path)) {}

bool UserSettings::AutoRun() const {
    return IsAutoRunSet();
}

int UserSettings::CloseButtonType() const {
    return win::GetPrivateProfileInt(L"CloseButtonSetting", L"Type", 0, m_Path);
}

int UserSettings::UpdateHint() const {
    return win::GetPrivateProfileInt(L"UpdateSettings", L"UpdateHint", 0, m_Path);
}

int UserSettings::FirstRunCount() const {
    return win::GetPrivateProfileInt(L"FirstRun", L"FirstTime", 0, m_Path);
}

bool UserSettings::SkipHome() const {
    return win::GetPrivateProfileInt(L"SetSkipHomeUrl", L"MSCTHtml", 0, m_Path) == 1;
}

int UserSettings::TabClickInterval() const {
    const std::wstring interval =
        win::GetPrivateProfileString(L"ClickedTime", L"Time", L"2", m_Path);
    return static_cast<int>(std::wcstol(interval.c_str(), nullptr, 10));
}

std::wstring UserSettings::DownloadFolder() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_RunFolder) {
        return *m_RunFolder;
    }
    std::wstring folder =
        win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"", m_Path);
    if (folder.size() > kMaxFolderLength) {
        folder.resize(kMaxFolderLength);
    }
    if (folder.empty() || !win::PathFileExists(folder)) {
        folder = DefaultDownloadFolder();
    }
    m_RunFolder = folder;
    return folder;
}

bool UserSettings::SetFirstRunCount(int count) {
    return Write(L"FirstRun", L"FirstTime", std::to_wstring(count));
}

bool UserSettings::SetSkipHome(bool skip) {
    return Write(L"SetSkipHomeUrl", L"MSCTHtml", skip ? L"1" : L"0");
}

void UserSettings::SetDownloadFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RunFolder = folder;
}

bool UserSettings::Save(const SettingsValues& values, const std::wstring& folder) {
    bool ok = Write(L"StartupSettings", L"AutoRun", std::to_wstring(values.autorun));
    if (IsSavableDownloadFolder(folder)) {
        ok = Write(L"DownLoadSettings", L"DefaultFolder", folder) && ok;
    }
    ok = Write(L"CloseButtonSetting", L"Type", std::to_wstring(values.close_type)) && ok;
    ok = Write(L"UpdateSettings", L"UpdateHint", std::to_wstring(values.update_hint)) && ok;
    TellListeners();
    return ok;
}

UserSettings::Subscription UserSettings::Listen(Listener listener) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int id = m_NextId++;
    m_Listeners.emplace(id, std::move(listener));
    return Subscription(this, id);
}

bool UserSettings::Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    if (MakePrivateFolderOf(m_Path) &&
        win::WritePrivateProfileString(section, key, value.c_str(), m_Path)) {
        return true;
    }
    LogError(GetLogger(L"MirelDesk"), L"[%ls] %ls cannot be written to %ls (error %u)", section,
             key, m_Path.c_str(), static_cast<unsigned>(win::GetLastError()));
    return false;
}

void UserSettings::Remove(int id) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Listeners.erase(id);
}

void UserSettings::TellListeners() {
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& entry : m_Listeners) {
            ids.push_back(entry.first);
        }
    }
    // Told outside the lock, so that a listener may read the settings; one
    // removed by an earlier listener of the same notice hears nothing.
    for (int id : ids) {
        Listener listener;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto found = m_Listeners.find(id);
            if (found == m_Listeners.end()) {
                continue;
            }
            listener = found->second;
        }
        listener();
    }
}
