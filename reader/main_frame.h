#pragma once

#include <memory>
#include <string>

#include "platform/cef/cef_base.h"
#include "platform/duilib/ui_lib.h"
#include "reader/document_choice.h"

namespace mirel::reader {

class WebClientHandler;

// The window class of the reader's main window. It is the reader's own, so
// that MirelDesk, which finds its running main window by class to restore it
// and to pass it messages, never reaches a reader's window instead.
inline constexpr wchar_t kMainFrameClassName[] = L"MRReaderMainFrame";

// Room for a path in the open dialog's buffers, NUL included.
constexpr int kPathChars = 4096;

// The reader's one window: open, answers and print buttons over the area
// that the browser showing the document covers. It owns what the program
// keeps: the document choice, shared with the browser client it makes.
class MainFrame : public DuiLib::WindowImplBase {
public:
    MainFrame();
    ~MainFrame() override;

    // The first command-line argument: shown until the user opens another.
    void SetCommandLinePath(const std::wstring& path);

    CefRefPtr<WebClientHandler> GetClient() const;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

    DUI_DECLARE_MESSAGE_MAP()

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;
    void OnSizeChanged(DuiLib::TNotifyUI& msg);

private:
    void ResizeBrowser();
    void LoadUrl(const char* url);
    void OpenDocument();
    void SwitchAnswers();

    const std::shared_ptr<DocumentChoice> m_Document;
    wchar_t m_szDialogFileTitle[kPathChars] = {};
    // The open dialog runs inside a click on this window, which must outlive
    // it: a close request meanwhile is refused.
    bool m_bDialogOpen = false;
    DuiLib::CControlUI* m_pBrowserArea = nullptr;
    CefRefPtr<WebClientHandler> m_Client;
};

}  // namespace mirel::reader
