// The small handlers of the main browser client: plug-ins, context menus,
// drags, painting and a web process that died.

#include <cwctype>

#include "desk/browser/web_client.h"

bool WebClient::OnBeforePluginLoad(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*url*/,
                                   const CefString& /*policy_url*/,
                                   CefRefPtr<CefWebPluginInfo> info) {
    return info && info->GetName() == "Adobe Acrobat";
}

void WebClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                          cef_termination_status_t /*status*/) {
    std::wstring address = browser->GetMainFrame()->GetURL().ToWString();
    for (wchar_t& c : address) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    if (address.compare(0, m_StartUrl.size(), m_StartUrl) == 0) {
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
