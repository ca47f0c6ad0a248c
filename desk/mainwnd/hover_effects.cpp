/*
 * Gives named controls of the main window a hover picture and a resting picture, and applies them
 * as the pointer moves over the window and leaves it. OnMouseMove finds the control under the
 * point and reports its name. It hands that control, even null, to the member-area hook and puts
 * the outside picture back at rest where that applies. Past the skin's root it calls the pages
 * hook and sets the control's hover picture. OnMouseLeave restores every listed control, and both
 * paths and the two free functions read one table through FindHotPictures.
 */
#include "desk/mainwnd/hover_effects.h"

#include "desk/ui/control_look.h"

namespace {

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

// Linear, case-sensitive search: the first entry whose name matches wins, and a name not in the
// table gives null.
const HotPictures* FindHotPictures(const std::wstring& control) {
    for (const HotPictures& pictures : kHotPictures) {
        if (control == pictures.name) {
            return &pictures;
        }
    }
    return nullptr;
}

}  // namespace

std::wstring HoverHotImage(const std::wstring& control) {
    const HotPictures* pictures = FindHotPictures(control);
    // A name not in the table gives an empty string, never null.
    return pictures ? pictures->hover : L"";
}

std::wstring RestingHotImage(const std::wstring& control) {
    const HotPictures* pictures = FindHotPictures(control);
    return pictures ? pictures->resting : L"";
}

bool MainFrameHover::OnMouseMove(const Frame& frame, win::POINT at, std::wstring* control_name) {
    // Null where no control lies under the point; the name and the member-area hook still run
    // then, so the member area sees the pointer leave its controls.
    DuiLib::CControlUI* c = frame.manager->FindControl(at);
    if (control_name) {
        *control_name = c ? c->GetName().GetData() : L"";
    }
    if (frame.member_area) {
        frame.member_area(c);
    }
    if (!c) {
        return false;
    }
    // The outside picture rests only when the pointer is on neither login picture and the personal
    // centre is not current.
    if (!IsNamed(c, L"ButtonLoginPic") && !IsNamed(c, L"ButtonLoginOutsidePic") &&
        !frame.outside_picture_hot && frame.outside_picture) {
        frame.outside_picture->SetBkImage(L"mainWnd/outsideimg.png");
    }
    // A control without a parent is the skin's root: the move stops before the pages hook and the
    // hot pictures.
    if (!c->GetParent()) {
        return false;
    }
    if (frame.pages) {
        frame.pages(c);
    }
    // Names not in the table keep whatever hot look the skin gives them.
    if (const HotPictures* pictures = FindHotPictures(c->GetName().GetData())) {
        SetButtonHotImage(c, pictures->hover);
    }
    return true;
}

void MainFrameHover::OnMouseLeave(DuiLib::CPaintManagerUI& manager) {
    for (const HotPictures& pictures : kHotPictures) {
        // Every listed name is looked up again, so the reset does not depend on which control was
        // hovered last.
        SetButtonHotImage(manager.FindControl(pictures.name), pictures.resting);
    }
}
