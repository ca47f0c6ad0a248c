#pragma once

// Small helpers over the skin kit's controls: the typed view of a control
// (null for a missing control or one of another kind) and visibility that
// skips a control the skin lacks.

#include "platform/duilib/ui_lib.h"

namespace codesearch {

inline DuiLib::CLabelUI* AsLabel(DuiLib::CControlUI* control) {
    return control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
}

inline DuiLib::CButtonUI* AsButton(DuiLib::CControlUI* control) {
    return control ? static_cast<DuiLib::CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
}

inline DuiLib::CContainerUI* AsContainer(DuiLib::CControlUI* control) {
    return control ? static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container"))
                   : nullptr;
}

inline void SetVisible(DuiLib::CControlUI* control, bool visible) {
    if (control) {
        control->SetVisible(visible);
    }
}

}  // namespace codesearch
