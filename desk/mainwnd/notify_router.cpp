// The main window's router of the skin's notifications: what it takes
// before the notification map (main_frame_tables.cpp) sees them. The code
// box's notifications are the code-search page's own (it listens to the
// skin itself).

#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/native_pages_role.h"

namespace {

bool IsCaptionButton(const DuiLib::CDuiString& name) {
    return name == L"minbtn" || name == L"maxbtn" || name == L"restorebtn" || name == L"closebtn";
}

}  // namespace

void MainFrame::Notify(DuiLib::TNotifyUI& msg) {
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (msg.sType == DUI_MSGTYPE_KILLFOCUS && name == L"ButtonAreaWndMXHJ") {
        if (NativePages* pages = m_Parts.pages) {
            pages->OnAreaButtonLostFocus(m_Sections);
        }
    } else if (msg.sType == DUI_MSGTYPE_CLICK && FeedbackBoxHwnd() && IsCaptionButton(name)) {
        // The feedback window's question box waits for its answer: the
        // window neither goes nor changes its size under it.
        return;
    }
    WindowImplBase::Notify(msg);
}
