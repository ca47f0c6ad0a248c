#pragma once

// The controls of the main window's skin that the window keeps at hand: the
// section tab strip, the browser area and the containers that the sections
// switch. Found once the skin is built; a control the skin lacks stays null
// and is skipped by its users. The window lends each feature the region of
// the skin that is the feature's (desk/shell/control_region.h) and finds
// nothing in it for the feature.

#include "desk/shell/control_region.h"
#include "platform/duilib/ui_lib.h"

struct MainFrameControls {
    // The option group "quickbar": the section tabs, by SectionKind.
    DuiLib::CStdPtrArray* m_Quickbar = nullptr;
    // "layout_browser": where the browsers lie.
    DuiLib::CControlUI* m_BrowserArea = nullptr;
    DuiLib::CControlUI* m_TopNavigator = nullptr;
    DuiLib::CControlUI* m_RightNavigator = nullptr;
    DuiLib::CControlUI* m_LayoutSY = nullptr;
    DuiLib::CControlUI* m_MainChildLayout = nullptr;
    DuiLib::CControlUI* m_LayoutXT = nullptr;
    DuiLib::CControlUI* m_RetrievalDialog = nullptr;
    // "layoutExceptTop": the native pages' container.
    DuiLib::CContainerUI* m_ExceptTop = nullptr;
    DuiLib::CControlUI* m_MxhjTop = nullptr;
    DuiLib::CControlUI* m_ZnjfArea = nullptr;
    DuiLib::CControlUI* m_LoginOutsidePic = nullptr;
    // "VerticalLayoutLogin" and "VerticalLayoutLogOut": the caption's
    // member area and its signed-out place, the user panel's.
    DuiLib::CControlUI* m_MemberArea = nullptr;
    DuiLib::CControlUI* m_SignedOutArea = nullptr;
    DuiLib::CProgressUI* m_ProgressCtl = nullptr;
    // The famous-teacher page (built at start-up).
    DuiLib::CControlUI* m_MsctPage = nullptr;

    // Finds the skin's controls above (not the native pages).
    void Find(DuiLib::CPaintManagerUI& manager);
    // The features' regions. The home lists' is looked up as it is lent:
    // the lists attach before the controls above are found.
    ControlRegion HomeListRegion(DuiLib::CPaintManagerUI& manager) const;
    ControlRegion FamousSchoolRegion() const;
    ControlRegion CodeSearchRegion() const;
    ControlRegion MemberArea() const;
    // Selects the quickbar item `index` and, when `unselect` is an item,
    // unselects that one; false when `index` is no item.
    bool SelectQuickbarItem(int index, int unselect = -1);
};
