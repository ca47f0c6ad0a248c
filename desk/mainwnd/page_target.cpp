// The window's own row of the pages' messages: "grzxReturnUrl", the address
// the personal centre hands over for the window's sections. The features'
// rows are their own (MessageRoutes, message_routes.cpp).

#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"

// The personal centre opens, and the address it hands over (UTF-8, whole)
// is kept for TakeReturnUrl.
void MainFrame::SetReturnUrl(const std::string& url) {
    OpenGrzxPage(false);
    m_ReturnUrlText = url;
    m_ReturnUrlSet = 1;
}

void MainFrame::RouteReturnUrl() {
    AddPageRows([this](PageMessageTable& rows) {
        rows.Add("grzxReturnUrl", "|s", LaterWithMainWindow(*this, [this](const PageMessage& page) {
                     return [this, url = page_values::Utf8(page, 0)](MainWindowHost&) {
                         SetReturnUrl(url);
                     };
                 }));
    });
}
