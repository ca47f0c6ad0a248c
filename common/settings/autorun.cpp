/*
 * Manages the per-user XDG autostart desktop entry. AutoRunCommandLine picks the launcher or the
 * program itself, and IsAutoRunValueEqual reads the entry back through GKeyFile. SetAutoRun
 * compares first, so it writes or deletes only when the state has to change. AutoRunEntryCopy
 * records the file's bytes, or the fact that it is absent, at construction, so that PutBack can
 * later restore exactly that state.
 */
#include "common/settings/autorun.h"

#include <glib.h>

#include <cstdint>
#include <utility>

#include "common/logger/logger.h"
#include "common/sysutil/desktop_exec.h"
#include "platform/duilib/ui_base.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace {

using KeyFilePtr = glib::GOwned<GKeyFile, g_key_file_free>;

constexpr char kGroup[] = "Desktop Entry";
constexpr wchar_t kLauncher[] = L"Kickstand";
constexpr wchar_t kLauncherArgument[] = L"AutoStartMR";
// Without the launcher the program starts itself, with the word that hands
// over to an instance already running instead of starting a second one.
constexpr wchar_t kProgram[] = L"MirelDesk";
constexpr wchar_t kProgramArgument[] = L"-mropen";

// One argument of the Exec line, in the entry's one quoting.
std::wstring ExecArgument(const std::wstring& argument) {
    // Converted to the system path encoding before quoting and back afterwards, so the quoting
    // works on the bytes that end up in the Exec line.
    return win::FromSystemPath(QuoteExecArgument(win::ToSystemPath(argument)));
}

}  // namespace

std::wstring AutoRunEntryPath() {
    return win::GetUserConfigFolder() + L"/autostart/mrdk.desktop";
}

bool IsLauncherInstalled() {
    const std::string launcher = win::ToSystemPath(win::GetModuleFolder() + L"/" + kLauncher);
    // A directory with its search bit set also tests as executable, so a folder named Kickstand
    // must not count as the launcher.
    return g_file_test(launcher.c_str(), G_FILE_TEST_IS_EXECUTABLE) &&
           !g_file_test(launcher.c_str(), G_FILE_TEST_IS_DIR);
}

std::wstring AutoRunCommandLine() {
    const bool launcher = IsLauncherInstalled();
    return ExecArgument(win::GetModuleFolder() + L"/" + (launcher ? kLauncher : kProgram)) + L" " +
           ExecArgument(launcher ? kLauncherArgument : kProgramArgument);
}

bool IsAutoRunValueEqual(const std::wstring& command_line) {
    KeyFilePtr entry(g_key_file_new());
    if (!g_key_file_load_from_file(entry.get(), win::ToSystemPath(AutoRunEntryPath()).c_str(),
                                   G_KEY_FILE_NONE, nullptr)) {
        return false;
    }
    // A missing Hidden key reads as false, so only an entry that is explicitly marked hidden is
    // passed over.
    if (g_key_file_get_boolean(entry.get(), kGroup, "Hidden", nullptr)) {
        return false;  // the desktop ignores a hidden entry
    }
    glib::GCharPtr exec(g_key_file_get_string(entry.get(), kGroup, "Exec", nullptr));
    // A missing Exec key gives null, which counts as not set.
    return exec && DuiLib::CDuiString(win::FromSystemPath(exec.get()))
                           .CompareNoCase(command_line.c_str()) == 0;
}

bool WriteAutoRunValue(const std::wstring& command_line) {
    KeyFilePtr entry(g_key_file_new());
    g_key_file_set_string(entry.get(), kGroup, "Type", "Application");
    g_key_file_set_string(entry.get(), kGroup, "Name", "MirelDesk");
    g_key_file_set_string(entry.get(), kGroup, "Exec", win::ToSystemPath(command_line).c_str());
    g_key_file_set_boolean(entry.get(), kGroup, "Terminal", FALSE);
    gsize length = 0;
    glib::GCharPtr data(g_key_file_to_data(entry.get(), &length, nullptr));
    const std::wstring path = AutoRunEntryPath();
    // Checked in order: the serialised data, then the autostart folder, then the atomic replace.
    // The first failure is logged and skips the later steps.
    if (!data || !win::CreateDirectoryTree(win::GetUserConfigFolder() + L"/autostart") ||
        !win::WriteFileAtomic(path, std::string_view(data.get(), length))) {
        LogError(GetLogger(L"MirelDesk"), L"the autostart entry %ls cannot be written",
                 path.c_str());
        return false;
    }
    return true;
}

bool DeleteAutoRunValue() {
    const std::wstring path = AutoRunEntryPath();
    // A failed delete still counts as success when the file is gone, so removing an entry that
    // never existed returns true.
    if (!win::DeleteFile(path) && win::PathFileExists(path)) {
        LogError(GetLogger(L"MirelDesk"), L"the autostart entry %ls cannot be removed",
                 path.c_str());
        return false;
    }
    return true;
}

bool IsAutoRunSet() {
    return IsAutoRunValueEqual(AutoRunCommandLine());
}

bool SetAutoRun(bool enable) {
    const std::wstring command_line = AutoRunCommandLine();
    // Compared once up front. An entry that already matches is not rewritten, and when disabling,
    // an entry that differs is left in place.
    const bool equal = IsAutoRunValueEqual(command_line);
    if (enable && !equal) {
        return WriteAutoRunValue(command_line);
    }
    if (!enable && equal) {
        return DeleteAutoRunValue();
    }
    return true;
}

namespace {
// An entry is a few lines; anything larger is no entry this program wrote.
constexpr std::uint64_t kMaxEntryBytes = 64u << 10;
}  // namespace

AutoRunEntryCopy::AutoRunEntryCopy() {
    std::string bytes;
    // The read is capped at 64u << 10 = 65,536 bytes.
    if (win::ReadWholeFile(AutoRunEntryPath(), &bytes, kMaxEntryBytes)) {
        m_Bytes = std::move(bytes);
        m_Held = true;
    } else {
        const win::DWORD error = win::GetLastError();
        // A file that does not exist is still a state that can be put back, by deleting. Any other
        // read failure leaves nothing held.
        m_Held = error == win::ERROR_FILE_NOT_FOUND || error == win::ERROR_PATH_NOT_FOUND;
    }
}

bool AutoRunEntryCopy::PutBack() const {
    if (!m_Held) {
        return false;
    }
    const std::wstring path = AutoRunEntryPath();
    // With bytes, the old entry is rewritten in one step. Without them, a delete that fails still
    // succeeds when the file is already gone.
    if (m_Bytes ? win::WriteFileAtomic(path, *m_Bytes)
                : (win::DeleteFile(path) || !win::PathFileExists(path))) {
        return true;
    }
    LogError(GetLogger(L"MirelDesk"), L"the autostart entry %ls cannot be put back as it was",
             path.c_str());
    return false;
}
