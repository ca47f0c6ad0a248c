/*
 * Turns a download request into a task on the list by one of two routes. The prepared route checks
 * the folder (PreparedFolder, FolderInside, RealFolder), then the pages' bounds (PageMayAdd), then
 * the name (PreparedDownloadName), and hands the task to CreateDownloadTask through StartTask. A
 * page's task is counted with PageAdds().Added() only once it has started. The Save dialog route
 * rejects control characters and then branches on the cause. The user's request waits for the
 * modal dialog and StartChosenDownload, while a page's request gets an asynchronous dialog
 * (AskPageSave) whose answer comes back as the user's request. Refusals reach the asker through
 * ShowDownloadPrompt, which rations a page's boxes through the list's PageAdds() under the list's
 * lock.
 */
#include "desk/transfer/download_routes.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cwchar>
#include <memory>

#include "common/logger/logger.h"
#include "common/sysutil/outside_text.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/refusal_log.h"
#include "platform/win/files.h"

namespace {

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

// Resolves links and ".." with realpath, whose malloc'd result the unique_ptr frees. The answer is
// empty when the folder is empty, cannot be resolved or is not a directory, and it carries no
// trailing "/" except for the root "/".
std::string RealFolder(const std::wstring& folder) {
    if (folder.empty()) {
        return {};
    }
    std::unique_ptr<char, decltype(&free)> real(
        realpath(win::ToSystemPath(folder).c_str(), nullptr), &free);
    struct stat info;
    if (!real || stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return {};
    }
    return real.get();
}

// Maps CreateDownloadTask's outcome onto a route result, and every failure comes back as kRefused.
// kTooMany shows no prompt here, while the other failures each show their own prompt.
RouteResult StartTask(const DownloadHost& host, const DownloadTaskInfo& task, int* id) {
    if (!host.list) {
        LogWarn(Log(), L"download of %ls%ls refused: no task list",
                win::FromSystemPath(task.dir).c_str(), win::FromSystemPath(task.name).c_str());
        return RouteResult::kRefused;
    }
    switch (CreateDownloadTask(*host.list, task, id, host.cause)) {
        case TaskCreation::kStarted:
            return RouteResult::kStarted;
        case TaskCreation::kTooMany:
            break;  // logged; the route's own check just before tells the user
        case TaskCreation::kNotWritable:
            ShowDownloadPrompt(host, kPromptNotWritable);
            break;
        case TaskCreation::kPathTooLong:
            ShowDownloadPrompt(host, kPromptPathTooLong);
            break;
        case TaskCreation::kUnsupportedText:
            ShowDownloadPrompt(host, kPromptBadName, true);
            break;
    }
    return RouteResult::kRefused;
}

// The extension is taken from the last dot and includes it: "a.tar.gz" gives ".gz", and a name
// with no dot gives an empty extension.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The text for the log, its control characters as "\x.." escapes, so that
// a page cannot forge or cut a log line.
std::wstring Printable(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (mirel::HasControlCharacter(std::wstring_view(&c, 1))) {
            wchar_t escape[8];
            // %02X is a minimum width, so the value 10 is written as "\x0A".
            std::swprintf(escape, 8, L"\\x%02X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// Logs the escaped name under the host's cause, so a page cannot break the log line, and shows the
// bad-name prompt as a warning.
RouteResult RefuseName(const DownloadHost& host, const std::wstring& name) {
    LogDownloadRefusal(host.cause, L"page download under the name \"%ls\" refused",
                       Printable(name).c_str());
    ShowDownloadPrompt(host, kPromptBadName, true);
    return RouteResult::kRefused;
}

// Returns false when the tail is longer than the text, and true for an empty tail.
template <typename Text>
bool EndsWith(const Text& text, const Text& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// These overloads turn the literal into the text's own string type, so the template can deduce one
// type for both arguments.
bool EndsWith(const std::wstring& text, const wchar_t* tail) {
    return EndsWith(text, std::wstring(tail));
}

bool EndsWith(const std::string& text, const char* tail) {
    return EndsWith(text, std::string(tail));
}

}  // namespace

bool MayShowPageBox(DownloadList* list) {
    if (!list) {
        return true;
    }
    // The read of PageAdds happens under the list's lock, which this function takes for itself.
    DownloadListGuard guard(list->Lock());
    return list->PageAdds().MayShowBox();
}

void ShowDownloadPrompt(const DownloadHost& host, const wchar_t* text, bool warning) {
    const bool page_alone = host.cause == DownloadCause::kPageAlone;
    if (page_alone && !MayShowPageBox(host.list)) {
        LogDownloadRefusal(DownloadCause::kPageAlone,
                           L"download prompt of a page's own request not shown (a page's request "
                           L"wanted one in the last %lld seconds): %ls",
                           static_cast<long long>(PageAddBound::kSpan.count()), text);
        return;
    }
    if (!host.prompter) {
        LogWarn(Log(), L"download prompt with no window to show it: %ls", text);
        return;
    }
    // The user's prompt is modal and shown unconditionally. A page's prompt has passed the span
    // check above, and ShowPagePrompt may still decline when a page's box is already on the
    // screen, which is logged.
    if (!page_alone) {
        host.prompter->ShowPrompt(host.owner, text, warning);
    } else if (!host.prompter->ShowPagePrompt(host.owner, text, warning)) {
        LogDownloadRefusal(DownloadCause::kPageAlone,
                           L"download prompt of a page's own request not shown (a box of a page's "
                           L"request is on the screen): %ls",
                           text);
    }
}

std::wstring StripPathParts(const std::wstring& name) {
    // Taking ".." out pair by pair leaves each run of dots (once the
    // separators are gone) with its length's parity: one dot or none. Kept
    // that way in one pass, where erasing pairs in place was quadratic.
    std::wstring out;
    out.reserve(name.size());
    // Dots are counted by parity, so "../../x.mr" loses both pairs and gives "x.mr", while "...x"
    // keeps one dot and gives ".x".
    bool odd_dot_run = false;
    for (wchar_t c : name) {
        if (c == L'/' || c == L'\\') {
            continue;
        }
        if (c == L'.') {
            odd_dot_run = !odd_dot_run;
            continue;
        }
        if (odd_dot_run) {
            out += L'.';
            odd_dot_run = false;
        }
        out += c;
    }
    // A dot run at the very end is kept the same way: "name." stays "name.".
    if (odd_dot_run) {
        out += L'.';
    }
    return out;
}

std::string FolderInside(const std::wstring& folder, const std::wstring& root) {
    const std::string real = RealFolder(folder);
    const std::string real_root = RealFolder(root);
    if (real.empty() || real_root.empty()) {
        return {};
    }
    // The "/" after the root keeps a sibling such as "/home/user2" from passing as inside the root
    // "/home/user". A root of "/" is already its own prefix.
    const std::string prefix = real_root == "/" ? real_root : real_root + "/";
    if (real != real_root && real.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    // The trailing "/" lets a file name be appended directly to the result.
    return real == "/" ? real : real + "/";
}

namespace {

// The prepared download's folder inside the user's; empty (prompt shown)
// when it is not one.
std::string PreparedFolder(const DownloadHost& host, const std::wstring& folder) {
    // A folder holding a control character is refused before it is resolved at all.
    const std::string dir =
        mirel::HasControlCharacter(folder) ? std::string() : FolderInside(folder, host.user_folder);
    if (dir.empty()) {
        LogDownloadRefusal(host.cause, L"page download into %ls refused: not inside %ls",
                           Printable(folder).c_str(), host.user_folder.c_str());
        // The prompt names the first problem it finds: the user's folder has gone, then no folder
        // was given, and otherwise the folder lies outside.
        const FolderProblem problem = RealFolder(host.user_folder).empty()
                                          ? FolderProblem::kDownloadFolderGone
                                      : folder.empty() ? FolderProblem::kNoneGiven
                                                       : FolderProblem::kOutside;
        const std::wstring prompt = PreparedFolderPrompt(problem, host.user_folder);
        ShowDownloadPrompt(host, prompt.c_str());
    }
    return dir;
}

RouteResult StartPreparedIn(const DownloadHost& host, const std::string& dir,
                            const std::wstring& page_name, const std::string& url, int* id) {
    DownloadTaskInfo task;
    task.dir = dir;
    task.name = PreparedDownloadName(host.list, dir, page_name);
    task.extension = ".mr";
    task.url = url;
    if (task.name.empty()) {
        return RefuseName(host, page_name);
    }
    const RouteResult result = StartTask(host, task, id);
    // Only a page's task that actually started is counted, under the lock, so a refused request
    // never uses up the add bound.
    if (result == RouteResult::kStarted && host.cause == DownloadCause::kPageAlone) {
        DownloadListGuard guard(host.list->Lock());
        host.list->PageAdds().Added();
    }
    return result;
}

// The pages' bounds, for a page's own request only (the user's is never
// counted), before its name is looked at or anything made for it: a page's
// flood costs each refused request next to nothing.
bool PageMayAdd(const DownloadHost& host, const std::string& url) {
    // The user's request passes unchecked. With no list, the request is let through here and
    // refused later by StartTask.
    if (host.cause == DownloadCause::kUserAction || !host.list) {
        return true;  // without a list: refused later, for want of one
    }
    PageRefusal why = PageRefusal::kNone;
    {
        DownloadListGuard guard(host.list->Lock());
        why = CheckPageAdd(*host.list, url);
    }
    // The guard's scope has closed by this point, because ShowDownloadPrompt takes the list's lock
    // again in MayShowPageBox.
    if (why == PageRefusal::kNone) {
        return true;
    }
    ShowDownloadPrompt(host, PageRefusalPrompt(why).c_str());
    return false;
}

// The download the user chose in a Save dialog: the chosen name made free
// in its folder.
RouteResult StartChosenDownload(const DownloadHost& host, const std::string& chosen,
                                const std::string& url, int* id) {
    // For "/home/u/a.mr" the folder resolves from "/home/u" and the name is "a.mr". A slash at
    // index 0 gives the folder "/", and a path with no slash leaves the folder empty, which brings
    // the bad-folder prompt.
    const size_t slash = chosen.rfind('/');
    const std::string dir =
        slash == std::string::npos
            ? std::string()
            : RealFolder(win::FromSystemPath(chosen.substr(0, slash ? slash : 1)));
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (dir.empty()) {
        ShowDownloadPrompt(host, kPromptBadFolder);
        return RouteResult::kRefused;
    }
    DownloadTaskInfo task;
    task.dir = dir == "/" ? dir : dir + "/";
    // A taken "a.mr" becomes "a(1).mr". The name is checked for control characters and for a safe
    // target only after it has been made free.
    task.name = MakeDownloadNameFree(host.list, task.dir, name);
    task.extension = ExtensionOf(task.name);
    task.url = url;
    if (mirel::HasControlCharacter(task.name) || !IsSafeDownloadTarget(task.dir, task.name)) {
        return RefuseName(host, win::FromSystemPath(task.name));
    }
    return StartTask(host, task, id);
}

// A page's own Save dialog: the one box of its span, beside the owner; what
// the user then chooses is the user's download.
RouteResult AskPageSave(const DownloadHost& host, SaveFilters filters, const std::wstring& proposed,
                        const std::wstring& extension, const std::string& url,
                        std::function<void(RouteResult)> answered) {
    if (!host.prompter) {
        return RouteResult::kCancelled;
    }
    // The copy of the host switches its cause to the user's, so the download chosen in the dialog
    // is never counted against the pages' bounds.
    DownloadHost user = host;
    user.cause = DownloadCause::kUserAction;
    // go_on captures by value because it runs after this function has returned. It passes no id,
    // since the result reaches the page only through answered.
    auto go_on = [user, url, answered = std::move(answered)](const std::string& chosen) {
        const RouteResult result = chosen.empty() ? RouteResult::kCancelled
                                                  : StartChosenDownload(user, chosen, url, nullptr);
        if (answered) {
            answered(result);
        }
    };
    // The span's box allowance is checked first, and AskPageSavePath may still decline. Either
    // refusal is logged and returns kRefused without calling answered.
    if (!MayShowPageBox(host.list) ||
        !host.prompter->AskPageSavePath(host.owner, filters, proposed, extension, host.user_folder,
                                        std::move(go_on))) {
        LogDownloadRefusal(DownloadCause::kPageAlone,
                           L"page download of %ls refused: a page's own request showed a box in "
                           L"the last %lld seconds",
                           win::FromSystemPath(url).c_str(),
                           static_cast<long long>(PageAddBound::kSpan.count()));
        return RouteResult::kRefused;
    }
    return RouteResult::kPending;
}

}  // namespace

std::string PreparedDownloadName(DownloadList* list, const std::string& dir,
                                 const std::wstring& page_name) {
    // The control-character check looks at the page's raw name, before StripPathParts could hide
    // anything in it.
    if (mirel::HasControlCharacter(page_name)) {
        return {};
    }
    std::wstring name = StripPathParts(page_name);
    if (!EndsWith(name, L".mr")) {
        name += L".mr";
    }
    // A name made only of path parts, such as "../", strips to an empty string and becomes a bare
    // ".mr", which is refused.
    if (name == L".mr") {
        return {};
    }
    // If "report.mr" is free the name stays "report.mr", and otherwise it becomes "report(1).mr"
    // or the next free number.
    const std::string free = MakeDownloadNameFree(list, dir, win::ToSystemPath(name));
    // The extension is forced on the name that reaches the file system.
    if (!EndsWith(free, ".mr") || free == ".mr" || mirel::HasControlCharacter(free) ||
        !IsSafeDownloadTarget(dir, free)) {
        return {};
    }
    return free;
}

RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::string& url, int* id) {
    const std::string dir = PreparedFolder(host, folder);
    // The folder is checked before the bounds, so a bad folder is told with its own prompt and
    // nothing is counted.
    if (dir.empty() || !PageMayAdd(host, url)) {
        return RouteResult::kRefused;
    }
    return StartPreparedIn(host, dir, page_name, url, id);
}

RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::wstring& match,
                                  const std::wstring& asked, const std::string& url, int* id) {
    const std::string dir = PreparedFolder(host, folder);
    if (dir.empty()) {
        return RouteResult::kRefused;
    }
    // A request the page did not prepare ends here, after the folder check but before the bounds,
    // so it is neither counted nor prompted.
    if (asked != match) {
        return RouteResult::kIgnored;
    }
    if (!PageMayAdd(host, url)) {
        return RouteResult::kRefused;
    }
    return StartPreparedIn(host, dir, page_name, url, id);
}

RouteResult StartDownloadWithDialog(const DownloadHost& host, SaveFilters filters,
                                    const std::wstring& proposed, const std::wstring& extension,
                                    const std::string& url, int* id,
                                    std::function<void(RouteResult)> answered) {
    // The control-character check comes before the split on cause, so neither the user nor a page
    // gets a dialog for such a name.
    if (mirel::HasControlCharacter(proposed) || mirel::HasControlCharacter(extension)) {
        return RefuseName(host, proposed + extension);
    }
    if (host.cause == DownloadCause::kPageAlone) {
        return AskPageSave(host, filters, proposed, extension, url, std::move(answered));
    }
    // The user's request blocks on the modal dialog. A missing prompter, or a dialog that returns
    // false, counts as cancelled.
    std::string chosen;
    if (!host.prompter || !host.prompter->AskSavePath(host.owner, filters, proposed, extension,
                                                      host.user_folder, &chosen)) {
        return RouteResult::kCancelled;
    }
    return StartChosenDownload(host, chosen, url, id);
}
