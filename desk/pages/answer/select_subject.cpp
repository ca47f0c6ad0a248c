#include "desk/pages/answer/select_subject.h"

#include <utility>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/answer/run_once.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kChooserStyle = 0x96C80000;  // pop-up, visible, frame, clipping

}  // namespace

CZNJFSelectSubject::CZNJFSelectSubject(std::function<void()> closed)
    : m_Closed(std::move(closed)) {}

LPCTSTR CZNJFSelectSubject::GetWindowClassName() const {
    return L"ZNJFSelectSubject";
}

CDuiString CZNJFSelectSubject::GetSkinFile() {
    return L"ZNJFSelectSubject.xml";
}

HWND CZNJFSelectSubject::CreateSubjectWnd(HWND parentWindow) {
    parent = parentWindow;
    HWND hwnd = Create(parent, L"", kChooserStyle, 0, 0, 0, 0, 0);
    if (!hwnd) {
        return nullptr;
    }
    CenterWindow();
    return hwnd;
}

void CZNJFSelectSubject::InitWindow() {
    if (CControlUI* first = m_PaintManager.FindControl(L"OptionSubject1")) {
        first->SetText(option1.c_str());
    }
    if (CControlUI* second = m_PaintManager.FindControl(L"OptionSubject2")) {
        second->SetText(option2.c_str());
    }
}

void CZNJFSelectSubject::Choose(int option) {
    win::PostMessageW(parent, WM_MRDK_ZNJF_SUBJECT_CHOSEN, static_cast<WPARAM>(option),
                      static_cast<LPARAM>(option));
    Close(1);
}

void CZNJFSelectSubject::OnClick(TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    if (!msg.pSender) {
        return;
    }
    const CDuiString name = msg.pSender->GetName();
    if (name == L"OptionSubject1") {
        Choose(0);
    } else if (name == L"OptionSubject2") {
        Choose(1);
    }
}

LRESULT CZNJFSelectSubject::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    mirel::RunOnce(m_Closed);
    return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

void CZNJFSelectSubject::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    mirel::RunOnce(m_Closed);
    delete this;
}
