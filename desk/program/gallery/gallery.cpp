// The gallery: a window with every control of the skin kit, and buttons that
// open the prompt box, the overlay, the tooltip, a pop-up menu, the About
// and latest-version windows, the bottom-right alert, the pop-up notice, the
// message centre (with sample notices), the settings window and the feedback
// window, so a person can look at the kit and use it. Not shipped with the
// programs. It keeps its settings and data in a folder of its own under
// $TMPDIR, never in the user's.
//
//   mirel_gallery              opens the gallery (GTK, or headless without a display)
//   mirel_gallery --png DIR    renders each window to DIR/<name>.png and exits
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/settings/settings_file.h"
#include "desk/account/card/change_user_popup.h"
#include "desk/account/card/education_chooser.h"
#include "desk/account/card/user_card.h"
#include "desk/account/login_wnd.h"
#include "desk/account/register/recover_wnd.h"
#include "desk/account/register/register_wnd.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/notices/about_dialog.h"
#include "desk/notices/message_centre_wnd.h"
#include "desk/notices/popup_message_wnd.h"
#include "desk/settings/settings_wnd.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer_windows/download/download_manager.h"
#include "desk/transfer_windows/download/download_remind_wnd.h"
#include "desk/transfer_windows/download/transfer_windows.h"
#include "desk/ui/button_gif.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "desk/ui/modal_turn.h"
#include "desk/ui/mr_tooltip.h"
#include "desk/ui/right_bottom_alert.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"

using namespace DuiLib;

namespace {

// Timer ids used by HandleCustomMessage: the progress timer repeats every second, while the
// overlay and tip timers are one-shot, each killed on its first tick.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kOverlayTimer = 2;
constexpr UINT_PTR kTipTimer = 3;

// Each row holds name, subject and school. FillTeachers makes one list row per entry, in order, so
// Notify can use a selected row's index straight into this table.
const wchar_t* const kTeachers[][3] = {
    {L"张明远", L"语文", L"北京四中 · 特级教师"},
    {L"李思颖", L"数学", L"人大附中 · 高级教师"},
    {L"王博文", L"英语", L"华南师大附中"},
    {L"赵晓雪", L"物理", L"上海中学 · 教研组长"},
    {L"陈立新", L"化学", L"南京外国语学校"},
    {L"刘嘉怡", L"生物", L"杭州二中"},
    {L"周子涵", L"地理", L"成都七中"},
    {L"吴浩然", L"历史", L"武汉二中"},
    {L"郑雅琴", L"政治", L"长沙一中"},
    {L"孙佳宁", L"科学", L"深圳中学"},
    {L"钱文轩", L"数学", L"天津南开中学"},
    {L"冯若曦", L"语文", L"西安高新一中"},
};

// PopUp steps through these one per call, by index modulo the count: calls 1, 2, 3, 4 show notices
// 0, 1, 2, 0. Centre shows all of them at once.
const std::vector<StoredNotice> kSampleNotices = {
    {"2024-03-04", "语文期中试卷(paper.mr)", {{"  下载失败，请重新下载！", "0000FF"}}},
    {"2024-03-05", "《荷塘月色》微课(lesson.flv)", {{"  上传失败！", "0000FF"}}},
    {"2024-03-06", "您的错题本已更新，详见 http://127.0.0.1/html/ctbj/index.html", {}},
};

// Shared window style of the About, latest-version, pop-up notice and message-centre windows.
constexpr DWORD kSmallWindowStyle = 0x96C80000;

// main appends "skin/" to this folder to get the resource path that every skin file is loaded
// from.
std::wstring ExecutableFolder() {
    return CPaintManagerUI::GetInstancePath();
}

// The gallery's main window, built from gallery.xml in the skin folder. Its public methods open
// each sample window the way its buttons do, so that RenderAll can call them directly to capture
// each window without any clicks.
class GalleryWnd : public WindowImplBase {
public:
    LPCTSTR GetWindowClassName() const override { return L"MirelGallery"; }

