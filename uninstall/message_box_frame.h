#pragma once

// The uninstaller's yes/no question (skin "MessageBox.xml"): the question in
// "TextLab", answered by "YESBtn" or Enter (yes), "NOBtn" or "CloseBtn" (no).

#include <string>

#include "platform/duilib/ui_lib.h"

namespace mirel::uninstall {

inline constexpr wchar_t kRunningProgramsQuestion[] = L"MirelDesk程序正在运行，是否关闭相关程序？";
inline constexpr wchar_t kLeaveWizardQuestion[] = L"确认要退出MirelDesk卸载程序？";

class CMessageBoxFrame : public DuiLib::WindowImplBase {
public:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // 1 once the user said yes, else 0.
    int GetResult() const { return m_nResult; }
    // Whether the skin gave the box its buttons: one without them could
    // never be answered.
    bool HasButtons();

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;

private:
    int m_nResult = 0;
};

enum class Answer { kNo, kYes, kNoWindow };

// Asks the question as every caller does: a message box owned by `owner`
// (or none), titled "MessageBoxWnd", centred and modal. kNoWindow, asking
// nothing, when the box cannot be made or its skin lacks the buttons.
Answer AskQuestion(DuiLib::HWND owner, const wchar_t* question);

}  // namespace mirel::uninstall
