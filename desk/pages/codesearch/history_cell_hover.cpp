#include "desk/pages/codesearch/history_cell_hover.h"

#include "desk/ui/control_look.h"

namespace {

constexpr wchar_t kCell[] = L"vLayoutZNJFhistory";
constexpr wchar_t kCellShade[] = L"vLayoutZNJFtransparent";
constexpr wchar_t kCellPicture[] = L"btnZNJFShPic";
constexpr const wchar_t* kCellTexts[] = {L"TextZNJFBookName", L"TextZNJFProNane", L"TextZNJFDis"};

// Colours carry an opaque alpha: the kit draws lines with their alpha.
constexpr DuiLib::DWORD kCellText = 0xFF1E1E1E;
constexpr DuiLib::DWORD kCellTextResting = 0xFF969696;
constexpr DuiLib::DWORD kCellPictureBorder = 0xFFD6D6D6;
constexpr DuiLib::DWORD kLinkBlue = 0xFF0489D5;
constexpr DuiLib::DWORD kSearchResting = 0xFFD2D2D2;

void SetBorderSize(DuiLib::CControlUI* control, int size) {
    if (control) {
        control->SetBorderSize(size);
    }
}

void CellLook(DuiLib::CControlUI* cell, bool hovered) {
    if (DuiLib::CControlUI* shade = SubControl(cell, kCellShade)) {
        shade->SetVisible(!hovered);
    }
    if (!hovered) {
        if (DuiLib::CControlUI* picture = SubControl(cell, kCellPicture)) {
            picture->SetBorderColor(kCellPictureBorder);
        }
    }
    for (const wchar_t* text : kCellTexts) {
        SetLabelTextColor(SubControl(cell, text), hovered ? kCellText : kCellTextResting);
    }
}

// Between the cells of the history list every shown cell rests.
void RestEveryCell(DuiLib::CControlUI* history) {
    auto* list = static_cast<DuiLib::CContainerUI*>(history->GetInterface(L"Container"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        DuiLib::CControlUI* cell = list->GetItemAt(i);
        if (IsNamed(cell, kCell) && cell->IsVisible()) {
            CellLook(cell, false);
        }
    }
}

// The book card's links and the search button.
void UpdateCardAndSearch(DuiLib::CControlUI* control) {
    DuiLib::CControlUI* parent = control->GetParent();
    if (IsNamed(control, L"layoutZNJFsbook")) {
        SetLabelTextColor(SubControl(control, L"TextZNJFxzst"), 0);
        SetLabelTextColor(SubControl(control, L"TextZNJFdao"), 0);
    } else if (IsNamed(control, L"TextZNJFxzst") || IsNamed(control, L"TextZNJFdao") ||
               IsNamed(control, L"TextZNJFQusNum")) {
        SetLabelTextColor(SubControl(parent, L"TextZNJFxzst"), kLinkBlue);
        SetLabelTextColor(SubControl(parent, L"TextZNJFdao"), kLinkBlue);
    }
    if (IsNamed(control, L"btnZNJFOK")) {
        control->SetBorderColor(kLinkBlue);
    } else if (IsNamed(control, L"vLayoutZNJF13")) {
        if (DuiLib::CControlUI* search = SubControl(control, L"btnZNJFOK")) {
            search->SetBorderColor(kSearchResting);
        }
    }
}

}  // namespace

void HistoryCellHover::UpdateHistoryCell(DuiLib::CControlUI* control) {
    const bool itself = IsNamed(control, kCell);
    DuiLib::CControlUI* cell = itself ? control : control->GetParent();
    if (!IsNamed(cell, kCell)) {
        return;
    }
    if (cell == cell_) {
        // Back on the remembered cell's own area the look stays as it is;
        // on one of its children it is hovered again.
        if (!itself) {
            CellLook(cell, true);
        }
        return;
    }
    // The picture's border goes with the cell's own area; a child of the
    // cell sets the cell's border instead.
    if (cell_) {
        CellLook(cell_, false);
        SetBorderSize(itself ? SubControl(cell_, kCellPicture) : cell_, 1);
    }
    cell_ = cell;
    CellLook(cell, true);
    SetBorderSize(itself ? SubControl(cell, kCellPicture) : cell, 1);
}

void HistoryCellHover::OnPointerOver(const ControlRegion& region, DuiLib::CControlUI* control) {
    if (!region.Holds(cell_)) {
        cell_ = nullptr;
    }
    if (!control) {
        return;
    }
    UpdateHistoryCell(control);
    if (IsNamed(control, L"layoutZNJFvideo")) {
        RestEveryCell(control);
    }
    UpdateCardAndSearch(control);
}
