#pragma once

// MirelUni's start. The uninstaller lives in the folder it removes, so it
// works in two stages. The first (started without arguments, from the
// program folder or its menu entry) copies its skin and itself into a new
// private work folder and starts the copy with two arguments: the skin copy
// and the program folder. The second (the copy) checks the uninstall record,
// asks to close the product's running programs, shows the wizard and, when
// it closes, deletes the work folder with itself in it. The first stage
// first removes the work folders of copies that were killed.

#include <string>

namespace mirel::uninstall {

// Keeps two first stages apart.
inline constexpr wchar_t kFirstStageMutex[] = L"{90742717-8441-43B7-9608-2000AD15F67F}";
// Held by the second stage for its whole run: one wizard at a time, also
// when a first stage has ended before its copy took over.
inline constexpr wchar_t kSecondStageMutex[] = L"{90742717-8441-43B7-9608-2000AD15F67F}-wizard";
// Work folders are named this, "-" and random characters.
inline constexpr char kWorkFolderName[] = "{0E281CEE-6C53-4686-8ABC-0562171F86C8}";
// The program's copy in the work folder, and its skin copy.
inline constexpr char kProgramCopyName[] = "~tempUnMRDK";
inline constexpr char kSkinCopyName[] = "skin";

inline constexpr wchar_t kStartFailedText[] = L"卸载程序启动失败，请关闭程序或重启机器后再试";
// The finish page's text, shown also when the first stage finishes a last
// step that a kill cut short.
inline constexpr wchar_t kUninstalledText[] = L"MirelDesk已从您的电脑中卸载。";
inline constexpr wchar_t kNoSkinText[] = L"卸载程序的界面文件缺失或已损坏，没有删除任何文件";

// Exit codes: -1 another first stage, or another second stage, runs; 1 the user kept the running
// programs, or there is no display; 2 nothing was removed: the uninstall
// record was refused, or this user may not remove the program files; 3 the
// uninstall failed: the copy could not be started, or files stayed; 0
// otherwise.
int wWinMain(int argc, char** argv);

// Makes a new work folder in the temporary folder, readable by this user
// only. An existing folder is never taken. False when none can be made.
// Paths here are the system's bytes.
bool CreateWorkDirectory(std::string* folder);

// The work folder the running program lies in when it is the copy of a
// first stage; empty otherwise.
std::string WorkFolderOfProgram();

// Removes the running program's file when it is the copy in a work folder
// (the program runs on without it); the installed program is never removed
// this way. True when the file is gone.
bool SelfDelete();

// The two stages. `program` is the running program's path. The program
// folder reaches the copy as it is, bytes that are not UTF-8 included; the
// work folder must read as text, since the window kit takes the skin copy's
// path as text.
int RunFirstStage(const std::string& program);
int RunSecondStage(const std::string& skinFolder, const std::string& installFolder);

}  // namespace mirel::uninstall
