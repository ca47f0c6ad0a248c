// The session the main window keeps: the automatic sign-in's session
// applied once the first browser exists, and the school level.

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/card/education_chooser.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/page_session.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/account_area.h"
#include "platform/win/ui/window.h"

namespace {

constexpr char kLevelChangePath[] = "/service/user/member/insteadEdu";

}  // namespace

// The window and the parts follow the session's sign-in themselves.
void MainAccountWindows::ApplyLoginSession(AccountArea& frame) {
    GiveSessionKeyToPages(frame, frame.Account().SessionKey());
    if (const win::HWND dialog = frame.AccountDialog()) {
        win::PostMessageW(dialog, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    }
    win::PostMessageW(frame.GetHWND(), WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    frame.Account().ApplyAutoSignIn();
}

void MainAccountWindows::SetEducation(AccountArea& frame, int level, bool tell) {
    if (level == frame.Account().EducationLevel()) {
        m_LevelChanged = false;
        return;
    }
    m_LevelChanged = true;
    if (level == 1 || level == 2) {
        frame.ShowSchoolLevel(level);
        if (!SaveLastEducation(level)) {
            LogWarn(GetLogger(L"MirelDesk"), L"the school level %d could not be saved", level);
        }
        frame.Account().ChooseLevel(level);
    }
    if (!tell) {
        return;
    }
    frame.OpenMsctPage();
    frame.SelectMsctTab();
    if (frame.Account().MemberId() != 0) {
        TellLevel(frame.Account().MemberId(), level);
    }
}

// The member's own choice goes to the service; its reply says nothing the
// program acts on, and the level is in force here whatever becomes of it.
void MainAccountWindows::TellLevel(int member_id, int level) {
    const std::string url = mirel::ServiceRoot() + kLevelChangePath;
    const std::string body =
        "mid=" + std::to_string(member_id) + "&currentEdu=" + std::to_string(level);
    m_Jobs.Add([url, body, stop = m_Jobs.StopFlag()] {
        // The program's end does not wait for a service that is slow to answer.
        std::string reply;
        const CURLcode result = mirel::HttpPost(url, body, reply, mirel::NewEasyHandle(stop));
        if (result != CURLE_OK) {
            LogWarn(GetLogger(L"MirelDesk"), L"the school level did not reach the service (%d)",
                    static_cast<int>(result));
        }
    });
}
