/*
 * Provides the string helpers, a bounds-checked pointer array, rectangle arithmetic,
 * zero-defaulting skin value parsers and the CWindowWnd window object. __WndProc ties an object to
 * its window by storing `this` in GWLP_USERDATA on WM_NCCREATE, sends every message to the virtual
 * HandleMessage, and clears the link on WM_NCDESTROY before OnFinalMessage. Modal windows share
 * tables guarded by g_modal_mutex. ShowModal registers a close code and the owner, WM_CLOSE
 * records its wParam there, WM_DESTROY gives the owner back through ReleaseModalOwner, and
 * ShowModal finally reads the code and erases the entry.
 */
#include "platform/duilib/ui_base.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <thread>

#include "platform/duilib/ui_manager.h"
#include "platform/duilib/ui_parse.h"
#include "platform/win/ui/message_loop.h"

namespace DuiLib {

// A null argument compares as empty. Characters are compared lowercased, and when one string is a
// prefix of the other the shorter one is less, so "ab" against "AbC" gives -1.
int CDuiString::CompareNoCase(const wchar_t* other) const {
    std::wstring b = other ? other : L"";
    size_t n = std::min(size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wint_t x = std::towlower((*this)[i]);
        wint_t y = std::towlower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return size() == b.size() ? 0 : (size() < b.size() ? -1 : 1);
}

void CDuiString::MakeUpper() {
    for (auto& c : *this) c = static_cast<wchar_t>(std::towupper(c));
}

void CDuiString::MakeLower() {
    for (auto& c : *this) c = static_cast<wchar_t>(std::towlower(c));
}

// A start outside the string gives an empty result, and a negative n runs to the end:
// "hello".Mid(1) gives "ello", while Mid(9) gives "".
CDuiString CDuiString::Mid(int pos, int n) const {
    if (pos < 0 || static_cast<size_t>(pos) >= size()) {
        return CDuiString();
    }
    return substr(static_cast<size_t>(pos), n < 0 ? npos : static_cast<size_t>(n));
}

// An n larger than the length returns the whole string, so "abc".Right(5) gives "abc".
CDuiString CDuiString::Right(int n) const {
    if (n <= 0)
        return CDuiString();
    size_t count = std::min(size(), static_cast<size_t>(n));
    return substr(size() - count);
}

int CDuiString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0)
        return -1;
    // A start past the end makes find return npos, so the result is -1 rather than an error.
    size_t at = find(sub, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CDuiString::Find(wchar_t ch, int start) const {
    if (start < 0)
        return -1;
    size_t at = find(ch, static_cast<size_t>(start));
    return at == npos ? -1 : static_cast<int>(at);
}

int CDuiString::Replace(const wchar_t* from, const wchar_t* to) {
    // An empty pattern is refused because find("") matches at every position and the loop would
    // never end.
    if (!from || !*from)
        return 0;
    std::wstring f = from;
    std::wstring t = to ? to : L"";
    int count = 0;
    // The search resumes after the inserted text, so replacing "a" with "aa" in "aa" gives "aaaa"
    // with a count of 2 instead of rescanning its own output.
    for (size_t at = find(f); at != npos; at = find(f, at + t.size())) {
        replace(at, f.size(), t);
        ++count;
    }
    return count;
}

int CDuiString::Format(const wchar_t* format, ...) {
    if (!format) {
        clear();
        return 0;
    }
    // On Linux %s in a wide format means a narrow string; callers of the kit
    // pass wide strings, so %s is read as %ls.
    std::wstring fixed;
    // Flags, width and precision are copied, then an 'l' goes before 's', so "%-5s" becomes
    // "%-5ls". A "%%" pair is copied whole so its second '%' is not read as a new conversion.
    for (const wchar_t* p = format; *p; ++p) {
        fixed.push_back(*p);
        if (*p == L'%' && p[1] == L'%') {
            fixed.push_back(*++p);
        } else if (*p == L'%') {
            while (p[1] && std::wcschr(L"-+ #0123456789.", p[1])) fixed.push_back(*++p);
            if (p[1] == L's')
                fixed.push_back(L'l');
        }
    }
    std::vector<wchar_t> buffer(256);
    // vswprintf returns a negative value when the buffer is too small. The buffer grows fourfold
    // (256, 1024, and so on up to 1048576, then 4194304), and a failure at that last size clears
    // the string and returns -1.
    while (true) {
        va_list args;
        // The va_list is started again on every attempt because a failed vswprintf has already
        // consumed it.
        va_start(args, format);
        int n = std::vswprintf(buffer.data(), buffer.size(), fixed.c_str(), args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
            assign(buffer.data(), static_cast<size_t>(n));
            return n;
        }
        if (buffer.size() > (1u << 20)) {
            clear();
            return -1;
        }
        buffer.resize(buffer.size() * 4);
    }
}

int CStdPtrArray::Find(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool CStdPtrArray::Add(void* item) {
    items_.push_back(item);
    return true;
}

bool CStdPtrArray::SetAt(int index, void* item) {
    if (index < 0 || index >= GetSize())
        return false;
    items_[static_cast<size_t>(index)] = item;
    return true;
}

bool CStdPtrArray::InsertAt(int index, void* item) {
    // An index equal to the size is allowed and appends at the end.
    if (index < 0 || index > GetSize())
        return false;
    items_.insert(items_.begin() + index, item);
    return true;
}

bool CStdPtrArray::Remove(int index) {
    if (index < 0 || index >= GetSize())
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

void* CStdPtrArray::GetAt(int index) const {
    if (index < 0 || index >= GetSize())
        return nullptr;
    return items_[static_cast<size_t>(index)];
}

// Grows this rectangle to cover both rectangles by taking the smaller left and top and the larger
// right and bottom.
void CDuiRect::Join(const RECT& rc) {
    left = std::min(left, rc.left);
    top = std::min(top, rc.top);
    right = std::max(right, rc.right);
    bottom = std::max(bottom, rc.bottom);
}

// Moves the rectangle so its top-left corner is at 0,0 while keeping its size.
void CDuiRect::ResetOffset() {
    Offset(-left, -top);
}

void CDuiRect::Normalize() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

void CDuiRect::Offset(int cx, int cy) {
    win::OffsetRect(this, cx, cy);
}
void CDuiRect::Inflate(int cx, int cy) {
    win::InflateRect(this, cx, cy);
}
void CDuiRect::Deflate(int cx, int cy) {
    win::InflateRect(this, -cx, -cy);
}
void CDuiRect::Union(CDuiRect& rc) {
    win::UnionRect(this, this, &rc);
}

// These parsers fall back to zero values whenever the ReadX form finds no value, including for a
// null argument.
DWORD ParseColor(LPCTSTR value) {
    return ReadColor(value).value_or(0);
}

RECT ParseRect(LPCTSTR value) {
    return ReadRect(value).value_or(RECT{0, 0, 0, 0});
}

SIZE ParseSize(LPCTSTR value) {
    return ReadSize(value).value_or(SIZE{0, 0});
}

bool ParseBool(LPCTSTR value) {
    return value && std::wcscmp(value, L"true") == 0;
}

// ---- CWindowWnd ----

namespace {

std::mutex g_modal_mutex;
// Entries are added by ShowModal before the window shows, so a WM_CLOSE arriving later finds its
// slot.
std::map<HWND, UINT> g_close_codes;  // of modal windows, filled by WM_CLOSE
// A modal window's disabled owner, and when it began: modal windows of one
// owner may nest (a page's prompt inside another's loop).
struct ModalOwner {
    HWND owner = nullptr;
    unsigned long order = 0;
};
std::map<HWND, ModalOwner> g_modal_owners;
// Increases with every modal start, so a larger order marks a more recent modal window of the same
// owner.
unsigned long g_modal_count = 0;

// The modal window `hwnd` ends: its owner comes back, unless another modal
// window of that owner still runs, which then comes forward instead (the
// owner would otherwise cover the window its loop waits for). `raise`: the
// owner takes the activation back.
void ReleaseModalOwner(HWND hwnd, bool raise) {
    HWND owner = nullptr;
    HWND still_modal = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_modal_mutex);
        auto it = g_modal_owners.find(hwnd);
        if (it == g_modal_owners.end())
            return;
        owner = it->second.owner;
        g_modal_owners.erase(it);
        unsigned long newest = 0;
        // Among the modal windows of the same owner that remain, the newest is picked; the >=
        // comparison lets order 0 match as well.
        for (const auto& [window, modal] : g_modal_owners) {
            if (modal.owner == owner && modal.order >= newest) {
                newest = modal.order;
                still_modal = window;
            }
        }
    }
    // While another modal window of this owner is still running, the owner stays disabled and that
    // window is brought forward instead.
    if (still_modal && win::IsWindow(still_modal)) {
        if (win::IsWindowVisible(still_modal))
            win::SetForegroundWindow(still_modal);
        return;
    }
    if (!owner || !win::IsWindow(owner))
        return;
    win::EnableWindow(owner, TRUE);
    if (raise)
        win::SetForegroundWindow(owner);
}

}  // namespace

bool CWindowWnd::RegisterWindowClass() {
    win::WNDCLASSW wc;
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.lpszClassName = GetWindowClassName();
    if (!wc.lpszClassName)
        return false;
    win::WNDCLASSW existing;
    // A class already registered under this name with a different procedure makes the call fail,
    // so Create returns null rather than attach to it.
    if (win::GetClassInfoW(nullptr, wc.lpszClassName, &existing)) {
        return existing.lpfnWndProc == CWindowWnd::__WndProc;
    }
    return win::RegisterClassW(&wc) != 0;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                        const RECT rc, HMENU hMenu) {
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x,
                        int y, int cx, int cy, HMENU hMenu) {
    if (!RegisterWindowClass())
        return nullptr;
    // Passing `this` as the creation parameter lets __WndProc link the object to the window during
    // WM_NCCREATE, before any later message arrives.
    m_hWnd = win::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy,
                                  hwndParent, hMenu, nullptr, this);
    return m_hWnd;
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle,
                                 DWORD dwExStyle) {
    return Create(hwndParent, pstrWindowName, dwStyle, dwExStyle, 0, 0, 0, 0, nullptr);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (!win::IsWindow(m_hWnd))
        return;
    win::ShowWindow(
        m_hWnd, bShow ? (bTakeFocus ? win::SW_SHOWNORMAL : win::SW_SHOWNOACTIVATE) : win::SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    HWND hwnd = m_hWnd;  // the object may be deleted when the window ends
    if (!win::IsWindow(hwnd))
        return 0;
    HWND owner = win::GetWindowOwner(hwnd);
    {
        std::lock_guard<std::mutex> lock(g_modal_mutex);
        // The entry is created before the window shows so that a quick WM_CLOSE can record its
        // code.
        g_close_codes[hwnd] = 0;
        if (owner)
            g_modal_owners[hwnd] = ModalOwner{owner, ++g_modal_count};
    }
    win::RunOnUiThread([&] {
        win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
        if (owner && win::IsWindow(owner))
            win::EnableWindow(owner, FALSE);
    });
    bool ended = true;
    // On the UI thread a nested loop runs the messages. Any other thread only polls every 10 ms
    // until the window is gone.
    if (win::IsUiThread()) {
        ended = win::RunLoopUntilDestroyed(hwnd);
    } else {
        while (win::IsWindow(hwnd)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!ended) {
        // A quit ended the loop: the window stays, its owner comes back.
        ReleaseModalOwner(hwnd, false);
    }
    std::lock_guard<std::mutex> lock(g_modal_mutex);
    // A loop ended by a quit returns 0 whatever code was stored. The entry is erased in both cases
    // so the table does not keep dead handles.
    UINT code = ended ? g_close_codes[hwnd] : 0;
    g_close_codes.erase(hwnd);
    return code;
}

void CWindowWnd::Close(UINT nRet) {
    if (!win::IsWindow(m_hWnd))
        return;
    // Posting makes the close happen later on the window's loop, not within this call.
    win::PostMessageW(m_hWnd, win::WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
    if (!win::IsWindow(m_hWnd))
        return;
    RECT dlg;
    win::GetWindowRect(m_hWnd, &dlg);
    RECT area;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &area, 0);
    RECT center = area;
    HWND owner = win::GetWindowOwner(m_hWnd);
    if (owner && win::IsWindowVisible(owner) && !win::IsIconic(owner)) {
        win::GetWindowRect(owner, &center);
    }
    int w = dlg.right - dlg.left;
    int h = dlg.bottom - dlg.top;
    int x = (center.left + center.right) / 2 - w / 2;
    int y = (center.top + center.bottom) / 2 - h / 2;
    // The window is kept inside the work area. For a 400-wide dialog centred on an owner spanning
    // 1700 to 1900 in a 0 to 1920 area, x would be 1600 and is clamped to 1520.
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - w));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - h));
    win::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

