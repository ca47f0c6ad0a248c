#pragma once

// Starting with the desktop session: the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/mrdk.desktop" plays the part of the per-user
// Run value "mrdk". Its Exec line is the command line of the launcher
// Kickstand in the program folder with the argument "AutoStartMR" when that
// launcher is installed there; the suite does not ship it, so otherwise the
// entry starts MirelDesk of the program folder with "-mropen", which hands
// over to an instance already running. The entry counts as set when its
// Exec line equals the command line of the moment without regard to case
// (as the Run value was compared) and the entry is not hidden: an entry for
// a launcher that has gone counts as not set. The uninstaller removes the
// same file.

#include <optional>
#include <string>

// The entry's file.
std::wstring AutoRunEntryPath();

// Whether the launcher Kickstand is an executable file of the program folder.
bool IsLauncherInstalled();

// "\"<program folder>/Kickstand\" \"AutoStartMR\"" with the launcher, else
// "\"<program folder>/MirelDesk\" \"-mropen\"", each argument quoted by the
// rules of freedesktop.org's desktop entries.
std::wstring AutoRunCommandLine();

// Writes the entry when `enable` and it is not set, removes it when not
// `enable` and it is set; otherwise nothing. False when a needed write or
// removal failed.
bool SetAutoRun(bool enable);
bool IsAutoRunSet();

// True when the entry's file exists, reads as a desktop entry, is not
// hidden and its Exec line equals `command_line` without regard to case.
bool IsAutoRunValueEqual(const std::wstring& command_line);
// Replaces the entry with one that runs `command_line` (folder made when
// missing, file replaced in one step).
bool WriteAutoRunValue(const std::wstring& command_line);
bool DeleteAutoRunValue();

// The entry's file as it stood when this was made, to put back when what a
// change of the entry belonged to failed (a restore of the defaults whose
// settings file could not be written).
class AutoRunEntryCopy {
public:
    AutoRunEntryCopy();
    // False when the entry's file exists but could not be read: there is
    // nothing to put back, so it must not be changed.
    bool IsHeld() const { return m_Held; }
    // The entry's file as it was: written back in one step, or removed when
    // there was none.
    bool PutBack() const;

private:
    bool m_Held = false;
    std::optional<std::string> m_Bytes;  // nullopt: there was no entry
};
