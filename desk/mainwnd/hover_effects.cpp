#include "desk/mainwnd/hover_effects.h"

#include <initializer_list>

namespace {

constexpr wchar_t kTile[] = L"VerticalLayoutSchoolMXHJ";
constexpr wchar_t kCell[] = L"vLayoutZNJFhistory";
constexpr wchar_t kCellShade[] = L"vLayoutZNJFtransparent";
constexpr wchar_t kCellPicture[] = L"btnZNJFShPic";
constexpr const wchar_t* kCellTexts[] = {L"TextZNJFBookName", L"TextZNJFProNane", L"TextZNJFDis"};

// Colours carry an opaque alpha: the kit draws lines with their alpha.
constexpr DuiLib::DWORD kTileHot = 0xFFFCA717;
constexpr DuiLib::DWORD kTilePlain = 0xFFE1E1E1;
constexpr DuiLib::DWORD kCellText = 0xFF1E1E1E;
constexpr DuiLib::DWORD kCellTextResting = 0xFF969696;
constexpr DuiLib::DWORD kCellPictureBorder = 0xFFD6D6D6;
constexpr DuiLib::DWORD kLinkBlue = 0xFF0489D5;
constexpr DuiLib::DWORD kSearchResting = 0xFFD2D2D2;

constexpr int kLinkFontHot = 5;
constexpr int kLinkFontResting = 2;

struct HotPictures {
    const wchar_t* name;
    const wchar_t* hover;
    const wchar_t* resting;
};

// The caption pictures are strips of 29 x 24 cells (normal, hot, pushed),
// drawn where the skin draws them.
constexpr HotPictures kHotPictures[] = {
    {L"sy", L"mainWnd/toolbar_hover.png", L"mainWnd/toolbar_normal.png"},
    {L"tx", L"mainWnd/toolbar_hover.png", L"mainWnd/toolbar_normal.png"},
    {L"msct", L"mainWnd/toolbar_hover.png", L"mainWnd/toolbar_normal.png"},
    {L"mxhj", L"mainWnd/toolbar_hover.png", L"mainWnd/toolbar_normal.png"},
    {L"znjf", L"mainWnd/toolbar_hover.png", L"mainWnd/toolbar_normal.png"},
    {L"ButtonSwitchLogin", L"mainWnd/loginchangeuser.png", L"mainWnd/loginchangeuserhover.png"},
    {L"closebtn", L"file='mainWnd/sys_dlg_close.png' source='29,0,58,24' dest='6,8,35,32'",
     L"file='mainWnd/sys_dlg_close.png' source='0,0,29,24' dest='6,8,35,32'"},
    {L"fdbkbtn", L"file='mainWnd/sys_dlg_feed.png' source='29,0,58,24' dest='6,8,35,32'",
     L"file='mainWnd/sys_dlg_feed.png' source='0,0,29,24' dest='6,8,35,32'"},
    {L"minbtn", L"file='mainWnd/sys_dlg_min.png' source='29,0,58,24' dest='6,8,35,32'",
     L"file='mainWnd/sys_dlg_min.png' source='0,0,29,24' dest='6,8,35,32'"},
    {L"maxbtn", L"file='mainWnd/sys_dlg_max.png' source='29,0,58,24' dest='6,8,35,32'",
     L"file='mainWnd/sys_dlg_max.png' source='0,0,29,24' dest='6,8,35,32'"},
    {L"restorebtn", L"file='mainWnd/sys_dlg_restore.png' source='29,0,58,24' dest='6,8,35,32'",
     L"file='mainWnd/sys_dlg_restore.png' source='0,0,29,24' dest='6,8,35,32'"},
};

const HotPictures* FindHotPictures(const std::wstring& control) {
    for (const HotPictures& pictures : kHotPictures) {
        if (control == pictures.name) {
            return &pictures;
        }
    }
    return nullptr;
}

bool Named(DuiLib::CControlUI* control, const wchar_t* name) {
    return control && control->GetName() == name;
}

DuiLib::CControlUI* Sub(DuiLib::CControlUI* control, const wchar_t* name) {
    auto* container =
        control ? static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container")) : nullptr;
    return container ? container->FindSubControl(name) : nullptr;
}

void SetTextColor(DuiLib::CControlUI* control, DuiLib::DWORD colour) {
    auto* label =
        control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
    if (label) {
        label->SetTextColor(colour);
    }
}

void SetFont(DuiLib::CControlUI* control, int font) {
    auto* label =
        control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
    if (label) {
        label->SetFont(font);
    }
}

void SetHotImage(DuiLib::CControlUI* control, const wchar_t* image) {
    auto* button =
        control ? static_cast<DuiLib::CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
    if (button) {
        button->SetHotImage(image);
    }
}

void SetBorderSize(DuiLib::CControlUI* control, int size) {
    if (control) {
        control->SetBorderSize(size);
    }
}

void CellLook(DuiLib::CControlUI* cell, bool hovered) {
    if (DuiLib::CControlUI* shade = Sub(cell, kCellShade)) {
        shade->SetVisible(!hovered);
    }
    if (!hovered) {
        if (DuiLib::CControlUI* picture = Sub(cell, kCellPicture)) {
            picture->SetBorderColor(kCellPictureBorder);
        }
    }
    for (const wchar_t* text : kCellTexts) {
        SetTextColor(Sub(cell, text), hovered ? kCellText : kCellTextResting);
    }
}

// Whether each of the targets is still in the tree below the root.
void MarkInTree(DuiLib::CControlUI* node, std::initializer_list<DuiLib::CControlUI**> targets,
                bool* found) {
    size_t i = 0;
    for (DuiLib::CControlUI** target : targets) {
        found[i++] |= *target == node;
    }
    auto* container = static_cast<DuiLib::CContainerUI*>(node->GetInterface(L"Container"));
    if (!container) {
        return;
    }
    for (int k = 0; k < container->GetCount(); ++k) {
        MarkInTree(container->GetItemAt(k), targets, found);
    }
}

}  // namespace

