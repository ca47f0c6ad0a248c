#pragma once

#include <memory>

#include "platform/duilib/ui_lib.h"

// A button that plays an animated GIF, made by the skin tag "ButtonGif" with
// the attribute NormalGifFile. Each frame shows for its own delay; the frame
// timer (a kit timer of the control, id 15) is armed again whenever a frame's
// delay differs from the last armed one. Without a GIF it paints as a button.
// Frames move only while somebody can see them.
class CButtonGifUI : public DuiLib::CButtonUI {
public:
    static constexpr DuiLib::UINT kGifTimerId = 15;
    // The timer's period while the picture's window, or the one it lies
    // over, is minimised or hidden, or the program's active window covers
    // the picture.
    static constexpr int kUnseenPollMs = 1000;

    CButtonGifUI();
    ~CButtonGifUI() override;

    DuiLib::LPCTSTR GetClass() const override;
    void* GetInterface(DuiLib::LPCTSTR pstrName) override;
    void SetVisible(bool bVisible = true) override;
    void DoEvent(DuiLib::TEventUI& event) override;
    void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
    void PaintStatusImage(DuiLib::HDC hDC) override;

    bool HasGif() const { return m_pGif != nullptr; }
    int GetArmedDelay() const { return m_nArmedDelay; }
    DuiLib::CGifHandler* GetGif() const { return m_pGif.get(); }

private:
    void LoadGif(DuiLib::LPCTSTR name);

    bool m_bAdvance = false;
    std::unique_ptr<DuiLib::CGifHandler> m_pGif;
    int m_nArmedDelay = 0;
};

// The builder callback of the windows that hold GIF buttons: a CButtonGifUI
// for "ButtonGif", null for every other tag.
DuiLib::CControlUI* CreateButtonGifControl(DuiLib::LPCTSTR pstrClass);
