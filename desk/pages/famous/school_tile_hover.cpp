/*
 * Moves a border highlight onto the famous-school tile under the pointer. OnPointerOver finds the
 * tile from the hovered control or one of its ancestors, and Highlight repaints the old tile plain
 * and the new one hot. The remembered tile_ is dropped, without being touched, once the region no
 * longer holds it.
 */
#include "desk/pages/famous/school_tile_hover.h"

#include "desk/ui/control_look.h"

namespace {

constexpr wchar_t kTile[] = L"VerticalLayoutSchoolMXHJ";

// Colours carry an opaque alpha: the kit draws lines with their alpha.
constexpr DuiLib::DWORD kTileHot = 0xFFFCA717;
constexpr DuiLib::DWORD kTilePlain = 0xFFE1E1E1;

}  // namespace

void SchoolTileHover::Highlight(DuiLib::CControlUI* tile) {
    // The same tile again repaints nothing, so repeated moves over one tile do no work.
    if (tile == tile_) {
        return;
    }
    if (tile_) {
        tile_->SetBorderColor(kTilePlain);
        tile_->SetBorderSize(1);
    }
    tile_ = tile;
    tile->SetBorderColor(kTileHot);
    tile->SetBorderSize(2);
}

void SchoolTileHover::OnPointerOver(const ControlRegion& region, DuiLib::CControlUI* control) {
    // Forgetting first keeps Highlight from repainting a control that has left the region.
    if (!region.Holds(tile_)) {
        tile_ = nullptr;
    }
    if (IsNamed(control, kTile)) {
        Highlight(control);
        return;
    }
    DuiLib::CControlUI* parent = control ? control->GetParent() : nullptr;
    if (!parent) {
        return;
    }
    // Every level is tried in turn, so when more than one ancestor has the tile's name, the
    // highest match ends up highlighted.
    if (IsNamed(parent, kTile)) {
        Highlight(parent);
    }
    DuiLib::CControlUI* grandparent = parent->GetParent();
    if (IsNamed(grandparent, kTile)) {
        Highlight(grandparent);
    }
    DuiLib::CControlUI* great = grandparent ? grandparent->GetParent() : nullptr;
    if (IsNamed(great, kTile)) {
        Highlight(great);
    }
}