std::wstring HoverHotImage(const std::wstring& control) {
    const HotPictures* pictures = FindHotPictures(control);
    return pictures ? pictures->hover : L"";
}

std::wstring RestingHotImage(const std::wstring& control) {
    const HotPictures* pictures = FindHotPictures(control);
    return pictures ? pictures->resting : L"";
}

void MainFrameHover::ForgetRemoved(DuiLib::CControlUI* root) {
    bool found[3] = {false, false, false};
    if (root) {
        MarkInTree(root, {&link_, &tile_, &cell_}, found);
    }
    DuiLib::CControlUI** remembered[3] = {&link_, &tile_, &cell_};
    for (int i = 0; i < 3; ++i) {
        if (!found[i]) {
            *remembered[i] = nullptr;
        }
    }
}

void MainFrameHover::UpdateLinkFont(DuiLib::CControlUI* control) {
    if (Named(control, L"schoolInfoComBtn") || Named(control, L"registerBtn")) {
        link_ = control;
        SetFont(control, kLinkFontHot);
    } else if (link_) {
        SetFont(link_, kLinkFontResting);
    }
}

void MainFrameHover::Highlight(DuiLib::CControlUI* tile) {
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

bool MainFrameHover::UpdateTile(DuiLib::CControlUI* control) {
    if (Named(control, kTile)) {
        Highlight(control);
        return true;
    }
    DuiLib::CControlUI* parent = control->GetParent();
    if (!parent) {
        return false;
    }
    if (Named(parent, kTile)) {
        Highlight(parent);
    }
    DuiLib::CControlUI* grandparent = parent->GetParent();
    if (Named(grandparent, kTile)) {
        Highlight(grandparent);
    }
    DuiLib::CControlUI* great = grandparent ? grandparent->GetParent() : nullptr;
    if (Named(great, kTile)) {
        Highlight(great);
    }
    return true;
}

void MainFrameHover::UpdateHistoryCell(DuiLib::CControlUI* control) {
    const bool itself = Named(control, kCell);
    DuiLib::CControlUI* cell = itself ? control : control->GetParent();
    if (!Named(cell, kCell)) {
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
        SetBorderSize(itself ? Sub(cell_, kCellPicture) : cell_, 1);
    }
    cell_ = cell;
    CellLook(cell, true);
    SetBorderSize(itself ? Sub(cell, kCellPicture) : cell, 1);
}

bool MainFrameHover::OnMouseMove(const Frame& frame, win::POINT at, std::wstring* control_name) {
    ForgetRemoved(frame.manager->GetRoot());
    DuiLib::CControlUI* c = frame.manager->FindControl(at);
    if (control_name) {
        *control_name = c ? c->GetName().GetData() : L"";
    }
    UpdateLinkFont(c);
    if (!c) {
        return false;
    }
    if (!Named(c, L"ButtonLoginPic") && !Named(c, L"ButtonLoginOutsidePic") &&
        !frame.outside_picture_hot && frame.outside_picture) {
        frame.outside_picture->SetBkImage(L"mainWnd/outsideimg.png");
    }
    if (!UpdateTile(c)) {
        return false;
    }
    UpdateHistoryCell(c);
    if (Named(c, L"layoutZNJFvideo")) {
        auto* list = static_cast<DuiLib::CContainerUI*>(c->GetInterface(L"Container"));
        for (int i = 0; list && i < list->GetCount(); ++i) {
            DuiLib::CControlUI* cell = list->GetItemAt(i);
            if (Named(cell, kCell) && cell->IsVisible()) {
                CellLook(cell, false);
            }
        }
    }
    DuiLib::CControlUI* parent = c->GetParent();
    if (Named(c, L"layoutZNJFsbook")) {
        SetTextColor(Sub(c, L"TextZNJFxzst"), 0);
        SetTextColor(Sub(c, L"TextZNJFdao"), 0);
    } else if (Named(c, L"TextZNJFxzst") || Named(c, L"TextZNJFdao") ||
               Named(c, L"TextZNJFQusNum")) {
        SetTextColor(Sub(parent, L"TextZNJFxzst"), kLinkBlue);
        SetTextColor(Sub(parent, L"TextZNJFdao"), kLinkBlue);
    }
    if (Named(c, L"btnZNJFOK")) {
        c->SetBorderColor(kLinkBlue);
    } else if (Named(c, L"vLayoutZNJF13")) {
        if (DuiLib::CControlUI* search = Sub(c, L"btnZNJFOK")) {
            search->SetBorderColor(kSearchResting);
        }
    }
    if (const HotPictures* pictures = FindHotPictures(c->GetName().GetData())) {
        SetHotImage(c, pictures->hover);
    }
    return true;
}

void MainFrameHover::OnMouseLeave(DuiLib::CPaintManagerUI& manager) {
    for (const HotPictures& pictures : kHotPictures) {
        SetHotImage(manager.FindControl(pictures.name), pictures.resting);
    }
}
