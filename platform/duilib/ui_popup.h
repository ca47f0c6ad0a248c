#pragma once

// A pop-up of the kit (a combo box's list, a menu): a window drawn by a
// paint manager of its own that closes as soon as another window takes the
// activation or the keyboard.

#include "platform/duilib/ui_manager.h"

namespace DuiLib {

class CPopupWnd : public CWindowWnd {
protected:
    // Closes when the activation or the keyboard goes to another window;
    // what the manager does not take goes to the window's default.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    CPaintManagerUI m_pm;
};

}  // namespace DuiLib
