#pragma once

#include <string>

#include "desk/core/messages/message_store.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class NoticeWindows;

// Where the pop-up slides in from: the side of the desktop's panel (the
// side where the work area is smaller than the monitor), and the start
// point just outside the work area on that side.
enum PopUpDirection {
    kSlideDown = 1,   // panel at the top
    kSlideRight = 2,  // panel on the left
    kSlideLeft = 3,   // panel on the right
    kSlideUp = 4,     // panel at the bottom, or none
};
struct PopUpSlide {
    int direction = kSlideUp;
    int x = 0;
    int y = 0;
};
PopUpSlide PlanPopUpSlide(const DuiLib::RECT& work, const DuiLib::RECT& monitor, int width,
                          int height);

// A notice text as the pop-up shows it: one estimated wider than 767 pixels
// is cut where its running width reaches 668 and ends with "...".
std::wstring CutPopUpText(const std::wstring& text);

// The pop-up notice: a small always-on-top window (251 x 162) that slides
// in at the edge of the screen next to the desktop's panel, 5 pixels every
// 20 ms, and shows the signed-in member's newest unseen notice from the
// pop-up queue. One for the whole run (NoticeWindows' m_PopUpMessage),
// hidden and shown; it deletes itself when its window is gone.
class CPopUpServerMessage : public SkinWindow {
public:
    static constexpr DuiLib::UINT_PTR kSlideTimerId = 101;
    static constexpr int kWidth = 251;
    static constexpr int kHeight = 162;

    // `owner` (borrowed, may be null) keys the notices by its member, opens
    // the message centre for "WatchMessage" and is told when the window goes.
    explicit CPopUpServerMessage(NoticeWindows* owner = nullptr);
    void SetOwner(NoticeWindows* owner) { m_Owner = owner; }

    // Creates the window (no owner, "消息", a tool window on top of the
    // others, 0 x 0 at (0, 0), hidden). The slide shows it without taking
    // the keyboard.
    DuiLib::HWND CreatePopUp();

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // Sets the closing mark and closes the window with the code.
    virtual void CloseForExit(DuiLib::UINT code);

    // Shows the member's newest queued notice and takes it out of the queue
    // file; 0 when the member has none (the edit keeps its text).
    int ShowNextMessage(const std::string& queue_path);
    // Shows a notice: its text (cut when long) and its coloured lines.
    void ShowNotice(const StoredNotice& notice);
    // "NextMessage" is visible exactly while more notices wait.
    void UpdateNextButton();
    void SetPopUpText(const wchar_t* text);

    // Starts the slide in from the panel's side of the work area.
    void StartSlide(const DuiLib::RECT& work, const DuiLib::RECT& monitor);
    // One tick of the slide; the last tick stops the timer.
    void SlideStep();
    // Stops the slide and hides the window at (0, 0), 0 x 0.
    void HideAway();

    DuiLib::CRichEditUI* GetMessageEdit() const { return m_pEdit; }
    int GetDirection() const { return m_nDirection; }
    bool IsSliding() const { return m_bSliding; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    std::string StoreUser() const;

    NoticeWindows* m_Owner = nullptr;
    DuiLib::CRichEditUI* m_pEdit = nullptr;
    int m_nTargetX = 0;
    int m_nTargetY = 0;
    int m_nCurrentX = 0;
    int m_nCurrentY = 0;
    int m_nDirection = kSlideUp;
    int m_nStep = 5;
    bool m_bSliding = false;
    bool m_bClosing = false;
};

// Deletes the pop-up queue (at start and when the message centre is opened
// from the pop-up: what it had not shown stays in the centre).
void DeletePopUpQueueFile();
