#pragma once

// The uninstall record: written by the install step into the program folder
// as "uninstall.record", it names the install location and every file the
// install laid out. The uninstaller removes those files and no others, and
// only after the record has passed every check below.
//
//   MirelUninstallRecord 1
//   location=/opt/mirel/lib/mirel
//   prefix=/opt/mirel
//   file=/opt/mirel/lib/mirel/MirelDesk
//   file=/opt/mirel/share/applications/mirel-desk.desktop
//   ...
//
// UTF-8, one entry a line. An empty location stands for the folder the
// record lies in.

#include <string>
#include <string_view>
#include <vector>

namespace mirel::uninstall {

inline constexpr wchar_t kRecordFileName[] = L"uninstall.record";

struct UninstallRecord {
    std::string location;
    std::string prefix;
    std::vector<std::string> files;
};

// Reads the record's text. False for a text that is not a record: another
// first line, an unknown or repeated key, a path that is not absolute and
// plain ("/a/b", no ".", ".." or empty parts), no prefix or no file.
bool ParseUninstallRecord(std::string_view text, UninstallRecord* record);

// Why a record is refused.
enum class RecordCheck {
    kAccepted,
    kNoRecord,        // no install folder, or no record in it
    kDamaged,         // the record cannot be read
    kUnsafeLocation,  // "/", a top-level or system folder, the home folder or above it
    kNoMarkers,       // the location holds no MirelDesk and MirelUni
    kMismatch,        // the record describes another install
};

// What an accepted record lets the uninstaller remove.
struct UninstallPlan {
    std::wstring location;          // the program folder, as the system resolves it
    std::wstring recordedLocation;  // the program folder, as the record names it
    std::wstring share;             // the install's share folder, resolved; empty when missing
    std::vector<std::wstring> programFiles;  // under the program folder
    std::vector<std::wstring> desktopFiles;  // "mirel-*" entries under share/
};

// Reads and checks the record in the install folder (the folder the first
// stage ran from): its location must be that folder, hold the product's
// programs and be no folder the system or the user's home needs; every
// file must lie in the program folder or be one of the product's entries
// under the prefix's share folder. `shown` gets the location the message
// names.
RecordCheck PrepareUninstall(const std::wstring& installFolder, UninstallPlan* plan,
                             std::wstring* shown);

// The message that tells the user why nothing was removed.
std::wstring RefusalText(RecordCheck check, const std::wstring& location);

// True for folders that are never a program folder: "/", every top-level
// folder, the system's program and data folders, the home folder and every
// folder above it, the user's data, configuration, cache and temporary
// folders. `path` is resolved (no links, no trailing "/").
bool IsUnsafeLocation(const std::string& path);

}  // namespace mirel::uninstall
