/*
 * Ties one native window to a tree of controls and keeps what the controls share: the root control
 * it owns, fonts, cached images, default attribute lists, option groups, timers, focus and mouse
 * capture. Init registers the manager under its window handle, so FromWindow can find it; most
 * calls that touch the window (invalidation, timers, transparency, resizing) do nothing or fail
 * until then. Notifications reach the registered notifiers at once, or are queued and delivered
 * later by FlushAsyncNotify after a message is posted to the window. Before a control is deleted,
 * ForgetControl must drop every raw pointer the manager keeps to it.
 */
#include "platform/duilib/ui_manager.h"

#include <glib.h>

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_control.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/region.h"

namespace DuiLib {

namespace {

// Pango reads a family as a comma-separated list; the leading comma joins these fallback families
// to the skin's face name.
const wchar_t* const kFontFallback =
    L",Microsoft YaHei,WenQuanYi Zen Hei,Noto Sans CJK SC,sans-serif";

// Filled by Init and emptied by the destructor or a later Init, so FromWindow never returns a
// manager for a handle it has left.
std::map<HWND, CPaintManagerUI*> g_managers;  // UI thread only

// g_get_monotonic_time counts microseconds; dividing by 1000 gives milliseconds, which wrap in a
// DWORD after about 49.7 days.
DWORD Tick() {
    return static_cast<DWORD>(g_get_monotonic_time() / 1000);
}

// A font of the skin: its pango description falls back on common faces.
std::unique_ptr<TFontInfo> MakeFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                    bool bItalic) {
    auto info = std::make_unique<TFontInfo>();
    info->sFontName = pStrFontName;
    // A size of zero or less becomes 12.
    info->iSize = nSize > 0 ? nSize : 12;
    info->bBold = bBold;
    info->bUnderline = bUnderline;
    info->bItalic = bItalic;
    std::string family = ToUtf8(std::wstring(info->sFontName) + kFontFallback);
    info->desc.reset(pango_font_description_new());
    PangoFontDescription* desc = info->desc.get();
    pango_font_description_set_family(desc, family.c_str());
    // The size is absolute (pixels) and scaled to Pango units.
    pango_font_description_set_absolute_size(desc, info->iSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Line height is estimated as the size plus a third: 12 gives 16, 14 gives 18 with integer
    // division.
    info->tmHeight = info->iSize + info->iSize / 3;
    return info;
}

template <typename T>
bool Contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Notifiers and filters are kept once each, in the order they came.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
    // Null and duplicates are refused and return false, so a notifier added twice is still
    // notified once per message.
    if (!item || Contains(list, item))
        return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool RemoveOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

}  // namespace

// An event the manager sends to a control of its own accord.
TEventUI MakeEvent(int type, CControlUI* sender) {
    // Fields other than type, sender and time keep TEventUI's defaults.
    TEventUI event;
    event.Type = type;
    event.pSender = sender;
    event.dwTimestamp = Tick();
    return event;
}

// The image info owns its cairo surface and destroys it with itself.
TImageInfo::~TImageInfo() {
    if (hBitmap)
        cairo_surface_destroy(hBitmap);
}

CPaintManagerUI::CPaintManagerUI() {
    m_DefaultFontInfo = std::make_unique<TFontInfo>();
    SetDefaultFont(L"微软雅黑", 12, false, false, false);
}

CPaintManagerUI::~CPaintManagerUI() {
    // Timers go first, while the window handle is still known to kill them natively.
    RemoveAllTimers();
    if (m_hWndPaint)
        g_managers.erase(m_hWndPaint);
    // The tree goes while the manager no longer calls it its root.
    std::unique_ptr<CControlUI> root = std::move(m_pRoot);
    root.reset();
    // Controls queued by AddDelayedCleanup go last, after the tree.
    m_aDelayedCleanup.clear();
}

void CPaintManagerUI::Init(HWND hWnd) {
    // A manager moved to another window drops its old registration; a null handle only detaches
    // it.
    if (m_hWndPaint)
        g_managers.erase(m_hWndPaint);
    m_hWndPaint = hWnd;
    if (hWnd)
        g_managers[hWnd] = this;
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd) {
    auto it = g_managers.find(hWnd);
    return it == g_managers.end() ? nullptr : it->second;
}

void CPaintManagerUI::NeedUpdate() {
    // The flag stays set even without a window, where Invalidate does nothing.
    m_bUpdateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::Invalidate(RECT& rcItem) {
    // FALSE leaves the background unerased; the paint covers it.
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CPaintManagerUI::Invalidate() {
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

SIZE CPaintManagerUI::GetClientSize() const {
    // rc starts zeroed, so the size is 0x0 unless the query fills it.
    RECT rc{0, 0, 0, 0};
    win::GetClientRect(m_hWndPaint, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = SIZE{cx, cy};
    // The window is resized only before a root is attached; afterwards the size is just stored.
    if (!m_pRoot && m_hWndPaint) {
        win::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy,
                          win::SWP_NOZORDER | win::SWP_NOMOVE | win::SWP_NOACTIVATE);
    }
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy) {
    m_szRoundCorner = SIZE{cx, cy};
}
void CPaintManagerUI::SetMinInfo(int cx, int cy) {
    m_szMinWindow = SIZE{cx, cy};
}
void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
    m_szMaxWindow = SIZE{cx, cy};
}

void CPaintManagerUI::SetTransparent(int nOpacity) {
    // Out-of-range values are clamped, e.g. 300 becomes 255 and -5 becomes 0, before the window is
    // made layered.
    m_nOpacity = std::clamp(nOpacity, 0, 255);
    if (!m_hWndPaint)
        return;
    DWORD ex = static_cast<DWORD>(win::GetWindowLongW(m_hWndPaint, win::GWL_EXSTYLE));
    win::SetWindowLongW(m_hWndPaint, win::GWL_EXSTYLE, static_cast<LONG>(ex | win::WS_EX_LAYERED));
    win::SetLayeredWindowAttributes(m_hWndPaint, 0, static_cast<BYTE>(m_nOpacity), win::LWA_ALPHA);
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                     bool bItalic) {
    m_DefaultFontInfo = MakeFont(pStrFontName, nSize, bBold, bUnderline, bItalic);
}

TFontInfo* CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold,
                                    bool bUnderline, bool bItalic) {
    auto info = MakeFont(pStrFontName, nSize, bBold, bUnderline, bItalic);
    TFontInfo* raw = info.get();
    // A font already under this id is replaced and destroyed.
    m_aCustomFonts[id] = std::move(info);
    return raw;
}

TFontInfo* CPaintManagerUI::AddFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                    bool bItalic) {
    // The id is the current count: with fonts 0 and 1 present the new font gets id 2.
    return AddFont(static_cast<int>(m_aCustomFonts.size()), pStrFontName, nSize, bBold, bUnderline,
                   bItalic);
}

TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
    auto it = m_aCustomFonts.find(id);
    // Unknown ids, such as a list's default font index -1, fall back to the default font, so
    // callers always get a font.
    return it == m_aCustomFonts.end() ? m_DefaultFontInfo.get() : it->second.get();
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
    return m_DefaultFontInfo.get();
}

