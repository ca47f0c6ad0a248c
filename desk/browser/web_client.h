#pragma once

// The browser client of the main window: the main browser, the section tab
// browsers that the main window opens from it (OpenProgramPopup), and the
// special pop-ups (feedback form, answer detail, hidden video page). One
// instance for the whole run, made and owned by the main window, which hands
// it to what needs it. Its handlers run on the UI thread (the program's main
// thread).
//
// The main window reaches the section browsers through Sections() (the
// loaded, active and page-requested marks, the pending pop-up kind, the
// browsers by kind) and installs itself with SetOwner, under the client's
// lock.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "common/sysutil/desktop_opener.h"
#include "desk/browser/client_transfers.h"
#include "desk/browser/page_messages.h"
#include "desk/browser/page_transfer.h"
#include "desk/browser/section_navigator.h"
#include "desk/browser/section_state.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/page_add_bound.h"
#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_context_menu.h"
#include "platform/cef/cef_cookie.h"
#include "platform/cef/cef_download.h"

class DownloadList;
class DownloadPrompter;
class LoadWatchList;
class ModalTurns;
class UserSettings;

// What the client asks of the main window. The main window installs itself
// when it creates the client and withdraws before its object goes, so the
// handlers of browsers that are still closing never reach a main window
// that has gone.
class WebClientOwner {
public:
    // Shows the home (detection) section again, reloading its page.
    virtual void LoadHomePage() = 0;
    // Makes the browser of the kind current and loads the address into it,
    // opening that browser first when the kind has none; with `show`, that
    // browser alone of the section browsers is shown.
    virtual void NavigateTab(const std::wstring& url, int kind, bool show) = 0;
    // The folder the user chose in a page's folder chooser: the run's
    // download folder from now on, which the settings window's
    // download-path field follows.
    virtual void SetDownloadFolder(const std::wstring& folder) = 0;
    // The run's settings (borrowed): the download folder (sent to the
    // section pages; ends with "/") and where the pages' choices are kept.
    // Null: no download folder, and a page's choice lasts for the run only.
    virtual UserSettings* Settings() const { return nullptr; }
    // The main window's sections: the current one, which the client's
    // hand-over of a section page changes and its load reports name.
    virtual SectionNavigator& Navigator() = 0;

protected:
    ~WebClientOwner() = default;
};

