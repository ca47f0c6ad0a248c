// The small handlers of the main browser client: plug-ins, context menus,
// drags, painting and a web process that died.

#include <cwctype>

#include "desk/browser/web_client.h"

namespace {

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return text;
}

}  // namespace

bool WebClient::OnBeforePluginLoad(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*url*/,
                                   const CefString& /*policy_url*/,
                                   CefRefPtr<CefWebPluginInfo> info) {
    return info && info->GetName() == "Adobe Acrobat";
}

// A page whose web process died is replaced by the home page, unless it is
// the start page itself: a start page that kills its process would be
// reloaded for ever. Addresses are compared without regard to case, as the
// engine may spell the same page in other letters.
void WebClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                          cef_termination_status_t /*status*/) {
    const std::wstring address = Lowered(browser->GetMainFrame()->GetURL().ToWString());
    if (address.compare(0, m_StartUrl.size(), Lowered(m_StartUrl)) == 0) {
        return;
    }
    if (m_Owner) {
        m_Owner->LoadHomePage();
    }
}

bool WebClient::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
    return m_RenderDelegate ? m_RenderDelegate->GetViewRect(browser, rect) : false;
}

void WebClient::OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type,
                        const RectList& dirtyRects, const void* buffer, int width, int height) {
    if (m_RenderDelegate) {
        m_RenderDelegate->OnPaint(browser, type, dirtyRects, buffer, width, height);
    }
}

void WebClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/,
                                    CefRefPtr<CefFrame> /*frame*/,
                                    CefRefPtr<CefContextMenuParams> params,
                                    CefRefPtr<CefMenuModel> model) {
    // Pages and frames get no menu; links, media, selections and editors
    // keep the engine's.
    if (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        model->Clear();
    }
}

bool WebClient::OnContextMenuCommand(CefRefPtr<CefBrowser> /*browser*/,
                                     CefRefPtr<CefFrame> /*frame*/,
                                     CefRefPtr<CefContextMenuParams> /*params*/, int command_id,
                                     cef_event_flags_t /*event_flags*/) {
    return command_id == 1;
}

bool WebClient::OnDragEnter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefDragData> /*dragData*/,
                            cef_drag_operations_mask_t mask) {
    return (mask & DRAG_OPERATION_LINK) != 0;
}
