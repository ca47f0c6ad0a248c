// The messages the window's parts take themselves (desk/shell/message_routes.h):
// each part the window is given routes its window messages and adds its page
// rows here, anew whenever the parts change, so that nothing routed outlives
// the part that handles it.

#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"

bool MainFrame::RouteWindowMessage(win::UINT message, WindowMessageHandler handler) {
    if (message < win::WM_USER || !handler) {
        return false;
    }
    return m_WindowRoutes.emplace(message, std::move(handler)).second;
}

void MainFrame::AddPageRows(PageRows rows) {
    if (rows) {
        rows(m_FeatureRows);
    }
}

void MainFrame::RoutePartMessages() {
    m_WindowRoutes.clear();
    m_FeatureRows = PageMessageTable();
    // The parts follow the session too: the overlay goes before they hear
    // of a sign-in, the sections follow after them.
    m_OverlayWatch = m_Account.Listen([this](SessionChange change) {
        if (change == SessionChange::kSignedIn) {
            HideDisableWnd();
        }
    });
    RouteReturnUrl();
    const MainFrameParts& parts = m_Parts;
    if (parts.accounts) {
        parts.accounts->RouteMessages(*this, *this);
    }
    if (parts.lists) {
        parts.lists->RouteMessages(*this, *this);
    }
    if (parts.panel) {
        parts.panel->FollowWindow(*this, *this);
    }
    if (parts.recorder) {
        parts.recorder->RouteMessages(*this, *this);
    }
    if (parts.pages) {
        parts.pages->RouteMessages(*this, *this);
    }
    if (parts.transfers) {
        parts.transfers->RouteMessages(*this, *this);
    }
    if (parts.video) {
        parts.video->RouteMessages(*this, *this);
    }
    m_SectionsWatch = m_Account.Listen([this](SessionChange change) { OnSessionChange(change); });
}

bool MainFrame::RunRoutedMessage(DuiLib::UINT message, DuiLib::WPARAM wParam,
                                 DuiLib::LPARAM lParam) {
    auto route = m_WindowRoutes.find(message);
    if (route == m_WindowRoutes.end()) {
        return false;
    }
    // A copy: the handler may give the window other parts.
    const WindowMessageHandler handler = route->second;
    handler(*this, wParam, lParam);
    return true;
}
