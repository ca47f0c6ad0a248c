#pragma once

// The user's settings file (config.ini) as one object: start-up builds it
// over SettingsFilePath() and hands it to whoever reads or writes a setting,
// so every key of the file is named here and nowhere else. The file is read
// once, and again only when it changed on disk (a save, another program):
// each getter looks at the file's identity, size and time and reads from
// the text already parsed. A file larger than kMaxSettingsFileBytes is left
// alone: it reads as the defaults (with a log line) and is never
// rewritten. Each setter writes its key, and Save all of its keys, in one
// step through the profile layer, which keeps lines it does not change byte
// for byte, reads a value in the encoding it was written in and never
// rewrites a file it cannot read with certainty. A failed write is answered false and logged.
//
// The download folder is the one value the run keeps: the saved folder as
// the run first asks for it, then whatever the run chooses (a page's folder
// chooser, the settings window), written only when the settings are saved.

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/notice/listener_list.h"
#include "platform/win/ini_document.h"
#include "platform/win/profile.h"

// The settings window's values, as it edits them before it saves.
struct SettingsValues {
    int autorun = 0;      // 1 when the autostart entry is set (never read from a file)
    int close_type = 0;   // [CloseButtonSetting] Type: 0 exit, other values hide to the tray
    int update_hint = 0;  // [UpdateSettings] UpdateHint
    int first_run = 0;    // [FirstRun] FirstTime
};

class UserSettings {
public:
    // Told once after each save and each change of the run's download
    // folder, on the thread that made it.
    using Listener = mirel::ListenerList<>::Listener;
    // Removes its listener when it goes or is Reset.
    using Subscription = mirel::Subscription;

    // The settings of the file at `path` (the user's: SettingsFilePath(); the
    // installation's defaults: ProgramConfigFile(L"configdefault.ini")).
    explicit UserSettings(std::wstring path);
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    const std::wstring& Path() const { return m_Path; }

    // ---- One getter per setting (a missing file or key reads as its default) ----
    // Start with the desktop session: the autostart entry, not the file.
    bool AutoRun() const;
    // [CloseButtonSetting] Type: 0 exits, other values hide to the tray.
    int CloseButtonType() const;
    // [UpdateSettings] UpdateHint: 0 off.
    int UpdateHint() const;
    // [FirstRun] FirstTime: how often the settings window was made, 0 at first.
    int FirstRunCount() const;
    // [SetSkipHomeUrl] MSCTHtml is exactly 1: the famous-teacher section
    // opens past its home page.
    bool ReadSkipHomeFlag() const;
    // [ClickedTime] Time: seconds before a section tab takes a second click
    // (2 when missing).
    int TabClickInterval() const;
    // The folder downloads go to now. At the run's first ask: [DownLoadSettings]
    // DefaultFolder (at most 260 characters) while it names something that
    // exists, else DefaultDownloadFolder(). Ends as it was stored or chosen.
    std::wstring GetDownloadFolder() const;

    // ---- Changes ----
    bool SetFirstRunCount(int count);
    bool SetSkipHome(bool skip);
    // The folder downloads go to from now on in this run; not written.
    // The listeners are told.
    void SetDownloadFolder(const std::wstring& folder);
    // The keys of the settings window's save.
    enum SavedKey : unsigned {
        kAutoRunKey = 1,
        kFolderKey = 2,
        kCloseKey = 4,
        kUpdateHintKey = 8,
        kAllKeys = 15,
    };
    // The settings window's save of the `keys` asked for, in this order:
    // [StartupSettings] AutoRun, [DownLoadSettings] DefaultFolder (only when
    // `folder` is savable, IsSavableDownloadFolder), [CloseButtonSetting]
    // Type, [UpdateSettings] UpdateHint, all in one replacement of the file:
    // either every key is written or none is and the file keeps what it had
    // (false, the last error telling why: ERROR_FILE_TOO_LARGE when the keys
    // together would take it past kMaxSettingsFileBytes,
    // ERROR_INVALID_PARAMETER for a folder that would not read back as it
    // is). Each value is written so that it reads back as it is (in quotes
    // when the reading would take blanks or quotes off its ends). The
    // listeners are told once, either way.
    bool Save(const SettingsValues& values, const std::wstring& folder, unsigned keys = kAllKeys);

    // ---- The change notice ----
    [[nodiscard]] Subscription Listen(Listener listener);

private:
    bool Write(const wchar_t* section, const wchar_t* key, const std::wstring& value);
    // Every entry or none, in one replacement of the file; a refusal logged.
    bool Write(const std::vector<win::ProfileEntry>& entries);
    // The value of a key as the file holds it now (nullopt: missing).
    std::optional<std::wstring> Value(const wchar_t* section, const wchar_t* key) const;
    int IntValue(const wchar_t* section, const wchar_t* key, int def) const;
    // The parsed file, read again when it changed; m_FileMutex held.
    const win::ini::Document& Current() const;

    const std::wstring m_Path;
    mutable std::mutex m_Mutex;
    // The run's download folder, once asked for or chosen.
    mutable std::optional<std::wstring> m_RunFolder;
    mirel::ListenerList<> m_Listeners;
    // The file as last read, and its device, inode, size and time then
    // (-1s: there was none).
    mutable std::mutex m_FileMutex;
    mutable bool m_Read = false;
    mutable std::array<long long, 5> m_Stamp{};
    mutable win::ini::Document m_Document;
};
