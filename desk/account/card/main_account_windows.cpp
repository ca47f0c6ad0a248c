#include "desk/account/card/main_account_windows.h"

#include <utility>

#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "desk/account/card/change_user_popup.h"
#include "desk/account/card/education_chooser.h"
#include "desk/account/card/user_card.h"
#include "desk/account/page_session.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/account_area.h"
#include "desk/ui/disable_wnd.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace {

constexpr int kUserCardLeftOfPicture = 92;

int Int(win::WPARAM value) {
    return static_cast<int>(value);
}

int Int(win::LPARAM value) {
    return static_cast<int>(value);
}

bool LeftButtonHeld() {
    return (win::GetKeyState(win::VK_LBUTTON) & 0x8000) != 0;
}

// The pop-up kept for the owner, made (again) when it has no window for
// that owner: the owner's end took the window with it. Null when it cannot
// be made.
template <class Window>
Window* KeptFor(std::unique_ptr<Window>& window, win::HWND owner,
                DuiLib::HWND (Window::*create)()) {
    if (window && win::IsWindow(window->GetHWND()) &&
        win::GetWindowOwner(window->GetHWND()) == owner) {
        return window.get();
    }
    window = std::make_unique<Window>(owner);
    if (!((*window).*create)()) {
        window.reset();
    }
    return window.get();
}

}  // namespace

MainAccountWindows::MainAccountWindows(AccountDialogs dialogs)
    : m_Dialogs(std::move(dialogs)), m_Self(std::make_shared<MainAccountWindows*>(this)) {}

MainAccountWindows::~MainAccountWindows() {
    m_Self.reset();
    if (m_Card) {
        m_Card->SetOnEnded(nullptr);
        if (win::IsWindow(m_Card->GetHWND())) {
            win::DestroyWindow(m_Card->GetHWND());
        }
    }
    for (DuiLib::CWindowWnd* window : {static_cast<DuiLib::CWindowWnd*>(m_ChangeUser.get()),
                                       static_cast<DuiLib::CWindowWnd*>(m_Chooser.get())}) {
        if (window && win::IsWindow(window->GetHWND())) {
            win::DestroyWindow(window->GetHWND());
        }
    }
}

void MainAccountWindows::PostBack(std::function<void(MainAccountWindows&)> task) {
    std::weak_ptr<MainAccountWindows*> weak = m_Self;
    win::PostTask([weak, task = std::move(task)] {
        if (std::shared_ptr<MainAccountWindows*> self = weak.lock()) {
            task(**self);
        }
    });
}

void MainAccountWindows::Attach(AccountArea& frame) {
    m_Frame = MainWindowRefTo<AccountArea>(frame);
}

AccountArea* MainAccountWindows::Frame() const {
    return m_Frame.Get();
}

void MainAccountWindows::ShowAccountDialog(AccountArea& frame, int which, int page) {
    Attach(frame);
    const win::HWND main = frame.GetHWND();
    if (win::IsWindow(main) && (!win::IsWindowVisible(main) || win::IsIconic(main))) {
        win::ShowWindow(main, win::SW_SHOWNORMAL);
    }
    frame.LayOverlay();
    if (which < 1 || which > 3) {
        return;
    }
    const Request request{which, page};
    if (m_Open || m_Scheduled) {
        Queue(frame, request);
        return;
    }
    if (LeftButtonHeld()) {
        m_Scheduled = true;
        m_Current = request;
        PostBack([request](MainAccountWindows& self) {
            self.m_Scheduled = false;
            if (AccountArea* frame = self.Frame()) {
                self.Run(*frame, request);
            }
        });
        return;
    }
    Run(frame, request);
}

// The open window comes forward, so that the user sees what is in the way;
// another window is opened once it has closed. A window on its way out has
// already stopped being the account window on show (it handed over): what
// is asked now, its own hand-over among it, follows it whatever it asks for,
// since nothing stays open that the request could bring forward.
void MainAccountWindows::Queue(AccountArea& frame, const Request& request) {
    const win::HWND dialog = frame.AccountDialog();
    const bool on_show = dialog && win::IsWindow(dialog);
    if (m_Open && !on_show) {
        m_Next = request;
        return;
    }
    if (m_Open) {
        win::ShowWindow(dialog, win::SW_SHOWNORMAL);
        win::SetForegroundWindow(dialog);
    }
    if (!(request == m_Current)) {
        m_Next = request;
    }
}

