#pragma once

// The main window's hover feedback beyond the skin's own hot states: the
// hot pictures of the section tabs and the caption buttons, put back when
// the pointer leaves the window, and the personal-centre picture at rest
// away from the member's picture. The controls of the regions the window
// lends change their look in their features, which each move reaches (the
// member area's link buttons and switch-user button, the famous-school
// tiles, the code-search history cells, book card and search button).

#include <functional>
#include <string>

#include "platform/duilib/ui_lib.h"

class MainFrameHover {
public:
    struct Frame {
        DuiLib::CPaintManagerUI* manager = nullptr;
        // The personal-centre picture button ("ButtonLoginOutsidePic"),
        // may be null, and whether its hover picture is kept (the personal
        // centre is current).
        DuiLib::CControlUI* outside_picture = nullptr;
        bool outside_picture_hot = false;
        // The features' looks of the control under the pointer: the member
        // area's at every move (null where no control is), the native
        // pages' once the move goes past the skin's root; either may be
        // empty.
        std::function<void(DuiLib::CControlUI*)> member_area;
        std::function<void(DuiLib::CControlUI*)> pages;
    };

    // One pointer move at the client point. The name of the control under
    // the pointer goes to `control` (empty when none). False when the move
    // ends here and goes no further (no control under the pointer, or a
    // control without a parent: the skin's root).
    bool OnMouseMove(const Frame& frame, win::POINT at, std::wstring* control);
    // The pointer left the window: the hot pictures go back to their resting
    // look.
    void OnMouseLeave(DuiLib::CPaintManagerUI& manager);
};

// The hot picture a control of the main window takes under the pointer
// (the section tabs "sy" to "znjf", the caption buttons), and the one it takes back when the
// pointer leaves; empty for other names.
std::wstring HoverHotImage(const std::wstring& control);
std::wstring RestingHotImage(const std::wstring& control);
