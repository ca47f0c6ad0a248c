#include "desk/ui/button_gif.h"

#include <cwchar>

#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// Whether anybody can see the window's pictures: neither it nor a window it
// belongs to (the overlay belongs to the main window) is hidden or
// minimised. Only then is a frame worth a wake-up.
bool WindowSeen(win::HWND window) {
    for (int depth = 0; window && depth < 16; ++depth) {
        if (!win::IsWindowVisible(window) || win::IsIconic(window)) {
            return false;
        }
        window = win::GetParent(window);
    }
    return true;
}

}  // namespace

CButtonGifUI::CButtonGifUI() = default;

CButtonGifUI::~CButtonGifUI() {
    if (m_pManager)
        m_pManager->KillTimer(this, kGifTimerId);
}

LPCTSTR CButtonGifUI::GetClass() const {
    return L"ButtonGifUI";
}

void* CButtonGifUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"ButtonGif") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CButtonGifUI::LoadGif(LPCTSTR name) {
    if (!name)
        return;
    if (m_pGif) {
        if (m_pManager)
            m_pManager->KillTimer(this, kGifTimerId);
        m_nArmedDelay = 0;
        m_pGif.reset();
    }
    m_pGif.reset(CRenderEngine::LoadGif(name));
    Invalidate();
}

void CButtonGifUI::SetVisible(bool bVisible) {
    if (!bVisible) {
        // The first paint after showing arms the timer again.
        if (m_pManager)
            m_pManager->KillTimer(this, kGifTimerId);
        m_nArmedDelay = 0;
    }
    CControlUI::SetVisible(bVisible);
}

void CButtonGifUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.wParam == kGifTimerId) {
        if (m_bAdvance || (m_pManager && !win::IsWindowVisible(m_pManager->GetPaintWindow()))) {
            // The window is hidden, or the last frame asked for was never
            // painted: the timer rests until a paint (the window's showing)
            // arms it again.
            if (m_pManager)
                m_pManager->KillTimer(this, kGifTimerId);
            m_nArmedDelay = 0;
            return;
        }
        if (m_pManager && !WindowSeen(m_pManager->GetPaintWindow())) {
            // Minimised, or lying over a window that is: its restore paints
            // nothing here, so the timer only looks once in a while whether
            // the picture can be seen again.
            if (m_nArmedDelay != kUnseenPollMs) {
                m_pManager->KillTimer(this, kGifTimerId);
                m_pManager->SetTimer(this, kGifTimerId, static_cast<UINT>(kUnseenPollMs));
                m_nArmedDelay = kUnseenPollMs;
            }
            return;
        }
        m_bAdvance = true;
        Invalidate();
        return;
    }
    CButtonUI::DoEvent(event);
}

void CButtonGifUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (pstrName && std::wcscmp(pstrName, L"NormalGifFile") == 0) {
        LoadGif(pstrValue);
        return;
    }
    CButtonUI::SetAttribute(pstrName, pstrValue);
}

void CButtonGifUI::PaintStatusImage(HDC hDC) {
    if (!m_pGif) {
        CButtonUI::PaintStatusImage(hDC);
        return;
    }
    TGifFrame* frame = nullptr;
    if (m_bAdvance) {
        m_bAdvance = false;
        frame = m_pGif->GetNextFrameInfo();
    } else {
        frame = m_pGif->GetCurrentFrame();
    }
    if (!frame)
        return;
    CRenderEngine::DrawImage(hDC, frame->hBitmap, m_rcItem, m_rcPaint,
                             RECT{0, 0, frame->nWidth, frame->nHeight}, RECT{0, 0, 0, 0},
                             frame->bAlpha, 255, false, false, false);
    if (frame->nDelayMs != m_nArmedDelay && m_pManager) {
        m_pManager->KillTimer(this, kGifTimerId);
        m_pManager->SetTimer(this, kGifTimerId, static_cast<UINT>(frame->nDelayMs));
        m_nArmedDelay = frame->nDelayMs;
    }
}

CControlUI* CreateButtonGifControl(LPCTSTR pstrClass) {
    if (pstrClass && std::wcscmp(pstrClass, L"ButtonGif") == 0)
        return new CButtonGifUI();
    return nullptr;
}