    // Either lookup may find nothing if the skin lacks that control, so every later use checks for
    // null. The progress timer started here keeps running for the window's whole life.
    void InitWindow() override {
        m_pPages = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"pages"));
        m_pProgress = dynamic_cast<CProgressUI*>(m_PaintManager.FindControl(L"progress"));
        FillTeachers();
        win::SetTimer(m_hWnd, kProgressTimer, 1000, nullptr);
    }

    // index must be 0 to 3, since the tab names table has four entries. This selects both the page
    // and its matching option, so the tab row agrees with the page shown.
    void ShowPage(int index) {
        if (m_pPages)
            m_pPages->SelectItem(index);
        static const wchar_t* const tabs[] = {L"tabBasic", L"tabInput", L"tabList", L"tabWindows"};
        if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(tabs[index]))) {
            option->Selected(true, false);
        }
    }

    // The windows of the "windows" page, opened as the buttons do.
    GmPromptsWnd* OpenPrompt(bool modal) {
        // The modal path shows the prompt, deletes it and returns nullptr. The non-modal path
        // returns a prompt the caller then owns; RenderAll wraps it in a unique_ptr. The text is
        // converted to the ANSI code page because SetPromptText takes a narrow string.
        auto* prompt = new GmPromptsWnd(m_hWnd);
        prompt->CreatePrompt();
        std::string gbk =
            win::WideToMultiByte(win::CodePage::Ansi, L"下载任务创建失败，请稍后重试！");
        prompt->SetPromptText(gbk.c_str());
        prompt->SetPromptIcon(L"file='upload\\warring.png'");
        if (!modal)
            return prompt;
        // ShowModal blocks until the prompt closes. A result of 1 is echoed as a confirmation, and
        // any other result as a plain close.
        UINT result = prompt->ShowModal();
        delete prompt;
        SetEcho(L"menuEcho", result == 1 ? L"提示框已确认（返回 1）" : L"提示框已关闭");
        return nullptr;
    }

    // Made on first use and kept by the unique_ptr, so later clicks reuse the same overlay window.
    DisableWnd* Overlay() {
        if (!m_pOverlay) {
            m_pOverlay = std::make_unique<DisableWnd>(m_hWnd);
            m_pOverlay->CreateOverlay();
        }
        return m_pOverlay.get();
    }

    CMrTooltip* Tip() {
        if (!m_pTip) {
            // A hidden 253x42 child of the gallery. SetTip later moves it next to its anchor.
            m_pTip = std::make_unique<CMrTooltip>();
            m_pTip->Create(m_hWnd, L"mrTooltip",
                           win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0, 0, 0, 253,
                           42);
            m_pTip->ShowWindow(false, false);
        }
        return m_pTip.get();
    }

    // Does nothing if the anchor control is missing. The 3-second tip timer then hides the tip in
    // HandleCustomMessage.
    void ShowTipAt(const wchar_t* control, const wchar_t* text) {
        CControlUI* anchor = m_PaintManager.FindControl(control);
        if (!anchor)
            return;
        Tip()->SetTip(text, anchor->GetPos());
        Tip()->ShowTip(true);
        win::SetTimer(m_hWnd, kTipTimer, 3000, nullptr);
    }

    AboutDialog* About() {
        // Made and centred only once. Each later call just shows it again, wherever it was left.
        if (!m_pAbout) {
            m_pAbout = std::make_unique<AboutDialog>(L"v2.3.1");
            m_pAbout->Create(m_hWnd, L"AboutUs", kSmallWindowStyle, 0, 0, 0, 653, 455);
            m_pAbout->CenterWindow();
        }
        m_pAbout->ShowWindow(true, true);
        return m_pAbout.get();
    }

    LatestVersionRemindWnd* Latest() {
        // Made once. ShowCentered recentres it on every call.
        if (!m_pLatest) {
            m_pLatest = std::make_unique<LatestVersionRemindWnd>();
            m_pLatest->Create(m_hWnd, L"提示窗口", kSmallWindowStyle, 0, 0, 0, 600, 320);
        }
        m_pLatest->ShowCentered();
        return m_pLatest.get();
    }

    // A notice slides in: each click the next sample.
    CPopUpServerMessage* PopUp() {
        if (!m_pPopUp) {
            // Made with no parent window, so nothing else takes it down. OnFinalMessage destroys
            // it together with the gallery.
            m_pPopUp = new CPopUpServerMessage();  // deletes itself with its window
            m_pPopUp->Create(nullptr, L"消息", kSmallWindowStyle,
                             win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, 0, 0, 0, 0);
        }
        // The counter advances on every call, so each click shows the next sample.
        m_pPopUp->ShowNotice(kSampleNotices[m_nNextSample++ % kSampleNotices.size()]);
        win::MONITORINFO monitor;
        win::GetMonitorInfoW(win::MonitorFromWindow(m_hWnd, win::MONITOR_DEFAULTTOPRIMARY),
                             &monitor);
        // Passes both the work area and the whole-monitor rectangle of the gallery's monitor (or
        // the primary monitor) to StartSlide.
        m_pPopUp->StartSlide(monitor.rcWork, monitor.rcMonitor);
        return m_pPopUp;
    }

    CShowAllMessage* Centre() {
        // The samples are loaded only when the window is first made. Later calls only recentre it
        // and show it.
        if (!m_pCentre) {
            m_pCentre = new CShowAllMessage();  // deletes itself with its window
            m_pCentre->Create(m_hWnd, L"消息", kSmallWindowStyle, 0, 0, 0, 653, 455);
            m_pCentre->ShowNotices(kSampleNotices);
        }
        m_pCentre->CenterWindow();
        m_pCentre->ShowWindow(true, true);
        return m_pCentre;
    }

    // The settings window, made once and shown as the tray menu shows it.
    SettingsOprater* Settings() {
        if (!m_pSettings) {
            // m_UserSettings is passed in, and it is built from SettingsFilePath when the gallery
            // is constructed.
            m_pSettings = new SettingsOprater(m_UserSettings);  // deletes itself with its window
            m_pSettings->CreateSettingsWindow(m_hWnd);
        }
        m_pSettings->ShowCentered();
        return m_pSettings;
    }

    // A feedback window; it deletes itself when closed.
    CFeedBackWnd* OpenFeedback() {
        // A new window is made on every call and nothing keeps the pointer. The version text comes
        // from the lambda, and the second Owner member is null.
        auto* feedback = new CFeedBackWnd(
            CFeedBackWnd::Owner{[] { return std::wstring(L"V1.0.0.1"); }, nullptr});
        feedback->CreateFeedbackWindow(m_hWnd);
        return feedback;
    }

    CMenuWnd* OpenMenu(POINT screen) {
        // A new menu on every call, opened at the screen point given, with its top-left corner
        // there. RenderAll relies on CMenuWnd::OpenCount and CloseAll to find and close it.
        auto* menu = new CMenuWnd(m_hWnd);
        menu->Init(nullptr, L"gallery_menu.xml", L"xml", screen,
                   eMenuAlignment_Left | eMenuAlignment_Top, &m_PaintManager);
        return menu;
    }

