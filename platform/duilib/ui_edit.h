#pragma once

// The one-line edit. While it has the focus on a display, a native GtkEntry
// lies over it, so input methods, the clipboard and selection work as on any
// desktop; otherwise it paints its text itself and takes typed characters
// directly (headless windows, tests).

#include <memory>

#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_native_editor.h"

typedef struct _GtkWidget GtkWidget;

namespace DuiLib {

class CEditUI : public CNativelyEdited<CLabelUI> {
public:
    CEditUI();
    ~CEditUI() override = default;

    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    void SetEnabled(bool bEnable = true) override;
    void SetText(LPCTSTR pstrText) override;
    CDuiString GetText() const override;
    void SetMaxChar(UINT uMax);
    UINT GetMaxChar() const { return m_uMaxChar; }
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(bool bPasswordMode);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordChar(TCHAR cPasswordChar);
    TCHAR GetPasswordChar() const { return m_cPasswordChar; }
    void SetNumberOnly(bool bNumberOnly);
    bool IsNumberOnly() const { return m_bNumberOnly; }

    LPCTSTR GetNormalImage();
    void SetNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetHotImage();
    void SetHotImage(LPCTSTR pStrImage);
    LPCTSTR GetFocusedImage();
    void SetFocusedImage(LPCTSTR pStrImage);
    LPCTSTR GetDisabledImage();
    void SetDisabledImage(LPCTSTR pStrImage);
    void SetNativeEditBkColor(DWORD dwBkColor);
    DWORD GetNativeEditBkColor() const { return m_dwEditbkColor; }

    // Selection in characters; -1 as end means the end of the text.
    void SetSel(long nStartChar, long nEndChar);
    void SetSelAll();
    void SetReplaceSel(LPCTSTR lpszReplace);
    long GetCaret() const { return m_nSelEnd; }

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // The native entry while editing on a display, else null.
    GtkWidget* GetNativeEntry() const { return NativeWidget(); }

private:
    void StartNativeEdit() override;
    void EndNativeEdit() override;
    void ApplyTextChange(const CDuiString& text);
    void InsertTyped(wchar_t ch);
    // What DoEvent does with a typed character and a key press.
    void OnCharTyped(wchar_t ch);
    void TypeIntoEntry(GtkWidget* entry, wchar_t ch);
    void OnKeyDown(wchar_t key);
    RECT EntryRect() const;
    CDuiString Filter(const CDuiString& text) const;

    static void OnEntryChanged(GtkWidget* entry, void* self);
    static void OnEntryActivate(GtkWidget* entry, void* self);

    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bNumberOnly = false;
    TCHAR m_cPasswordChar = L'*';
    UINT m_uButtonState = 0;
    DWORD m_dwEditbkColor = 0xFFFFFFFF;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
    long m_nSelStart = 0;
    long m_nSelEnd = 0;
    bool m_bSyncing = false;
};

}  // namespace DuiLib
