#pragma once

// The two ways a page's download becomes a Grablet task: into the folder the
// page prepared ("Dialog1"), with no dialog, or wherever the user chooses in
// the Save dialog. Both run on the UI thread; failures are told with the
// prompts of download_prompts.h and start nothing.
//
// Who asks decides how: the user's request (the user's own input on the
// asking page just before it) gets the modal prompts and Save dialog, every
// time, and is never counted against the pages' bounds; a page's own request
// is counted and bounded (download_queue.h), and of all it asks at most one
// box shows in a span (page_add_bound.h), beside the program's windows and
// without the focus.

#include <functional>
#include <string>

#include "desk/transfer/download_prompts.h"
#include "desk/transfer/download_queue.h"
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
    // Who asks: the user (the user's own input on the asking page's view
    // just before, desk/browser/page_download.h), or the page on its own,
    // which is what a request is without that proof.
    DownloadCause cause = DownloadCause::kPageAlone;
};

// Tells the host's asker why its request is refused (the text is logged
// whether or not it shows): the user with the modal prompt over the owner,
// every time; a page's own request with a box beside the owner, only when no
// page's own request wanted one in the last span (page_add_bound.h).
void ShowDownloadPrompt(const DownloadHost& host, const wchar_t* text, bool warning = false);

// A page's own request (no user's input behind it) would show a box, of
// whatever kind: whether it is the one its span allows, shared by every
// such request of the pages (PageAddBound::MayShowBox of the list; true
// without a list).
bool MayShowPageBox(DownloadList* list);

// kIgnored: not the download the page prepared (nothing shown or started).
// kPending: a page's own Save dialog is on the screen; its answer comes
// later (StartDownloadWithDialog).
enum class RouteResult { kStarted, kRefused, kCancelled, kIgnored, kPending };

// The prepared route (no dialog). `folder` must exist and lie inside the
// user's download folder (links resolved), else the prompt kPromptBadFolder
// followed by where the file may go (PreparedFolderPrompt). A page's own
// request is then refused and logged, with nothing made, past the pages'
// bounds (download_queue.h), told with the prompt of its reason
// (PageRefusalPrompt); the user's is not counted. The name is `page_name`
// without separators and "..", ending in ".mr" (added when missing), made
// free in the folder; a name with a control character gets the prompt
// kPromptBadName, and so does a final name that does not end in ".mr".
// `url` is UTF-8.
RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::string& url,
                                  int* id = nullptr);
// The same for a download asked for under the name `asked` (the page's
// argument, the engine's suggested name): the folder is checked first, then
// nothing happens (kIgnored, not counted) unless `asked` equals the page's
// `match`, and only then the pages' bounds.
RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::wstring& match,
                                  const std::wstring& asked, const std::string& url,
                                  int* id = nullptr);

// The Save dialog route: the dialog starts from `proposed` in the user's
// download folder; the chosen name is made free in its folder (an existing
// file is never overwritten). `extension` (with its dot) chooses the filter.
// A proposed name or extension with a control character gets the prompt
// kPromptBadName and no dialog. The user's request waits for the modal
// dialog's answer. A page's own request gets the dialog only as the one box
// of its span (else kRefused, logged), beside the program's windows, and
// returns kPending at once: the download the user then chooses is the
// user's, and `answered` (may be empty) gets its result, kStarted,
// kCancelled or kRefused, later on the UI thread. *id is set only when the
// result is kStarted now.
RouteResult StartDownloadWithDialog(const DownloadHost& host, SaveFilters filters,
                                    const std::wstring& proposed, const std::wstring& extension,
                                    const std::string& url, int* id = nullptr,
                                    std::function<void(RouteResult)> answered = nullptr);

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
