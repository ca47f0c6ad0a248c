/*
 * Forwards the main window's native-page calls to the famous-school and code-search sections,
 * skipping a section whose pointer is null. It also routes the window messages that carry province
 * and subject choices. Some calls go to both sections and some to only one; clicks are offered to
 * the famous-school section first. RouteMessages also subscribes to the account's session changes
 * through a window reference that is checked on each change, so a change that arrives when Get
 * finds no window is skipped.
 */
#include "desk/pages/native_pages.h"

#include <memory>
#include <string>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"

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
    // The famous-school section reloads before code search.
    if (m_Famous) {
        m_Famous->ReloadForUser(frame);
    }
    if (m_Search) {
        m_Search->ReloadForUser(frame);
    }
}

bool MainNativePages::OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    // Evaluation stops early: once the famous-school section claims the click, code search never
    // sees it.
    return (m_Famous && m_Famous->OnPageClick(frame, click)) ||
           (m_Search && m_Search->OnPageClick(frame, click));
}

void MainNativePages::AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    // Only the famous-school section hears of every click.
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
    // Both sections are told, famous-school first, so each can show or hide its own page for the
    // area.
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

void MainNativePages::OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
    if (m_Famous) {
        m_Famous->OnPointerOver(frame, control);
    }
    if (m_Search) {
        m_Search->OnPointerOver(frame, control);
    }
}

win::HWND MainNativePages::SubjectChooser() const {
    // Null when there is no code-search section.
    return m_Search ? m_Search->SubjectChooser() : nullptr;
}

void RouteNativePageMessages(MessageRoutes& routes, NativePages& pages, NativePageArea& area) {
    routes.RouteWindowMessage(
        WM_MRDK_PROVINCE_CHOSEN, [&pages, &area](MainWindowHost&, win::WPARAM key, win::LPARAM) {
            // The name is taken out by its key into a unique_ptr held here. A key with nothing
            // behind it gives null, and the choice is dropped with a warning.
            std::unique_ptr<std::wstring> province = TakePayload<std::wstring>(key);
            if (!province) {
                LogWarn(GetLogger(L"MirelDesk"), L"refused a province choice");
                return;
            }
            pages.OnProvinceChosen(area, *province);
        });
    routes.RouteWindowMessage(WM_MRDK_ZNJF_SUBJECT_CHOSEN,
                              [&pages, &area](MainWindowHost&, win::WPARAM, win::LPARAM option) {
                                  // The option arrives in LPARAM and is narrowed to int.
                                  pages.ShowVideoList(area, static_cast<int>(option));
                              });
}

void MainNativePages::RouteMessages(MessageRoutes& routes, NativePageArea& window) {
    // The shared message rows are added before the famous-school section's own rows.
    RouteNativePageMessages(routes, *this, window);
    if (m_Famous) {
        m_Famous->RouteMessages(routes, window);
    }
    const MainWindowRefTo<NativePageArea> frame(window);
    // The pages are views: they reload with the member's region in force.
    m_SignInWatch =
        window.Account().Listen(SessionStage::kViews, [this, frame](SessionChange change) {
            // The window is looked up on each change rather than held directly; a null result
            // skips the change.
            if (NativePageArea* area = frame.Get()) {
                OnSessionChange(*area, change);
            }
        });
}

void MainNativePages::OnSessionChange(NativePageArea& frame, SessionChange change) {
    // A sign-in reloads both sections. Any change other than signing in or out does nothing.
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
