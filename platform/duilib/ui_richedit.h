#pragma once

// The rich edit: multi-line text made of runs that each carry a face, size,
// colour, bold, italic, underline and link look, with a selection, automatic
// link detection and the text-service messages the programs send it
// (EM_EXSETSEL, EM_EXGETSEL, EM_REPLACESEL, EM_GETCHARFORMAT,
// EM_SETCHARFORMAT, EM_SETPARAFORMAT, EM_AUTOURLDETECT, WM_SETTEXT,
// WM_GETTEXTLENGTH). On a display an editable rich edit is edited in a native
// GtkTextView while it has the focus; what is typed there takes the default
// look.

#include <memory>
#include <vector>

#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_native_editor.h"

typedef struct _GtkWidget GtkWidget;

namespace DuiLib {

using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001L);

constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_EXGETSEL = win::WM_USER + 52;
constexpr UINT EM_EXSETSEL = win::WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = win::WM_USER + 58;
constexpr UINT EM_SETCHARFORMAT = win::WM_USER + 68;
constexpr UINT EM_SETPARAFORMAT = win::WM_USER + 71;
constexpr UINT EM_AUTOURLDETECT = win::WM_USER + 91;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr DWORD PFM_STARTINDENT = 0x00000001;

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

struct CHARFORMATW {
    UINT cbSize = sizeof(CHARFORMATW);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0;  // twips
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    wchar_t szFaceName[32] = {};
};

struct PARAFORMAT2 {
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    LONG dxStartIndent = 0;  // twips
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;
    WORD wAlignment = 0;
};

class ITextServices {
public:
    virtual ~ITextServices() = default;
    virtual HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) = 0;
};

class CRichEditUI : public CNativelyEdited<CContainerUI>, public ITextServices {
public:
    CRichEditUI();
    ~CRichEditUI() override = default;

    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    CDuiString GetText() const override;
    // Replaces all text; it takes the default look.
    void SetText(LPCTSTR pstrText) override;
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly);
    bool IsWantReturn() const { return m_bWantReturn; }
    void SetWantReturn(bool bWantReturn) { m_bWantReturn = bWantReturn; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetLimitText(int iChars) { m_iLimitText = iChars; }
    int GetTextLength() const { return static_cast<int>(m_sText.size()); }
    bool GetAutoURLDetect() const { return m_bAutoUrl; }
    void SetAutoURLDetect(bool bAutoDetect);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);

    void SetSel(long nStartChar, long nEndChar);
    CHARRANGE GetSel() const { return m_sel; }
    void ReplaceSel(LPCTSTR lpszNewText, bool bCanUndo = false);
    void AppendText(LPCTSTR pstrText);
    bool SetSelectionCharFormat(const CHARFORMATW& cf);
    void GetSelectionCharFormat(CHARFORMATW& cf) const;

    ITextServices* GetTextServices() { return this; }
    HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) override;

    // The height the text needs at the control's width.
    int GetTextHeight();

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    struct Format {
        CDuiString face;  // empty: the control's font
        LONG heightTwips = 0;
        COLORREF color = 0;
        bool autoColor = true;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool link = false;
        bool operator==(const Format& o) const {
            return face == o.face && heightTwips == o.heightTwips && color == o.color &&
                   autoColor == o.autoColor && bold == o.bold && italic == o.italic &&
                   underline == o.underline && link == o.link;
        }
    };
    struct Run {
        LONG start;
        LONG end;
        Format format;
    };

    void ReplaceRange(LONG start, LONG end, const CDuiString& text, const Format& format);
    Format FormatAt(LONG pos) const;
    void Normalise();
    glib::GObjectPtr<PangoLayout> BuildLayout(int width);
    RECT TextRect() const;
    void UpdateScroll();
    // After m_sText changed: the native view, the scroll range and the paint follow.
    void ShowTextChange();
    void StartNativeEdit() override;
    void EndNativeEdit() override;
    void TypedChar(wchar_t ch);
    void TypedIntoView(wchar_t ch);
    static void OnBufferChanged(void* buffer, void* self);

    CDuiString m_sText;
    std::vector<Run> m_runs;
    CHARRANGE m_sel;
    bool m_bReadOnly = false;
    bool m_bWantReturn = true;
    bool m_bAutoUrl = false;
    int m_iFont = -1;
    DWORD m_dwTextColor = 0;
    UINT m_uTextStyle = DT_LEFT | DT_TOP | DT_WORDBREAK;
    int m_iLimitText = 32 * 1024;
    LONG m_lStartIndent = 0;
    RECT m_rcTextPadding{4, 3, 4, 3};
    bool m_bSyncing = false;
};

// How a run of text looks: a face (null keeps the selection's), a size in
// points (0 or less keeps it), a colour as a COLORREF (0x00BBGGRR) and four
// effects.
struct CharLook {
    const wchar_t* face = nullptr;
    int points = 0;
    COLORREF color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false;
};

// The formatting the programs' notice views do through a rich edit's text
// services. Each returns false for null services (or text).
//
// Selects the range; (-1, -1) puts the caret at the end with nothing
// selected. Returns the message's result (the selection's end).
LRESULT RichEditExSetSel(ITextServices* services, LONG start, LONG end);
// Gives the selection the look: the face is cut to 31 characters, the size
// becomes twips, the colour replaces the automatic one and the four effects
// are set or cleared.
bool RichEditSetCharFormat(ITextServices* services, const CharLook& look);
// Inserts the text at the caret (replacing the selection) with the look and
// the paragraph's start indent (twips), and leaves the caret after it.
bool RichEditAppendText(ITextServices* services, const wchar_t* text, const CharLook& look,
                        LONG start_indent, bool can_undo);

}  // namespace DuiLib
