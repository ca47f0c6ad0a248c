#pragma once

// The looks the pointer gives a control of a skin beyond the kit's own hot
// states: each by the interface the control has; a null control, or one
// without that interface, is left alone.

#include "platform/duilib/ui_lib.h"

inline bool IsNamed(DuiLib::CControlUI* control, const wchar_t* name) {
    return control && control->GetName() == name;
}

// The control of the name inside a container; null for none.
inline DuiLib::CControlUI* SubControl(DuiLib::CControlUI* control, const wchar_t* name) {
    auto* container =
        control ? static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container")) : nullptr;
    return container ? container->FindSubControl(name) : nullptr;
}

inline DuiLib::CLabelUI* AsLabel(DuiLib::CControlUI* control) {
    return control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
}

inline void SetLabelTextColor(DuiLib::CControlUI* control, DuiLib::DWORD colour) {
    if (DuiLib::CLabelUI* label = AsLabel(control)) {
        label->SetTextColor(colour);
    }
}

inline void SetLabelFont(DuiLib::CControlUI* control, int font) {
    if (DuiLib::CLabelUI* label = AsLabel(control)) {
        label->SetFont(font);
    }
}

inline void SetButtonHotImage(DuiLib::CControlUI* control, const wchar_t* image) {
    auto* button =
        control ? static_cast<DuiLib::CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
    if (button) {
        button->SetHotImage(image);
    }
}
