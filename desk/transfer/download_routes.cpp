#include "desk/transfer/download_routes.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "desk/app/logger/logger.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "platform/win/files.h"

namespace {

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

RouteResult StartTask(const DownloadHost& host, const DownloadTaskInfo& task, int* id) {
    switch (CreateDownloadTask(task, id)) {
        case TaskCreation::kStarted:
            return RouteResult::kStarted;
        case TaskCreation::kNotWritable:
            ShowDownloadPrompt(host.owner, kPromptNotWritable);
            break;
        case TaskCreation::kPathTooLong:
            ShowDownloadPrompt(host.owner, kPromptPathTooLong);
            break;
        case TaskCreation::kUnsupportedText:
            ShowDownloadPrompt(host.owner, kPromptBadName, true);
            break;
    }
    return RouteResult::kRefused;
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

std::wstring StripPathParts(std::wstring name) {
    std::wstring out;
    for (wchar_t c : name) {
        if (c != L'/' && c != L'\\') {
            out += c;
        }
    }
    for (size_t at = out.find(L".."); at != std::wstring::npos; at = out.find(L"..")) {
        out.erase(at, 2);
    }
    return out;
}

std::string FolderInside(const std::wstring& folder, const std::wstring& root) {
    const std::string real = RealFolder(folder);
    const std::string real_root = RealFolder(root);
    if (real.empty() || real_root.empty()) {
        return {};
    }
    const std::string prefix = real_root == "/" ? real_root : real_root + "/";
    if (real != real_root && real.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    return real == "/" ? real : real + "/";
}

RouteResult StartPreparedDownload(const DownloadHost& host, const std::wstring& folder,
                                  const std::wstring& page_name, const std::string& url, int* id) {
    const std::string dir = FolderInside(folder, host.user_folder);
    if (dir.empty()) {
        LogWarn(GetLogger(L"MirelDesk"), L"page download into %ls refused: not inside %ls",
                folder.c_str(), host.user_folder.c_str());
        ShowDownloadPrompt(host.owner, kPromptBadFolder);
        return RouteResult::kRefused;
    }
    std::wstring name = StripPathParts(page_name);
    if (name.size() < 3 || name.compare(name.size() - 3, 3, L".mr") != 0) {
        name += L".mr";
    }
    if (name == L".mr") {
        ShowDownloadPrompt(host.owner, kPromptBadName, true);
        return RouteResult::kRefused;
    }
    DownloadTaskInfo task;
    task.dir = dir;
    task.name = MakeDownloadNameFree(dir, win::ToSystemPath(name));
    task.extension = ".mr";
    task.url = url;
    return StartTask(host, task, id);
}

RouteResult StartDownloadWithDialog(const DownloadHost& host, SaveFilters filters,
                                    const std::wstring& proposed, const std::wstring& extension,
                                    const std::string& url, int* id) {
    std::string chosen;
    if (!AskSavePath(host.owner, filters, proposed, extension, host.user_folder, &chosen)) {
        return RouteResult::kCancelled;
    }
    const size_t slash = chosen.rfind('/');
    const std::string dir =
        slash == std::string::npos
            ? std::string()
            : RealFolder(win::FromSystemPath(chosen.substr(0, slash ? slash : 1)));
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (dir.empty()) {
        ShowDownloadPrompt(host.owner, kPromptBadFolder);
        return RouteResult::kRefused;
    }
    DownloadTaskInfo task;
    task.dir = dir == "/" ? dir : dir + "/";
    task.name = MakeDownloadNameFree(task.dir, name);
    task.extension = ExtensionOf(task.name);
    task.url = url;
    if (!IsSafeDownloadTarget(task.dir, task.name)) {
        ShowDownloadPrompt(host.owner, kPromptBadName, true);
        return RouteResult::kRefused;
    }
    return StartTask(host, task, id);
}
