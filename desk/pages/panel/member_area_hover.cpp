/*
 * Sets the member area's looks as the pointer moves: a link button's font and the switch-user
 * button's hot picture, with one remembered link button per hover object.
 */
#include "desk/pages/panel/member_area_hover.h"

#include "desk/ui/control_look.h"

namespace {

constexpr wchar_t kSwitchUser[] = L"ButtonSwitchLogin";
constexpr wchar_t kSwitchUserHovered[] = L"mainWnd/loginchangeuser.png";
constexpr wchar_t kSwitchUserResting[] = L"mainWnd/loginchangeuserhover.png";

constexpr int kLinkFontHot = 5;
constexpr int kLinkFontResting = 2;

}  // namespace

std::wstring SwitchUserHotImage(bool hovered) {
    return hovered ? kSwitchUserHovered : kSwitchUserResting;
}

void MemberAreaHover::OnPointerOver(const ControlRegion& area, DuiLib::CControlUI* control) {
    // A remembered button that the area no longer holds is dropped before any font is set on it.
    if (!area.Holds(link_)) {
        link_ = nullptr;
    }
    if (IsNamed(control, L"schoolInfoComBtn") || IsNamed(control, L"registerBtn")) {
        link_ = control;
        SetLabelFont(control, kLinkFontHot);
    } else if (link_) {
        SetLabelFont(link_, kLinkFontResting);
    }
    if (IsNamed(control, kSwitchUser)) {
        SetButtonHotImage(control, kSwitchUserHovered);
    }
}

void MemberAreaHover::OnPointerLeave(const ControlRegion& area) {
    SetButtonHotImage(area.Find(kSwitchUser), kSwitchUserResting);
}