HICON LoadResourceIcon(UINT nRes) {
    const CDuiString file =
        CPaintManagerUI::FindResourceFile(CPaintManagerUI::GetResourceFile(nRes).c_str());
    return file.empty() ? nullptr : win::LoadIconFromFile(file);
}

void CWindowWnd::SetIcon(UINT nRes) {
    HICON icon = LoadResourceIcon(nRes);
    if (!icon) {
        return;
    }
    SendMessage(win::WM_SETICON, win::ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(win::WM_SETICON, win::ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return win::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return win::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    RECT rc;
    if (!win::GetWindowRect(m_hWnd, &rc))
        return;
    // A negative cx or cy keeps the current outer width or height taken from GetWindowRect.
    if (cx < 0)
        cx = rc.right - rc.left;
    if (cy < 0)
        cy = rc.bottom - rc.top;
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

// A window object that goes while its window is still open (one on the
// stack whose modal loop the program's quit ended) takes the window with it:
// the window's last messages go to the default handling, and nothing of its
// is left to its owner's end, which would find the object gone.
CWindowWnd::~CWindowWnd() {
    // Only acts while the window still points back at this object; otherwise the window is already
    // gone or belongs to another object.
    if (!m_hWnd || win::GetWindowLongPtrW(m_hWnd, win::GWLP_USERDATA) !=
                       reinterpret_cast<win::LONG_PTR>(this)) {
        return;
    }
    // The link is cleared first, so the window's last messages find no object and go to the
    // default procedure.
    win::SetWindowLongPtrW(m_hWnd, win::GWLP_USERDATA, 0);
    win::DestroyWindow(m_hWnd);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return win::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == win::WM_NCCREATE) {
        auto* cs = reinterpret_cast<win::CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        if (self) {
            self->m_hWnd = hWnd;
            win::SetWindowLongPtrW(hWnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CWindowWnd*>(win::GetWindowLongPtrW(hWnd, win::GWLP_USERDATA));
    }
    // The close code is recorded for every window in the table before any handler runs, so a
    // handler that destroys the window still leaves its code behind.
    if (uMsg == win::WM_CLOSE) {
        std::lock_guard<std::mutex> lock(g_modal_mutex);
        auto it = g_close_codes.find(hWnd);
        if (it != g_close_codes.end())
            it->second = static_cast<UINT>(wParam);
    }
    if (uMsg == win::WM_DESTROY) {
        // The owner of a modal window takes the activation back before the
        // window goes, so the desktop does not hand it to another program.
        ReleaseModalOwner(hWnd, true);
    }
    // Messages before WM_NCCREATE, or after the link was cleared, have no object and get default
    // handling.
    if (!self) {
        return win::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    LRESULT filtered = 0;
    // A pre-filter that claims the message returns its result without the object's HandleMessage
    // seeing it.
    if (CPaintManagerUI::RunPreFilters(hWnd, uMsg, wParam, lParam, filtered)) {
        return filtered;
    }
    if (uMsg == win::WM_NCDESTROY) {
        LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
        // The link is cleared before OnFinalMessage, so that method may delete the object without
        // a later message reaching freed memory.
        win::SetWindowLongPtrW(hWnd, win::GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hWnd);
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