class WebClient : public CefClient,
                  public CefLifeSpanHandler,
                  public CefLoadHandler,
                  public CefRequestHandler,
                  public CefRenderHandler,
                  public CefContextMenuHandler,
                  public CefCompletionHandler,
                  public CefDragHandler,
                  public CefCookieVisitor,
                  public CefDownloadHandler {
public:
    // `load_watches` (borrowed, may be null: no load is watched) is the
    // watch over the section pages' loads, which the client ends as pages
    // load; its owner keeps it until every browser of the client has
    // closed.
    explicit WebClient(LoadWatchList* load_watches = nullptr);

    // The start address: the "url" switch of the command line when it has a
    // value, else the home detector page of the service.
    std::wstring GetStartUrl() const { return m_StartUrl; }
    // The main browser; empty before the first browser exists.
    CefRefPtr<CefBrowser> GetBrowser() const { return m_Browser; }
    // The main browser exists and is the one the client opened first.
    bool HasMainBrowser() const;
    int MainBrowserId() const { return m_MainBrowserId; }

    // The main window and its owner link (see WebClientOwner), installed
    // together under the client's lock; withdrawn together only by that
    // owner.
    void SetOwner(win::HWND main_window, WebClientOwner* owner,
                  const PageMessageTable* feature_rows);
    void WithdrawOwner(const WebClientOwner* owner);
    // The transfer windows and the program's registry of modal windows
    // (borrowed; null: the client's downloads start nothing and no folder
    // chooser opens), withdrawn with the owner.
    void SetTransfers(ClientTransfers* transfers, ModalTurns* turns);
    ModalTurns* ModalWindows() const { return m_Turns; }
    // A page's own request (no user's input behind it) would show a box:
    // whether it is the one of its span, shared with the pages' own
    // downloads (MayShowPageBox of desk/transfer/download_routes.h).
    bool MayShowPageBox();
    // When a page's script error may show its box: a page that fails in a
    // loop shows one, not one a failure.
    QuietSpanGate& ScriptErrorBoxes() { return m_ScriptErrorBoxes; }
    win::HWND MainWindow() const { return m_MainHwnd; }
    WebClientOwner* Owner() const { return m_Owner; }
    // The rows the program's features added to the main window's table
    // (desk/shell/message_routes.h), which the client consults after its
    // own; null once the owner has withdrawn.
    const PageMessageTable* FeatureRows() const { return m_FeatureRows; }
    // The windows whose special pop-ups become their children: the
    // feedback form's (null while none is open) and the answer detail's.
    void SetFeedbackWindow(win::HWND window) { m_FeedbackHwnd = window; }
    win::HWND FeedbackWindow() const { return m_FeedbackHwnd; }
    void SetAnswerDetailWindow(win::HWND window) { m_AnswerDetailHwnd = window; }

    // What the pages hand to the transfer code (page_transfer.h), UI thread
    // only: the next page download, set by "Dialog1" (its folder also by
    // the settings window) and read by the page downloads; the spoken
    // answer, set by "Message.CTBJ" and the record start and copied by its
    // upload.
    PageDownloadPlan& PageDownload() { return m_PageDownload; }
    const PageDownloadPlan& PageDownload() const { return m_PageDownload; }
    VoiceAnswer& PendingVoiceAnswer() { return m_VoiceAnswer; }
    const VoiceAnswer& PendingVoiceAnswer() const { return m_VoiceAnswer; }

    // The section browsers and the pop-ups, by kind.
    SectionState& Sections() { return m_Sections; }
    const SectionState& Sections() const { return m_Sections; }
    // Where tab browsers go, and the top navigator's place, as the main
    // window laid them out last.
    void SetTabRect(const win::RECT& rect) { m_TabRect = rect; }
    const win::RECT& TabRect() const { return m_TabRect; }
    void SetTopNavigatorRect(const win::RECT& rect) { m_TopNavigatorRect = rect; }

    // The exit: the cookie store is written out and every browser (the
    // section browsers, then the main browser) is asked to close; nothing
    // while the browsers are closing already.
    void CloseAllForExit();
    bool IsClosing() const { return m_IsClosing; }
    // Writes the cookie store out now; nothing without a store.
    void FlushCookies();
    bool CookieStoreOpen() const { return m_CookieManager != nullptr; }
    // The session cookie's value as last set (never logged).
    const std::wstring& CookieValue() const { return m_CookieValue; }

    // The desktop's web browser: the program that opens addresses outside
    // the service (read from the desktop when not set).
    void SetDesktopBrowser(const std::string& program);
    // The page messages the client takes, by name (see page_messages.h).
    PageMessageTable& MessageDelegates() { return m_MessageDelegates; }
    // The render side last reported the focus in an editable node.
    bool FocusOnEditable() const { return m_FocusOnEditable; }
    // The program's error page as read (empty before the first failure).
    const std::string& ErrorPage() const { return m_ErrorPage; }
    // The client's live browsers; the message loop ends when the count
    // returns to 0.
    int BrowserCount() const { return m_BrowserCount; }
    // The owner's section navigator; null without an owner (before the
    // main window installs itself, and once it has gone).
    SectionNavigator* Navigator() const { return m_Owner ? &m_Owner->Navigator() : nullptr; }

    // Opens the address in the desktop's web browser: what the user asked
    // for, or (cause kPageAlone) what a page asked for on its own, of which
    // the desktop's opener takes only a few a minute. The narrow form serves
    // the payment page's message, which never tells whether the user asked.
    void OpenWithDefaultBrowser(const std::wstring& url,
                                mirel::OpenCause cause = mirel::OpenCause::kUserAction);
    void OpenWithDefaultBrowserA(const std::string& url);

    // The session cookie: set in the browsers' cookie store for the service
    // root (on the IO thread) and saved in the session file. False, with
    // nothing set or saved, while the browser runtime has no cookie store.
    bool SetServiceCookie(const std::wstring& name, const std::wstring& value);
    // Sign-out: the saved session goes at once; the session cookie and the
    // outside sign-in sites' cookies go on the IO thread. False when there is
    // no cookie store to remove them from.
    bool ClearLoginCookies();

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    // The program's own pop-up browser of the kind on the address (a
    // section, the feedback form, the answer detail, the hidden video
    // page), made from the main browser by the browser layer itself: no
    // script of the page runs, so a page can neither take its place nor
    // borrow the program's action, and it is never one of the pages'
    // pop-ups. Null without a main browser, or for an address that becomes
    // no browser of the program's (logged).
    CefRefPtr<CefBrowser> OpenProgramPopup(int kind, const std::wstring& url);
    // Takes the first browser of the section kind out and closes it through
    // the browser layer; it counts as closing (SectionState::IsSettling)
    // until it has gone. False when the kind has none.
    bool CloseSectionBrowser(int kind);

    // CefLifeSpanHandler
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool RunModal(CefRefPtr<CefBrowser> /*browser*/) override { return false; }
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler
    void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                              bool canGoForward) override;
    void OnLoadStart(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) override {}
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler: where navigations go (web_client_navigation.cpp).
    // The section pages' hand-over decides on the UI thread, in
    // OnBeforeBrowse, since it drives the main window; the pseudo addresses
    // are refused on the IO thread.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool is_redirect) override;
    bool OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request) override;
    void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                             bool& allow_os_execution) override;
    bool OnBeforePluginLoad(CefRefPtr<CefBrowser> browser, const CefString& url,
                            const CefString& policy_url, CefRefPtr<CefWebPluginInfo> info) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                   cef_termination_status_t status) override;

    // CefRenderHandler: handed to m_RenderDelegate when there is one.
    bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects,
                 const void* buffer, int width, int height) override;

    // CefContextMenuHandler
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id,
                              cef_event_flags_t event_flags) override;

    // CefDownloadHandler (web_client_download.cpp): the page's download goes
    // to Grablet by its address; the engine's own transfer is cancelled
    // before it writes anything, and the page hears "cancelDown" "0" only
    // for a download that did not start.
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                          const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                           CefRefPtr<CefDownloadItemCallback> callback) override;
    // The main window as the download routes need it.
    DownloadHost DownloadHostOfMainWindow() const;

    // CefCompletionHandler: the client is the handler of cookie-store flushes.
    void OnComplete() override {}

    // CefDragHandler: links are never dropped into a page.
    bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                     cef_drag_operations_mask_t mask) override;

    // Failed and stalled loads (web_client_load.cpp). The program's error
    // page, read once from "erroinfo/erroinfo.html" of the program folder,
    // takes the place of a page that failed or stalled, under its address.
    void LoadErrorPage(const std::wstring& path);
    // The watch over the section pages' loads; null when none was given.
    const LoadWatchList* LoadWatches() const { return m_LoadWatches; }
    // The watchdog's late load of the tab: the error page in the frame,
    // under the watched address.
    void ShowLoadTimeoutPage(CefRefPtr<CefFrame> frame, int tab_id);
    // Calls the page function "initalPath" of the frame with the download
    // folder.
    void SendInitialPathToPage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
    // A section's start page failed: the section's browser counts as not
    // opened, so that its next opening makes a new one.
    void ResetSectionLoaded(const std::wstring& url);
    // CefCookieVisitor: traces the session cookie, never its value, for
    // diagnosis; visits every cookie and deletes none.
    bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) override;

