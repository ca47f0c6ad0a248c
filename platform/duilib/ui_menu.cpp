/*
 * Builds pop-up menus from a skin and opens each in its own pop-up window at a screen point. Init
 * stores the skin, point, alignment, main manager and callback, enters the window in a
 * process-wide list of open menus and creates it. WM_CREATE then builds the tree through the
 * builder, with CreateControl supplying Menu and MenuElement, sizes it from EstimateSize and
 * places it inside the work area. Pressing an enabled element, or Return on one, posts a close to
 * every listed menu. OnFinalMessage takes the window off the list and deletes the object, and
 * Notify passes item clicks on to the main window's manager.
 */
#include "platform/duilib/ui_menu.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/duilib/ui_render.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Process-wide list of menus between Init and their final message, built on first use and shared
// by every menu window.
std::vector<CMenuWnd*>& OpenMenus() {
    static std::vector<CMenuWnd*> menus;
    return menus;
}

}  // namespace

CMenuUI::CMenuUI() {
    // Element text starts 30 pixels in from the left and stops 16 short of the right; the
    // background is opaque white.
    m_ListInfo.rcTextPadding = RECT{30, 0, 16, 0};
    m_dwBackColor = 0xFFFFFFFF;
}

LPCTSTR CMenuUI::GetClass() const {
    return L"MenuUI";
}

void* CMenuUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Menu") ? static_cast<CMenuUI*>(this)
                                          : CListUI::GetInterface(pstrName);
}

SIZE CMenuUI::EstimateSize(SIZE szAvailable) {
    int width = 0;
    int height = 0;
    // Invisible items are skipped; width is the widest item and height the sum of heights, then
    // inset and border are added. Example: items 120×25 and 90×25, inset 2 and border 1 on each
    // side: 120+4+2 = 126 by 50+4+2 = 56.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* item = GetItemAt(i);
        if (!item->IsVisible())
            continue;
        SIZE sz = item->EstimateSize(szAvailable);
        width = std::max(width, static_cast<int>(sz.cx));
        height += sz.cy;
    }
    RECT inset = GetInset();
    return SIZE{width + inset.left + inset.right + m_rcBorderSize.left + m_rcBorderSize.right,
                height + inset.top + inset.bottom + m_rcBorderSize.top + m_rcBorderSize.bottom};
}

CMenuElementUI::CMenuElementUI() {
    // Items default to 25 high, and mouse events stop at the element rather than reaching its
    // children.
    m_cxyFixed.cy = 25;
    m_bMouseChildEnabled = false;
}

LPCTSTR CMenuElementUI::GetClass() const {
    return L"MenuElementUI";
}

void* CMenuElementUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"MenuElement") ? static_cast<CMenuElementUI*>(this)
                                                 : CListContainerElementUI::GetInterface(pstrName);
}

void CMenuElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        // Enter reaches the base class without the enabled check below.
        case UIEVENT_MOUSEENTER:
            CListContainerElementUI::DoEvent(event);
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_BUTTONUP:
            if (!IsEnabled())
                return;
            // A release is swallowed: the press alone chooses the item, so the base handler never
            // sees BUTTONUP.
            if (event.Type == UIEVENT_BUTTONUP)
                return;
            CListContainerElementUI::DoEvent(event);
            // Posted, so the element's own handling ends first.
            for (CMenuWnd* menu : OpenMenus()) {
                if (HWND hwnd = menu->GetHWND())
                    win::PostMessageW(hwnd, win::WM_CLOSE, 0, 0);
            }
            return;
        case UIEVENT_KEYDOWN:
            // Return on an enabled element replays the event as a button press with the same
            // fields, which also closes the open menus.
            if (event.chKey == win::VK_RETURN && IsEnabled()) {
                TEventUI press = event;
                press.Type = UIEVENT_BUTTONDOWN;
                DoEvent(press);
                return;
            }
            break;
        default:
            break;
    }
    CListContainerElementUI::DoEvent(event);
}

void CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    // Drawing is clipped to the item; background, colour and image come before the text, and
    // children paint last, on top.
    m_rcPaint = paint;
    DrawItemBk(hDC, m_rcItem);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    DrawItemText(hDC, m_rcItem);
    CContainerUI::DoPaint(hDC, rcPaint);
}

void CMenuElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    if (m_sText.empty() || !m_pOwner)
        return;
    TListInfoUI* info = m_pOwner->GetListInfo();
    // Disabled wins over hot and hot over normal; the text box is the item inset by the owner
    // list's padding.
    DWORD color = !IsEnabled()
                      ? info->dwDisabledTextColor
                      : ((m_uButtonState & UISTATE_HOT) ? info->dwHotTextColor : info->dwTextColor);
    RECT rc{rcItem.left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
            rcItem.right - info->rcTextPadding.right, rcItem.bottom - info->rcTextPadding.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, info->nFont,
                            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

SIZE CMenuElementUI::EstimateSize(SIZE szAvailable) {
    // Width grows to fit the text plus paddings and the widest child; height stays fixed, 25 when
    // none is set. Example: fixed width 0, text 80 wide, paddings 30 and 16: width 126.
    SIZE size = m_cxyFixed;
    if (m_pOwner && m_pManager) {
        TListInfoUI* info = m_pOwner->GetListInfo();
        SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, m_sText.c_str(), info->nFont,
                                               DT_SINGLELINE);
        size.cx = std::max(size.cx, static_cast<LONG>(text.cx + info->rcTextPadding.left +
                                                      info->rcTextPadding.right));
    }
    for (int i = 0; i < GetCount(); ++i) {
        SIZE child = GetItemAt(i)->EstimateSize(szAvailable);
        size.cx = std::max(size.cx, child.cx);
    }
    if (size.cy == 0)
        size.cy = 25;
    return size;
}

CMenuWnd::CMenuWnd(HWND hParent) : m_hParent(hParent) {}

void CMenuWnd::Init(CMenuElementUI*, STRINGorID xml, LPCTSTR, POINT point, DWORD dwAlignment,
                    CPaintManagerUI* pMainPaintManager, IDialogBuilderCallback* pCallback) {
    m_sXml = xml.m_lpstr;
    m_ptBase = point;
    m_dwAlignment = dwAlignment;
    m_pMainManager = pMainPaintManager;
    m_pCallback = pCallback;
    // Listed before Create so the window counts as open while it is built; m_bCreating keeps
    // OnFinalMessage from deleting the object during a failed creation.
    OpenMenus().push_back(this);
    m_bCreating = true;
    HWND made = Create(m_hParent, L"DuiMenuWnd", win::WS_POPUP,
                       win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, point.x, point.y, 1, 1);
    m_bCreating = false;
    // On failure Init unlists and deletes the object itself, so the caller must not touch it after
    // the call.
    if (!made) {
        auto& menus = OpenMenus();
        menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
        delete this;
        return;
    }
    if (!m_sDesktopTitle.IsEmpty()) {
        win::SetDesktopTitle(m_hWnd, m_sDesktopTitle.GetData());
    }
    // Shown and brought to the front so keyboard input goes to the menu.
    win::ShowWindow(m_hWnd, win::SW_SHOW);
    win::SetForegroundWindow(m_hWnd);
}

void CMenuWnd::CloseAll() {
    // A copy of the list; posting only queues the close, and each window unlists itself later in
    // OnFinalMessage.
    std::vector<CMenuWnd*> menus = OpenMenus();
    for (CMenuWnd* menu : menus) {
        if (HWND hwnd = menu->GetHWND())
            win::PostMessageW(hwnd, win::WM_CLOSE, 0, 0);
    }
}

int CMenuWnd::OpenCount() {
    return static_cast<int>(OpenMenus().size());
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    // Only itemclick goes on to the main window's manager; other notifications stay with this
    // window.
    if (m_pMainManager && msg.sType == DUI_MSGTYPE_ITEMCLICK)
        m_pMainManager->SendNotify(msg, false);
}

