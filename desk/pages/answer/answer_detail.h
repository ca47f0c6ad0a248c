#pragma once

// The answer-detail window ("ZNJFAnserDetail"): a small pop-up over the main
// window whose one browser shows the question's answer and explanations as a
// page the program builds. The service's texts go into that page only
// through SanitizeServiceHtml, and the browser runs no script at all, so
// neither a text of the service nor anything it loads can reach the
// program's page bridge.
//
// The browser is created at InitWindow and reports itself with
// WM_MRDK_POPUP_BROWSER_CREATED; RenderAnswerHtml before that finds no
// browser and the page is loaded then. The object deletes itself once its
// window is gone; `closed` tells its keeper first, once.

#include <functional>
#include <string>
#include <vector>

#include "desk/browser/answer_client.h"
#include "desk/pages/answer/answer_records.h"
#include "desk/ui/browser_popup_wnd.h"
#include "platform/duilib/ui_lib.h"

class CZNJFAnswerDetail : public BrowserPopupWnd {
public:
    // `serviceRoot`: the root the service's picture paths are taken from.
    // `closed`: the window is closing (or gone); called once.
    CZNJFAnswerDetail(std::string serviceRoot, std::function<void()> closed);
    ~CZNJFAnswerDetail() override;

    // Creates the window hidden over `parent`, centred on it. Null when it
    // could not be made (the object is then the caller's to delete).
    DuiLib::HWND CreateDetailWnd(DuiLib::HWND parent);
    // Builds the page from answers and sections and loads it into the
    // browser, placed over the layout; nothing more before the browser
    // exists.
    void RenderAnswerHtml();
    // Tells the keeper and closes the window (result 1).
    void CloseDetail() { ClosePopup(); }

    std::vector<ZnjfAnswerItem> answers;
    std::vector<ZnjfAnswerSection> sections;

    // The browser's client (tests reach its browser).
    CefRefPtr<CZNJFAnswerBroswerClient> Client() const { return client; }
    // The page text last loaded (empty before the first load).
    const std::string& LoadedPage() const { return m_LoadedPage; }
    // How often a page was loaded into the browser.
    int PageLoads() const { return m_PageLoads; }

    DuiLib::LPCTSTR GetWindowClassName() const override;

protected:
    DuiLib::CDuiString GetSkinFile() override;
    void CreatePopupBrowser() override;
    void OnBrowserCreated(DuiLib::HWND browser) override;
    // The page again, over the layout's new place.
    void OnLayoutResized() override { RenderAnswerHtml(); }

private:
    std::string m_ServiceRoot;
    CefRefPtr<CZNJFAnswerBroswerClient> client;
    std::string m_LoadedPage;
    int m_PageLoads = 0;
};