protected:
    // An empty skin folder means gallery.xml is read straight from the resource path set in main.
    CDuiString GetSkinFolder() override { return L""; }
    CDuiString GetSkinFile() override { return L"gallery.xml"; }
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        // Custom control classes in gallery.xml are all made by CreateButtonGifControl.
        return CreateButtonGifControl(pstrClass);
    }

    // PostQuitMessage ends RunMessageLoop in main, so closing the gallery ends the interactive
    // program.
    void OnFinalMessage(HWND hWnd) override {
        // The pop-up has no owner: it goes with the gallery.
        if (m_pPopUp)
            win::DestroyWindow(m_pPopUp->GetHWND());
        WindowImplBase::OnFinalMessage(hWnd);
        win::PostQuitMessage(0);
    }

    void Notify(TNotifyUI& msg) override {
        // Messages without a sender get an empty name, so only the checks that do not depend on
        // the name can match them.
        CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
        if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
            static const wchar_t* const tabs[] = {L"tabBasic", L"tabInput", L"tabList",
                                                  L"tabWindows"};
            for (int i = 0; i < 4; ++i) {
                if (name == tabs[i] && m_pPages)
                    m_pPages->SelectItem(i);
            }
        } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == L"editAccount") {
            SetEcho(
                L"accountEcho",
                (L"已输入 " + std::to_wstring(msg.pSender->GetText().size()) + L" 个字符").c_str());
        } else if (msg.sType == DUI_MSGTYPE_ITEMSELECT && name == L"comboGrade") {
            SetEcho(L"gradeEcho", (L"选择了 " + msg.pSender->GetText()).c_str());
        } else if (msg.sType == DUI_MSGTYPE_ITEMSELECT && name == L"listTeachers") {
            // For a list item select, wParam is the row index. It is checked against the twelve
            // table entries before use, so a row beyond the table changes nothing.
            int row = static_cast<int>(msg.wParam);
            if (row >= 0 && row < static_cast<int>(std::size(kTeachers))) {
                SetEcho(L"listEcho", (std::wstring(L"选中：") + kTeachers[row][0] + L"（" +
                                      kTeachers[row][1] + L"）")
                                         .c_str());
            }
        } else if (msg.sType == DUI_MSGTYPE_ITEMACTIVATE) {
            OpenPrompt(true);
        } else if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.pSender &&
                   msg.pSender->GetInterface(L"MenuElement")) {
            SetEcho(L"menuEcho", (L"菜单：" + msg.pSender->GetText()).c_str());
        } else if (msg.sType == DUI_MSGTYPE_LINK) {
            SetEcho(L"menuEcho", L"点击了链接");
        } else if (msg.sType == DUI_MSGTYPE_RETURN && name == L"editAccount") {
            if (auto* next = m_PaintManager.FindControl(L"editPassword"))
                next->SetFocus();
        }
        // The base Notify is called for every message, after the gallery's own handling, so clicks
        // still reach OnClick.
        WindowImplBase::Notify(msg);
    }

    void OnClick(TNotifyUI& msg) override {
        CDuiString name = msg.pSender->GetName();
        if (name == L"btnPrompt") {
            OpenPrompt(true);
        } else if (name == L"btnOverlay") {
            Overlay()->ShowOverOwner();
            win::SetTimer(m_hWnd, kOverlayTimer, 3000, nullptr);
        } else if (name == L"btnTooltip") {
            ShowTipAt(L"editTipTarget", L"请输入6-16位密码");
        } else if (name == L"btnSettings") {
            Settings();
        } else if (name == L"btnFeedback") {
            OpenFeedback();
        } else if (name == L"btnMenu") {
            // The menu opens at the button's bottom-left corner, converted from client to screen
            // coordinates.
            RECT rc = msg.pSender->GetPos();
            POINT pt{rc.left, rc.bottom};
            win::ClientToScreen(m_hWnd, &pt);
            OpenMenu(pt);
        } else if (name == L"btnCheck") {
            CControlUI* phone = m_PaintManager.FindControl(L"editPhone");
            // Any length other than 11 shows the tip: a 10-digit entry is refused, an 11-digit one
            // opens the prompt. If editPhone is missing from the skin, the prompt opens.
            if (phone && phone->GetText().size() != 11) {
                ShowTipAt(L"editPhone", L"请输入11位手机号码");
            } else {
                OpenPrompt(true);
            }
        } else if (name == L"btnAbout") {
            About();
        } else if (name == L"btnLatest") {
            Latest();
        } else if (name == L"btnAlert") {
            CreateRightBottomAlert(m_hWnd);
        } else if (name == L"btnPopUp") {
            PopUp();
        } else if (name == L"btnCentre") {
            Centre();
        } else if (name == L"btnNormal") {
            SetEcho(L"menuEcho", L"普通按钮被点击");
        }
        WindowImplBase::OnClick(msg);
    }

    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        switch (uMsg) {
            case win::WM_TIMER:
                if (wParam == kProgressTimer && m_pProgress) {
                    // Steps of 5 modulo 105 give 0, 5, ..., 100, and then (100 + 5) % 105 = 0, so
                    // the bar fills and starts over every 21 seconds.
                    m_pProgress->SetValue((m_pProgress->GetValue() + 5) % 105);
                    return 0;
                }
                if (wParam == kOverlayTimer) {
                    win::KillTimer(m_hWnd, kOverlayTimer);
                    if (m_pOverlay)
                        m_pOverlay->ShowWindow(false, false);
                    return 0;
                }
                if (wParam == kTipTimer) {
                    win::KillTimer(m_hWnd, kTipTimer);
                    if (m_pTip)
                        m_pTip->ShowTip(false);
                    return 0;
                }
                // Timers with other ids fall through to the end, which sets bHandled to FALSE.
                break;
            case win::WM_MOVE:
            case win::WM_SIZE:
                // The overlay follows the gallery while it is shown. bHandled stays FALSE so the
                // default move and size handling still runs.
                if (m_pOverlay && win::IsWindowVisible(m_pOverlay->GetHWND()))
                    m_pOverlay->FollowOwner();
                break;
            case win::WM_CONTEXTMENU: {
                // WM_CONTEXTMENU carries screen coordinates in lParam, so the menu can open at
                // that point as is.
                POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
                OpenMenu(pt);
                bHandled = TRUE;
                return 0;
            }
            default:
                break;
        }
        bHandled = FALSE;
        return 0;
    }

