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

// Whether the program's active window lies over the whole picture (the
// sign-in window over the overlay's loading picture). The active window is
// in front of the others; the windows the picture's window lies over (its
// parent, its owner) do not count.
bool CoveredByActiveWindow(win::HWND window, const RECT& item) {
    win::HWND front = win::GetForegroundWindow();
    if (!front || !win::IsWindowVisible(front) || win::IsIconic(front)) {
        return false;
    }
    for (win::HWND below = window; below; below = win::GetParent(below)) {
        if (below == front) {
            return false;
        }
    }
    win::POINT top_left{item.left, item.top};
    win::POINT bottom_right{item.right, item.bottom};
    RECT cover{};
    if (!win::ClientToScreen(window, &top_left) || !win::ClientToScreen(window, &bottom_right) ||
        !win::GetWindowRect(front, &cover)) {
        return false;
    }
    return cover.left <= top_left.x && cover.top <= top_left.y && bottom_right.x <= cover.right &&
           bottom_right.y <= cover.bottom;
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
        if (m_pManager && (!WindowSeen(m_pManager->GetPaintWindow()) ||
                           CoveredByActiveWindow(m_pManager->GetPaintWindow(), m_rcItem))) {
            // Minimised, lying over a window that is, or under the program's
            // active window: nothing paints here when that changes, so the
            // timer only looks once in a while whether the picture can be
            // seen again.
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
