#pragma once

// The desktop's common dialogs: the message box, the open-file and save-file
// dialogs and the folder chooser, with the Windows API's names and values,
// shown as GTK dialogs.
//
// Both are modal: they run a nested loop of the window layer until the user
// answers, and a quit of the program's loop ends them (the quit stays pending
// for the loops outside). Called from another thread, the dialog runs on the
// UI thread and the caller waits for its answer.
//
// Without a display (headless mode) nothing is shown: a message box answers
// with its first button at once and the file and folder dialogs as
// cancelled. Either way
// the dialog is recorded, and a dialog on the screen can be read and answered
// by code (GetOpenDialog, EndOpenDialog), so tests never wait for a person.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/ui/types.h"

namespace win {

// Buttons and icons of a message box.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// Answers of a message box besides IDOK and IDCANCEL (types.h).
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows `text` under `caption` with the buttons of `type` and waits for the
// user: IDOK, IDCANCEL, IDYES or IDNO. The box is modal over the program's
// windows and kept above `owner` when one is given. Closing the box answers
// IDCANCEL when it has a Cancel button and IDOK for MB_OK; a Yes/No box
// cannot be closed without an answer. 0 when a quit ended it or nothing
// could be shown.
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Flags of the open-file dialog. The dialog always lets the user pick only
// files that exist; the flags are kept so that callers read as written.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_EX_NOPLACESBAR = 0x00000001;

struct OPENFILENAMEW {
    DWORD lStructSize = sizeof(OPENFILENAMEW);
    HWND hwndOwner = nullptr;
    // Pairs of texts, each ending in a NUL, the list ending in one more NUL:
    // a description, then its patterns separated by ";" ("*.mr;*.txt").
    // Patterns match file names without regard to case.
    const wchar_t* lpstrFilter = nullptr;
    DWORD nFilterIndex = 0;  // the pair shown first, from 1 (0: the first)
    // In: the file to start from (its folder is opened and the file
    // selected), or empty. Out: the chosen file's full path.
    wchar_t* lpstrFile = nullptr;
    DWORD nMaxFile = 0;  // room in lpstrFile, NUL included
    // Out (may be null): the chosen file's name without its folder.
    wchar_t* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const wchar_t* lpstrInitialDir = nullptr;  // used when lpstrFile names no folder
    const wchar_t* lpstrTitle = nullptr;       // null: the desktop's own title
    DWORD Flags = 0;
    // Save dialog: the extension (without its dot) given to a name the user
    // typed without one; null: none.
    const wchar_t* lpstrDefExt = nullptr;
    DWORD FlagsEx = 0;
};

// Shows the open-file dialog and waits. TRUE when the user chose a file: its
// path is in lpstrFile (and its name in lpstrFileTitle). FALSE when the user
// cancelled, when the path does not fit into lpstrFile or its name into
// lpstrFileTitle, or when nothing could be shown; the buffers are then left
// as they were.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);

// Shows the save-file dialog and waits. lpstrFile in: the name (or path) to
// start from; out: the chosen path, with lpstrDefExt added when the user
// gave the name no extension. OFN_OVERWRITEPROMPT asks before an existing
// file is chosen. TRUE and FALSE as GetOpenFileNameW.
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);

// The save-file dialog of a request no user made (this layer's own; Windows
// has none): shown beside the program's windows, above its owner, neither
// modal nor taking the focus, so those windows stay the user's; it returns
// at once. `answered` runs once, on the UI thread, with the chosen path
// (lpstrDefExt added as GetSaveFileNameW adds it), or an empty one when the
// dialog was cancelled or closed. The texts of `ofn` are read now
// (lpstrFile is the start); nothing is written back. 0 when nothing could be
// shown (headless, or the program quitting: recorded as a dialog, and
// `answered` never runs); otherwise the dialog's id. Code answers it as the
// others (EndOpenDialog, while it is the innermost).
std::uint64_t ShowSaveFileAside(const OPENFILENAMEW& ofn,
                                std::function<void(const std::wstring&)> answered);
// Ends such a dialog, if it is still open, without running its `answered`.
void CloseSaveFileAside(std::uint64_t id);

// Flags of the folder chooser. It always offers folders of the file system
// only, with a field to type a path; the flags are kept so that callers read
// as written.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_EDITBOX = 0x00000010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x00001000;
constexpr UINT BIF_BROWSEFILEJUNCTIONS = 0x00010000;

struct BROWSEINFOW {
    HWND hwndOwner = nullptr;
    // Out (may be null): the chosen folder's name, MAX_PATH characters.
    wchar_t* pszDisplayName = nullptr;
    const wchar_t* lpszTitle = nullptr;
    UINT ulFlags = 0;
    // The folder the chooser opens on (null, or one that is no folder: the
    // home folder). Windows programs get this by answering the chooser's
    // BFFM_INITIALIZED with BFFM_SETSELECTION; this layer has no callback.
    const wchar_t* lpszInitialFolder = nullptr;
};

// The folder a chooser returned (an item of the desktop's name space).
struct ITEMIDLIST {
    std::wstring path;
};
using ItemIdList = std::unique_ptr<ITEMIDLIST>;

constexpr DWORD MAX_PATH = 260;

// Shows the folder chooser and waits: the chosen folder, or null when the
// user cancelled or nothing could be shown.
ItemIdList SHBrowseForFolderW(BROWSEINFOW* info);
// The item's path without a trailing "/" (the root stays "/"), into a buffer
// of MAX_PATH characters; FALSE (buffer emptied) when there is no item or
// the path does not fit.
BOOL SHGetPathFromIDListW(const ITEMIDLIST* item, wchar_t* path);
// The same into a buffer of `room` characters.
BOOL SHGetPathFromIDListEx(const ITEMIDLIST* item, wchar_t* path, DWORD room);

// What a dialog shows, for code that reads or answers it.
enum class DialogKind { kNone, kMessageBox, kOpenFile, kSaveFile, kFolder };
struct DialogRecord {
    DialogKind kind = DialogKind::kNone;
    HWND owner = nullptr;
    std::wstring caption;  // the box's caption, or the dialog's title
    std::wstring text;     // the box's text, the file a file dialog starts from, or the
                           // folder a folder chooser opens on
    UINT flags = 0;        // the box's type, or the dialog's flags
};

// The innermost dialog on the screen now (kind kNone when there is none).
DialogRecord GetOpenDialog();
// The last dialog shown in this process, on the screen or answered at once.
DialogRecord GetLastDialog();
// Brings the innermost dialog of the kind on the screen to the front (a
// message box, a file dialog, the folder chooser). False when none is open.
// Any thread; the dialog comes forward once the UI thread runs.
bool PresentOpenDialog(DialogKind kind);
// Answers the innermost dialog on the screen as the user would: a message
// box with the button of `result`; a file or folder dialog with IDOK and
// `file` as the chosen file or folder, or with IDCANCEL. False when no dialog is open or it has
// no such answer. Any thread; the dialog ends once the UI thread runs.
bool EndOpenDialog(int result, const std::wstring& file = std::wstring());

}  // namespace win
