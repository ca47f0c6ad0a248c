#pragma once

// The main window's hover feedback beyond the skin's own hot states: the
// font of the two link buttons, the famous-school tile under the pointer,
// the code-search history cells, book card and search button, the hot
// pictures of the section tabs, the switch-user button and the caption
// buttons, and those pictures put back when the pointer leaves the window.
//
// The remembered controls (link button, tile, history cell) are borrowed
// from the window's tree; one that has left the tree (its list was
// rebuilt) is forgotten before it is touched again.

#include <string>

#include "platform/duilib/ui_lib.h"

class MainFrameHover {
public:
    struct Frame {
        DuiLib::CPaintManagerUI* manager = nullptr;
        // The personal-centre picture button ("ButtonLoginOutsidePic"),
        // may be null, and whether its hover picture is kept (the personal
        // centre is current).
        DuiLib::CControlUI* outside_picture = nullptr;
        bool outside_picture_hot = false;
    };

    // One pointer move at the client point. The name of the control under
    // the pointer goes to `control` (empty when none). False when the move
    // ends here and goes no further (no control under the pointer, or a
    // control without a parent: the skin's root).
    bool OnMouseMove(const Frame& frame, win::POINT at, std::wstring* control);
    // The pointer left the window: the hot pictures go back to their resting
    // look.
    void OnMouseLeave(DuiLib::CPaintManagerUI& manager);

    DuiLib::CControlUI* LinkButton() const { return link_; }
    DuiLib::CControlUI* Tile() const { return tile_; }
    DuiLib::CControlUI* HistoryCell() const { return cell_; }

private:
    void ForgetRemoved(DuiLib::CControlUI* root);
    void UpdateLinkFont(DuiLib::CControlUI* control);
    // False when the pass ends at the tile test (a control without parent).
    bool UpdateTile(DuiLib::CControlUI* control);
    void Highlight(DuiLib::CControlUI* tile);
    void UpdateHistoryCell(DuiLib::CControlUI* control);

    DuiLib::CControlUI* link_ = nullptr;
    DuiLib::CControlUI* tile_ = nullptr;
    DuiLib::CControlUI* cell_ = nullptr;
};

// The hot picture a control of the main window takes under the pointer
// (the section tabs "sy" to "znjf", "ButtonSwitchLogin", the caption
// buttons), and the one it takes back when the pointer leaves; empty for
// other names.
std::wstring HoverHotImage(const std::wstring& control);
std::wstring RestingHotImage(const std::wstring& control);
