#pragma once

// The skinned yes/no question that a window asks before it deletes: its
// skin's "okbtn" confirms; "cancelbtn", "closebtn" and the desktop's close
// do not. The desktop shows the skin's "LabelTitle" as the box's title; the
// window's text stays the kind's. The question goes into "LabelText"; an
// option of the skin (as a
// download's "delete the files too") is read as the box closes. The
// constructor creates the window centred over its owner; the caller runs
// ShowModal and then reads the answer, which stays readable after the
// window has gone.

#include <string>

#include "desk/ui/skin_window.h"

// What tells one confirm box from another; constant texts.
struct ConfirmBoxKind {
    const wchar_t* window_class;
    const wchar_t* skin_file;
    const wchar_t* title;
    // The option read as the box closes; null when the box has none.
    const wchar_t* option = nullptr;
};

class ConfirmBox : public SkinWindow {
public:
    // 653 x 455, a visible pop-up with caption and system menu, centred over
    // `owner`.
    ConfirmBox(DuiLib::HWND owner, const ConfirmBoxKind& kind);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    void SetQuestion(const std::wstring& text);
    bool IsConfirmed() const { return m_bConfirmed; }
    // Whether the kind's option was selected when "okbtn" closed the box.
    bool OptionChosen() const { return m_bOptionChosen; }

protected:
    DuiLib::CDuiString GetSkinFile() override;

private:
    ConfirmBoxKind m_Kind;
    bool m_bConfirmed = false;
    bool m_bOptionChosen = false;
};
