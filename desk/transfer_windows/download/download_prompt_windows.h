#pragma once

// The download routes' prompts and Save dialog on the screen: the prompt box
// (GmPromptsWnd) and the Save dialog "保存为". The user's are modal, one of
// each text at a time; a page's own request gets one box at a time beside
// the main window, neither modal nor taking the focus.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "desk/transfer/download_prompts.h"

class ModalTurns;

class DownloadPromptWindows : public DownloadPrompter {
public:
    // `turns` (borrowed, outlives this object) is where the prompts and the
    // Save dialog take their turn beside the program's other modal windows.
    explicit DownloadPromptWindows(ModalTurns& turns) : m_Turns(turns) {}
    // A page's Save dialog still open goes, its answer untold: what it
    // would start needs what is going now.
    ~DownloadPromptWindows();
    DownloadPromptWindows(const DownloadPromptWindows&) = delete;
    DownloadPromptWindows& operator=(const DownloadPromptWindows&) = delete;

    void ShowPrompt(win::HWND owner, const wchar_t* text, bool warning) override;
    bool AskSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                     const std::wstring& extension, const std::wstring& initial_folder,
                     std::string* chosen) override;
    bool ShowPagePrompt(win::HWND owner, const wchar_t* text, bool warning) override;
    bool AskPageSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                         const std::wstring& extension, const std::wstring& initial_folder,
                         std::function<void(const std::string& chosen)> answered) override;

    // The text of the last prompt shown through this object (for the log's
    // readers and the tests), empty before the first.
    std::wstring LastPrompt() const;
    // Whether a box of a page's own request is on the screen.
    bool PageBoxShown() const;

private:
    void NoteShown(const wchar_t* text);

    ModalTurns& m_Turns;
    mutable std::mutex m_LastLock;
    std::wstring m_LastPrompt;
    // The box of a page's own request (UI thread): its prompt's window, or
    // its Save dialog.
    win::HWND m_PagePrompt = nullptr;
    std::uint64_t m_PageDialog = 0;
};
