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
//   end=42
//
// The last line counts the file lines: a record without it, or with fewer
// files than it counts, was cut short and is refused as a whole.
// One entry a line; the paths are the system's bytes, taken exactly (a name
// that is not UTF-8 names that very file). An empty location stands for the
// folder the record lies in. The location is the install's program folder
// of its prefix (prefix, "/", the build's program folder, "lib/mirel"
// unless configured otherwise).

#include <string>
#include <string_view>
#include <vector>

namespace mirel::uninstall {

inline constexpr wchar_t kRecordFileName[] = L"uninstall.record";
// Written by the uninstall's last step before it removes the record, in the
// record's own form, and removed again just after the uninstaller: while it
// is there, the step was cut short and its rest may be finished without a
// question. The install reads the folders it made from it too.
inline constexpr wchar_t kLastStepFileName[] = L"uninstall.finishing";
// Beside the record while it is written anew.
inline constexpr char kRecordTempSuffix[] = ".new";

// Once the uninstaller has started to remove, it writes the record anew
// with two more kinds of line before the end: "removal=begun", so that a
// later run accepts an install whose MirelDesk has gone already, and
// "keep=<folder>" for each download folder that stays, read while the
// settings that name them were still there. The install writes a
// "made=<folder>" line for each folder of the prefix that it made (it was
// not there before), which the uninstaller removes once it is empty.
struct UninstallRecord {
    std::string location;
    std::string prefix;
    std::vector<std::string> files;
    bool begun = false;
    std::vector<std::string> keep;
    std::vector<std::string> made;
};

// The record's text for these entries, as ReadRecordText reads it.
std::string UninstallRecordText(const UninstallRecord& record);

enum class RecordText {
    kWhole,
    kCut,      // well formed as far as it goes, but without its end or some of its files
    kDamaged,  // not a record
};

// Reads the record's text. kDamaged for a text that is not a record:
// another first line, an unknown or repeated key, a path that is not
// absolute and plain ("/a/b", no ".", ".." or empty parts), no prefix or no
// file, more files than the end line counts or a line after it.
RecordText ReadRecordText(std::string_view text, UninstallRecord* record);
// True for a whole record.
bool ParseUninstallRecord(std::string_view text, UninstallRecord* record);
// True for a file (the record or the last-step file) that holds a whole
// record: a regular file of at most 16 MiB, nothing else read or waited for.
bool ReadWholeRecordFile(const std::string& path, UninstallRecord* record);

// Why a record is refused.
enum class RecordCheck {
    kAccepted,
    kNoRecord,         // no install folder, or no record in it
    kDamaged,          // the record cannot be read
    kIncomplete,       // the record was cut short
    kUnsafeLocation,   // "/", a top-level or system folder, the home folder or above it
    kNoMarkers,        // the location holds no MirelDesk and MirelUni
    kMismatch,         // the record describes another install
    kNotPermitted,     // this user may not remove the program files
    kReadOnly,         // the program files lie on a read-only disk or folder
    kLastStepDamaged,  // no record, and the last step's file beside it cannot be read
};

// What an accepted record lets the uninstaller remove. Paths are the
// system's bytes.
// The programs whose presence marks a folder as the product's. The removal
// takes them last, so that a failed uninstall can be run again.
inline constexpr const char* kMarkerPrograms[] = {"MirelDesk", "MirelUni"};
// The uninstaller's skin folder in the program folder: the uninstaller
// needs it to run again, so it goes with the uninstaller.
inline constexpr char kSkinFolder[] = "skin/MirelUninstallSkin";

struct UninstallPlan {
    std::string location;          // the program folder, as the system resolves it
    std::string recordedLocation;  // the program folder, as the record names it
    std::string prefix;            // as the record names it
    std::string share;             // the install's share folder, resolved; empty when missing
    std::vector<std::string> programFiles;  // under the program folder
    std::vector<std::string> desktopFiles;  // "mirel-*" entries under share/
    bool begun = false;                     // an earlier run has started to remove
    std::vector<std::string> keep;          // download folders an earlier run kept
    // Folders of the prefix the install made, each above a listed file:
    // they go once they are empty.
    std::vector<std::string> made;
};

// True when a record may name `folder` as one its install made: a folder
// inside the record's prefix above one of its files. A record that names
// another is refused; the install takes an earlier record's folders for
// the record it writes only when this holds for that record.
bool IsMadeFolderOf(const UninstallRecord& record, const std::string& folder);

// The program folder an install into `prefix` has.
std::string InstallLocationOf(const std::string& prefix);

// Reads the record in the install folder (the folder the first stage ran
// from) and the program folder it names (an empty location stands for the
// install folder): kAccepted, or why there is none (kNoRecord, kDamaged,
// kIncomplete). Nothing is checked beyond the record's text.
RecordCheck GetInstallLocation(const std::string& installFolder, UninstallRecord* record,
                               std::string* location);

// Reads and checks the record in the install folder (the folder the first
// stage ran from): its location must be that folder, hold the product's
// programs (only the uninstaller once the record says the removal has
// begun) and be no folder the system or the user's home needs; every
// file must lie in the program folder or be one of the product's entries
// under the prefix's share folder, and every folder the install made must
// lie in the prefix above a listed file. Last, every folder that holds a listed
// file must let this user remove it. `shown` gets the location (or the
// folder) the message names.
RecordCheck PrepareUninstall(const std::string& installFolder, UninstallPlan* plan,
                             std::wstring* shown);

// The uninstall's last step writes the last-step file, removes the record
// and the uninstaller's skin, turns the uninstaller's menu entry into the
// one that finishes the step, then removes MirelUni, the last-step file, the
// program folder and the menu entry. A program folder without a record and
// without MirelDesk, holding this MirelUni, is one whose last step was cut
// short when it also holds a last-step file that passes every check a
// record passes: true with the record's plan. Any other folder, whatever it
// holds, is no such folder.
bool PlanUnfinishedLastStep(const std::string& installFolder, UninstallPlan* plan);

// The message that tells the user why nothing was removed.
std::wstring RefusalText(RecordCheck check, const std::wstring& location);

// The first folder that holds a file of the plan and does not let this user
// remove that file (write access to the folder, and the sticky bit's rule);
// empty when every listed file can go. Files that are gone already count as
// removable. `readOnly` (when given) tells whether the folder is read-only
// for everybody (a read-only disk) rather than closed to this user.
std::string FolderNotRemovable(const UninstallPlan& plan, bool* readOnly = nullptr);

// True for folders that are never a program folder: "/", every top-level
// folder, the system's program and data folders, the home folder and every
// folder above it, the user's data, configuration, cache and temporary
// folders. `path` is resolved (no links, no trailing "/").
bool IsUnsafeLocation(const std::string& path);

}  // namespace mirel::uninstall
