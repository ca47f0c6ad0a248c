#pragma once

// A combo that offers one list of a form (a sign-up's grade, school stage or
// subject): the list's entries, or its placeholder alone while the list
// waits for a choice made elsewhere (the subjects wait for the stage).

#include <vector>

#include "platform/duilib/ui_lib.h"

struct ComboList {
    std::vector<const wchar_t*> entries;
    // The combo's tooltip, and what it and the label over it show while
    // nothing is chosen.
    const wchar_t* tooltip = L"";
    const wchar_t* placeholder = L"";
};

// Each row of the drop-down is this high; the drop-down is this wide.
inline constexpr int kComboRowHeight = 30;
inline constexpr int kComboDropWidth = 130;

// The list's entries, each a list label element, in place of the combo's;
// the drop-down `drop_margin` + one row per entry high; the tooltip. With
// `keep_choice`, the index chosen before, when the list has it, is chosen
// again without the focus, which runs the form's item-select as any choice
// does.
void FillComboList(DuiLib::CComboUI* combo, const ComboList& list, int drop_margin,
                   bool keep_choice);
// The combo holds the placeholder alone, nothing chosen, with the tooltip;
// the label over it shows the placeholder.
void ResetComboList(DuiLib::CComboUI* combo, DuiLib::CControlUI* label, const ComboList& list);
