#pragma once

// The province chooser of the famous-school page (skin MXHJAreaSelect.xml):
// a pop-up of 34 province buttons owned by the main window. A click on a
// province posts WM_MRDK_PROVINCE_CHOSEN to the owner with the name as a
// handed-over payload (posted_payload.h); the owner hides the chooser. A
// system close (Alt+F4, the system menu) only hides it and tells the page,
// as a second click on the page's area button does; nothing is chosen.

#include <functional>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

namespace famous {

class MXHJAreaSelectWnd final : public SkinWindow {
public:
    // `on_closed`: the chooser was hidden by a system close.
    MXHJAreaSelectWnd(DuiLib::HWND owner, std::function<void()> on_closed);

    // The window: a pop-up of the owner titled "MXHJAreaSelect", 653 x 455.
    DuiLib::HWND CreateChooser();

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT message, DuiLib::WPARAM wparam,
                                  DuiLib::LPARAM lparam) override;
    void InitWindow() override {}
    void OnClick(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFile() override;

private:
    DuiLib::HWND owner_;
    std::function<void()> on_closed_;
};

}  // namespace famous
