#include "desk/account/page_session.h"

#include <functional>
#include <memory>

#include "common/logger/logger.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/session/session.h"
#include "desk/shell/account_area.h"
#include "desk/shell/message_routes.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace {

using page_values::Int;
using page_values::Utf8;

PageLoginFields ReadLogin(const PageMessage& page) {
    PageLoginFields login;
    login.mid = Int(page, 0);
    login.type = Int(page, 1);
    login.photoPath = Utf8(page, 2);
    if (login.type == 1) {
        login.grade = Utf8(page, 4);
    } else {
        login.subject = Utf8(page, 3);
    }
    login.nickname = Utf8(page, 5);
    login.loginName = Utf8(page, 6);
    login.school = Utf8(page, 7);
    login.province = Int(page, 8);
    login.phone = Utf8(page, 9);
    login.extra = Utf8(page, 10);
    login.education = Int(page, 11);
    login.level = Int(page, 12);
    return login;
}

// The school level a sign-in applies: the page's, or when it sent none the
// level that goes with the account's education.
int LevelOf(const PageLoginFields& login) {
    if (login.level != 0) {
        return login.level;
    }
    return login.education == 1 ? 1 : 2;
}

UserRecord RecordOf(const PageLoginFields& login) {
    UserRecord user;
    user.mid = login.mid;
    user.type = login.type;
    user.grade = login.grade;
    user.subject = login.subject;
    user.nickname = login.nickname;
    user.loginName = login.loginName;
    user.school = login.school;
    user.photoPath = login.photoPath;
    user.phone = login.phone;
    user.extra = login.extra;
    user.education = login.education;
    user.province = login.province;
    user.currentEdu = LevelOf(login);
    return user;
}

// The pages' sign-ins and sign-outs as fast as a page sends them: the
// first of a turn of the UI loop is done at once; those that come before
// the loop has had its turn wait in one place, where the newest takes the
// place of the one before, and the one waiting is done at the next turn.
// Each is a whole sign-in (home lists, panel, sections), which a page's
// loop would otherwise ask for far faster than it can be done. A sign-in or
// sign-out from elsewhere (the sign-in window, the user's own sign-out) is
// newer than any page's ask still waiting, which it drops.
class PageSessionAsks : public std::enable_shared_from_this<PageSessionAsks> {
public:
    using Ask = std::function<void(AccountArea&)>;

    explicit PageSessionAsks(AccountArea& frame) : m_Frame(frame), m_FrameAlive(frame.Lifetime()) {}

    // What waits is the session's next change: it is settled before any
    // view hears a sign-in or sign-out.
    void Listen() {
        m_Listening =
            m_Frame.Account().Listen(SessionStage::kStateOwners, [this](SessionChange change) {
                if (!m_Doing &&
                    (change == SessionChange::kSignedIn || change == SessionChange::kSignedOut)) {
                    m_Waiting = nullptr;
                }
            });
    }

    void Take(Ask ask) {
        if (m_TurnTaken) {
            m_Waiting = std::move(ask);
            return;
        }
        m_TurnTaken = true;
        win::PostTask([weak = weak_from_this()] {
            if (std::shared_ptr<PageSessionAsks> self = weak.lock()) {
                self->EndTurn();
            }
        });
        m_Doing = true;
        ask(m_Frame);
        m_Doing = false;
    }

private:
    void EndTurn() {
        m_TurnTaken = false;
        // The window may have gone meanwhile, and its session asks with it.
        if (m_Waiting && !m_FrameAlive.expired()) {
            Ask waiting = std::move(m_Waiting);
            m_Waiting = nullptr;
            Take(std::move(waiting));
        }
    }

    AccountArea& m_Frame;
    std::weak_ptr<const void> m_FrameAlive;
    Session::Subscription m_Listening;
    Ask m_Waiting;
    bool m_TurnTaken = false;
    bool m_Doing = false;
};

}  // namespace

void OnPageLogin(AccountArea& frame, const PageLoginFields& login) {
    const win::HWND dialog = frame.AccountDialog();
    if (login.mid == 0) {
        frame.Account().PageSignInFailed();
        if (dialog) {
            win::PostMessageW(dialog, WM_MRDK_LOGIN_REJECTED, 0, 0);
        } else {
            win::PostMessageW(frame.GetHWND(), WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        }
        return;
    }
    if (dialog) {
        win::PostMessageW(dialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
        win::PostMessageW(frame.GetHWND(), WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    // The whole record is filled before it reaches the session.
    frame.Account().PageSignedIn(RecordOf(login));
}

void Logout(AccountArea& frame) {
    LogInfo(GetLogger(L"MirelDesk"), L"Get the message logout, begin to logout");
    if (WebClient* client = frame.GetWebClient()) {
        client->ClearLoginCookies();
    } else {
        ClearCookieIni();
    }
    const win::HWND dialog = frame.AccountDialog();
    if (dialog && win::IsWindow(dialog)) {
        win::PostMessageW(dialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    win::PostMessageW(frame.GetHWND(), WM_MRDK_SIGNED_OUT, 0, 0);
    frame.Account().SignOut();
}

void AddPageSessionRoutes(MessageRoutes& routes, AccountArea& frame) {
    auto asks = std::make_shared<PageSessionAsks>(frame);
    asks->Listen();
    routes.AddPageRows([asks](PageMessageTable& rows) {
        rows.Add("login", "|iissssssissii", [asks](const PageMessage& page) {
            asks->Take([login = ReadLogin(page)](AccountArea& on) { OnPageLogin(on, login); });
            return true;
        });
        rows.Add("logins", "|v*", [](const PageMessage&) { return false; });
        rows.Add("logout", "|v*", [asks](const PageMessage&) {
            asks->Take([](AccountArea& on) { Logout(on); });
            return true;
        });
    });
    routes.RouteWindowMessage(WM_MRDK_LOGOUT_REQUEST,
                              [&frame](MainWindowHost&, win::WPARAM, win::LPARAM) {
                                  LogInfo(GetLogger(L"MirelDesk"), L"开始注销");
                                  if (frame.Account().IsSignedIn()) {
                                      Logout(frame);
                                  } else {
                                      LogInfo(GetLogger(L"MirelDesk"), L"没有登录，不能注销");
                                  }
                              });
}