private:
    // The main window and its owner link (see WebClientOwner).
    win::HWND m_MainHwnd = nullptr;
    WebClientOwner* m_Owner = nullptr;
    // The features' rows (FeatureRows); set and withdrawn with m_Owner.
    const PageMessageTable* m_FeatureRows = nullptr;
    ClientTransfers* m_Transfers = nullptr;
    ModalTurns* m_Turns = nullptr;
    QuietSpanGate m_ScriptErrorBoxes{PageAddBound::kSpan};
    win::HWND m_FeedbackHwnd = nullptr;
    win::HWND m_AnswerDetailHwnd = nullptr;

    CefRefPtr<CefBrowser> m_Browser;
    CefRefPtr<CefBrowser> m_FeedbackBrowser;
    CefRefPtr<CefBrowser> m_AnswerDetailBrowser;
    std::string m_ErrorPage;
    bool m_IsClosing = false;
    // The section browsers and the pop-ups, by kind.
    SectionState m_Sections;
    std::wstring m_LastSuggestedName;
    PageDownloadPlan m_PageDownload;
    VoiceAnswer m_VoiceAnswer;
    // Engine downloads that Grablet took over, until their cancellation is
    // reported.
    std::set<uint32_t> m_HandedDownloads;
    // Where tab browsers go, and the top navigator's place, as the main
    // window laid them out last.
    win::RECT m_TabRect;
    win::RECT m_TopNavigatorRect;
    int m_MainBrowserId = SectionState::kNoBrowserId;
    CefRefPtr<CefCookieManager> m_CookieManager;
    std::wstring m_CookieName;
    std::wstring m_CookieValue;
    CefRefPtr<CefRenderHandler> m_RenderDelegate;
    std::wstring m_StartUrl;
    std::wstring m_DefaultBrowserW;
    std::string m_DefaultBrowserA;
    // The page messages the client takes, by name (see page_messages.h).
    PageMessageTable m_MessageDelegates;
    bool m_FocusOnEditable = false;
    CefCriticalSection m_Lock;
    // Borrowed; see the constructor.
    LoadWatchList* const m_LoadWatches;

    // The rows of the folder chooser and of the main window's pages.
    static void CreateFileDialogDelegates(PageMessageTable& delegates);
    static void CreateBindingDelegates(PageMessageTable& delegates);
    void ReadDefaultBrowserW();
    void ReadDefaultBrowserA();
    // Files a browser that is not the main browser: the program's own under
    // the pending kind, a page's among the pages' pop-ups.
    void FilePopupBrowser(CefRefPtr<CefBrowser> browser);
    // The program's window that a pop-up of the address becomes a child
    // browser of, and whether it paints transparently; none for a page that
    // goes to the desktop's web browser, or nowhere.
    struct ChildPlace {
        win::HWND parent;
        bool transparent;
    };
    std::optional<ChildPlace> ChildPlaceOf(const std::wstring& target) const;
    // Whether a pop-up that a page opened on its own may become a child
    // browser: only on the user's action, and only while the pages' pop-ups
    // are few. A refusal is logged.
    bool MayOpenPagePopup(const std::wstring& target, const CefPopupFeatures& features) const;
    // OpenProgramPopup is making the program's own pop-up (the engine
    // reports it, OnAfterCreated, before the call returns).
    bool m_OpeningProgramPopup = false;
    // A navigation to a page of the msct, grzx or mxhj section: true when
    // it is cancelled (the page went to the section's own browser).
    bool HandOverSectionPage(CefRefPtr<CefBrowser> browser, const std::wstring& url);
    void HandOver(const std::wstring& url, int kind, bool again);

    // Counted by the client, not the main window: browsers still close
    // after the main window has gone.
    int m_BrowserCount = 0;

    IMPLEMENT_REFCOUNTING(WebClient);
};
