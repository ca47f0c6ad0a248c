#pragma once

// The user card: while the pointer rests on the signed-in member's picture
// the main window shows this small window with the member's name, school
// and grade (student) or subject (teacher), and a log-out button. It tells
// its owner window, by posted messages, when the pointer leaves it and when
// the log-out button is clicked; the owner closes it. The object deletes
// itself when its window has gone, after telling whoever keeps a pointer
// to it (SetOnEnded).

#include <functional>
#include <string>

#include "desk/core/user/user_record.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class LoginToolTip : public SkinWindow {
public:
    static constexpr int kWidth = 232;
    static constexpr int kHeight = 169;

    explicit LoginToolTip(DuiLib::HWND owner);

    // Creates the card's window (pop-up, owned by the owner, at the point in
    // screen coordinates), hidden; null when it cannot be made.
    DuiLib::HWND CreateCard(DuiLib::POINT at);
    void SetUserRecord(const UserRecord& user);
    // Shown: the card reports leaving and its exit button.
    void SetShown(bool shown) { m_Shown = shown; }
    bool IsShown() const { return m_Shown; }
    // Clears the shown mark and closes the window with result 1; the object
    // goes with the window.
    void CloseTip();
    // Called once, when the window has gone and just before the object is
    // deleted.
    void SetOnEnded(std::function<void()> ended) { m_OnEnded = std::move(ended); }

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"LoginToolTipWnd"; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFile() override { return L"LoginToolTip.xml"; }
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    void PostToOwner(DuiLib::UINT message);

    DuiLib::HWND m_Owner;
    bool m_Shown = false;
    DuiLib::CControlUI* m_Name = nullptr;
    DuiLib::CControlUI* m_School = nullptr;
    DuiLib::CControlUI* m_Subject = nullptr;
    std::function<void()> m_OnEnded;
};
