// The tray icon's menu (skin TrayMenu.xml) and its commands.

#include <cwchar>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/shell/collaborators.h"
#include "platform/duilib/ui_menu.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace {

constexpr wchar_t kTrayMenuSkin[] = L"TrayMenu.xml";
constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";

// An item of the tray menu: pressed, it runs its command and closes the
// menu, except "update", which leaves the menu open until it loses the
// focus.
class TrayMenuElement : public DuiLib::CMenuElementUI {
public:
    void DoEvent(DuiLib::TEventUI& event) override {
        if (event.Type != DuiLib::UIEVENT_BUTTONDOWN) {
            CMenuElementUI::DoEvent(event);
            return;
        }
        if (!IsEnabled()) {
            return;
        }
        CListContainerElementUI::DoEvent(event);
        // Run after the menu's own handling: a command that shows another
        // window takes the activation, and the menu closes when it loses it.
        const std::wstring name = GetName().GetData();
        win::PostTask([name] {
            if (g_MainFrame) {
                RunTrayCommand(*g_MainFrame, name);
            }
        });
        if (name != L"update") {
            DuiLib::CMenuWnd::CloseAll();
        }
    }
};

class TrayMenuBuilder : public DuiLib::IDialogBuilderCallback {
public:
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override {
        if (pstrClass && std::wcscmp(pstrClass, L"MenuElement") == 0) {
            return new TrayMenuElement();
        }
        return nullptr;
    }
};

}  // namespace

void OpenTrayMenu(MainFrame& frame) {
    win::RECT work{};
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const unsigned alignment = TrayMenuAlignment(work, win::GetSystemMetrics(win::SM_CXSCREEN),
                                                 win::GetSystemMetrics(win::SM_CYSCREEN), cursor);
    static TrayMenuBuilder builder;
    // The menu window deletes itself when it closes.
    auto* menu = new DuiLib::CMenuWnd(frame.GetHWND());
    menu->Init(nullptr, kTrayMenuSkin, L"xml", cursor, alignment, nullptr, &builder);
}

void RunTrayCommand(MainFrame& frame, const std::wstring& name) {
    const MainFrameParts& parts = GetMainFrameParts();
    if (name == L"showmessage") {
        if (parts.popups) {
            parts.popups->OpenMessageCentre();
        }
    } else if (name == L"showmain") {
        RestoreFromTray(frame);
        if (win::HWND chooser = SubjectChooserWindow(frame)) {
            win::ShowWindow(chooser, win::SW_SHOWNORMAL);
        }
    } else if (name == L"settings") {
        if (parts.settings) {
            parts.settings->ShowSettings();
        }
    } else if (name == L"download") {
        if (TrayIcon* tray = parts.tray) {
            tray->ShowDownloadManager(frame.GetHWND());
        }
    } else if (name == L"update") {
        // The updater is a program of its own; without its window running
        // there is nobody to ask, and nothing happens.
        if (win::HWND updater = win::FindWindowW(kUpdaterWindowClass, nullptr)) {
            win::PostMessageW(updater, WM_MRDK_UPDATER_CHECK, 0, 0);
        }
    } else if (name == L"about") {
        if (parts.popups) {
            parts.popups->ShowAbout();
        }
    } else if (name == L"exit") {
        ExitFromTray(frame);
    }
}

void ExitFromTray(MainFrame& frame) {
    frame.m_Exiting = 1;
    const MainFrameParts& parts = GetMainFrameParts();
    if (parts.lists) {
        parts.lists->StopWorkers();
    }
    if (frame.AccountDialog() && win::IsWindow(frame.AccountDialog())) {
        win::PostMessageW(frame.AccountDialog(), win::WM_CLOSE, 0, 0);
    }
    const win::HWND feedback_box = frame.FeedbackBoxHwnd();
    if (feedback_box && win::IsWindow(feedback_box)) {
        win::PostMessageW(feedback_box, win::WM_CLOSE, 0, 0);
    }
    // The chooser runs a modal loop over the window: closed now, it ends
    // that loop before the window's own close.
    if (win::HWND chooser = SubjectChooserWindow(frame)) {
        win::SendMessageW(chooser, win::WM_CLOSE, 0, 0);
    }
    if (parts.video) {
        parts.video->CloseVideo();
    }
    win::PostMessageW(frame.GetHWND(), win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
}
