#pragma once

#include <string>

#include "platform/duilib/ui_lib.h"

// The question the download manager asks before it deletes: "okbtn"
// confirms, "cancelbtn", "closebtn" and the desktop's close do not;
// "OptionDeleteFile" asks for the downloaded or partial files to go too.
// The constructor creates the window centred over its owner; the caller
// sets the question, runs ShowModal and then reads the answer, which stays
// readable after the window has gone.
class DownloadRemindWnd : public DuiLib::WindowImplBase {
public:
    explicit DownloadRemindWnd(DuiLib::HWND owner);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    void SetQuestion(const std::wstring& text);
    bool IsConfirmed() const { return m_bConfirmed; }
    // Whether "OptionDeleteFile" was selected when the dialog closed.
    bool DeleteFilesChosen() const { return m_bDeleteFiles; }

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;

private:
    // Read while the controls exist: they go with the window.
    void NoteOption();

    bool m_bConfirmed = false;
    bool m_bDeleteFiles = false;
    DuiLib::CControlUI* m_pOk = nullptr;
    DuiLib::CControlUI* m_pCancel = nullptr;
    DuiLib::CControlUI* m_pText = nullptr;
    DuiLib::COptionUI* m_pDeleteFile = nullptr;
    DuiLib::CControlUI* m_pOptionText = nullptr;
    DuiLib::CControlUI* m_pTitle = nullptr;
};
