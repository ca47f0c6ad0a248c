/*
 * Fills and resets combos from a ComboList. Both functions drop every current row and add one list
 * label element per text: FillComboList adds the entries and sizes the drop-down to them, while
 * ResetComboList adds the placeholder alone.
 */
#include "desk/ui/combo_list.h"

using namespace DuiLib;

namespace {

void AddEntry(CComboUI& combo, const wchar_t* text) {
    auto* entry = new CListLabelElementUI();
    entry->SetText(text);
    combo.Add(entry);
}

}  // namespace

void FillComboList(CComboUI* combo, const ComboList& list, int drop_margin, bool keep_choice) {
    if (!combo)
        return;
    // Read before RemoveAll, which clears the selection.
    const int chosen = combo->GetCurSel();
    combo->RemoveAll();
    for (const wchar_t* entry : list.entries) AddEntry(*combo, entry);
    const int rows = static_cast<int>(list.entries.size());
    // E.g. 3 entries with a margin of 10 give a drop-down 130 wide and 10 + 30 * 3 = 100 high.
    combo->SetDropBoxSize(SIZE{kComboDropWidth, drop_margin + kComboRowHeight * rows});
    combo->SetToolTip(list.tooltip);
    if (keep_choice && chosen >= 0 && chosen < rows)
        combo->SelectItem(chosen, false);
}

void ResetComboList(CComboUI* combo, CControlUI* label, const ComboList& list) {
    if (label)
        label->SetText(list.placeholder);
    if (!combo)
        return;
    combo->RemoveAll();
    AddEntry(*combo, list.placeholder);
    combo->SetToolTip(list.tooltip);
}
