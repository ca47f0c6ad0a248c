#pragma once

// The skin kit's basic vocabulary: wide strings, pointer arrays, rectangles
// and CWindowWnd, the window object every skinned window derives from.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/ui/types.h"
#include "platform/win/ui/window.h"

#ifndef _T
#define _T(x) L##x
#endif

namespace DuiLib {

using win::BOOL;
using win::BYTE;
using win::COLORREF;
using win::DWORD;
using win::HDC;
using win::HICON;
using win::HINSTANCE;
using win::HMENU;
using win::HWND;
using win::LONG;
using win::LPARAM;
using win::LRESULT;
using win::POINT;
using win::RECT;
using win::SIZE;
using win::UINT;
using win::UINT_PTR;
using win::WORD;
using win::WPARAM;

using TCHAR = wchar_t;
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using HBITMAP = cairo_surface_t*;

// A wide string that accepts null pointers as empty.
class CDuiString : public std::wstring {
public:
    CDuiString() = default;
    CDuiString(const wchar_t* text) : std::wstring(text ? text : L"") {}  // NOLINT
    CDuiString(const wchar_t* text, size_t length)
        : std::wstring(text ? text : L"", text ? length : 0) {}
    CDuiString(const std::wstring& text) : std::wstring(text) {}        // NOLINT
    CDuiString(std::wstring&& text) : std::wstring(std::move(text)) {}  // NOLINT
    CDuiString(wchar_t ch) : std::wstring(1, ch) {}                     // NOLINT

    const wchar_t* GetData() const { return c_str(); }
    bool IsEmpty() const { return empty(); }
    int GetLength() const { return static_cast<int>(size()); }
    void Empty() { clear(); }
    int Compare(const wchar_t* other) const { return compare(other ? other : L""); }
    int CompareNoCase(const wchar_t* other) const;
    void MakeUpper();
    void MakeLower();
    CDuiString Left(int n) const { return substr(0, static_cast<size_t>(n < 0 ? 0 : n)); }
    CDuiString Mid(int pos, int n = -1) const;
    CDuiString Right(int n) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int Replace(const wchar_t* from, const wchar_t* to);
    // printf-style (%s and %ls both take a wide string).
    int Format(const wchar_t* format, ...);
};

// An array of borrowed pointers, as option groups and control lists use.
class CStdPtrArray {
public:
    explicit CStdPtrArray(int preallocate = 0) { items_.reserve(static_cast<size_t>(preallocate)); }
    void Empty() { items_.clear(); }
    bool IsEmpty() const { return items_.empty(); }
    int Find(void* item) const;
    bool Add(void* item);
    bool SetAt(int index, void* item);
    bool InsertAt(int index, void* item);
    bool Remove(int index);
    int GetSize() const { return static_cast<int>(items_.size()); }
    void* GetAt(int index) const;
    void* operator[](int index) const { return GetAt(index); }
    void** GetData() { return items_.data(); }

private:
    std::vector<void*> items_;
};

class CDuiRect : public RECT {
public:
    CDuiRect() = default;
    CDuiRect(const RECT& src) : RECT(src) {}  // NOLINT
    CDuiRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    void Empty() { left = top = right = bottom = 0; }
    bool IsNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    void Join(const RECT& rc);
    void ResetOffset();
    void Normalize();
    void Offset(int cx, int cy);
    void Inflate(int cx, int cy);
    void Deflate(int cx, int cy);
    void Union(CDuiRect& rc);
};

enum UILIB_RESOURCETYPE {
    UILIB_FILE = 1,
    UILIB_ZIP,
    UILIB_RESOURCE,
    UILIB_ZIPRESOURCE,
};

constexpr DWORD UI_WNDSTYLE_CONTAINER = 0;
constexpr DWORD UI_WNDSTYLE_FRAME = win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW;
constexpr DWORD UI_WNDSTYLE_CHILD =
    win::WS_VISIBLE | win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_DIALOG = win::WS_VISIBLE | win::WS_POPUPWINDOW | win::WS_CAPTION |
                                     win::WS_DLGFRAME | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_EX_FRAME = win::WS_EX_WINDOWEDGE;
constexpr DWORD UI_WNDSTYLE_EX_DIALOG = win::WS_EX_TOOLWINDOW;
constexpr UINT UI_CLASSSTYLE_FRAME = 0;
constexpr UINT UI_CLASSSTYLE_DIALOG = win::CS_DBLCLKS;

// A colour, rectangle or size as skins write them (see ui_parse.h for the
// checked forms); 0 or empty when the text is not one.
DWORD ParseColor(LPCTSTR value);
RECT ParseRect(LPCTSTR value);
SIZE ParseSize(LPCTSTR value);
// True for "true" only.
bool ParseBool(LPCTSTR value);

// The icon of the picture that resource number nRes names
// (CPaintManagerUI::SetResourceFile, found as the skins' files are), kept for
// the process's life; null when it names none.
HICON LoadResourceIcon(UINT nRes);

// A window with a window procedure that is a virtual member.
class CWindowWnd {
public:
    CWindowWnd() = default;
    // An object that goes before its window takes the window with it; none
    // of the window's last messages reach the object.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }  // NOLINT

    bool RegisterWindowClass();
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                int x = win::CW_USEDEFAULT, int y = win::CW_USEDEFAULT, int cx = win::CW_USEDEFAULT,
                int cy = win::CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0,
                         DWORD dwExStyle = 0);

    // Shows or hides; showing with focus activates the window.
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a nested loop until it is destroyed, with the
    // owner disabled meanwhile. Returns the code given to Close (the wParam
    // of the WM_CLOSE that ended it); 0 when a quit ended the loop. From a
    // thread other than the UI thread the caller waits for the same result.
    UINT ShowModal();
    // Asks the window to close: posts WM_CLOSE with the code.
    void Close(UINT nRet = win::IDOK);
    // Centres over the owner's window, or over the work area without owner,
    // kept inside the work area.
    void CenterWindow();
    // The picture of resource number nRes (CPaintManagerUI::SetResourceFile)
    // becomes the window's big and small icon; nothing when the number names
    // no picture.
    void SetIcon(UINT nRes);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    void ResizeClient(int cx = -1, int cy = -1);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual LPCTSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }

    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd) { (void)hWnd; }

    static LRESULT __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

}  // namespace DuiLib
