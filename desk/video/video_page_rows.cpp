#include "desk/video/video_page_rows.h"

#include <string>

#include "common/logger/logger.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/video/video_popup.h"

namespace {

// The pop-up, owned by the main window, on the video; an address off the
// service is refused. The pop-up's own page gives its flowers and buys its
// video through the pop-up, which closes and tells the main page itself.
void PlayVideo(VideoPopup& video, MainWindowHost& window, const std::wstring& title,
               const std::wstring& url) {
    if (!IsServiceAddress(url)) {
        LogWarn(GetLogger(L"MirelDesk"), L"refused an address outside the service: %ls",
                url.c_str());
        return;
    }
    video.ShowVideoPopup(window.GetHWND(), window.GetWebClient(), title, url);
}

}  // namespace

void AddVideoPageRows(PageMessageTable& rows, VideoPopup& video, MainWindowHost& window) {
    rows.Add("playVideo", "|ss",
             LaterWithMainWindow(window, WM_MRDK_VIDEO_ACTION, [&video](const PageMessage& page) {
                 return [&video, title = page_values::Wide(page, 0),
                         url = page_values::Wide(page, 1)](MainWindowHost& host) {
                     PlayVideo(video, host, title, url);
                 };
             }));
}

void PlayVideoPopup::RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
    routes.AddPageRows(
        [this, &window](PageMessageTable& rows) { AddVideoPageRows(rows, *this, window); });
}
