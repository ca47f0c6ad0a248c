#pragma once

// Numbers as skins write them, read whole: an integer ("12", "-3"), a colour
// ("#AARRGGBB", "#RRGGBB" or "0xAARRGGBB"; alpha FF when left out), a
// rectangle ("left,top,right,bottom") or a size ("cx,cy"). Spaces around
// the numbers are allowed; anything else left over, a missing part, a digit
// too many or a number outside its range makes the text unreadable, so a
// typing error in a skin never turns into a plausible number.

#include <climits>
#include <cwchar>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/duilib/ui_base.h"

namespace DuiLib {

class CControlUI;

// Coordinates and lengths of a skin stay within this, so layouts that add
// them up cannot overflow.
constexpr int kMaxCoordinate = 100000;

std::optional<int> ReadInt(LPCTSTR text, int min = INT_MIN, int max = INT_MAX);
std::optional<DWORD> ReadColor(LPCTSTR text);
std::optional<RECT> ReadRect(LPCTSTR text);
std::optional<SIZE> ReadSize(LPCTSTR text);

// For attribute handlers: the value read, or nothing after a report of the
// bad value (the attribute then keeps what it had). The control names the
// element in reports made outside a skin's build.
std::optional<int> IntAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value,
                                int min = -kMaxCoordinate, int max = kMaxCoordinate);
std::optional<DWORD> ColorAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value);
std::optional<RECT> RectAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value);
std::optional<SIZE> SizeAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value);
// A picture string ("file='a.png' source='0,0,8,8'", see TDrawInfo) is kept
// as written; a part of it that does not parse is reported here and left
// out when it is drawn.
LPCTSTR PictureAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value);
// Reports an attribute nobody took.
void UnknownAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value);

template <class Setter>
Setter FindSetter(LPCTSTR name, std::initializer_list<std::pair<const wchar_t*, Setter>> setters) {
    for (const auto& [key, set] : setters) {
        if (name && std::wcscmp(name, key) == 0)
            return set;
    }
    return nullptr;
}

// The "true"/"false" attributes and the pictures of a class, by name, each
// with its setter; false for other names.
template <class Control>
bool SetBoolAttribute(
    Control* control, LPCTSTR name, LPCTSTR value,
    std::initializer_list<std::pair<const wchar_t*, void (Control::*)(bool)>> setters) {
    auto set = FindSetter(name, setters);
    if (set)
        (control->*set)(ParseBool(value));
    return set != nullptr;
}
template <class Control>
bool SetPictureAttribute(
    Control* control, LPCTSTR name, LPCTSTR value,
    std::initializer_list<std::pair<const wchar_t*, void (Control::*)(LPCTSTR)>> setters) {
    auto set = FindSetter(name, setters);
    if (set)
        (control->*set)(PictureAttribute(control, name, value));
    return set != nullptr;
}

// The attributes of every control that draws a text of its own ("font",
// "textcolor", "textpadding"); false for other names.
template <class Control>
bool SetTextAttribute(Control* control, LPCTSTR name, LPCTSTR value) {
    std::wstring key = name ? name : L"";
    if (key == L"font") {
        if (std::optional<int> font = IntAttribute(control, name, value, -1, INT_MAX))
            control->SetFont(*font);
    } else if (key == L"textcolor") {
        if (std::optional<DWORD> color = ColorAttribute(control, name, value))
            control->SetTextColor(*color);
    } else if (key == L"textpadding") {
        if (std::optional<RECT> padding = RectAttribute(control, name, value))
            control->SetTextPadding(*padding);
    } else {
        return false;
    }
    return true;
}

}  // namespace DuiLib
