#pragma once

// The download routes' prompts and Save dialog on the screen: the prompt box
// (GmPromptsWnd) and the Save dialog "保存为", one of each text at a time.

#include <mutex>
#include <string>

#include "desk/transfer/download_prompts.h"

class ModalTurns;

class DownloadPromptWindows : public DownloadPrompter {
public:
    // `turns` (borrowed, outlives this object) is where the prompts and the
    // Save dialog take their turn beside the program's other modal windows.
    explicit DownloadPromptWindows(ModalTurns& turns) : m_Turns(turns) {}

    void ShowPrompt(win::HWND owner, const wchar_t* text, bool warning) override;
    bool AskSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                     const std::wstring& extension, const std::wstring& initial_folder,
                     std::string* chosen) override;

    // The text of the last prompt shown through this object (for the log's
    // readers and the tests), empty before the first.
    std::wstring LastPrompt() const;

private:
    ModalTurns& m_Turns;
    mutable std::mutex m_LastLock;
    std::wstring m_LastPrompt;
};
