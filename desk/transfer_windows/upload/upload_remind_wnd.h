#pragma once

#include "platform/duilib/ui_lib.h"

// The question before an upload is deleted ("UploadRemindWnd.xml"): "okbtn"
// confirms; "cancelbtn", "closebtn" and the desktop's close do not. The
// constructor creates the window centred over its owner; the caller runs
// ShowModal and then reads the answer.
class UploadRemindWnd : public DuiLib::WindowImplBase {
public:
    explicit UploadRemindWnd(DuiLib::HWND owner);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    bool IsConfirmed() const { return m_bConfirmed; }

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;

private:
    bool m_bConfirmed = false;
};
