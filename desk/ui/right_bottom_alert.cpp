/*
 * Builds the update notice that slides up into the bottom-right corner of the work area, on a
 * prompt base whose skin file, skin folder and class name fall back to defaults while their
 * strings are empty. The constructor creates the window below the work area and arms a 40 ms
 * timer, and each tick with the slide id runs SlideStep. OnFinalMessage deletes the object, so a
 * pointer from CreateRightBottomAlert is good only while the window exists. A click on restart
 * starts the launcher from the program folder and logs it if that fails.
 */
#include "desk/ui/right_bottom_alert.h"

#include "common/logger/logger.h"
#include "platform/win/folders.h"
#include "platform/win/spawn.h"

using namespace DuiLib;

namespace {

// Pop-up, caption, system menu, clipping; made hidden and shown once in
// place, without taking the keyboard.
constexpr DWORD kAlertStyle = 0x86C80000;
// The window starts with its bottom 40 pixels below the work area's bottom, so only its top shows
// at first.
constexpr int kBelowWorkArea = 40;
constexpr int kFromRightEdge = 10;

}  // namespace

// ---- PromptWnd ----

LPCTSTR PromptWnd::GetWindowClassName() const {
    return L"comMessageWnd";
}

CDuiString PromptWnd::GetSkinFile() {
    return L"comMessageWnd.xml";
}

LRESULT PromptWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Leaving bHandled FALSE lets the default close go on and destroy the window.
    bHandled = FALSE;
    return 0;
}

LRESULT PromptWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

// ---- RightBottomAlert ----

RightBottomAlert::RightBottomAlert(HWND owner) : m_hOwner(owner) {
    // The 980 x 640 size is replaced just below by the skin's initial size.
    Create(m_hOwner, L"test1", kAlertStyle, 0, 0, 0, 980, 640);
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &m_rcWork, 0);
    const SIZE size = m_PaintManager.GetInitSize();
    // Right edge 10 pixels in from the work area's right, bottom 40 pixels below its bottom.
    win::MoveWindow(m_hWnd, m_rcWork.right - size.cx - kFromRightEdge,
                    m_rcWork.bottom - size.cy + kBelowWorkArea, size.cx, size.cy, TRUE);
    // Shows the window without giving it the keyboard focus.
    ShowWindow(true, false);
    win::SetTimer(m_hWnd, kSlideTimerId, 40, nullptr);
}

LPCTSTR RightBottomAlert::GetWindowClassName() const {
    return m_sClassName.empty() ? L"RightBottomAlert" : m_sClassName.c_str();
}

CDuiString RightBottomAlert::GetSkinFolder() {
    return m_sSkinFolder.empty() ? CDuiString(L"skin\\") : m_sSkinFolder;
}

CDuiString RightBottomAlert::GetSkinFile() {
    return m_sSkinFile.empty() ? CDuiString(L"RightBottomAlert.xml") : m_sSkinFile;
}

void RightBottomAlert::SetSkinFolder(std::wstring folder) {
    m_sSkinFolder = std::move(folder);
}

void RightBottomAlert::SetSkinFile(std::wstring file) {
    m_sSkinFile = std::move(file);
}

void RightBottomAlert::SetWindowClassName(std::wstring name) {
    m_sClassName = std::move(name);
}

void RightBottomAlert::OnFinalMessage(HWND hWnd) {
    PromptWnd::OnFinalMessage(hWnd);
    // Nothing may touch members after this line, because the object is gone.
    delete this;
}

LRESULT RightBottomAlert::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // The rise follows its own timer only: other timers of the window must
    // not carry the alert on upwards once it rests.
    if (uMsg == win::WM_TIMER && wParam == kSlideTimerId)
        SlideStep();
    bHandled = FALSE;
    return 0;
}

void RightBottomAlert::SlideStep() {
    RECT r;
    win::GetWindowRect(m_hWnd, &r);
    // The check comes before the move, so the step that finds the bottom above the work area still
    // moves once. From a start of +40 the bottom goes to 30, 20, 10, 0 and -10; the sixth tick
    // sees -10, kills the timer and moves to -20.
    if (r.bottom - m_rcWork.bottom < 0)
        win::KillTimer(m_hWnd, kSlideTimerId);
    win::MoveWindow(m_hWnd, r.left, r.top - kStep, r.right - r.left, r.bottom - r.top, FALSE);
}

int RightBottomAlert::Reanchor(int a, int, int c, int) {
    // Only a == c == 0 re-anchors. For example, (1, 2, 3, 4) returns 3 and nothing moves.
    if (a != c || c != 0)
        return c;
    const SIZE size = m_PaintManager.GetInitSize();
    // This place has no 40-pixel offset, so the bottom lands exactly on the work area's bottom.
    return win::MoveWindow(m_hWnd, m_rcWork.right - size.cx - kFromRightEdge,
                           m_rcWork.bottom - size.cy, size.cx, size.cy, TRUE);
}

void RightBottomAlert::OnClick(TNotifyUI& msg) {
    // The base handling runs first, so the other buttons keep their usual effect.
    PromptWnd::OnClick(msg);
    if (!msg.pSender || msg.pSender->GetName() != L"restart")
        return;
    // The alert stays; a launcher that is missing or does not start shows
    // nothing, only the log says so.
    const std::wstring launcher = win::GetModuleFolder() + L"/" + kLauncherName;
    // If starting fails the alert stays open and only a log warning records it, with the system
    // error code.
    if (!win::StartProgram(launcher, {kLauncherUpdatedArgument})) {
        LogWarn(GetLogger(L"MirelDesk"), L"the launcher %ls cannot be started (error %lu)",
                launcher.c_str(), static_cast<unsigned long>(win::GetLastError()));
    }
}

RightBottomAlert* CreateRightBottomAlert(HWND owner) {
    auto* alert = new RightBottomAlert(owner);
    // When creation failed no final message will come to delete the object, so it is deleted here
    // and the caller gets null.
    if (!alert->GetHWND()) {
        delete alert;
        return nullptr;
    }
    return alert;
}
