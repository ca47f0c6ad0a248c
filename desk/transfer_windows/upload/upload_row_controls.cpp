/*
 * Helpers over the controls of one upload row that accept a null control. Sub finds a named
 * control through the row's container interface. The setters skip a null or wrongly typed control.
 * RowOfButton and KeyOfRow lead from a clicked button back to its row's key.
 */
#include "desk/transfer_windows/upload/upload_row_controls.h"

#include <cwchar>

using namespace DuiLib;

namespace upload_row {

CControlUI* Sub(CControlUI* item, const wchar_t* name) {
    auto* container = item ? static_cast<CContainerUI*>(item->GetInterface(L"Container")) : nullptr;
    return container ? container->FindSubControl(name) : nullptr;
}

void SetVisible(CControlUI* control, bool visible) {
    if (control) {
        control->SetVisible(visible);
    }
}

void SetText(CControlUI* control, const std::wstring& text) {
    if (control) {
        control->SetText(text.c_str());
    }
}

void SetTextColour(CControlUI* control, DWORD colour) {
    // dynamic_cast leaves any control that is not a label unchanged.
    if (auto* label = dynamic_cast<CLabelUI*>(control)) {
        label->SetTextColor(colour);
    }
}

void SetProgress(CControlUI* item, int percent) {
    if (auto* progress = dynamic_cast<CProgressUI*>(Sub(item, kProgress))) {
        progress->SetValue(percent);
    }
}

CControlUI* RowOfButton(CControlUI* button) {
    CControlUI* row = button;
    for (int level = 0; level < 3 && row; ++level) {
        row = row->GetParent();
    }
    return row && row->GetInterface(L"ListContainerElement") ? row : nullptr;
}

int KeyOfRow(CControlUI* row) {
    if (!row) {
        return -1;
    }
    const std::wstring text = row->GetUserData().c_str();
    // At most nine digits, so the largest value, 999999999, fits in an int and wcstol cannot
    // overflow. Empty text, a sign or a blank gives -1.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of(L"0123456789") != std::wstring::npos) {
        return -1;
    }
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace upload_row
