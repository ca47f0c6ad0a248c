// A sign-in's application to the main window, on its thread.
#include "desk/account/sign_in_reply.h"
#include "desk/browser/web_client.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/program/program_globals.h"
#include "desk/shell/collaborators.h"

void ApplySignIn(MainWindowHost& frame, const SignInReply& reply) {
    const UserRecord& user = reply.user;
    AccountState& account = frame.Account();
    account.m_MemberId = user.mid;
    account.m_UserType = user.type;
    g_UserIdText = std::to_wstring(user.mid);
    account.m_SignedIn = 1;
    // Signed in: the overlay that kept the window from use goes at once.
    frame.HideDisableWnd();
    const int province = user.province == 0 ? 1 : user.province;
    frame.SetMemberProvince(province);
    if (AccountWindows* accounts = GetMainFrameParts().accounts) {
        accounts->SetEducation(frame, reply.level, false);
    }
    CopyUserRecord(account.m_User, user);
    if (g_WebClient) {
        const std::wstring key(reply.authorKey.begin(), reply.authorKey.end());
        g_WebClient->SetServiceCookie(L"OSL_SESSION_KEY", L"\"" + key + L"\"");
    }
    frame.ApplyUserRegion(user.mid, province);
}

bool ParseSignInReply(const std::string& reply, UserRecord& record) {
    SignInReply read;
    if (!g_MainFrame || !ReadSignInReply(reply, read)) {
        return false;
    }
    CopyUserRecord(record, read.user);
    ApplySignIn(*g_MainFrame, read);
    return true;
}
