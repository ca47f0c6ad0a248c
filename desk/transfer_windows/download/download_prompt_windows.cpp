/*
 * Shows the download flow's prompts and Save dialogs. The modal prompt and the modal Save dialog
 * go through m_Turns. The page variants show one box aside without blocking, and m_PagePrompt or
 * m_PageDialog records that box, so a second page request is refused while one is up. Each shown
 * prompt text is kept as the last prompt under m_LastLock and written to the log. SaveDialog
 * builds the dialog settings that both Save paths share.
 */
#include "desk/transfer_windows/download/download_prompt_windows.h"

#include <algorithm>
#include <vector>

#include "common/logger/logger.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace {

constexpr wchar_t kWarningPicture[] = L"file='upload/warring.png'";

// The Save dialog's settings, read while `file`, `filter`, `default_extension`
// and `initial_folder` live.
struct SaveDialog {
    SaveDialog(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
               const std::wstring& extension, const std::wstring& initial_folder)
        : file(win::MAX_PATH, L'\0'),
          filter(SaveFilterText(filters)),
          default_extension(extension.empty() ? L"" : extension.substr(1)) {
        proposed.copy(file.data(), std::min<size_t>(proposed.size(), win::MAX_PATH - 1));
        win::FileAttributeData data;
        // The initial folder is passed only when it exists as a directory; otherwise the dialog
        // picks its own.
        const bool folder_exists = !initial_folder.empty() &&
                                   win::GetFileAttributesEx(initial_folder, &data) &&
                                   (data.attributes & win::FILE_ATTRIBUTE_DIRECTORY);
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = static_cast<win::DWORD>(SaveFilterIndex(filters, extension));
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = win::MAX_PATH;
        ofn.lpstrInitialDir = folder_exists ? initial_folder.c_str() : nullptr;
        ofn.lpstrTitle = L"保存为";
        ofn.Flags = SaveDialogFlags(filters);
        ofn.lpstrDefExt = default_extension.empty() ? nullptr : default_extension.c_str();
        ofn.FlagsEx = win::OFN_EX_NOPLACESBAR;
    }

    std::vector<wchar_t> file;
    const std::wstring filter;
    const std::wstring default_extension;
    // ofn points into file, filter and default_extension, so it is valid only while this object
    // stays where it was built.
    win::OPENFILENAMEW ofn;
};

}  // namespace

DownloadPromptWindows::~DownloadPromptWindows() {
    // A page Save dialog that is still up when this object goes is closed.
    win::CloseSaveFileAside(m_PageDialog);
}

void DownloadPromptWindows::NoteShown(const wchar_t* text) {
    {
        // m_LastLock lets LastPrompt read the text from any thread.
        std::lock_guard<std::mutex> guard(m_LastLock);
        m_LastPrompt = text;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"download prompt: %ls", text);
}

void DownloadPromptWindows::ShowPrompt(win::HWND owner, const wchar_t* text, bool warning) {
    NoteShown(text);
    ShowPromptInTurn(m_Turns, owner, text, warning ? kWarningPicture : nullptr);
}

std::wstring DownloadPromptWindows::LastPrompt() const {
    std::lock_guard<std::mutex> guard(m_LastLock);
    return m_LastPrompt;
}

bool DownloadPromptWindows::PageBoxShown() const {
    // A page prompt counts only while its window lives, so closing it frees the slot. A page
    // dialog counts until its answer callback clears the handle.
    return m_PageDialog || (m_PagePrompt && win::IsWindow(m_PagePrompt));
}

bool DownloadPromptWindows::AskSavePath(win::HWND owner, SaveFilters filters,
                                        const std::wstring& proposed, const std::wstring& extension,
                                        const std::wstring& initial_folder, std::string* chosen) {
    ModalTurn turn(m_Turns, L"the Save dialog");
    // When no turn is taken, no dialog is shown and the result is the same as a cancel.
    if (!turn.Taken()) {
        return false;
    }
    turn.SetForward([] { win::PresentOpenDialog(win::DialogKind::kSaveFile); });
    SaveDialog dialog(owner, filters, proposed, extension, initial_folder);
    if (!win::GetSaveFileNameW(&dialog.ofn)) {
        return false;
    }
    *chosen = win::ToSystemPath(dialog.file.data());
    return !chosen->empty();
}

bool DownloadPromptWindows::ShowPagePrompt(win::HWND owner, const wchar_t* text, bool warning) {
    if (PageBoxShown()) {
        return false;
    }
    // NoteShown runs only after the box exists, so a box that failed to show is neither logged nor
    // kept as the last prompt.
    m_PagePrompt = ShowPromptAside(owner, text, warning ? kWarningPicture : nullptr);
    if (!m_PagePrompt) {
        return false;
    }
    NoteShown(text);
    return true;
}

bool DownloadPromptWindows::AskPageSavePath(
    win::HWND owner, SaveFilters filters, const std::wstring& proposed,
    const std::wstring& extension, const std::wstring& initial_folder,
    std::function<void(const std::string& chosen)> answered) {
    if (PageBoxShown()) {
        return false;
    }
    SaveDialog dialog(owner, filters, proposed, extension, initial_folder);
    m_PageDialog = win::ShowSaveFileAside(
        dialog.ofn, [this, answered = std::move(answered)](const std::wstring& path) {
            // The handle is cleared before `answered` runs, so `answered` may open a new page box.
            m_PageDialog = 0;
            answered(win::ToSystemPath(path));
        });
    return m_PageDialog != 0;
}
