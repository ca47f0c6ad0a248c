// The famous-school section's pages hand over what the way back from a
// school's papers follows: "mxOnclickIntroduction" (the introduction was
// opened) and "mxSchoolPaper" (the path of the school papers' page); their
// follow buttons ("mxRelaAttention", "mxRelaAttention1") follow the
// current school. All are the page's own rows, whose work runs on a later
// turn of the main window's loop, never inside the engine's call.

#include <string>

#include "common/logger/logger.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/famous/famous_school_page.h"
#include "desk/shell/message_routes.h"
#include "platform/win/utf8.h"

namespace famous {

void FamousSchoolPage::SetSchoolPaperText(const std::string& text) {
    school_paper_text_ = text;
    school_paper_set_ = true;
}

bool FamousSchoolPage::TakeSchoolPaperUrl(std::wstring& url) {
    if (!school_paper_set_) {
        return false;
    }
    school_paper_set_ = false;
    url = ServiceRootW() + win::utf8::Decode(school_paper_text_);
    if (IsServiceAddress(url)) {
        return true;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"refused an address outside the service: %ls", url.c_str());
    return false;
}

void FamousSchoolPage::RouteMessages(MessageRoutes& routes, NativePageArea& frame) {
    routes.AddPageRows([this, &frame](PageMessageTable& rows) {
        rows.Add("mxOnclickIntroduction", "|v*",
                 LaterWithMainWindow(frame, WM_MRDK_MXHJ_INTRO_OPENED, [this](const PageMessage&) {
                     return [this](MainWindowHost&) { MarkIntroductionOpened(); };
                 }));
        rows.Add("mxSchoolPaper", "|s",
                 LaterWithMainWindow(
                     frame, WM_MRDK_MXHJ_SCHOOL_PAPER_ARG, [this](const PageMessage& page) {
                         return [this, text = page_values::Utf8(page, 0)](MainWindowHost&) {
                             SetSchoolPaperText(text);
                         };
                     }));
        for (const char* name : {"mxRelaAttention", "mxRelaAttention1"}) {
            rows.Add(name, "|v*",
                     LaterWithMainWindow(
                         frame, WM_MRDK_MXHJ_SCHOOL_FOLLOWED, [this, &frame](const PageMessage&) {
                             return [this, &frame](MainWindowHost&) { OnSchoolFollowed(frame); };
                         }));
        }
    });
}

}  // namespace famous
