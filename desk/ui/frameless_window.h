#pragma once

// A frameless skinned window on the kit's plain window and a paint manager
// of its own (not WindowImplBase): the skin is built at WM_CREATE, the frame
// answers the desktop (hit test from the skin, no non-client area, top
// corners round, the work area as maximised size), and the desktop's close
// only hides the window. The window keeps its own messages, its controls
// and its reaction to the other system commands.

#include "platform/duilib/ui_lib.h"

// What WM_NCACTIVATE answers while the window is minimised; shown, the
// window always answers itself (TRUE for wParam 0, else FALSE), so the
// desktop draws no frame of its own.
enum class MinimisedActivation {
    // The default handling answers, as for a window with a frame.
    kDefaultAnswers,
    // The default handling runs, and the window's own answer stands.
    kOwnAnswer,
};

class FramelessWindow : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
public:
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

    DuiLib::CPaintManagerUI* GetPaintManager() { return &m_pm; }

protected:
    // `skin`: the skin file built at WM_CREATE (a constant text).
    FramelessWindow(const wchar_t* skin, MinimisedActivation minimised);

    DuiLib::LPCTSTR GetSuperClassName() const override { return nullptr; }
    DuiLib::UINT GetClassStyle() const override { return 0; }

    // The skin is built and the window its notifier: its controls are there.
    virtual void OnSkinBuilt() {}
    // The desktop's close (SC_CLOSE: its close button, Alt+F4).
    virtual void OnDesktopClose() = 0;
    // Every other system command; by default the desktop's handling.
    virtual DuiLib::LRESULT OnSystemCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                            DuiLib::LPARAM lParam);
    // The window's own messages, after the frame's and before the paint
    // manager's: true when handled, the answer in *result.
    virtual bool OnWindowMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::LRESULT* result);
    // The window is gone and its controls go with it: pointers to them are
    // let go here.
    virtual void OnWindowGone() {}

    DuiLib::CPaintManagerUI m_pm;

private:
    DuiLib::LRESULT OnNcActivate(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);

    const wchar_t* m_skin;
    MinimisedActivation m_minimised;
};