void MainAccountWindows::Run(AccountArea& frame, const Request& request) {
    // The frame may be gone once the window has closed (the program ended
    // from the tray meanwhile): only its handle is used afterwards.
    const win::HWND main = frame.GetHWND();
    const win::HWND overlay = frame.OverlayWindow();
    const win::HWND owner = overlay && win::IsWindow(overlay) ? overlay : main;
    m_Open = true;
    m_Current = request;
    RunWindow(frame, owner, request);
    m_Open = false;
    if (AccountArea* still = Frame()) {
        const win::HWND dialog = still->AccountDialog();
        if (dialog && !win::IsWindow(dialog)) {
            still->SetAccountDialog(nullptr);
        }
    }
    if (m_Next) {
        const Request next = *m_Next;
        m_Next.reset();
        if (win::IsWindow(main)) {
            win::PostMessageW(main, WM_MRDK_SHOW_ACCOUNT_DIALOG, next.which, next.page);
        }
    }
}

void MainAccountWindows::RunWindow(AccountArea& frame, win::HWND owner, const Request& request) {
    switch (request.which) {
        case 1:
            if (m_Dialogs.sign_in) {
                m_Dialogs.sign_in(frame, owner, request.page);
            }
            break;
        case 2:
            if (m_Dialogs.sign_up) {
                m_Dialogs.sign_up(frame, owner);
            }
            break;
        case 3:
            if (m_Dialogs.recover_password) {
                m_Dialogs.recover_password(frame, owner);
            }
            break;
        default:
            break;
    }
}

void MainAccountWindows::ShowEducationChooser(win::HWND owner, win::POINT at) {
    if (CChangeEducation* chooser = KeptFor(m_Chooser, owner, &CChangeEducation::CreateChooser)) {
        chooser->ShowAt(at);
    }
}

void MainAccountWindows::ToggleChangeUser(win::HWND owner, win::POINT at) {
    LoginChangeUser* popup = KeptFor(m_ChangeUser, owner, &LoginChangeUser::CreatePopup);
    if (!popup) {
        return;
    }
    if (popup->IsShown()) {
        popup->Hide();
        return;
    }
    win::SetWindowPos(popup->GetHWND(), nullptr, at.x, at.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    popup->Show();
}

void MainAccountWindows::HideChangeUser() {
    if (m_ChangeUser && m_ChangeUser->IsShown() && win::IsWindow(m_ChangeUser->GetHWND())) {
        m_ChangeUser->Hide();
    }
}

void MainAccountWindows::OnPointerOver(AccountArea& frame, bool on_member_picture) {
    if (!on_member_picture) {
        if (m_Card) {
            LoginToolTip* card = m_Card;
            m_Card = nullptr;
            card->CloseTip();
        }
        return;
    }
    if (m_Card || !frame.Account().IsSignedIn()) {
        return;
    }
    win::RECT pos{};
    if (!frame.MemberPicturePlace(pos)) {
        return;
    }
    // The card stands under the picture, reaching 92 pixels to its left.
    win::POINT at{pos.left - kUserCardLeftOfPicture, pos.bottom};
    win::ClientToScreen(frame.GetHWND(), &at);
    auto* card = new LoginToolTip(frame.GetHWND());
    if (!card->CreateCard(at)) {
        delete card;
        return;
    }
    // The card goes by itself; whatever ends it, this pointer goes with it.
    card->SetOnEnded([this, card] {
        if (m_Card == card) {
            m_Card = nullptr;
        }
    });
    m_Card = card;
    card->SetShown(true);
    card->SetUserRecord(frame.Account().User());
    win::ShowWindow(card->GetHWND(), win::SW_SHOWNOACTIVATE);
    frame.SetOutsidePicture(true);
    HideChangeUser();
}

void MainAccountWindows::CloseUserCard(AccountArea& frame) {
    if (!m_Card) {
        return;
    }
    LoginToolTip* card = m_Card;
    m_Card = nullptr;
    card->CloseTip();
    frame.SetOutsidePicture(false);
}

void MainAccountWindows::ChangeUser(AccountArea& frame) {
    Attach(frame);
    if (m_Probing) {
        return;
    }
    m_Probing = true;
    std::weak_ptr<MainAccountWindows*> weak = m_Self;
    m_Jobs.Add([weak, stop = m_Jobs.StopFlag()] {
        const bool reachable = mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str(), stop);
        win::PostTask([weak, reachable] {
            std::shared_ptr<MainAccountWindows*> self = weak.lock();
            if (!self) {
                return;
            }
            (*self)->m_Probing = false;
            AccountArea* frame = (*self)->Frame();
            if (!frame) {
                return;
            }
            if (!reachable) {
                // Nothing changes: no other member can sign in without the
                // service, and the member who asked stays signed in (the
                // sign-out beside it works without the service).
                return;
            }
            if (WebClient* client = frame->GetWebClient(); client && client->GetBrowser()) {
                SendJsInvoke(client->GetBrowser(), "checkOuts", 0);
            }
            frame->LoadHomePage();
            // The site signs out with "checkOuts"; the member is signed out
            // here too, whatever the page answers (a home page reloaded
            // just now never answers): the caption, the panel and the
            // sections go with the session, which leaves every member on
            // the signed-out sections, a junior-level member (who has no
            // home tab) as well, and the sign-in window follows the
            // sign-out.
            if (frame->Account().IsSignedIn()) {
                Logout(*frame);
                return;
            }
            win::PostMessageW(frame->GetHWND(), WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 1);
        });
    });
}