private:
    // Does nothing when the skin has no such control.
    void SetEcho(const wchar_t* control, const wchar_t* text) {
        if (CControlUI* echo = m_PaintManager.FindControl(control))
            echo->SetText(text);
    }

    // Each row is built in code rather than in the skin: a 52-pixel row holding a line of three
    // labels. The school label is the only one without a fixed width, so it takes the remaining
    // space and ends in an ellipsis.
    void FillTeachers() {
        auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(L"listTeachers"));
        if (!list)
            return;
        for (const auto& teacher : kTeachers) {
            auto* row = new CListContainerElementUI();
            row->ApplyAttributeList(L"height=\"52\"");
            auto* line = new CHorizontalLayoutUI();
            line->ApplyAttributeList(L"inset=\"12,0,12,0\" childpadding=\"12\"");
            auto* name = new CLabelUI();
            name->ApplyAttributeList(L"width=\"90\" textcolor=\"#FF303133\" font=\"1\"");
            name->SetText(teacher[0]);
            auto* subject = new CLabelUI();
            subject->ApplyAttributeList(L"width=\"60\" textcolor=\"#FF2D7DD2\"");
            subject->SetText(teacher[1]);
            auto* school = new CLabelUI();
            school->ApplyAttributeList(L"textcolor=\"#FF909399\" endellipsis=\"true\"");
            school->SetText(teacher[2]);
            line->Add(name);
            line->Add(subject);
            line->Add(school);
            row->Add(line);
            list->Add(row);
        }
    }

    CTabLayoutUI* m_pPages = nullptr;
    CProgressUI* m_pProgress = nullptr;
    std::unique_ptr<DisableWnd> m_pOverlay;
    std::unique_ptr<CMrTooltip> m_pTip;
    std::unique_ptr<AboutDialog> m_pAbout;
    std::unique_ptr<LatestVersionRemindWnd> m_pLatest;
    // Nobody signed in: the samples are the notices shown.
    CPopUpServerMessage* m_pPopUp = nullptr;
    CShowAllMessage* m_pCentre = nullptr;
    // Counts PopUp calls and picks the next sample notice.
    size_t m_nNextSample = 0;
    SettingsOprater* m_pSettings = nullptr;
    // Constructed with the gallery. main makes ScratchSettings first, so the environment it sets
    // is already in place here.
    UserSettings m_UserSettings{SettingsFilePath()};
};

