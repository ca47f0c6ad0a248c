/*
 * Shows the province chooser as an owned pop-up built from its skin, and turns a click on a
 * province button into a WM_MRDK_PROVINCE_CHOSEN post to the owner carrying the province name as a
 * heap string. A close message hides the window and runs the callback instead of reaching the base
 * class, so the one window is reused on every later showing.
 */
#include "desk/pages/famous/area_chooser.h"

#include <memory>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/pages/famous/area_table.h"

namespace famous {

namespace {

// Pop-up, visible, clipping siblings and children, caption, system menu.
constexpr DuiLib::DWORD kChooserStyle = 0x96C80000;
constexpr int kChooserWidth = 653;
constexpr int kChooserHeight = 455;

}  // namespace

MXHJAreaSelectWnd::MXHJAreaSelectWnd(DuiLib::HWND owner, std::function<void()> on_closed)
    : owner_(owner), on_closed_(std::move(on_closed)) {}

DuiLib::HWND MXHJAreaSelectWnd::CreateChooser() {
    // Created at the origin with its fixed size; the page moves it under its area button before
    // each showing.
    return Create(owner_, L"MXHJAreaSelect", kChooserStyle, 0, 0, 0, kChooserWidth, kChooserHeight);
}

DuiLib::LPCTSTR MXHJAreaSelectWnd::GetWindowClassName() const {
    return L"MXHJAreaSelectWnd";
}

DuiLib::CDuiString MXHJAreaSelectWnd::GetSkinFile() {
    return L"MXHJAreaSelect.xml";
}

DuiLib::LRESULT MXHJAreaSelectWnd::HandleMessage(DuiLib::UINT message, DuiLib::WPARAM wparam,
                                                 DuiLib::LPARAM lparam) {
    if (message == win::WM_CLOSE) {
        // Kept for the next use; the owner's page learns it is hidden.
        ShowWindow(false, false);
        if (on_closed_) {
            on_closed_();
        }
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wparam, lparam);
}

void MXHJAreaSelectWnd::OnClick(DuiLib::TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    if (!msg.pSender) {
        return;
    }
    // Any control that is not a province button finds no area and posts nothing.
    const Area* area = FindAreaByButton(msg.pSender->GetName().GetData());
    if (!area) {
        return;
    }
    PostPayload(owner_, WM_MRDK_PROVINCE_CHOSEN, std::make_unique<std::wstring>(area->name));
}

}  // namespace famous
