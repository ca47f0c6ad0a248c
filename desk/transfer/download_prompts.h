#pragma once

// What the download routes show the user: the modal prompt box (owned by the
// main window) and the Save dialog "保存为". The engine has no windows: the
// routes are given a DownloadPrompter, which the transfer windows implement
// (desk/transfer_windows/download/download_prompt_windows.h).

#include <functional>
#include <string>

#include "desk/transfer/page_add_bound.h"
#include "platform/win/ui/types.h"

// The prompts' texts.
extern const wchar_t kPromptBadFolder[];  // 下载路径不正确，请重新选择下载路径！
extern const wchar_t kPromptNotWritable[];  // 当前目录没有写权限,请重新选择目录！
extern const wchar_t kPromptBadLink[];  // 创建下载任务失败，服务器提供的下载链接错误！
extern const wchar_t kPromptPathTooLong[];  // 下载路径过长，请重新选择下载路径！
extern const wchar_t kPromptBadName[];      // 下载任务创建失败！
// A page's own download refused by the page bounds (download_queue.h): the
// failure, then why and what the user may do, the figures those of the
// bounds themselves; empty for kNone.
std::wstring PageRefusalPrompt(PageRefusal why);

// What is wrong with the folder of a download the page prepared.
enum class FolderProblem {
    kNoneGiven,           // the page gave no folder
    kOutside,             // not the user's download folder or a folder in it
    kDownloadFolderGone,  // the user's download folder itself is not there
};
// Its prompt: the failure (kPromptBadFolder), then which folders may hold
// the file, or where to choose another download folder.
std::wstring PreparedFolderPrompt(FolderProblem problem, const std::wstring& download_folder);

// The two filter tables of the Save dialog: the browser's own downloads offer
// five types, the pages' downloads seven.
enum class SaveFilters { kBrowser, kPage };
// The type shown first for an extension (with its dot), from 1: exact
// comparisons of the lower- and upper-case forms the tables name; anything
// else gets the last entry, "所有文件(*.*)".
int SaveFilterIndex(SaveFilters filters, const std::wstring& extension);

// The Save dialog's flags: the engine's downloads (kBrowser) show it without
// asking about an existing file, the pages' downloads ask (the chosen name is
// made free afterwards in both).
win::DWORD SaveDialogFlags(SaveFilters filters);

// The Save dialog's filter text: description and pattern of each type, each
// ending with a NUL, and a final NUL.
std::wstring SaveFilterText(SaveFilters filters);

// What the routes ask of the windows above them. The user's requests get
// the modal prompt and Save dialog; a page's own request (no input of the
// user's before it) gets a box beside the program's windows, which neither
// holds them nor takes the focus, so the user keeps the screen.
class DownloadPrompter {
public:
    // The user's request: shows the modal prompt over the owner (with the
    // warning picture when asked) and logs its text. Returns when the user
    // closed it, or at once when the same prompt is already open (it comes
    // forward instead).
    virtual void ShowPrompt(win::HWND owner, const wchar_t* text, bool warning) = 0;
    // The user's request: the Save dialog "保存为" over the owner, starting
    // from `proposed` (a name) in `initial_folder` when that folder exists.
    // The extension of `extension` chooses the filter and is the default
    // extension. True with the chosen path (UTF-8) when the user chose one.
    // While a Save dialog is open, a further one is not shown (false): the
    // open one comes forward.
    virtual bool AskSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                             const std::wstring& extension, const std::wstring& initial_folder,
                             std::string* chosen) = 0;
    // A page's own request: the prompt, shown beside the owner without the
    // focus, and logged; returns at once. False (nothing shown) while a box
    // of a page's own request is still on the screen.
    virtual bool ShowPagePrompt(win::HWND owner, const wchar_t* text, bool warning) = 0;
    // A page's own request: the Save dialog, the same way, returning at
    // once; `answered` runs later on the UI thread with the path the user
    // chose (UTF-8), or an empty one when the dialog was cancelled or
    // closed. False (`answered` never runs) when nothing was shown: a box of
    // a page's own request is still on the screen, or there is no screen.
    virtual bool AskPageSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                                 const std::wstring& extension, const std::wstring& initial_folder,
                                 std::function<void(const std::string& chosen)> answered) = 0;

protected:
    ~DownloadPrompter() = default;
};
