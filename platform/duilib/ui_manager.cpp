#include "platform/duilib/ui_manager.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/duilib/ui_control.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/region.h"

namespace DuiLib {

namespace {

constexpr UINT kAsyncNotifyMessage = win::WM_APP + 0x101;
const wchar_t* const kFontFallback =
    L",Microsoft YaHei,WenQuanYi Zen Hei,Noto Sans CJK SC,sans-serif";

HINSTANCE g_instance = nullptr;
CDuiString g_resource_path;
CDuiString g_current_path;
std::mutex g_resource_mutex;
std::map<UINT, CDuiString> g_resource_files;
std::map<HWND, CPaintManagerUI*> g_managers;  // UI thread only

std::wstring Wide(const std::string& text) {
    return FromUtf8(text.c_str(), static_cast<long>(text.size()));
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds each part of a relative path in its folder, ignoring case when the
// exact name is missing (skins written on Windows).
std::string MatchCase(const std::string& base, const std::string& rel) {
    std::string current = base;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        std::string part =
            rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? rel.size() + 1 : slash + 1;
        if (part.empty() || part == ".")
            continue;
        std::string candidate =
            current + (current.empty() || current.back() == '/' ? "" : "/") + part;
        struct stat st;
        if (stat(candidate.c_str(), &st) != 0) {
            DIR* dir = opendir(current.empty() ? "." : current.c_str());
            if (!dir)
                return {};
            std::string found;
            gchar* want = g_utf8_casefold(part.c_str(), -1);
            while (dirent* entry = readdir(dir)) {
                gchar* have = g_utf8_casefold(entry->d_name, -1);
                bool same = std::strcmp(want, have) == 0;
                g_free(have);
                if (same) {
                    found = entry->d_name;
                    break;
                }
            }
            g_free(want);
            closedir(dir);
            if (found.empty())
                return {};
            candidate = current + (current.empty() || current.back() == '/' ? "" : "/") + found;
        }
        current = candidate;
    }
    return current;
}

DWORD Tick() {
    return static_cast<DWORD>(g_get_monotonic_time() / 1000);
}

bool IsInputMessage(UINT msg) {
    return (msg >= win::WM_KEYDOWN && msg <= win::WM_SYSCHAR) ||
           (msg >= win::WM_MOUSEMOVE && msg <= win::WM_MOUSEHWHEEL);
}

// A font of the skin: its pango description falls back on common faces.
std::unique_ptr<TFontInfo> MakeFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                    bool bItalic) {
    auto info = std::make_unique<TFontInfo>();
    info->sFontName = pStrFontName;
    info->iSize = nSize > 0 ? nSize : 12;
    info->bBold = bBold;
    info->bUnderline = bUnderline;
    info->bItalic = bItalic;
    std::string family = ToUtf8(std::wstring(info->sFontName) + kFontFallback);
    info->desc = pango_font_description_new();
    pango_font_description_set_family(info->desc, family.c_str());
    pango_font_description_set_absolute_size(info->desc, info->iSize * PANGO_SCALE);
    pango_font_description_set_weight(info->desc, bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(info->desc, bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    info->tmHeight = info->iSize + info->iSize / 3;
    return info;
}

// An event the manager sends to a control of its own accord.
TEventUI MakeEvent(int type, CControlUI* sender) {
    TEventUI event;
    event.Type = type;
    event.pSender = sender;
    event.dwTimestamp = Tick();
    return event;
}

template <typename T>
bool Contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Notifiers and filters are kept once each, in the order they came.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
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

TFontInfo::~TFontInfo() {
    if (desc)
        pango_font_description_free(desc);
}

TImageInfo::~TImageInfo() {
    if (hBitmap)
        cairo_surface_destroy(hBitmap);
}

CPaintManagerUI::CPaintManagerUI() {
    m_DefaultFontInfo = std::make_unique<TFontInfo>();
    SetDefaultFont(L"微软雅黑", 12, false, false, false);
}

CPaintManagerUI::~CPaintManagerUI() {
    RemoveAllTimers();
    if (m_hWndPaint)
        g_managers.erase(m_hWndPaint);
    if (m_pRoot) {
        CControlUI* root = m_pRoot;
        m_pRoot = nullptr;
        delete root;
    }
    for (CControlUI* control : m_aDelayedCleanup) delete control;
}

void CPaintManagerUI::Init(HWND hWnd) {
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
    m_bUpdateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::Invalidate(RECT& rcItem) {
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CPaintManagerUI::Invalidate() {
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc{0, 0, 0, 0};
    win::GetClientRect(m_hWndPaint, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = SIZE{cx, cy};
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
    m_nOpacity = std::clamp(nOpacity, 0, 255);
    if (!m_hWndPaint)
        return;
    DWORD ex = static_cast<DWORD>(win::GetWindowLongW(m_hWndPaint, win::GWL_EXSTYLE));
    win::SetWindowLongW(m_hWndPaint, win::GWL_EXSTYLE, static_cast<LONG>(ex | win::WS_EX_LAYERED));
    win::SetLayeredWindowAttributes(m_hWndPaint, 0, static_cast<BYTE>(m_nOpacity), win::LWA_ALPHA);
}

HINSTANCE CPaintManagerUI::GetInstance() {
    return g_instance;
}

CDuiString CPaintManagerUI::GetInstancePath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return L"./";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return Wide(path.substr(0, slash + 1));
}

CDuiString CPaintManagerUI::GetCurrentPath() {
    if (!g_current_path.empty())
        return g_current_path;
    char buffer[4096];
    if (!getcwd(buffer, sizeof(buffer)))
        return L"";
    return Wide(buffer);
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst) {
    g_instance = hInst;
}
void CPaintManagerUI::SetCurrentPath(LPCTSTR pStrPath) {
    g_current_path = pStrPath;
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    g_resource_path = pStrPath;
    for (auto& c : g_resource_path) {
        if (c == L'\\')
            c = L'/';
    }
    if (!g_resource_path.empty() && g_resource_path.back() != L'/')
        g_resource_path.push_back(L'/');
}

const CDuiString& CPaintManagerUI::GetResourcePath() {
    return g_resource_path;
}

void CPaintManagerUI::SetResourceFile(UINT id, LPCTSTR pStrFile) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    g_resource_files[id] = pStrFile;
}

CDuiString CPaintManagerUI::GetResourceFile(UINT id) {
    std::lock_guard<std::mutex> lock(g_resource_mutex);
    auto it = g_resource_files.find(id);
    return it == g_resource_files.end() ? CDuiString() : it->second;
}

CDuiString CPaintManagerUI::FindResourceFile(LPCTSTR name) {
    if (!name || !*name)
        return CDuiString();
    std::wstring rel = name;
    for (auto& c : rel) {
        if (c == L'\\')
            c = L'/';
    }
    std::string rel8 = ToUtf8(rel);
    if (!rel8.empty() && rel8[0] == '/') {
        return Exists(rel8) ? CDuiString(rel) : CDuiString();
    }
    std::wstring base =
        g_resource_path.empty() ? std::wstring(GetInstancePath()) : std::wstring(g_resource_path);
    std::string base8 = ToUtf8(base);
    if (!base8.empty() && base8.back() == '/')
        base8.pop_back();
    std::string direct = base8 + "/" + rel8;
    if (Exists(direct))
        return Wide(direct);
    std::string matched = MatchCase(base8, rel8);
    if (!matched.empty() && Exists(matched))
        return Wide(matched);
    return CDuiString();
}

void CPaintManagerUI::MessageLoop() {
    win::RunMessageLoop();
}

void CPaintManagerUI::Term() {}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                     bool bItalic) {
    m_DefaultFontInfo = MakeFont(pStrFontName, nSize, bBold, bUnderline, bItalic);
}

TFontInfo* CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold,
                                    bool bUnderline, bool bItalic) {
    auto info = MakeFont(pStrFontName, nSize, bBold, bUnderline, bItalic);
    TFontInfo* raw = info.get();
    m_aCustomFonts[id] = std::move(info);
    return raw;
}

TFontInfo* CPaintManagerUI::AddFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                    bool bItalic) {
    return AddFont(static_cast<int>(m_aCustomFonts.size()), pStrFontName, nSize, bBold, bUnderline,
                   bItalic);
}

TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
    auto it = m_aCustomFonts.find(id);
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
    auto it = m_mImageHash.find(bitmap);
    return it == m_mImageHash.end() ? nullptr : it->second.get();
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    if (!bitmap || !*bitmap)
        return nullptr;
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
    m_mImageHash[key].reset(info);
    return info;
}

