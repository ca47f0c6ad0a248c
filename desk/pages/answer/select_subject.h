#pragma once

// The subject chooser ("ZNJFSelectSubject"): when a code's questions belong
// to two subjects, the member picks one of two options. The pick is posted
// to the parent as WM_MRDK_ZNJF_SUBJECT_CHOSEN (wParam = lParam = 0 for
// `OptionSubject1`, 1 for `OptionSubject2`) and the window closes; closed
// any other way it posts nothing. The object deletes itself once its window
// is gone; `closed` tells its keeper first, once.

#include <functional>
#include <string>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CZNJFSelectSubject : public SkinWindow {
public:
    explicit CZNJFSelectSubject(std::function<void()> closed);
    ~CZNJFSelectSubject() override = default;
    CZNJFSelectSubject(const CZNJFSelectSubject&) = delete;
    CZNJFSelectSubject& operator=(const CZNJFSelectSubject&) = delete;

    // Creates the window under `parent`, centred; the skin gives its size.
    // Null when it could not be made (the object is then the caller's to
    // delete). The caller then runs ShowModal.
    DuiLib::HWND CreateSubjectWnd(DuiLib::HWND parent);

    // The options' texts, shown as the window starts.
    std::wstring option1;
    std::wstring option2;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;

private:
    void Choose(int option);

    std::function<void()> m_Closed;
    DuiLib::HWND parent = nullptr;
};
