#pragma once

// Downloads started by pages (a link to a file, a response the view cannot
// show) or by CefBrowserHost::StartDownload.

#include <cstdint>

#include "platform/cef/cef_browser.h"

class CefDownloadItem : public CefBase {
public:
    virtual bool IsValid() = 0;
    virtual bool IsInProgress() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsCanceled() = 0;
    // Bytes per second.
    virtual int64_t GetCurrentSpeed() = 0;
    // -1 when the size is not known.
    virtual int GetPercentComplete() = 0;
    virtual int64_t GetTotalBytes() = 0;
    virtual int64_t GetReceivedBytes() = 0;
    virtual CefString GetFullPath() = 0;
    virtual uint32_t GetId() = 0;
    virtual CefString GetURL() = 0;
    virtual CefString GetSuggestedFileName() = 0;
    virtual CefString GetContentDisposition() = 0;
    virtual CefString GetMimeType() = 0;
    // The layer's own: the download came of a navigation the page made
    // while it handled an input event of the user's (a link clicked, a form
    // sent), not of the page's script on its own nor of the program's
    // StartDownload.
    virtual bool IsStartedByUserGesture() = 0;
};

class CefBeforeDownloadCallback : public CefBase {
public:
    // Downloads to download_path; with show_dialog the user chooses the path
    // in a save dialog that starts there.
    virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
    // Ends the download before anything is written; the handler hears of it
    // once more through OnDownloadUpdated (cancelled).
    virtual void Cancel() = 0;
};

class CefDownloadItemCallback : public CefBase {
public:
    virtual void Cancel() = 0;
};

class CefDownloadHandler : public CefBase {
public:
    // Call callback->Continue to go on (now or later); a download that is
    // never continued waits and does not write anything.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefDownloadItem> download_item,
                                  const CefString& suggested_name,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
    virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> /*browser*/,
                                   CefRefPtr<CefDownloadItem> /*download_item*/,
                                   CefRefPtr<CefDownloadItemCallback> /*callback*/) {}
};
