#include "reader/web_client_handler.h"

#include <cstdio>

#include "common/logger/logger.h"
#include "platform/cef/cef_app.h"
#include "platform/cef/cef_task.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "reader/document/page_envelope.h"
#include "reader/reader_app.h"

namespace mirel::reader {

namespace {

// The box goes up on the UI thread, so the build on the IO thread does not
// hold the browser's requests while the user reads it.
void ShowOpenError(const std::wstring& path, DocumentStatus status) {
    win::PostTask([path, status] {
        win::MessageBoxW(nullptr, MakeDocumentErrorText(ShownDocumentName(path), status).c_str(),
                         kReaderCaption, win::MB_OK);
    });
}

// A document_key setting that is not a key makes every document unreadable;
// that is the deployment's fault, not the file's, so the damaged-file box
// would mislead. It is told where the one who set it looks, without the
// value.
void ReportBadKey() {
    LogError(GetLogger(L"MirelReader"),
             L"the document_key setting is not 32 hexadecimal digits; no document can be opened");
    std::fprintf(stderr,
                 "MirelReader: the document_key setting (MIREL_DOCUMENT_KEY or document_key in "
                 "config/mirel.ini) is not 32 hexadecimal digits; no document can be opened\n");
}

// Runs on the UI thread after the page of a build was handed to the browser.
class NewerRequestCheck : public CefTask {
public:
    NewerRequestCheck(CefRefPtr<WebClientHandler> client, std::wstring path, int answers)
        : client_(client), path_(std::move(path)), answers_(answers) {}

    void Execute() override { client_->AfterPageShown(path_, answers_); }

private:
    CefRefPtr<WebClientHandler> client_;
    std::wstring path_;
    int answers_;
    IMPLEMENT_REFCOUNTING(NewerRequestCheck);
};

}  // namespace

WebClientHandler::WebClientHandler(std::shared_ptr<const DocumentChoice> document)
    : m_Document(std::move(document)) {}

bool WebClientHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                     const CefString&, const CefPopupFeatures&, CefWindowInfo&,
                                     CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
    return true;
}

void WebClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    if (!m_Browser) {
        m_Browser = browser;
    }
    win::SendMessageW(m_hMainWnd, WM_MRDK_MAIN_BROWSER_CREATED, 0,
                      reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle()));
}

void WebClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    (void)browser;
    m_Browser = nullptr;
    CefQuitMessageLoop();
}

void WebClientHandler::AfterPageShown(const std::wstring& path, int answers) {
    if (m_Document->Current() == path && GetAnswersFlag() == answers) {
        // The page shown is the one asked for last: a request whose load the
        // page's own load swallowed needs no build any more, and must not be
        // left for a refresh of the document to use.
        m_PageRequested = false;
        return;
    }
    // A click that asked for another page meanwhile may have had its request
    // swallowed by that page's load: the newer page is asked for again.
    RequestPage();
}

void WebClientHandler::RequestPage() {
    if (CefRefPtr<CefBrowser> browser = GetBrowser()) {
        m_PageRequested = true;
        browser->GetMainFrame()->LoadURL(kPageTriggerUrl);
    }
}

bool WebClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefRequest> request, bool is_redirect) {
    // Several requests before the first is decided make one build: it reads
    // the newest document and answers flag anyway.
    const bool requested = m_PageRequested && frame && frame->IsMain() && !is_redirect &&
                           request->GetURL().ToString() == kPageTriggerUrl;
    if (!requested) {
        return true;
    }
    m_PageRequested = false;
    ++m_ApprovedBuilds;
    return false;
}

bool WebClientHandler::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefRequest> request) {
    if (request->GetURL().ToString() != kPageTriggerUrl) {
        return true;
    }
    // Only this thread takes from the count, so what it sees stays there.
    if (m_ApprovedBuilds.load() <= 0) {
        return true;
    }
    --m_ApprovedBuilds;
    const std::wstring path = m_Document->Current();
    const int answers = m_AnswersFlag;
    std::string page;
    const DocumentStatus status = BuildDocumentPage(page, path, answers, m_Entries);
    const bool result = IsShowable(status);
    std::string shown;
    {
        std::lock_guard<std::mutex> lock(m_PageLock);
        m_LastResult = result;
        if (result) {
            m_LastPage = page;
        }
        shown = m_LastPage;
    }
    if (status == DocumentStatus::kBadKey) {
        ReportBadKey();
    } else if (!result) {
        ShowOpenError(path, status);
    }
    frame->LoadString(shown, kPageUrl);
    CefPostTask(TID_UI, new NewerRequestCheck(this, path, answers));
    return false;
}

void WebClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                           CefRefPtr<CefContextMenuParams> params,
                                           CefRefPtr<CefMenuModel> model) {
    if (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        model->Clear();
    }
}

bool WebClientHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                            CefRefPtr<CefContextMenuParams>, int command_id,
                                            cef_event_flags_t) {
    return command_id == 1;
}

CefRefPtr<CefBrowser> WebClientHandler::GetBrowser() {
    return m_Browser;
}

bool WebClientHandler::GetLastResult() const {
    std::lock_guard<std::mutex> lock(m_PageLock);
    return m_LastResult;
}

std::string WebClientHandler::GetLastPage() const {
    std::lock_guard<std::mutex> lock(m_PageLock);
    return m_LastPage;
}

}  // namespace mirel::reader
