#pragma once

// The two ways a page's download becomes a Grablet task: into the folder the
// page prepared ("Dialog1"), with no dialog, or wherever the user chooses in
// the Save dialog. Both run on the UI thread; failures are told with the
// prompts of download_prompts.h and start nothing.

#include <string>

#include "desk/transfer/download_prompts.h"
#include "platform/win/ui/types.h"

class DownloadList;

// What the routes need of the main window and of the program.
struct DownloadHost {
    win::HWND owner = nullptr;  // owner of the prompts and the dialog
    std::wstring user_folder;   // the download folder the user chose
    // Borrowed: the task list new tasks join, and the windows that show the
    // prompts and the Save dialog. Without a list nothing starts.
    DownloadList* list = nullptr;
    DownloadPrompter* prompter = nullptr;
};

// The prompt over the host's owner (logged whether or not a prompter shows it).
void ShowDownloadPrompt(const DownloadHost& host, const wchar_t* text, bool warning = false);

// kIgnored: not the download the page prepared (nothing shown or started).
enum class RouteResult { kStarted, kRefused, kCancelled, kIgnored };

// The prepared route, a page's own download (no user's choice behind it):
// refused and logged, with nothing made, past the pages' bounds
// (download_queue.h); the user is told of a refusal once (page_add_bound.h)
// with the prompt of its reason. `folder`
// must exist and lie inside the user's download
// folder (links resolved), else the prompt kPromptBadFolder followed by
// where the file may go (PreparedFolderPrompt). The name is
// `page_name` without separators and "..", ending in ".mr" (added when
// missing), made free in the folder; a name with a control character gets
// the prompt kPromptBadName, and so does a final name that does not end in
// ".mr". `url` is UTF-8.
RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::string& url,
                                  int* id = nullptr);
// The same for a download asked for under the name `asked` (the page's
// argument, the engine's suggested name): the folder is checked first, then
// nothing happens (kIgnored) unless `asked` equals the page's `match`.
RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::wstring& match,
                                  const std::wstring& asked, const std::string& url,
                                  int* id = nullptr);

// The Save dialog route: the dialog starts from `proposed` in the user's
// download folder; the chosen name is made free in its folder (an existing
// file is never overwritten). `extension` (with its dot) chooses the filter.
// A proposed name or extension with a control character gets the prompt
// kPromptBadName and no dialog.
RouteResult StartDownloadWithDialog(const DownloadHost& host, SaveFilters filters,
                                    const std::wstring& proposed, const std::wstring& extension,
                                    const std::string& url, int* id = nullptr);

// The prepared route's file name in `dir` (FolderInside's answer) for the
// page's name: the rules of StartPreparedDownload, free of the files and of
// the names `list`'s tasks hold (null: the files only); empty when the name
// is refused.
std::string PreparedDownloadName(DownloadList* list, const std::string& dir,
                                 const std::wstring& page_name);
// `name` with every "/", "\" and ".." taken out.
std::wstring StripPathParts(const std::wstring& name);
// The folder resolved (links, "..") as UTF-8 with a trailing "/" when it is
// an existing folder inside `root` (or `root` itself); empty otherwise.
std::string FolderInside(const std::wstring& folder, const std::wstring& root);
