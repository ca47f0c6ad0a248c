#pragma once

#include <string>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

// The launcher that "restart" starts after an update, from the program
// folder.
inline constexpr const wchar_t* kLauncherName = L"Kickstand";
inline constexpr const wchar_t* kLauncherUpdatedArgument = L"/updatecomplated";

// A prompt window whose skin file, skin folder and window class can be
// replaced by the window built on it.
class PromptWnd : public SkinWindow {
public:
    DuiLib::LPCTSTR GetWindowClassName() const override;

    virtual void SetSkinFolder(std::wstring folder) = 0;
    virtual void SetSkinFile(std::wstring file) = 0;
    virtual void SetWindowClassName(std::wstring name) = 0;
    virtual int Reanchor(int a, int b, int c, int d) = 0;

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

    std::wstring m_sSkinFile;
    std::wstring m_sSkinFolder;
    std::wstring m_sClassName;
};

// A small notice that rises from behind the taskbar into the bottom-right
// corner of the work area, 10 pixels every 40 ms, and rests 20 pixels above
// its bottom edge and 10 from its right edge; it shows without taking the
// keyboard, and a click makes it the active window. "restart" starts the launcher
// with "/updatecomplated"; the close button (or the desktop's close) ends
// the alert, which then deletes itself.
class RightBottomAlert : public PromptWnd {
public:
    static constexpr DuiLib::UINT_PTR kSlideTimerId = 1;
    static constexpr int kStep = 10;

    // Creates the window at once (owner, 980 x 640 until the skin sizes it),
    // below the work area's bottom by 40 pixels, and starts the rise.
    explicit RightBottomAlert(DuiLib::HWND owner);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    void SetSkinFolder(std::wstring folder) override;
    void SetSkinFile(std::wstring file) override;
    void SetWindowClassName(std::wstring name) override;
    // With a == c == 0 the alert goes to its resting place against the
    // bottom of the work area (MoveWindow's result); otherwise returns c.
    int Reanchor(int a, int b, int c, int d) override;

    // One step of the rise: 10 pixels up; the step that starts above the
    // work area's bottom is the last.
    void SlideStep();
    const DuiLib::RECT& GetWorkArea() const { return m_rcWork; }

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    DuiLib::RECT m_rcWork{0, 0, 0, 0};
    DuiLib::HWND m_hOwner;
};

// A new alert owned by the window; it owns itself from here on.
RightBottomAlert* CreateRightBottomAlert(DuiLib::HWND owner);
