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

void DownloadPromptWindows::ShowPrompt(win::HWND owner, const wchar_t* text, bool warning) {
    {
        std::lock_guard<std::mutex> guard(m_LastLock);
        m_LastPrompt = text;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"download prompt: %ls", text);
    ShowPromptInTurn(m_Turns, owner, text, warning ? L"file='upload/warring.png'" : nullptr);
}

std::wstring DownloadPromptWindows::LastPrompt() const {
    std::lock_guard<std::mutex> guard(m_LastLock);
    return m_LastPrompt;
}

bool DownloadPromptWindows::AskSavePath(win::HWND owner, SaveFilters filters,
                                        const std::wstring& proposed, const std::wstring& extension,
                                        const std::wstring& initial_folder, std::string* chosen) {
    ModalTurn turn(m_Turns, L"the Save dialog");
    if (!turn.Taken()) {
        return false;
    }
    turn.SetForward([] { win::PresentOpenDialog(win::DialogKind::kSaveFile); });
    std::vector<wchar_t> file(win::MAX_PATH, L'\0');
    proposed.copy(file.data(), std::min<size_t>(proposed.size(), win::MAX_PATH - 1));
    const std::wstring filter = SaveFilterText(filters);
    const std::wstring default_extension = extension.empty() ? L"" : extension.substr(1);
    win::FileAttributeData data;
    const bool folder_exists = !initial_folder.empty() &&
                               win::GetFileAttributesEx(initial_folder, &data) &&
                               (data.attributes & win::FILE_ATTRIBUTE_DIRECTORY);
    win::OPENFILENAMEW ofn;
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
    if (!win::GetSaveFileNameW(&ofn)) {
        return false;
    }
    *chosen = win::ToSystemPath(file.data());
    return !chosen->empty();
}
