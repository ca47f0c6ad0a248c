/*
 * Finds the main window's skin controls by name and hands out the regions that features work in.
 * Find stores the controls in the struct's fields, so the region getters and SelectQuickbarItem
 * read only null until it has run. HomeListRegion instead looks up both navigators through the
 * manager on each call. That region also needs m_MsctPage, which Find does not fill.
 */
#include "desk/mainwnd/main_frame_controls.h"

#include "desk/ui/find_controls.h"

void MainFrameControls::Find(DuiLib::CPaintManagerUI& manager) {
    FindControls(manager, {
                              {L"layout_browser", &m_BrowserArea},
                              {L"TopNavigator", &m_TopNavigator},
                              {L"RightNavigator", &m_RightNavigator},
                              {L"mainchildlayout", &m_MainChildLayout},
                              {L"layoutSY", &m_LayoutSY},
                              {L"layoutXT", &m_LayoutXT},
                              {L"RetrievalDialog", &m_RetrievalDialog},
                              {L"MXHJTopLayout", &m_MxhjTop},
                              {L"layoutZNJF", &m_ZnjfArea},
                              {L"ButtonLoginOutsidePic", &m_LoginOutsidePic},
                              {L"VerticalLayoutLogin", &m_MemberArea},
                              {L"VerticalLayoutLogOut", &m_SignedOutArea},
                          });
    // These three controls are looked up one by one instead of through FindControls; a name the
    // skin lacks leaves its field null.
    m_ExceptTop = static_cast<DuiLib::CContainerUI*>(manager.FindControl(L"layoutExceptTop"));
    m_ProgressCtl = static_cast<DuiLib::CProgressUI*>(manager.FindControl(L"progress"));
    m_Quickbar = manager.GetOptionGroup(L"quickbar");
}

ControlRegion MainFrameControls::HomeListRegion(DuiLib::CPaintManagerUI& manager) const {
    // The province strip stands in the famous-teacher page, which the
    // window builds with its controls.
    const ControlRegion teacher_page{m_MsctPage};
    return ControlRegion{manager.FindControl(L"TopNavigator"),
                         manager.FindControl(L"RightNavigator"),
                         teacher_page.Find(L"msctProvinceBar")};
}

ControlRegion MainFrameControls::FamousSchoolRegion() const {
    return ControlRegion({m_MxhjTop}, m_ExceptTop);
}

ControlRegion MainFrameControls::CodeSearchRegion() const {
    return ControlRegion({m_ZnjfArea}, m_ExceptTop);
}

ControlRegion MainFrameControls::MemberArea() const {
    return ControlRegion{m_MemberArea, m_SignedOutArea};
}

bool MainFrameControls::SelectQuickbarItem(int index, int unselect) {
    // With five tabs, index 5 or -1 fails here and nothing is changed.
    if (!m_Quickbar || index < 0 || index >= m_Quickbar->GetSize()) {
        return false;
    }
    // An unselect outside the group, such as the default -1, is skipped without failing the call.
    if (unselect >= 0 && unselect < m_Quickbar->GetSize()) {
        static_cast<DuiLib::COptionUI*>(m_Quickbar->GetAt(unselect))->Selected(false);
    }
    auto* item = static_cast<DuiLib::COptionUI*>(m_Quickbar->GetAt(index));
    item->Selected(true);
    item->Invalidate();
    return true;
}