// The gallery's windows keep their settings and logs in a folder of their
// own under $TMPDIR, gone when the gallery ends.
class ScratchSettings {
public:
    // mkdtemp replaces the XXXXXX in place within the string's buffer. If it fails, folder_ stays
    // empty, the environment is left alone, and the destructor removes nothing.
    ScratchSettings() {
        std::string folder = win::ToSystemPath(win::GetTempPath()) + "mirel-gallery-XXXXXX";
        if (mkdtemp(folder.data())) {
            folder_ = folder;
            // Config and data homes both point at the same scratch folder.
            setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
            setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        }
    }
    ~ScratchSettings() {
        // remove_all fills the error_code instead of throwing, so the destructor never throws.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

private:
    std::string folder_;
};

// Writes folder/name.png. UpdateWindow runs any pending paint first so the capture is current. On
// success the path goes to standard output, and on failure the error goes to standard error.
bool Render(HWND hwnd, const std::string& folder, const char* name) {
    std::string path = folder + "/" + name + ".png";
    std::string error;
    win::UpdateWindow(hwnd);
    if (!win::RenderWindowToPng(hwnd, path, &error)) {
        std::fprintf(stderr, "mirel_gallery: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Renders the settings window and the feedback window with its question box
// and notice.
bool RenderSettingsAndFeedback(GalleryWnd& gallery, const std::string& folder) {
    bool ok = Render(gallery.Settings()->GetHWND(), folder, "settings");
    CFeedBackWnd* feedback = gallery.OpenFeedback();
    // Render comes before "&& ok", so every capture still runs after an earlier one has failed,
    // while ok keeps the earlier failure.
    ok = Render(feedback->GetHWND(), folder, "feedback") && ok;
    FeedBackMsgBox question;
    // The question box is a child of the feedback window. It is destroyed before the notice is
    // made, and the feedback window is destroyed last.
    question.Create(feedback->GetHWND(), L"反馈提示窗口",
                    win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100);
    question.SetText(L"您确认放弃本次问题提交？");
    ok = Render(question.GetHWND(), folder, "feedback-question") && ok;
    win::DestroyWindow(question.GetHWND());
    FeedBackReMind notice;
    notice.Create(feedback->GetHWND(), nullptr);
    ok = Render(notice.GetHWND(), folder, "feedback-notice") && ok;
    win::DestroyWindow(notice.GetHWND());
    win::DestroyWindow(feedback->GetHWND());
    return ok;
}

// The main window's account pop-ups: the user card of a teacher, the
// change-user pop-up and the school-level chooser.
bool RenderAccountPopups(HWND owner, const std::string& folder) {
    auto* card = new LoginToolTip(owner);  // deletes itself with its window
    UserRecord teacher;
    teacher.type = 2;
    teacher.nickname = "王老师";
    teacher.school = "北京四中";
    teacher.subject = "SX";
    // CreateCard returns null on failure, and then no window exists to delete the card, so it is
    // deleted here instead.
    bool ok = card->CreateCard({0, 0}) != nullptr;
    if (ok) {
        card->SetUserRecord(teacher);
        ok = Render(card->GetHWND(), folder, "user-card");
        win::DestroyWindow(card->GetHWND());
    } else {
        delete card;
    }
    LoginChangeUser popup(owner);
    // If the pop-up cannot be made, the render is skipped and ok becomes false; DestroyWindow is
    // still called.
    ok = popup.CreatePopup() && Render(popup.GetHWND(), folder, "change-user") && ok;
    win::DestroyWindow(popup.GetHWND());
    CChangeEducation chooser(owner);
    if (chooser.CreateChooser()) {
        // The chooser is shown at a fixed point before capture.
        chooser.ShowAt({100, 100});
        ok = Render(chooser.GetHWND(), folder, "education-chooser") && ok;
        win::DestroyWindow(chooser.GetHWND());
    } else {
        ok = false;
    }
    return ok;
}

// Renders the sign-in window's two pages, the member page with a tip.
bool RenderSignIn(HWND owner, const std::string& folder) {
    CLoginWnd login;
    if (!login.Create(owner)) {
        std::fprintf(stderr, "mirel_gallery: the sign-in window cannot be made\n");
        return false;
    }
    login.ShowWindow(true, false);
    bool ok = Render(login.GetHWND(), folder, "login");
    // Pumping messages after the page switch lets it take effect before the second capture.
    login.ShowMemberLoginPage();
    win::PumpMessages(0);
    ok = Render(login.GetHWND(), folder, "login-member") && ok;
    // The inputs are empty here, and this check brings up the tip captured next.
    login.CheckLoginInputs();
    ok = Render(login.GetHWND(), folder, "login-member-tip") && ok;
    win::DestroyWindow(login.GetHWND());
    return ok;
}

// Renders the sign-up window, with the tip of a missing id, and the
// password-recovery window on its first step.
bool RenderRegisterAndRecover(HWND owner, const std::string& folder) {
    CRegisterWnd sign_up;
    CRecoverPwdWnd recover;
    // If either window cannot be made, nothing is rendered and false is returned.
    if (!sign_up.Create(owner) || !recover.Create(owner)) {
        std::fprintf(stderr, "mirel_gallery: the sign-up or recovery window cannot be made\n");
        return false;
    }
    bool ok = Render(sign_up.GetHWND(), folder, "register");
    sign_up.Register();
    ok = Render(sign_up.GetHWND(), folder, "register-tip") && ok;
    ok = Render(recover.GetHWND(), folder, "recover-password") && ok;
    win::DestroyWindow(sign_up.GetHWND());
    win::DestroyWindow(recover.GetHWND());
    return ok;
}

// The download manager with a row of each kind, and its question.
bool RenderDownloads(const std::string& folder) {
    // One row for each status: running, paused and finished.
    struct Row {
        const char* name;
        const char* extension;
        double progress;
        int status;
        int64_t size;
    } rows[] = {
        {"讲义.pdf", ".pdf", 62, kDownloadRunning, 3000000},
        {"试卷.mr", ".mr", 35, kDownloadPaused, 512000},
        {"作业.docx", ".docx", 100, kDownloadFinished, 20480},
    };
    DownloadList downloads;
    for (const Row& row : rows) {
        DownloadTaskInfo task;
        task.name = row.name;
        task.dir = "/home/user/下载/";
        task.extension = row.extension;
        task.progress = row.progress;
        task.status = row.status;
        task.size = row.size;
        task.timeText = "2026/12/13 09:30:15 ";
        // NextId is called before each Append, so the three tasks get distinct ids.
        task.id = downloads.NextId();
        downloads.Append(task);
    }
    ModalTurns turns;
    DownloadTransferWindows transfers(downloads, turns);
    // Shown with no owner. Downloads() gives the manager window that is captured next and that
    // owns the question.
    transfers.ShowDownloadManager(nullptr);
    const HWND manager = transfers.Downloads()->GetHWND();
    bool ok = Render(manager, folder, "download-manager");
    {
        DownloadRemindWnd remind(manager);
        remind.SetQuestion(L"任务正在下载，你确认删除吗？");
        ok = Render(remind.GetHWND(), folder, "download-remind") && ok;
        win::DestroyWindow(remind.GetHWND());
    }
    transfers.CloseDownloadManager();
    return ok;
}

int RenderAll(const std::string& folder) {
    // Headless mode lets every capture run without a display.
    win::InitUi(win::UiMode::Headless);
    GalleryWnd gallery;
    HWND hwnd =
        gallery.Create(nullptr, L"MirelDesk 控件一览", UI_WNDSTYLE_FRAME, 0, 0, 0, 760, 560);
    if (!hwnd) {
        std::fprintf(stderr, "mirel_gallery: the gallery window cannot be made\n");
        return 1;
    }
    gallery.CenterWindow();
    bool ok = true;
    static const char* const pages[] = {"gallery-basic", "gallery-input", "gallery-list",
                                        "gallery-windows"};
    for (int i = 0; i < 4; ++i) {
        gallery.ShowPage(i);
        win::PumpMessages(0);
        // Each page is selected and messages are pumped before the capture, so the chosen page is
        // the one laid out and drawn.
        ok = Render(hwnd, folder, pages[i]) && ok;
    }
    // The non-modal prompt comes back owned. Its window is destroyed here, and the unique_ptr
    // frees the object when RenderAll returns.
    std::unique_ptr<GmPromptsWnd> prompt(gallery.OpenPrompt(false));
    ok = Render(prompt->GetHWND(), folder, "prompt") && ok;
    win::DestroyWindow(prompt->GetHWND());

    DisableWnd* overlay = gallery.Overlay();
    overlay->ShowOverOwner();
    ok = Render(overlay->GetHWND(), folder, "overlay") && ok;

    // The tip reads its anchor's position, so the gallery is put back on page 3 and drawn before
    // ShowTipAt runs.
    gallery.ShowPage(3);
    win::PumpMessages(0);
    win::RenderWindowToSurface(hwnd);
    gallery.ShowTipAt(L"editTipTarget", L"请输入6-16位密码");
    ok = Render(gallery.Tip()->GetHWND(), folder, "tooltip") && ok;

    ok = Render(gallery.About()->GetHWND(), folder, "about") && ok;
    ok = Render(gallery.Latest()->GetHWND(), folder, "latest-version") && ok;
    RightBottomAlert* alert = CreateRightBottomAlert(hwnd);
    // CreateRightBottomAlert may return null; the capture is then skipped and ok becomes false.
    ok = alert && Render(alert->GetHWND(), folder, "right-bottom-alert") && ok;
    CPopUpServerMessage* popup = gallery.PopUp();
    // Forty direct slide steps move the notice without waiting for any timer.
    for (int tick = 0; tick < 40; ++tick) popup->SlideStep();
    ok = Render(popup->GetHWND(), folder, "popup-message") && ok;
    ok = Render(gallery.Centre()->GetHWND(), folder, "message-centre") && ok;
    ok = RenderSettingsAndFeedback(gallery, folder) && ok;
    ok = RenderAccountPopups(hwnd, folder) && ok;
    ok = RenderSignIn(hwnd, folder) && ok;
    ok = RenderRegisterAndRecover(hwnd, folder) && ok;
    ok = RenderDownloads(folder) && ok;

    CMenuWnd* menu = gallery.OpenMenu(POINT{200, 200});
    // OpenCount is checked before using the returned menu, and CloseAll then closes every open
    // menu.
    if (CMenuWnd::OpenCount() > 0) {
        ok = Render(menu->GetHWND(), folder, "menu") && ok;
        CMenuWnd::CloseAll();
    } else {
        std::fprintf(stderr, "mirel_gallery: the menu cannot be opened\n");
        ok = false;
    }
    win::PumpMessages(0);
    // Destroying the gallery runs OnFinalMessage, which destroys the pop-up notice and posts the
    // quit. The pumps on either side drain messages first from the captures and then from the
    // teardown.
    win::DestroyWindow(hwnd);
    win::PumpMessages(0);
    return ok ? 0 : 1;
}

}  // namespace

// Exit codes: 2 for a usage error or a folder that cannot be written, 1 when a window cannot be
// made or any capture fails, and 0 otherwise.
int main(int argc, char** argv) {
    // Made first, so the scratch environment is set before any window or settings object exists,
    // and the folder is removed when main returns.
    ScratchSettings scratch;
    CPaintManagerUI::SetResourcePath((ExecutableFolder() + L"skin/").c_str());
    if (argc >= 2 && std::strcmp(argv[1], "--png") == 0) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: mirel_gallery --png FOLDER\n");
            return 2;
        }
        std::string folder = argv[2];
        // access with W_OK checks only write permission.
        if (access(folder.c_str(), W_OK) != 0) {
            std::fprintf(stderr, "mirel_gallery: %s is not a folder that can be written\n",
                         folder.c_str());
            return 2;
        }
        return RenderAll(folder);
    }
    // Any argument other than --png is a usage error.
    if (argc >= 2) {
        std::fprintf(stderr, "usage: mirel_gallery [--png FOLDER]\n");
        return 2;
    }
    win::InitUi();
    GalleryWnd gallery;
    if (!gallery.Create(nullptr, L"MirelDesk 控件一览", UI_WNDSTYLE_FRAME, 0, 0, 0, 760, 560)) {
        std::fprintf(stderr, "mirel_gallery: the gallery window cannot be made\n");
        return 1;
    }
    gallery.CenterWindow();
    gallery.ShowWindow(true, true);
    // Runs until OnFinalMessage posts the quit when the gallery window closes.
    return win::RunMessageLoop();
}
