/*
 * A delete-confirmation popup built from the skin's DownloadRemindWnd.xml: the constructor creates
 * and centres it, InitWindow binds the named controls, and Notify records the user's answer. Only
 * the OK button marks it confirmed and reads the delete-files option; the close and cancel buttons
 * just close it. SetQuestion needs InitWindow to have found the label first.
 */
#include "desk/transfer_windows/download/download_remind_wnd.h"

#include "desk/ui/find_controls.h"

using namespace DuiLib;

namespace {

constexpr DWORD kRemindStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE |
                               win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;

}  // namespace

DownloadRemindWnd::DownloadRemindWnd(HWND owner) {
    // Created at the origin with a fixed 653x455 size; CenterWindow then moves it into place.
    Create(owner, L"DwonloadRemindWnd", kRemindStyle, 0, 0, 0, 653, 455);
    CenterWindow();
}

LPCTSTR DownloadRemindWnd::GetWindowClassName() const {
    return L"DownloadRemindWnd";
}

CDuiString DownloadRemindWnd::GetSkinFolder() {
    return L"skin\\";
}

CDuiString DownloadRemindWnd::GetSkinFile() {
    return L"DownloadRemindWnd.xml";
}

void DownloadRemindWnd::InitWindow() {
    CControlUI* option = nullptr;
    FindControls(m_PaintManager, {{L"okbtn", &m_pOk},
                                  {L"cancelbtn", &m_pCancel},
                                  {L"LabelText", &m_pText},
                                  {L"OptionDeleteFile", &option},
                                  {L"Text", &m_pOptionText},
                                  {L"LabelTitle", &m_pTitle}});
    // A control under that name that is not an option leaves m_pDeleteFile null, so NoteOption
    // then reports no file deletion.
    m_pDeleteFile = dynamic_cast<COptionUI*>(option);
}

void DownloadRemindWnd::SetQuestion(const std::wstring& text) {
    if (m_pText)
        m_pText->SetText(text.c_str());
}

void DownloadRemindWnd::NoteOption() {
    // Read only on confirmation; a missing option counts as unselected.
    m_bDeleteFiles = m_pDeleteFile && m_pDeleteFile->IsSelected();
}

void DownloadRemindWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"okbtn") {
            m_bConfirmed = true;
            NoteOption();
            Close(1);
            return;
        }
        if (name == L"closebtn" || name == L"cancelbtn") {
            Close(1);
            return;
        }
    }
    // Clicks on other controls, and every other notification, go to the base handler.
    WindowImplBase::Notify(msg);
}
