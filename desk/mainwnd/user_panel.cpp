// The caption's member area the window lays out itself and the account
// windows hand over: where the member's picture stands and the school
// level's button and tabs. What the panel shows of the member, shown and
// hidden as the session changes, is the user panel's own (desk/pages/panel).

#include "desk/mainwnd/main_frame.h"

bool MainFrame::MemberPicturePlace(win::RECT& place) {
    DuiLib::CControlUI* picture = m_PaintManager.FindControl(L"ButtonLoginPic");
    if (!picture) {
        return false;
    }
    const DuiLib::RECT pos = picture->GetPos();
    place = win::RECT{pos.left, pos.top, pos.right, pos.bottom};
    return true;
}

void MainFrame::ShowSchoolLevel(int level) {
    const bool senior = level == 2;
    if (DuiLib::CControlUI* button = m_PaintManager.FindControl(L"educationSelbtn")) {
        button->SetText(senior ? L"高中版" : L"初中版");
    }
    // The junior level has no home, question-picking or famous-school
    // sections: the code-search tab moves up beside the famous-teacher one.
    if (DuiLib::CControlUI* znjf = m_PaintManager.FindControl(L"znjf")) {
        znjf->SetFixedXY(senior ? 349 : 91, 4);
    }
    for (const wchar_t* name : {L"sy", L"tx", L"mxhj"}) {
        if (DuiLib::CControlUI* tab = m_PaintManager.FindControl(name)) {
            tab->SetVisible(senior);
        }
    }
}
