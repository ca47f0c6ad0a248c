// The tray icon's menu (skin TrayMenu.xml) and its commands.

#include <cwchar>
#include <functional>
#include <memory>
#include <utility>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/message_popups_role.h"
#include "desk/shell/settings_window_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/video_popup_role.h"
#include "platform/duilib/ui_menu.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace {

constexpr wchar_t kTrayMenuSkin[] = L"TrayMenu.xml";
constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";
constexpr wchar_t kTrayMenuTitle[] = L"MirelDesk 菜单";

// An item of the tray menu: pressed, it runs its command and closes the
// menu, except "update", which leaves the menu open until it loses the
// focus.
using TrayCommand = std::function<void(const std::wstring& name)>;

class TrayMenuElement : public DuiLib::CMenuElementUI {
public:
    TrayMenuElement(TrayCommand run, std::weak_ptr<const void> alive)
        : run_(std::move(run)), alive_(std::move(alive)) {}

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
        win::PostTask([run = run_, alive = alive_, name] {
            if (!alive.expired()) {
                run(name);
            }
        });
        if (name != L"update") {
            DuiLib::CMenuWnd::CloseAll();
        }
    }

private:
    TrayCommand run_;
    // The command runs a turn later: the window may have gone by then.
    std::weak_ptr<const void> alive_;
};

class TrayMenuBuilder : public DuiLib::IDialogBuilderCallback {
public:
    TrayMenuBuilder(TrayCommand run, std::weak_ptr<const void> alive)
        : run_(std::move(run)), alive_(std::move(alive)) {}

    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override {
        if (pstrClass && std::wcscmp(pstrClass, L"MenuElement") == 0) {
            return new TrayMenuElement(run_, alive_);
        }
        return nullptr;
    }

private:
    TrayCommand run_;
    std::weak_ptr<const void> alive_;
};

}  // namespace

void MainFrame::OpenTrayMenu() {
    win::RECT work{};
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const unsigned alignment = TrayMenuAlignment(work, win::GetSystemMetrics(win::SM_CXSCREEN),
                                                 win::GetSystemMetrics(win::SM_CYSCREEN), cursor);
    if (!m_TrayMenuBuilder) {
        m_TrayMenuBuilder = std::make_unique<TrayMenuBuilder>(
            [this](const std::wstring& name) { RunTrayCommand(name); }, Lifetime());
    }
    // The menu window deletes itself when it closes.
    auto* menu = new DuiLib::CMenuWnd(GetHWND());
    // What a window list shows of it while it is open.
    menu->SetDesktopTitle(kTrayMenuTitle);
    menu->Init(nullptr, kTrayMenuSkin, L"xml", cursor, alignment, nullptr, m_TrayMenuBuilder.get());
}

void MainFrame::RunTrayCommand(const std::wstring& name) {
    const MainFrameParts& parts = m_Parts;
    if (name == L"showmessage") {
        if (parts.popups) {
            parts.popups->OpenMessageCentre();
        }
    } else if (name == L"showmain") {
        RestoreFromTray();
        if (win::HWND chooser = OpenSubjectChooser()) {
            win::ShowWindow(chooser, win::SW_SHOWNORMAL);
        }
    } else if (name == L"settings") {
        if (parts.settings) {
            parts.settings->ShowSettings();
        }
    } else if (name == L"download") {
        if (TrayIcon* tray = parts.tray) {
            tray->ShowDownloadManager(GetHWND());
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
        ExitFromTray();
    }
}

void MainFrame::ExitFromTray() {
    m_Exiting = 1;
    const MainFrameParts& parts = m_Parts;
    if (parts.lists) {
        parts.lists->StopWorkers();
    }
    if (AccountDialog() && win::IsWindow(AccountDialog())) {
        win::PostMessageW(AccountDialog(), win::WM_CLOSE, 0, 0);
    }
    const win::HWND feedback_box = FeedbackBoxHwnd();
    if (feedback_box && win::IsWindow(feedback_box)) {
        win::PostMessageW(feedback_box, win::WM_CLOSE, 0, 0);
    }
    // The chooser runs a modal loop over the window: closed now, it ends
    // that loop before the window's own close.
    if (win::HWND chooser = OpenSubjectChooser()) {
        win::SendMessageW(chooser, win::WM_CLOSE, 0, 0);
    }
    if (parts.video) {
        parts.video->CloseVideo();
    }
    win::PostMessageW(GetHWND(), win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
}
