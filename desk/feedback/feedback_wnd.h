#pragma once

// The feedback window ("FeedbackWnd"): a suggestion of at least five
// characters, a QQ number, a mobile number and an e-mail address (one of
// them valid) and an optional picture, checked as the user types and
// leaves the fields, posted to the service off the UI thread while the
// window waits, the outcome told by a notice that closes the window after a
// successful submission. Closing it with its close button asks first. The
// main window makes it on its feedback button and it deletes itself when
// its window is gone.

#include <functional>
#include <string>

#include "desk/feedback/feedback_boxes.h"
#include "desk/feedback/feedback_form.h"
#include "desk/feedback/feedback_worker.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CFeedBackWnd : public SkinWindow {
public:
    // What the window asks of the main window: its client version text (the
    // form's "osVersion"), and what to do when the window is gone.
    struct Owner {
        std::function<std::wstring()> client_version;
        std::function<void()> window_gone;
    };

    static constexpr wchar_t kDefaultText[] =
        L"☆请告诉我们你遇到的问题，你的每个字都能帮助我们做更完善的产品！\r"
        L"☆请分享你的建议和想法，帮助我们给你带来更好地体验！\r";
    static constexpr wchar_t kTooShort[] = L"反馈内容不足5个字符!";

    explicit CFeedBackWnd(Owner owner = {});
    ~CFeedBackWnd() override;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI&) override {}
    void Notify(DuiLib::TNotifyUI& msg) override;
    virtual void OnSizeChanged(DuiLib::TNotifyUI& msg);

    // The window as the main window makes it: owned by `owner`, 605 x 454,
    // centred and shown.
    DuiLib::HWND CreateFeedbackWindow(DuiLib::HWND owner);

    // True while the form cannot be sent for want of a judged suggestion or
    // a valid contact.
    bool MissingContact() const;
    // Asks whether to abandon the report; true to keep editing.
    bool AskKeepEditing();

    // The window of the form's question box while one is open, else null.
    // The main window and the tray menu read it.
    DuiLib::HWND FeedbackBoxHwnd() const { return m_FeedbackBoxHwnd; }

    int QqState() const { return m_QQState; }
    int PhoneState() const { return m_PhoneState; }
    int MailState() const { return m_MailState; }
    int SuggestionState() const { return m_SuggestionState; }
    const std::wstring& PicturePath() const { return m_PicturePath; }
    bool IsSubmitting() const { return m_Worker.Busy(); }
    DuiLib::HWND GetNoticeHwnd() const { return m_Notice.GetHWND(); }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;

private:
    // The window's one switch; what it leaves goes to the window base.
    DuiLib::LRESULT HandleFeedbackMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                          DuiLib::LPARAM lParam);
    void OnKillFocus(const DuiLib::CDuiString& name);
    void OnSetFocus(const DuiLib::CDuiString& name);
    void OnTextChanged(const DuiLib::CDuiString& name);
    void OnSuggestionChanged();
    void JudgeContact(const DuiLib::CDuiString& name, bool show_message);
    void SetSubmitEnabled(bool enabled);
    void UpdateSubmitButton();
    void ShowFieldMessage(DuiLib::CControlUI* control, const std::wstring& text);
    void ChoosePicture();
    void AskDeletePicture();
    // Shows a question box modally with the close button disabled meanwhile;
    // its answer, or kAnswerClosed when the window went while it was open.
    DuiLib::UINT AskQuestion(const wchar_t* text, DuiLib::DWORD ex_style);
    void Submit();
    void OnHostChecked(bool reachable);
    void OnReplyReady();
    // Shows each missing or wrong field's message; true when the form can
    // be sent.
    bool CheckBeforeSending();
    void SetWaiting(bool waiting);
    void ShowNotice(const wchar_t* text, bool close_parent);
    void LayOutBrowser();
    void OnMouseOver(DuiLib::POINT pt);

    DuiLib::HWND m_FeedbackBoxHwnd = nullptr;
    Owner m_Owner;
    DuiLib::HWND m_hBrowser = nullptr;
    DuiLib::CControlUI* m_pClientArea = nullptr;
    std::wstring m_PicturePath;
    std::wstring m_PictureName;
    DuiLib::CControlUI* m_pQQ = nullptr;
    DuiLib::CControlUI* m_pPhone = nullptr;
    DuiLib::CControlUI* m_pMail = nullptr;
    DuiLib::CRichEditUI* m_pSuggestion = nullptr;
    DuiLib::CControlUI* m_pUploadPic = nullptr;
    DuiLib::CControlUI* m_pPicDel = nullptr;
    DuiLib::CControlUI* m_pSubmit = nullptr;
    DuiLib::CControlUI* m_pContractType = nullptr;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    int m_QQState = kFieldUnjudged;
    int m_PhoneState = kFieldUnjudged;
    int m_MailState = kFieldUnjudged;
    int m_SuggestionState = kFieldUnjudged;
    FeedBackReMind m_Notice;
    int m_LastEdited = -1;
    int m_Focused = -1;
    bool m_bShown = false;
    bool m_bPicture = false;
    bool m_bCloseRequested = false;
    FeedbackWorker m_Worker;
    std::wstring m_SubmitText;
    // Messages being handled now; the object goes only when none is, so a
    // window destroyed inside a question box's loop never pulls the object
    // away under the code that opened the box.
    int m_nHandling = 0;
    bool m_bGone = false;
};
