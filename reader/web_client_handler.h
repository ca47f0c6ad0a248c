#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cef/cef_client.h"
#include "platform/win/ui/types.h"
#include "reader/document/question_entry.h"
#include "reader/document_choice.h"

namespace mirel::reader {

// Sent (wParam 0, lParam the browser's window) to the main window when its
// browser exists.
constexpr win::UINT WM_MRDK_MAIN_BROWSER_CREATED = 5122;

// Loading this address makes the client build the document page; the page is
// then shown under the second one. Neither host exists anywhere, and they
// differ so that showing the page does not start another build.
inline constexpr char kPageTriggerUrl[] = "http://mirelreader.invalid/open";
inline constexpr char kPageUrl[] = "http://mirelreader.invalid/paper.html";

// The client of the reader's one browser: builds and shows the document page
// in place of the trigger address, keeps the last good page for documents
// that cannot be shown, empties the page's context menu and ends the
// program's loop when the browser closes.
//
// The page holds the document's own HTML, and with scripts off its markup
// can still navigate: a refresh, a link, a form, a frame. None of that may
// take the program's page away or start a build: the main frame navigates
// only to the trigger address, only when the program asked for it
// (RequestPage), once for each request; every other navigation, of any frame,
// is refused, and no window is opened. What the page fetches besides is
// limited by its own policy (page_policy.h).
class WebClientHandler : public CefClient,
                         public CefLifeSpanHandler,
                         public CefRequestHandler,
                         public CefContextMenuHandler {
public:
    // The page is built from the window's document choice.
    explicit WebClientHandler(std::shared_ptr<const DocumentChoice> document);

    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    // Refused: a document's link or form never opens a window.
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // UI thread: lets the main frame go to the trigger address when the
    // program asked for a page and has not had it yet; refuses everything
    // else.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool is_redirect) override;
    // IO thread: builds the page for a trigger request that OnBeforeBrowse
    // let through; cancels any other.
    bool OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request) override;

    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id,
                              cef_event_flags_t event_flags) override;

    // The first browser made with this client, while it is open.
    CefRefPtr<CefBrowser> GetBrowser();
    // UI thread: asks for a new build of the page (the trigger address in the
    // main frame). Nothing without a browser.
    void RequestPage();
    // UI thread, once the page built for that document and answers flag was
    // handed to the browser: asks again when either changed meanwhile, and
    // forgets a request still open when neither did.
    void AfterPageShown(const std::wstring& path, int answers);
    void SetMainWindow(win::HWND hwnd) { m_hMainWnd = hwnd; }

    // 0: answers hidden (collected in the answer sheet), 1: shown in place.
    int GetAnswersFlag() const { return m_AnswersFlag; }
    void SetAnswersFlag(int flag) { m_AnswersFlag = flag; }

    // Whether the last build could be shown, and the last page that could.
    bool GetLastResult() const;
    std::string GetLastPage() const;

private:
    const std::shared_ptr<const DocumentChoice> m_Document;  // any thread
    std::atomic<int> m_AnswersFlag{0};
    bool m_PageRequested = false;          // UI thread
    std::atomic<int> m_ApprovedBuilds{0};  // let through on the UI thread, built on the IO thread
    mutable std::mutex m_PageLock;         // the build runs on the IO thread
    bool m_LastResult = false;
    std::string m_LastPage;
    CefRefPtr<CefBrowser> m_Browser;  // UI thread
    win::HWND m_hMainWnd = nullptr;
    QuestionEntryList m_Entries;  // the page being built (IO thread)

    IMPLEMENT_REFCOUNTING(WebClientHandler);
};

}  // namespace mirel::reader