bool CPaintManagerUI::RemoveImage(LPCTSTR bitmap) {
    if (!bitmap)
        return false;
    bool removed = false;
    std::wstring prefix = std::wstring(bitmap) + L"|";
    for (auto it = m_mImageHash.begin(); it != m_mImageHash.end();) {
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
    m_DefaultAttrHash[pStrControlName] = pStrControlAttrList ? pStrControlAttrList : L"";
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const {
    if (!pStrControlName)
        return nullptr;
    auto it = m_DefaultAttrHash.find(pStrControlName);
    return it == m_DefaultAttrHash.end() ? nullptr : it->second.c_str();
}

bool CPaintManagerUI::RemoveDefaultAttributeList(LPCTSTR pStrControlName) {
    return pStrControlName && m_DefaultAttrHash.erase(pStrControlName) > 0;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList() {
    m_DefaultAttrHash.clear();
}

void CPaintManagerUI::SetWindowAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"size") {
        SIZE s = ParseSize(pstrValue);
        SetInitSize(s.cx, s.cy);
    } else if (name == L"sizebox") {
        m_rcSizeBox = ParseRect(pstrValue);
    } else if (name == L"caption") {
        m_rcCaption = ParseRect(pstrValue);
    } else if (name == L"roundcorner") {
        SIZE s = ParseSize(pstrValue);
        SetRoundCorner(s.cx, s.cy);
    } else if (name == L"mininfo") {
        SIZE s = ParseSize(pstrValue);
        SetMinInfo(s.cx, s.cy);
    } else if (name == L"maxinfo") {
        SIZE s = ParseSize(pstrValue);
        SetMaxInfo(s.cx, s.cy);
    } else if (name == L"alpha") {
        SetTransparent(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
    } else if (name == L"bktrans") {
        SetBackgroundTransparent(ParseBool(pstrValue));
    } else if (name == L"disabledfontcolor") {
        SetDefaultDisabledColor(ParseColor(pstrValue));
    } else if (name == L"defaultfontcolor") {
        SetDefaultFontColor(ParseColor(pstrValue));
    } else if (name == L"linkfontcolor") {
        SetDefaultLinkFontColor(ParseColor(pstrValue));
    } else if (name == L"linkhoverfontcolor") {
        SetDefaultLinkHoverFontColor(ParseColor(pstrValue));
    } else if (name == L"selectedcolor") {
        SetDefaultSelectedBkColor(ParseColor(pstrValue));
    }
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
    if (!pControl)
        return false;
    if (m_pRoot && m_pRoot != pControl) {
        delete m_pRoot;
    }
    m_pFocus = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    m_pEventKey = nullptr;
    m_aAsyncNotify.clear();
    m_pRoot = pControl;
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
    if (!pControl)
        return false;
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
    auto& group = m_mOptionGroups[pStrGroupName];
    if (!group)
        group = std::make_unique<CStdPtrArray>();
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
    if (it->second->IsEmpty())
        m_mOptionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_mOptionGroups.clear();
}

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
    if (pControl == m_pFocus)
        return;
    if (pControl &&
        (pControl->GetManager() != this || !pControl->IsVisible() || !pControl->IsEnabled())) {
        return;
    }
    HWND focus = win::GetFocus();
    if (m_hWndPaint && focus != m_hWndPaint && pControl)
        win::SetFocus(m_hWndPaint);
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        m_pFocus = nullptr;
        TEventUI event = MakeEvent(UIEVENT_KILLFOCUS, pControl);
        old->Event(event);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    if (pControl && pControl->GetManager() == this) {
        m_pFocus = pControl;
        TEventUI event = MakeEvent(UIEVENT_SETFOCUS, pControl);
        m_pFocus->Event(event);
        if (m_pFocus)
            SendNotify(m_pFocus, DUI_MSGTYPE_SETFOCUS);
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl) {
    SetFocus(pControl);
    m_bFocusNeeded = false;
}

namespace {

struct TabInfo {
    CControlUI* pFocus;
    CControlUI* pLast;
    bool bForward;
    bool bNextIsIt;
};

}  // namespace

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
    CControlUI* next = m_pRoot->FindControl(FindControlFromTab, &info,
                                            UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    if (!next) {
        if (bForward) {
            TabInfo first{nullptr, nullptr, true, false};
            next = m_pRoot->FindControl(FindControlFromTab, &first,
                                        UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
        } else {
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
    for (auto& timer : m_aTimers) {
        if (timer.pSender == pControl && timer.nLocalID == nTimerID) {
            return win::SetTimer(m_hWndPaint, timer.uWinTimer, uElapse, nullptr) != 0;
        }
    }
    UINT_PTR id = ++m_uTimerID;
    if (!win::SetTimer(m_hWndPaint, id, uElapse, nullptr))
        return false;
    m_aTimers.push_back(TimerInfo{pControl, nTimerID, id});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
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
        if (m_hWndPaint && win::IsWindow(m_hWndPaint))
            win::KillTimer(m_hWndPaint, timer.uWinTimer);
    }
    m_aTimers.clear();
}

void CPaintManagerUI::SetCapture() {
    win::SetCapture(m_hWndPaint);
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
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = Tick();
    if (Msg.pSender)
        Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();
    if (bAsync) {
        m_aAsyncNotify.push_back(Msg);
        if (m_hWndPaint)
            win::PostMessageW(m_hWndPaint, kAsyncNotifyMessage, 0, 0);
        return;
    }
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
    pControl->SetManager(this, nullptr, false);
    m_aDelayedCleanup.push_back(pControl);
    win::PostMessageW(m_hWndPaint, kAsyncNotifyMessage, 0, 0);
    return true;
}

CControlUI* CPaintManagerUI::FindControlFromPoint(CControlUI* pThis, void* pData) {
    auto* pt = static_cast<POINT*>(pData);
    const RECT& r = pThis->GetPos();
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
    return info->second-- == 0 ? pThis : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot)
        return nullptr;
    return m_pRoot->FindControl(FindControlFromPoint, &pt,
                                UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
    if (!m_pRoot || !pstrName)
        return nullptr;
    return m_pRoot->FindControl(__FindControlFromName, const_cast<wchar_t*>(pstrName), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
    if (!pParent)
        pParent = m_pRoot;
    if (!pParent)
        return nullptr;
    return pParent->FindControl(FindControlFromPoint, &pt,
                                UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
    if (!pParent)
        pParent = m_pRoot;
    if (!pParent || !pstrName)
        return nullptr;
    return pParent->FindControl(__FindControlFromName, const_cast<wchar_t*>(pstrName), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass,
                                                   int iIndex) {
    if (!pParent)
        pParent = m_pRoot;
    if (!pParent || !pstrClass)
        return nullptr;
    std::pair<LPCTSTR, int> info{pstrClass, iIndex};
    return pParent->FindControl(__FindControlFromClass, &info, UIFIND_ALL);
}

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
    KillTimer(pControl);
    for (auto it = m_aAsyncNotify.begin(); it != m_aAsyncNotify.end();) {
        it = it->pSender == pControl ? m_aAsyncNotify.erase(it) : it + 1;
    }
    for (auto it = m_mOptionGroups.begin(); it != m_mOptionGroups.end();) {
        int index = it->second->Find(pControl);
        if (index >= 0)
            it->second->Remove(index);
        it = it->second->IsEmpty() ? m_mOptionGroups.erase(it) : std::next(it);
    }
}

void CPaintManagerUI::RenameControl(CControlUI*, LPCTSTR, LPCTSTR) {}

void CPaintManagerUI::UpdateToolTip(CControlUI* hover) {
    CDuiString tip = hover ? hover->GetToolTip() : CDuiString();
    if (tip == m_sCurrentToolTip)
        return;
    m_sCurrentToolTip = tip;
    win::SetWindowToolTip(m_hWndPaint, tip.c_str());
}

void CPaintManagerUI::UpdateHover(POINT pt) {
    CControlUI* control = FindControl(pt);
    if (control && control->GetManager() != this)
        control = nullptr;
    if (control == m_pEventHover)
        return;
    TEventUI event;
    event.ptMouse = pt;
    event.dwTimestamp = Tick();
    if (m_pEventHover) {
        CControlUI* old = m_pEventHover;
        m_pEventHover = nullptr;
        event.Type = UIEVENT_MOUSELEAVE;
        event.pSender = old;
        old->Event(event);
    }
    if (control) {
        m_pEventHover = control;
        event.Type = UIEVENT_MOUSEENTER;
        event.pSender = control;
        control->Event(event);
    }
    UpdateToolTip(m_pEventHover);
}

void CPaintManagerUI::Paint() {
    win::PAINTSTRUCT ps;
    HDC dc = win::BeginPaint(m_hWndPaint, &ps);
    if (!m_pRoot || m_bInPaint) {
        win::EndPaint(m_hWndPaint, &ps);
        return;
    }
    m_bInPaint = true;
    RECT client;
    win::GetClientRect(m_hWndPaint, &client);
    if (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()) {
        m_bUpdateNeeded = false;
        if (!win::IsRectEmpty(&client)) {
            m_pRoot->SetPos(client, false);
        }
        if (m_bFirstLayout) {
            m_bFirstLayout = false;
            SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
        }
    }
    if (m_bFocusNeeded) {
        m_bFocusNeeded = false;
        if (!m_pFocus)
            SetNextTabControl();
    }
    if (cairo_t* cr = win::GetCairo(dc)) {
        // Pixels the skin leaves alone stay clear (round corners).
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                        ps.rcPaint.bottom - ps.rcPaint.top);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (m_pRoot)
        m_pRoot->DoPaint(dc, ps.rcPaint);
    m_bInPaint = false;
    win::EndPaint(m_hWndPaint, &ps);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    std::vector<IMessageFilterUI*> filters = m_aPreMessageFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_TAB) {
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled() &&
            m_pFocus->GetInterface(L"RichEdit") != nullptr) {
            return false;  // a rich edit that wants tab keeps it
        }
        SetNextTabControl(win::GetKeyState(win::VK_SHIFT) >= 0);
        lRes = 0;
        return true;
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!m_hWndPaint)
        return false;
    std::vector<IMessageFilterUI*> filters = m_aMessageFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    lRes = 0;
    switch (uMsg) {
        case kAsyncNotifyMessage: {
            for (CControlUI* control : m_aDelayedCleanup) delete control;
            m_aDelayedCleanup.clear();
            FlushAsyncNotify();
            return true;
        }
        case win::WM_CLOSE: {
            // Events to controls end with the window.
            if (m_pEventHover) {
                TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, m_pEventHover);
                m_pEventHover->Event(event);
            }
            if (m_pEventClick) {
                TEventUI event = MakeEvent(UIEVENT_BUTTONUP, m_pEventClick);
                m_pEventClick->Event(event);
            }
            m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
            SetFocus(nullptr);
            return false;
        }
        case win::WM_ERASEBKGND:
            lRes = 1;
            return true;
        case win::WM_PAINT:
            Paint();
            return true;
        case win::WM_SIZE: {
            if (m_pFocus) {
                TEventUI event = MakeEvent(UIEVENT_WINDOWSIZE, m_pFocus);
                m_pFocus->Event(event);
            }
            if (m_pRoot)
                m_pRoot->NeedUpdate();
            NeedUpdate();
            return false;
        }
        case win::WM_TIMER: {
            for (const TimerInfo& timer : m_aTimers) {
                if (timer.uWinTimer == wParam) {
                    TEventUI event = MakeEvent(UIEVENT_TIMER, timer.pSender);
                    event.ptMouse = m_ptLastMousePos;
                    event.wParam = timer.nLocalID;
                    event.lParam = lParam;
                    timer.pSender->Event(event);
                    return true;
                }
            }
            return false;
        }
        case win::WM_MOUSELEAVE: {
            if (m_pEventHover && !m_bMouseCapture) {
                CControlUI* old = m_pEventHover;
                m_pEventHover = nullptr;
                TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, old);
                event.ptMouse = m_ptLastMousePos;
                old->Event(event);
                UpdateToolTip(nullptr);
            }
            return false;
        }
        case win::WM_MOUSEMOVE: {
            POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            if (!m_pEventClick)
                UpdateHover(pt);
            TEventUI event;
            event.Type = UIEVENT_MOUSEMOVE;
            event.ptMouse = pt;
            event.wParam = wParam;
            event.lParam = lParam;
            event.dwTimestamp = Tick();
            event.wKeyState = static_cast<WORD>(wParam);
            CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover;
            if (target) {
                event.pSender = target;
                target->Event(event);
            }
            return false;
        }
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDOWN: {
            POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            CControlUI* control = FindControl(pt);
            if (!control || control->GetManager() != this)
                return false;
            if (uMsg != win::WM_RBUTTONDOWN)
                m_pEventClick = control;
            control->SetFocus();
            if (uMsg != win::WM_RBUTTONDOWN)
                SetCapture();
            TEventUI event;
            event.Type = uMsg == win::WM_LBUTTONDOWN     ? UIEVENT_BUTTONDOWN
                         : uMsg == win::WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK
                                                         : UIEVENT_RBUTTONDOWN;
            event.ptMouse = pt;
            event.wParam = wParam;
            event.lParam = lParam;
            event.wKeyState = static_cast<WORD>(wParam);
            event.dwTimestamp = Tick();
            event.pSender = control;
            control->Event(event);
            if (uMsg == win::WM_RBUTTONDOWN)
                m_pEventClick = nullptr;
            return false;
        }
        case win::WM_LBUTTONUP: {
            POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            if (!m_pEventClick)
                return false;
            ReleaseCapture();
            CControlUI* control = m_pEventClick;
            m_pEventClick = nullptr;
            TEventUI event;
            event.Type = UIEVENT_BUTTONUP;
            event.ptMouse = pt;
            event.wParam = wParam;
            event.lParam = lParam;
            event.wKeyState = static_cast<WORD>(wParam);
            event.dwTimestamp = Tick();
            event.pSender = control;
            control->Event(event);
            UpdateHover(pt);
            return false;
        }
        case win::WM_CONTEXTMENU: {
            POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
            win::ScreenToClient(m_hWndPaint, &pt);
            CControlUI* control = FindControl(pt);
            if (!control || !control->IsContextMenuUsed())
                return false;
            TEventUI event = MakeEvent(UIEVENT_CONTEXTMENU, control);
            event.ptMouse = pt;
            control->Event(event);
            return false;
        }
        case win::WM_MOUSEWHEEL: {
            POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
            win::ScreenToClient(m_hWndPaint, &pt);
            m_ptLastMousePos = pt;
            CControlUI* control = FindControl(pt);
            if (!control || control->GetManager() != this)
                return false;
            int delta = win::GET_WHEEL_DELTA_WPARAM(wParam);
            TEventUI event;
            event.Type = UIEVENT_SCROLLWHEEL;
            event.pSender = control;
            event.wParam = win::MAKEWPARAM(delta < 0 ? 1 : 0, 0);  // line down : line up
            event.lParam = lParam;
            event.ptMouse = pt;
            event.wKeyState = static_cast<WORD>(win::LOWORD(wParam));
            event.dwTimestamp = Tick();
            control->Event(event);
            return true;
        }
        case win::WM_CHAR:
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN: {
            if (!m_pFocus)
                return false;
            TEventUI event;
            event.Type = uMsg == win::WM_CHAR      ? UIEVENT_CHAR
                         : uMsg == win::WM_KEYDOWN ? UIEVENT_KEYDOWN
                                                   : UIEVENT_SYSKEY;
            event.chKey = static_cast<wchar_t>(wParam);
            event.ptMouse = m_ptLastMousePos;
            event.wKeyState = 0;
            event.wParam = wParam;
            event.lParam = lParam;
            event.dwTimestamp = Tick();
            event.pSender = m_pFocus;
            if (uMsg == win::WM_KEYDOWN)
                m_pEventKey = m_pFocus;
            m_pFocus->Event(event);
            return uMsg != win::WM_SYSKEYDOWN;
        }
        case win::WM_KEYUP: {
            if (!m_pEventKey)
                return false;
            TEventUI event;
            event.Type = UIEVENT_KEYUP;
            event.chKey = static_cast<wchar_t>(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            event.dwTimestamp = Tick();
            event.pSender = m_pEventKey;
            CControlUI* control = m_pEventKey;
            m_pEventKey = nullptr;
            control->Event(event);
            return true;
        }
        case win::WM_SETCURSOR: {
            if (win::LOWORD(static_cast<WPARAM>(lParam)) != win::HTCLIENT)
                return false;
            if (m_bMouseCapture)
                return false;
            CControlUI* control = FindControl(m_ptLastMousePos);
            POINT pt;
            if (win::GetCursorPos(&pt) && win::ScreenToClient(m_hWndPaint, &pt)) {
                if (CControlUI* at = FindControl(pt))
                    control = at;
            }
            if (!control || !(control->GetControlFlags() & UIFLAG_SETCURSOR))
                return false;
            TEventUI event;
            event.Type = UIEVENT_SETCURSOR;
            event.pSender = control;
            event.wParam = wParam;
            event.lParam = lParam;
            event.ptMouse = pt;
            event.dwTimestamp = Tick();
            control->Event(event);
            lRes = TRUE;
            return true;
        }
        default:
            break;
    }
    return false;
}

bool CPaintManagerUI::RunPreFilters(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& lRes) {
    if (!IsInputMessage(uMsg))
        return false;
    CPaintManagerUI* manager = FromWindow(hWnd);
    return manager && manager->PreMessageHandler(uMsg, wParam, lParam, lRes);
}

}  // namespace DuiLib
