#include "desk/pages/native_pages.h"

void MainNativePages::OnFamousSchoolTab(NativePageArea& frame) {
    if (m_Famous) {
        m_Famous->OnTab(frame);
    }
}

void MainNativePages::ShowCodeSearchPage(NativePageArea& frame) {
    if (m_Search) {
        m_Search->ShowPage(frame);
    }
}

void MainNativePages::ReloadForUser(NativePageArea& frame) {
    if (m_Famous) {
        m_Famous->ReloadForUser(frame);
    }
    if (m_Search) {
        m_Search->ReloadForUser(frame);
    }
}

bool MainNativePages::OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    return (m_Famous && m_Famous->OnPageClick(frame, click)) ||
           (m_Search && m_Search->OnPageClick(frame, click));
}

void MainNativePages::AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    if (m_Famous) {
        m_Famous->AfterClick(frame, click);
    }
}

void MainNativePages::OnAreaButtonLostFocus(NativePageArea& frame) {
    if (m_Famous) {
        m_Famous->OnAreaButtonLostFocus(frame);
    }
}

void MainNativePages::OnRecommendedSchool(NativePageArea& frame, int school_id) {
    if (m_Famous) {
        m_Famous->OnRecommendedSchool(frame, school_id);
    }
}

void MainNativePages::OnProvinceChosen(NativePageArea& frame, const std::wstring& province) {
    if (m_Famous) {
        m_Famous->OnProvinceChosen(frame, province);
    }
}

void MainNativePages::ReloadSearchHistory(NativePageArea& frame) {
    if (m_Search) {
        m_Search->ReloadSearchHistory(frame);
    }
}

void MainNativePages::ShowVideoList(NativePageArea& frame, int option) {
    if (m_Search) {
        m_Search->ShowVideoList(frame, option);
    }
}

void MainNativePages::OnAreaShown(NativePageArea& frame, int area) {
    if (m_Famous) {
        m_Famous->OnAreaShown(frame, area);
    }
    if (m_Search) {
        m_Search->OnAreaShown(frame, area);
    }
}

void MainNativePages::OnSizeChanged(NativePageArea& frame, const std::wstring& control) {
    if (m_Search) {
        m_Search->OnSizeChanged(frame, control);
    }
}

win::HWND MainNativePages::SubjectChooser() const {
    return m_Search ? m_Search->SubjectChooser() : nullptr;
}

void MainNativePages::RouteMessages(MessageRoutes& routes, NativePageArea& window) {
    NativePages::RouteMessages(routes, window);
    if (m_Famous) {
        m_Famous->RouteMessages(routes, window);
    }
    const MainWindowRefTo<NativePageArea> frame(window);
    // The pages are views: they reload with the member's region in force.
    m_SignInWatch =
        window.Account().Listen(SessionStage::kViews, [this, frame](SessionChange change) {
            if (NativePageArea* area = frame.Get()) {
                OnSessionChange(*area, change);
            }
        });
}

void MainNativePages::OnSessionChange(NativePageArea& frame, SessionChange change) {
    if (change == SessionChange::kSignedIn) {
        ReloadForUser(frame);
        return;
    }
    // The member who went leaves no video view, history or answer-detail
    // window behind: the section's tab would bring them back to whoever uses
    // the window signed out, and the next member would find them.
    if (change == SessionChange::kSignedOut && m_Search) {
        m_Search->ReloadForUser(frame);
    }
}
