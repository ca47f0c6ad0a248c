/*
 * Builds a fixed 653×455 popup from UploadRemindWnd.xml in the skin folder, visible and centred on
 * its owner. Each of its three buttons closes it with the same code 1. Only "okbtn" sets
 * m_bConfirmed before that, so the flag is the only way to tell a confirmation from a cancel.
 */
#include "desk/transfer_windows/upload/upload_remind_wnd.h"

using namespace DuiLib;

namespace {

constexpr DWORD kRemindStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE |
                               win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;

}  // namespace

UploadRemindWnd::UploadRemindWnd(HWND owner) {
    Create(owner, L"UploadRemindWnd", kRemindStyle, 0, 0, 0, 653, 455);
    CenterWindow();
}

LPCTSTR UploadRemindWnd::GetWindowClassName() const {
    return L"UploadRemindWnd";
}

CDuiString UploadRemindWnd::GetSkinFolder() {
    return L"skin\\";
}

CDuiString UploadRemindWnd::GetSkinFile() {
    return L"UploadRemindWnd.xml";
}

void UploadRemindWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"okbtn") {
            m_bConfirmed = true;
            Close(1);
            return;
        }
        if (name == L"closebtn" || name == L"cancelbtn") {
            Close(1);
            return;
        }
    }
    // Every other notification, and a click on any other control, goes on to the base handling.
    WindowImplBase::Notify(msg);
}
