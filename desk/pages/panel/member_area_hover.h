#pragma once

// The member area's look under the pointer: the font of its two link
// buttons ("registerBtn", and "schoolInfoComBtn" where the skin has it),
// kept only while the pointer is on one, and the switch-user button's hot
// picture, put back when the pointer leaves the window. The remembered link
// button is borrowed from the member area; one that has left it is
// forgotten before it is touched again.

#include <string>

#include "desk/shell/control_region.h"
#include "platform/duilib/ui_lib.h"

class MemberAreaHover {
public:
    // One pointer move of the main window over `control` (null where no
    // control is); `area`: the member area.
    void OnPointerOver(const ControlRegion& area, DuiLib::CControlUI* control);
    // The pointer left the window.
    void OnPointerLeave(const ControlRegion& area);
    DuiLib::CControlUI* LinkButton() const { return link_; }

private:
    DuiLib::CControlUI* link_ = nullptr;
};

// The switch-user button's ("ButtonSwitchLogin") hot picture under the
// pointer (`hovered`) and the one it takes back when the pointer leaves.
std::wstring SwitchUserHotImage(bool hovered);