void CPaintManagerUI::RemoveAllFonts() {
    m_aCustomFonts.clear();
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap) {
    if (!bitmap)
        return nullptr;
    // The string is used as the whole key; entries from AddImage have keys of the form name|mask,
    // such as "bg.png|0".
    auto it = m_mImageHash.find(bitmap);
    return it == m_mImageHash.end() ? nullptr : it->second.get();
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    if (!bitmap || !*bitmap)
        return nullptr;
    // The mask is part of the key, so "bg.png" with masks 0 and 255 are cached as two images.
    std::wstring key = std::wstring(bitmap) + L"|" + std::to_wstring(mask);
    auto it = m_mImageHash.find(key);
    if (it != m_mImageHash.end())
        return it->second.get();
    return AddImage(bitmap, type, mask);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    if (!bitmap || !*bitmap)
        return nullptr;
    TImageInfo* info = CRenderEngine::LoadImageInfo(bitmap, type, mask);
    if (!info)
        return nullptr;
    std::wstring key = std::wstring(bitmap) + L"|" + std::to_wstring(mask);
    // The map takes ownership; a reload under the same key destroys the earlier image.
    m_mImageHash[key].reset(info);
    return info;
}

bool CPaintManagerUI::RemoveImage(LPCTSTR bitmap) {
    if (!bitmap)
        return false;
    bool removed = false;
    // The bar keeps "a.png" from matching "a.png.bak|0"; every mask variant of the name is
    // removed.
    std::wstring prefix = std::wstring(bitmap) + L"|";
    for (auto it = m_mImageHash.begin(); it != m_mImageHash.end();) {
        // rfind from position 0 is a starts-with test.
        if (it->first.rfind(prefix, 0) == 0) {
            it = m_mImageHash.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void CPaintManagerUI::RemoveAllImages() {
    m_mImageHash.clear();
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName,
                                              LPCTSTR pStrControlAttrList) {
    if (!pStrControlName)
        return;
    // A null list is stored as empty, so the name is then found with an empty list rather than
    // missing; a null name is ignored.
    m_DefaultAttrHash[pStrControlName] = pStrControlAttrList ? pStrControlAttrList : L"";
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const {
    if (!pStrControlName)
        return nullptr;
    auto it = m_DefaultAttrHash.find(pStrControlName);
    // The pointer is into the stored string and lasts until the entry is changed or removed.
    return it == m_DefaultAttrHash.end() ? nullptr : it->second.c_str();
}

bool CPaintManagerUI::RemoveDefaultAttributeList(LPCTSTR pStrControlName) {
    return pStrControlName && m_DefaultAttrHash.erase(pStrControlName) > 0;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList() {
    m_DefaultAttrHash.clear();
}

void CPaintManagerUI::SetWindowAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // A null name becomes empty and ends as an unknown attribute.
    std::wstring name = pstrName ? pstrName : L"";
    static const std::pair<const wchar_t*, void (CPaintManagerUI::*)(DWORD)> kColors[] = {
        {L"disabledfontcolor", &CPaintManagerUI::SetDefaultDisabledColor},
        {L"defaultfontcolor", &CPaintManagerUI::SetDefaultFontColor},
        {L"linkfontcolor", &CPaintManagerUI::SetDefaultLinkFontColor},
        {L"linkhoverfontcolor", &CPaintManagerUI::SetDefaultLinkHoverFontColor},
        {L"selectedcolor", &CPaintManagerUI::SetDefaultSelectedBkColor},
    };
    static const std::pair<const wchar_t*, void (CPaintManagerUI::*)(int, int)> kSizes[] = {
        {L"size", &CPaintManagerUI::SetInitSize},
        {L"roundcorner", &CPaintManagerUI::SetRoundCorner},
        {L"mininfo", &CPaintManagerUI::SetMinInfo},
        {L"maxinfo", &CPaintManagerUI::SetMaxInfo},
    };
    for (const auto& [key, set] : kColors) {
        if (name != key)
            continue;
        // A value that fails to parse leaves the setting unchanged; the parser reports it.
        if (std::optional<DWORD> color = ColorAttribute(nullptr, pstrName, pstrValue))
            (this->*set)(*color);
        return;
    }
    for (const auto& [key, set] : kSizes) {
        if (name != key)
            continue;
        if (std::optional<SIZE> size = SizeAttribute(nullptr, pstrName, pstrValue))
            (this->*set)(size->cx, size->cy);
        return;
    }
    if (name == L"sizebox" || name == L"caption") {
        if (std::optional<RECT> rc = RectAttribute(nullptr, pstrName, pstrValue))
            (name == L"sizebox" ? m_rcSizeBox : m_rcCaption) = *rc;
    } else if (name == L"alpha") {
        if (std::optional<int> alpha = IntAttribute(nullptr, pstrName, pstrValue, 0, 255))
            SetTransparent(*alpha);
    } else if (name == L"bktrans") {
        SetBackgroundTransparent(ParseBool(pstrValue));
    } else {
        UnknownAttribute(nullptr, pstrName, pstrValue);
    }
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
    if (!pControl)
        return false;
    // Re-attaching the same root keeps the tree and only resets the state below; otherwise the old
    // tree is destroyed while m_pRoot is empty, then the new one is owned.
    if (m_pRoot.get() != pControl) {
        std::unique_ptr<CControlUI> old = std::move(m_pRoot);
        old.reset();
        m_pRoot.reset(pControl);
    }
    // These pointers and queued notifications may refer to controls of the old tree, so all are
    // cleared.
    m_pFocus = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    m_pEventKey = nullptr;
    m_aPointerInside.clear();
    m_aPointerLeaving.clear();
    m_aAsyncNotify.clear();
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
    if (!pControl)
        return false;
    // Without an explicit parent the control keeps the parent it already has.
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    NeedUpdate();
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
    ForgetControl(pControl);
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
    if (!pStrGroupName || !pControl)
        return false;
    // A group is created on first use.
    auto& group = m_mOptionGroups[pStrGroupName];
    if (!group)
        group = std::make_unique<CStdPtrArray>();
    // A control already in the group is not added again.
    if (group->Find(pControl) >= 0)
        return false;
    group->Add(pControl);
    return true;
}

CStdPtrArray* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName) {
    if (!pStrGroupName)
        return nullptr;
    auto it = m_mOptionGroups.find(pStrGroupName);
    return it == m_mOptionGroups.end() ? nullptr : it->second.get();
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
    if (!pStrGroupName)
        return;
    auto it = m_mOptionGroups.find(pStrGroupName);
    if (it == m_mOptionGroups.end())
        return;
    int index = it->second->Find(pControl);
    if (index >= 0)
        it->second->Remove(index);
    // An emptied group is erased, so GetOptionGroup then returns null for it.
    if (it->second->IsEmpty())
        m_mOptionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_mOptionGroups.clear();
}

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
    if (pControl == m_pFocus)
        return;
    // Controls of another manager, hidden or disabled ones are refused; null clears the focus.
    if (pControl &&
        (pControl->GetManager() != this || !pControl->IsVisible() || !pControl->IsEnabled())) {
        return;
    }
    HWND focus = win::GetFocus();
    // Native focus is pulled to the window only when a control is to get focus.
    if (m_hWndPaint && focus != m_hWndPaint && pControl)
        win::SetFocus(m_hWndPaint);
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        // Cleared before KILLFOCUS so the old control's handlers already see no focus; the event's
        // sender is the control taking focus.
        m_pFocus = nullptr;
        TEventUI event = MakeEvent(UIEVENT_KILLFOCUS, pControl);
        old->Event(event);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    if (pControl && pControl->GetManager() == this) {
        m_pFocus = pControl;
        TEventUI event = MakeEvent(UIEVENT_SETFOCUS, pControl);
        m_pFocus->Event(event);
        // Checked again because the SETFOCUS handler can change or clear the focus.
        if (m_pFocus)
            SendNotify(m_pFocus, DUI_MSGTYPE_SETFOCUS);
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl) {
    SetFocus(pControl);
    // The flag clears even when SetFocus refused the control.
    m_bFocusNeeded = false;
}

namespace {

// State of one tab search: the focused control, the last tab stop passed, the direction, and
// whether the next tab stop is the answer.
struct TabInfo {
    CControlUI* pFocus;
    CControlUI* pLast;
    bool bForward;
    bool bNextIsIt;
};

}  // namespace

// Called for each control in walk order; null means keep walking. With tab stops A, B, C and focus
// on B, forward returns C (bNextIsIt is set at B) and backward returns A (pLast when B is
// reached). With no focus the first tab stop wins.
CControlUI* CPaintManagerUI::FindControlFromTab(CControlUI* pThis, void* pData) {
    auto* info = static_cast<TabInfo*>(pData);
    if (pThis == info->pFocus) {
        if (info->bForward)
            info->bNextIsIt = true;
        return info->bForward ? nullptr : info->pLast;
    }
    if (!(pThis->GetControlFlags() & UIFLAG_TABSTOP))
        return nullptr;
    info->pLast = pThis;
    if (info->bNextIsIt)
        return pThis;
    if (!info->pFocus)
        return pThis;
    return nullptr;
}

bool CPaintManagerUI::SetNextTabControl(bool bForward) {
    if (!m_pRoot)
        return false;
    TabInfo info{m_pFocus, nullptr, bForward, false};
    // The focused control must be reached even if it is not a tab stop, so the walk covers
    // visible, enabled controls with parents before children.
    CControlUI* next = m_pRoot->FindControl(FindControlFromTab, &info,
                                            UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    if (!next) {
        if (bForward) {
            // Forward past the last tab stop wraps: a search with no focus returns the first one.
            TabInfo first{nullptr, nullptr, true, false};
            next = m_pRoot->FindControl(FindControlFromTab, &first,
                                        UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
        } else {
            // Backward from the first tab stop wraps: the walk found nothing, so pLast holds the
            // last tab stop of the whole tree, e.g. C when A had focus.
            next = info.pLast;
        }
    }
    if (next)
        SetFocus(next);
    return next != nullptr;
}

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
    if (!pControl || !m_hWndPaint)
        return false;
    // A timer is keyed by control and local id; setting it again restarts its native timer with
    // the new interval.
    for (auto& timer : m_aTimers) {
        if (timer.pSender == pControl && timer.nLocalID == nTimerID) {
            return win::SetTimer(m_hWndPaint, timer.uWinTimer, uElapse, nullptr) != 0;
        }
    }
    // Native ids come from a counter, so equal local ids of different controls never clash.
    UINT_PTR id = ++m_uTimerID;
    if (!win::SetTimer(m_hWndPaint, id, uElapse, nullptr))
        return false;
    m_aTimers.push_back(TimerInfo{pControl, nTimerID, id});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
    // False when this control has no timer with this id.
    for (auto it = m_aTimers.begin(); it != m_aTimers.end(); ++it) {
        if (it->pSender == pControl && it->nLocalID == nTimerID) {
            if (m_hWndPaint)
                win::KillTimer(m_hWndPaint, it->uWinTimer);
            m_aTimers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
    for (auto it = m_aTimers.begin(); it != m_aTimers.end();) {
        if (it->pSender == pControl) {
            if (m_hWndPaint)
                win::KillTimer(m_hWndPaint, it->uWinTimer);
            it = m_aTimers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (auto& timer : m_aTimers) {
        // A destroyed window has no timers left to kill, but the list is still cleared.
        if (m_hWndPaint && win::IsWindow(m_hWndPaint))
            win::KillTimer(m_hWndPaint, timer.uWinTimer);
    }
    m_aTimers.clear();
}

void CPaintManagerUI::SetCapture() {
    win::SetCapture(m_hWndPaint);
    // The flag mirrors the native capture.
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
    win::ReleaseCapture();
    m_bMouseCapture = false;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pControl) {
    return AddOnce(m_aNotifiers, pControl);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pControl) {
    return RemoveOne(m_aNotifiers, pControl);
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam,
                                 LPARAM lParam, bool bAsync) {
    TNotifyUI msg;
    msg.pSender = pControl;
    msg.sType = pstrMessage;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, bAsync);
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
    // Each message carries the last mouse position, the time and the sender's virtual window.
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = Tick();
    if (Msg.pSender)
        Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();
    if (bAsync) {
        // Queued messages reach notifiers only in FlushAsyncNotify; the posted message wakes the
        // window for it.
        m_aAsyncNotify.push_back(Msg);
        if (m_hWndPaint)
            win::PostMessageW(m_hWndPaint, kAsyncNotifyMessage, 0, 0);
        return;
    }
    // Notifiers iterate a copy, so one may add or remove notifiers inside Notify; removed ones are
    // skipped and new ones wait for the next message.
    std::vector<INotifyUI*> notifiers = m_aNotifiers;
    for (INotifyUI* notifier : notifiers) {
        if (!Contains(m_aNotifiers, notifier)) {
            continue;
        }
        notifier->Notify(Msg);
    }
}

void CPaintManagerUI::FlushAsyncNotify() {
    while (!m_aAsyncNotify.empty()) {
        // Popped before delivery, so a notifier that queues more is served in the same loop, in
        // arrival order.
        TNotifyUI msg = m_aAsyncNotify.front();
        m_aAsyncNotify.pop_front();
        std::vector<INotifyUI*> notifiers = m_aNotifiers;
        for (INotifyUI* notifier : notifiers) {
            if (Contains(m_aNotifiers, notifier)) {
                notifier->Notify(msg);
            }
        }
    }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter) {
    return AddOnce(m_aPreMessageFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter) {
    return RemoveOne(m_aPreMessageFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter) {
    return AddOnce(m_aMessageFilters, pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter) {
    return RemoveOne(m_aMessageFilters, pFilter);
}

bool CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl) {
    if (!pControl)
        return false;
    // The control leaves the tree and is kept in m_aDelayedCleanup; the posted message wakes the
    // window.
    pControl->SetManager(this, nullptr, false);
    m_aDelayedCleanup.emplace_back(pControl);
    win::PostMessageW(m_hWndPaint, kAsyncNotifyMessage, 0, 0);
    return true;
}

CControlUI* CPaintManagerUI::FindControlFromPoint(CControlUI* pThis, void* pData) {
    auto* pt = static_cast<POINT*>(pData);
    const RECT& r = pThis->GetPos();
    // PtInRect excludes the right and bottom edges.
    return win::PtInRect(&r, *pt) ? pThis : nullptr;
}

CControlUI* CPaintManagerUI::__FindControlFromName(CControlUI* pThis, void* pData) {
    auto* name = static_cast<LPCTSTR>(pData);
    return pThis->GetName() == name ? pThis : nullptr;
}

CControlUI* CPaintManagerUI::__FindControlFromClass(CControlUI* pThis, void* pData) {
    auto* info = static_cast<std::pair<LPCTSTR, int>*>(pData);
    if (std::wcscmp(pThis->GetClass(), info->first) != 0)
        return nullptr;
    // Counts matches down: with iIndex 2 the first match sees 2, the second 1, the third 0 and is
    // returned; a negative index never matches.
    return info->second-- == 0 ? pThis : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot)
        return nullptr;
    // Only hit-testable, visible controls are tried, topmost first.
    return m_pRoot->FindControl(FindControlFromPoint, &pt,
                                UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
    if (!m_pRoot || !pstrName)
        return nullptr;
    // The name travels through the untyped callback data; the callback only reads it.
    return m_pRoot->FindControl(__FindControlFromName, const_cast<wchar_t*>(pstrName), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
    // A null parent searches the whole tree from the root.
    if (!pParent)
        pParent = m_pRoot.get();
    if (!pParent)
        return nullptr;
    return pParent->FindControl(FindControlFromPoint, &pt,
                                UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
    if (!pParent)
        pParent = m_pRoot.get();
    if (!pParent || !pstrName)
        return nullptr;
    return pParent->FindControl(__FindControlFromName, const_cast<wchar_t*>(pstrName), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass,
                                                   int iIndex) {
    if (!pParent)
        pParent = m_pRoot.get();
    if (!pParent || !pstrClass)
        return nullptr;
    std::pair<LPCTSTR, int> info{pstrClass, iIndex};
    return pParent->FindControl(__FindControlFromClass, &info, UIFIND_ALL);
}

// Clears every pointer the manager keeps to the control, so nothing dangles once it is deleted.
void CPaintManagerUI::ForgetControl(CControlUI* pControl) {
    if (!pControl)
        return;
    if (m_pFocus == pControl)
        m_pFocus = nullptr;
    if (m_pEventHover == pControl)
        m_pEventHover = nullptr;
    if (m_pEventClick == pControl)
        m_pEventClick = nullptr;
    if (m_pEventKey == pControl)
        m_pEventKey = nullptr;
    for (std::vector<CControlUI*>* pointer : {&m_aPointerInside, &m_aPointerLeaving}) {
        // All copies go, not just the first.
        pointer->erase(std::remove(pointer->begin(), pointer->end(), pControl), pointer->end());
    }
    // Every timer of the control is killed.
    KillTimer(pControl);
    for (auto it = m_aAsyncNotify.begin(); it != m_aAsyncNotify.end();) {
        // Queued notifications from the control are dropped before they can be delivered.
        it = it->pSender == pControl ? m_aAsyncNotify.erase(it) : it + 1;
    }
    for (auto it = m_mOptionGroups.begin(); it != m_mOptionGroups.end();) {
        int index = it->second->Find(pControl);
        if (index >= 0)
            it->second->Remove(index);
        // Groups left empty are erased, as in RemoveOptionGroup.
        it = it->second->IsEmpty() ? m_mOptionGroups.erase(it) : std::next(it);
    }
}

// No name index is kept; lookups by name walk the tree, so a rename needs no update here.
void CPaintManagerUI::RenameControl(CControlUI*, LPCTSTR, LPCTSTR) {}

}  // namespace DuiLib
