#pragma once

// The feedback window's two small windows: the question box (Ok, Cancle,
// its close button) and the notice that reports a submission and closes
// itself after 1.5 s.

#include <string>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CFeedBackWnd;

// Answers of the question box (ShowModal's result).
enum FeedbackAnswer : DuiLib::UINT { kAnswerOk = 0, kAnswerCancle = 1, kAnswerClosed = 2 };

// What the two share: one label whose text is set, a place in the middle of
// the owner, no hover tips, a close that always proceeds.
class FeedbackSmallWindow : public SkinWindow {
public:
    void InitWindow() override;
    // The text of the label; nothing without it.
    void SetText(const std::wstring& text);

protected:
    explicit FeedbackSmallWindow(const wchar_t* label) : m_sLabel(label) {}
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnMouseHover(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    const wchar_t* m_sLabel;
    DuiLib::CControlUI* m_pText = nullptr;
};

// The question ("msgbody"); ShowModal answers with a FeedbackAnswer.
class FeedBackMsgBox : public FeedbackSmallWindow {
public:
    FeedBackMsgBox() : FeedbackSmallWindow(L"msgbody") {}
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::CDuiString GetZIPFileName() const override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;
};

// The notice ("ReMindText").
class FeedBackReMind : public FeedbackSmallWindow {
public:
    static constexpr DuiLib::UINT_PTR kAutoCloseTimer = 1;
    static constexpr DuiLib::UINT kAutoCloseMs = 1500;

    FeedBackReMind() : FeedbackSmallWindow(L"ReMindText") {}
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Creates the notice (owner `owner`, 175 x 54) for the feedback window,
    // whose close button and picture-delete button it disables.
    DuiLib::HWND Create(DuiLib::HWND owner, CFeedBackWnd* feedback);
    // When set, the notice's close closes the feedback window too.
    void SetCloseParent(bool close) { m_bCloseParent = close; }
    bool IsShown() const { return m_bShown; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::CDuiString GetZIPFileName() const override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    DuiLib::HWND m_hParent = nullptr;
    bool m_bCloseParent = false;
    bool m_bShown = false;
};