CControlUI* CMenuWnd::CreateControl(LPCTSTR pstrClass) {
    // The callback gets first choice, the two built-in classes follow, and any other name gives
    // nullptr.
    if (m_pCallback) {
        if (CControlUI* control = m_pCallback->CreateControl(pstrClass))
            return control;
    }
    if (pstrClass && std::wcscmp(pstrClass, L"Menu") == 0)
        return new CMenuUI();
    if (pstrClass && std::wcscmp(pstrClass, L"MenuElement") == 0)
        return new CMenuElementUI();
    return nullptr;
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case win::WM_CREATE: {
            m_pm.Init(m_hWnd);
            CDialogBuilder builder;
            CControlUI* root = builder.Create(STRINGorID(m_sXml.c_str()), L"xml", this, &m_pm);
            // Returning -1 from WM_CREATE makes window creation fail, which Init then cleans up.
            if (!root)
                return -1;  // no menu to show
            m_pm.AttachDialog(root);
            m_pm.AddNotifier(this);
            // Estimated with 2000 by 2000 of room, then replaced per axis by a fixed size when one
            // is set.
            SIZE size = root->EstimateSize(SIZE{2000, 2000});
            SIZE fixed{root->GetFixedWidth(), root->GetFixedHeight()};
            if (fixed.cx > 0)
                size.cx = fixed.cx;
            if (fixed.cy > 0)
                size.cy = fixed.cy;
            RECT work;
            win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
            // With Right the point is the menu's right edge and with Bottom its bottom edge;
            // otherwise it is the left or top edge.
            int x = (m_dwAlignment & eMenuAlignment_Right) ? m_ptBase.x - size.cx : m_ptBase.x;
            int y = (m_dwAlignment & eMenuAlignment_Bottom) ? m_ptBase.y - size.cy : m_ptBase.y;
            // Clamped into the work area. Example: work area 0..1920, menu 200 wide, left-aligned
            // at x 1850: the upper bound is 1720, so x is 1720. The max keeps the upper bound no
            // lower than the lower one, as clamp requires, so a menu wider than the area starts at
            // its left edge.
            x = std::clamp(x, static_cast<int>(work.left),
                           std::max(static_cast<int>(work.left),
                                    static_cast<int>(work.right) - static_cast<int>(size.cx)));
            y = std::clamp(y, static_cast<int>(work.top),
                           std::max(static_cast<int>(work.top),
                                    static_cast<int>(work.bottom) - static_cast<int>(size.cy)));
            // Not repainted here: the window is shown only later, by Init.
            win::MoveWindow(m_hWnd, x, y, size.cx, size.cy, FALSE);
            return 0;
        }
        case win::WM_KEYDOWN:
            if (wParam == win::VK_ESCAPE) {
                Close();
                return 0;
            }
            if ((wParam == win::VK_UP || wParam == win::VK_DOWN) && m_pm.GetRoot()) {
                auto* menu = static_cast<CMenuUI*>(m_pm.GetRoot()->GetInterface(L"Menu"));
                if (menu) {
                    int count = menu->GetCount();
                    int sel = menu->GetCurSel();
                    // Arrows wrap. Example with 5 items: down from 4 gives 0, up from 0 gives 4,
                    // and with nothing selected (-1) down gives 0 and up gives 4; with no items
                    // nothing is selected, but the key is still consumed.
                    int next = wParam == win::VK_DOWN ? (sel + 1) % std::max(count, 1)
                                                      : (sel <= 0 ? count - 1 : sel - 1);
                    if (count > 0) {
                        menu->SelectItem(next);
                        menu->GetItemAt(next)->SetFocus();
                    }
                }
                return 0;
            }
            break;
        default:
            break;
    }
    return CPopupWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(HWND) {
    auto& menus = OpenMenus();
    // Unlisted on every final message; the delete happens only outside creation.
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
    if (!m_bCreating)
        delete this;  // a failed creation is cleaned up by Init
}

}  // namespace DuiLib
