#include "desk/account/page_session.h"

#include "common/logger/logger.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/account_area.h"
#include "desk/shell/message_routes.h"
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
    routes.AddPageRows([&frame](PageMessageTable& rows) {
        rows.Add("login", "|iissssssissii", [&frame](const PageMessage& page) {
            OnPageLogin(frame, ReadLogin(page));
            return true;
        });
        rows.Add("logins", "|v*", [](const PageMessage&) { return false; });
        rows.Add("logout", "|v*", [&frame](const PageMessage&) {
            Logout(frame);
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