void MainAccountWindows::RouteMessages(MessageRoutes& routes, AccountArea& window) {
    RouteAccountWindowMessages(routes, *this, window);
    m_SignInWatch = ApplyLevelAtSignIn(*this, window);
    AddPageSessionRoutes(routes, window);
}

void RouteAccountWindowMessages(MessageRoutes& routes, AccountWindows& windows, AccountArea& area) {
    // Every ask for an account window arrives here, a sign-out's too: the
    // window takes WM_MRDK_SIGNED_OUT itself and posts this message (1, 1)
    // to itself, so that the modal sign-in window opens on a later turn of
    // the loop, once the sign-out has been handled in full, as every ask
    // posted to the window is. The round through the window is that
    // message's own handling, kept as it stands.
    routes.RouteWindowMessage(
        WM_MRDK_SHOW_ACCOUNT_DIALOG,
        [&windows, &area](MainWindowHost&, win::WPARAM which, win::LPARAM page) {
            windows.ShowAccountDialog(area, Int(which), Int(page));
        });
    routes.RouteWindowMessage(
        WM_MRDK_CHANGE_USER_REQUEST,
        [&windows, &area](MainWindowHost&, win::WPARAM, win::LPARAM) { windows.ChangeUser(area); });
    routes.RouteWindowMessage(WM_MRDK_CLOSE_USER_CARD,
                              [&windows, &area](MainWindowHost&, win::WPARAM, win::LPARAM) {
                                  windows.CloseUserCard(area);
                              });
    routes.RouteWindowMessage(WM_MRDK_EDUCATION_CHOSEN,
                              [&windows, &area](MainWindowHost&, win::WPARAM level, win::LPARAM) {
                                  windows.SetEducation(area, Int(level), true);
                              });
}

Session::Subscription ApplyLevelAtSignIn(AccountWindows& windows, AccountArea& area) {
    const MainWindowRefTo<AccountArea> window(area);
    // A sign-in's level completes the session's state: it is in force
    // before the views and the window's sections hear the sign-in.
    return area.Account().Listen(
        SessionStage::kStateOwners, [&windows, window](SessionChange change) {
            AccountArea* frame = window.Get();
            if (change == SessionChange::kSignedIn && frame) {
                windows.SetEducation(*frame, frame->Account().User().currentEdu, false);
            }
        });
}
