#pragma once

// The program's private window messages, all of them, in this one file. Most
// go to the main window, from its browser client, its worker threads, its
// other windows and the render processes; each carries its meaning in wParam
// and lParam, and a heap payload belongs to the receiver, which frees it.
// A new message goes here and into kProgramMessages below, whose check stops
// the build when two messages share a number.

#include <cstddef>

#include "platform/win/ui/types.h"

inline constexpr win::UINT WM_MRDK_TRAY_NOTIFY = 1134;
inline constexpr win::UINT WM_MRDK_MAIN_BROWSER_CREATED = 5122;
inline constexpr win::UINT WM_MRDK_MSCT_TAB_SELECT = 5123;
inline constexpr win::UINT WM_MRDK_MSCT_TAB_RESTORE = 5124;
inline constexpr win::UINT WM_MRDK_UPDATER_CHECK = 5127;
inline constexpr win::UINT WM_MRDK_OPEN_TMP_FILE = 5152;
inline constexpr win::UINT WM_MRDK_DESTROY_MAIN = 5153;
inline constexpr win::UINT WM_MRDK_GRZX_TAB_SELECT = 5154;
inline constexpr win::UINT WM_MRDK_GRZX_TAB_RESTORE = 5155;
inline constexpr win::UINT WM_MRDK_MXHJ_TAB_SELECT = 5156;
inline constexpr win::UINT WM_MRDK_MXHJ_TAB_RESTORE = 5157;
// The pages' messages whose work runs on a later turn of the main window's
// loop: wParam the key of the call a row of this process handed over
// (PostPageCall, desk/browser/page_binding.h), never a bare number or an
// address, so no other program can start them; lParam 0. A page's record
// button; the famous-school pages' follow button, introduction and school
// papers' path; the personal centre's address to return to; "playVideo".
inline constexpr win::UINT WM_MRDK_RECORD_START = 5159;
inline constexpr win::UINT WM_MRDK_MXHJ_SCHOOL_FOLLOWED = 5225;
inline constexpr win::UINT WM_MRDK_MXHJ_INTRO_OPENED = 5232;
inline constexpr win::UINT WM_MRDK_MXHJ_SCHOOL_PAPER_ARG = 5235;
inline constexpr win::UINT WM_MRDK_GRZX_RETURN_URL = 5237;
inline constexpr win::UINT WM_MRDK_VIDEO_ACTION = 5251;
inline constexpr win::UINT WM_MRDK_RECORD_STOP = 5160;
inline constexpr win::UINT WM_MRDK_RECORD_FINISHED = 5161;
inline constexpr win::UINT WM_MRDK_FEEDBACK_BROWSER_LAYOUT = 5170;
inline constexpr win::UINT WM_MRDK_FILE_DOWNLOAD_PROGRESS = 5172;
inline constexpr win::UINT WM_MRDK_SHOW_LATEST_VERSION = 5175;
// The download manager window's reports (desk/transfer): wParam a heap
// DownloadTaskInfo the window frees; ADDED a new task (lParam 0), PROGRESS a
// report of 1 to 99 percent (lParam 0), FINISHED the end or a failure text
// in its message (lParam the last second's speed, or 0).
inline constexpr win::UINT WM_MRDK_DOWNLOAD_ADDED = 5176;
inline constexpr win::UINT WM_MRDK_DOWNLOAD_PROGRESS = 5177;
inline constexpr win::UINT WM_MRDK_DOWNLOAD_FINISHED = 5184;
inline constexpr win::UINT WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT = 5185;
inline constexpr win::UINT WM_MRDK_HOME_PAGE_LOADED = 5186;
inline constexpr win::UINT WM_MRDK_PROVINCE_CHOSEN = 5187;
inline constexpr win::UINT WM_MRDK_SHOW_XT_PAGE = 5188;
inline constexpr win::UINT WM_MRDK_ACCOUNT_CHANGED = 5191;
inline constexpr win::UINT WM_MRDK_LOGIN_REJECTED = 5192;
inline constexpr win::UINT WM_MRDK_ZNJF_SUBJECT_CHOSEN = 5207;
inline constexpr win::UINT WM_MRDK_POPUP_BROWSER_CREATED = 5208;
inline constexpr win::UINT WM_MRDK_LOGOUT_REQUEST = 5218;
inline constexpr win::UINT WM_MRDK_CHANGE_USER_REQUEST = 5219;
inline constexpr win::UINT WM_MRDK_ADD_TEACHER_ITEM = 5220;
inline constexpr win::UINT WM_MRDK_ADD_SCHOOL_ITEM = 5221;
inline constexpr win::UINT WM_MRDK_PAGE_LOAD_TIMEOUT = 5222;
inline constexpr win::UINT WM_MRDK_SIGNED_OUT = 5223;
inline constexpr win::UINT WM_MRDK_REFRESH_HOME_LIST = 5234;
inline constexpr win::UINT WM_MRDK_ZNJF_PAGE_LOADED = 5236;
inline constexpr win::UINT WM_MRDK_UPLOAD_COMPLETED = 5252;
inline constexpr win::UINT WM_MRDK_UPLOAD_VIDEO_DELETED = 5253;
inline constexpr win::UINT WM_MRDK_UPLOAD_COURSE_DELETED = 5254;
inline constexpr win::UINT WM_MRDK_RESET_TO_HOME = 5255;
inline constexpr win::UINT WM_MRDK_CLOSE_USER_CARD = 5256;
inline constexpr win::UINT WM_MRDK_EDUCATION_CHOSEN = 5257;
// A member signed in (wParam, lParam 0): the window ends the sign-in
// (MainFrame::OnLoginFinished) once every part has followed the session.
// Sent by the window to itself as the session tells the sign-in; one it
// did not send does nothing.
inline constexpr win::UINT WM_MRDK_SIGNED_IN = 5266;
inline constexpr win::UINT WM_MRDK_FEEDBACK_BROWSER_CREATED = 5169;
inline constexpr win::UINT WM_MRDK_SHOW_ACCOUNT_DIALOG = 9236;
// The settings window follows the section its page is scrolled to (sent by
// the skin kit; wParam the section 0 to 3).
inline constexpr win::UINT WM_MRDK_SETTINGS_SCROLL_SECTION = 5168;
// A multipart post has its reply (wParam 0, lParam 0).
inline constexpr win::UINT WM_MRDK_HTTP_REPLY_READY = 9232;
// The feedback window's reachability test of the service has its answer
// (wParam 1 reachable, 0 not; lParam 0).
inline constexpr win::UINT WM_MRDK_FEEDBACK_HOST_CHECKED = 9240;
// A request of an account window has ended (wParam its ticket, lParam 0).
inline constexpr win::UINT WM_MRDK_ACCOUNT_REQUEST_DONE = 9241;
// The recovery window's resend countdown ticks (wParam 0, lParam 0).
inline constexpr win::UINT WM_MRDK_RESEND_COUNTDOWN = 9237;
// The provider sign-in browsers tell the sign-in window: a Weibo or QQ
// authorisation pop-up is there (lParam its window), the service's Weibo code
// or QQ token redirect has arrived, the Weibo error redirect was reached
// (wParam 0, lParam 0); the window shows its registration page to itself.
inline constexpr win::UINT WM_MRDK_OAUTH_WEIBO_READY = 5200;
inline constexpr win::UINT WM_MRDK_OAUTH_QQ_READY = 5201;
inline constexpr win::UINT WM_MRDK_OAUTH_WEIBO_CODE = 5202;
inline constexpr win::UINT WM_MRDK_OAUTH_QQ_TOKEN = 5203;
inline constexpr win::UINT WM_MRDK_THIRD_PARTY_REGISTER_PAGE = 5204;
inline constexpr win::UINT WM_MRDK_OAUTH_POPUP_LEFT = 5224;
// The spoken answer goes up through the main browser's page (no wParam, no
// lParam). Its old number lay among the system's own messages.
inline constexpr win::UINT WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER = 1977;
// The upload window's reports (desk/transfer/upload). lParam is the row key
// unless said otherwise. ZIP_READY wParam 0; ZIP_FAILED wParam a PackFailure
// (upload_pipeline.h; the window shows the prompt for a source file that
// cannot be read); PROGRESS wParam the percent; ITEM_ADDED wParam a heap
// UploadPackItem the window takes, lParam 0 new, 1 stored; FTP_DONE and
// FTP_FAILED wParam 0; TIME_TEXT wParam a heap std::string (UTF-8) the window
// frees; UNZIP_DONE, UNZIP_FAILED, DELETE_DONE and DELETE_FAILED wParam the
// service id, lParam the key. The transfer's reports (PROGRESS, FTP_DONE,
// FTP_FAILED, TIME_TEXT) carry the key and the number of the run that sends
// them in lParam (UploadReportParam, desk/transfer/upload/ftp_uploader.h).
inline constexpr win::UINT WM_MRDK_UPLOAD_ZIP_READY = 5238;
inline constexpr win::UINT WM_MRDK_UPLOAD_ZIP_FAILED = 5239;
inline constexpr win::UINT WM_MRDK_UPLOAD_PROGRESS = 5240;
inline constexpr win::UINT WM_MRDK_UPLOAD_ITEM_ADDED = 5241;
inline constexpr win::UINT WM_MRDK_UPLOAD_FTP_DONE = 5248;
inline constexpr win::UINT WM_MRDK_UPLOAD_FTP_FAILED = 5249;
inline constexpr win::UINT WM_MRDK_UPLOAD_TIME_TEXT = 5250;
inline constexpr win::UINT WM_MRDK_UPLOAD_UNZIP_DONE = 5264;
inline constexpr win::UINT WM_MRDK_UPLOAD_UNZIP_FAILED = 5265;
inline constexpr win::UINT WM_MRDK_UPLOAD_DELETE_DONE = 9242;
inline constexpr win::UINT WM_MRDK_UPLOAD_DELETE_FAILED = 9243;
// The sign-in window's worker: the host check ended (wParam 1 reachable, 0
// not); the sign-in request ended (the worker's TakeReply gives it).
inline constexpr win::UINT WM_LOGIN_HOST_CHECKED = 9301;
inline constexpr win::UINT WM_LOGIN_REPLY_READY = 9302;

// What a WM_CLOSE to the main window asks for, in its wParam (the updater
// sends these numbers too).
enum class MainWindowClose : win::WPARAM {
    kClose = 0,      // a real close: the browsers close first, then the window
    kAsChosen = 1,   // the close button (the skin kit's IDOK): hidden to the
                     // tray or a real close, as the settings choose
    kForUpdate = 2,  // the updater's real close before it installs
    kExit = 3,       // the tray menu's "exit"
};
constexpr win::WPARAM CloseParam(MainWindowClose request) {
    return static_cast<win::WPARAM>(request);
}

// Every message above. Two with one number would reach each other's
// handlers wherever both can arrive.
inline constexpr win::UINT kProgramMessages[] = {
    WM_MRDK_TRAY_NOTIFY,
    WM_MRDK_MAIN_BROWSER_CREATED,
    WM_MRDK_MSCT_TAB_SELECT,
    WM_MRDK_MSCT_TAB_RESTORE,
    WM_MRDK_UPDATER_CHECK,
    WM_MRDK_OPEN_TMP_FILE,
    WM_MRDK_DESTROY_MAIN,
    WM_MRDK_GRZX_TAB_SELECT,
    WM_MRDK_GRZX_TAB_RESTORE,
    WM_MRDK_MXHJ_TAB_SELECT,
    WM_MRDK_MXHJ_TAB_RESTORE,
    WM_MRDK_RECORD_STOP,
    WM_MRDK_RECORD_FINISHED,
    WM_MRDK_FEEDBACK_BROWSER_LAYOUT,
    WM_MRDK_FILE_DOWNLOAD_PROGRESS,
    WM_MRDK_SHOW_LATEST_VERSION,
    WM_MRDK_DOWNLOAD_ADDED,
    WM_MRDK_DOWNLOAD_PROGRESS,
    WM_MRDK_DOWNLOAD_FINISHED,
    WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT,
    WM_MRDK_HOME_PAGE_LOADED,
    WM_MRDK_PROVINCE_CHOSEN,
    WM_MRDK_SHOW_XT_PAGE,
    WM_MRDK_ACCOUNT_CHANGED,
    WM_MRDK_LOGIN_REJECTED,
    WM_MRDK_ZNJF_SUBJECT_CHOSEN,
    WM_MRDK_POPUP_BROWSER_CREATED,
    WM_MRDK_LOGOUT_REQUEST,
    WM_MRDK_CHANGE_USER_REQUEST,
    WM_MRDK_ADD_TEACHER_ITEM,
    WM_MRDK_ADD_SCHOOL_ITEM,
    WM_MRDK_PAGE_LOAD_TIMEOUT,
    WM_MRDK_SIGNED_OUT,
    WM_MRDK_SIGNED_IN,
    WM_MRDK_REFRESH_HOME_LIST,
    WM_MRDK_ZNJF_PAGE_LOADED,
    WM_MRDK_UPLOAD_COMPLETED,
    WM_MRDK_UPLOAD_VIDEO_DELETED,
    WM_MRDK_UPLOAD_COURSE_DELETED,
    WM_MRDK_RESET_TO_HOME,
    WM_MRDK_CLOSE_USER_CARD,
    WM_MRDK_EDUCATION_CHOSEN,
    WM_MRDK_RECORD_START,
    WM_MRDK_MXHJ_SCHOOL_FOLLOWED,
    WM_MRDK_MXHJ_INTRO_OPENED,
    WM_MRDK_MXHJ_SCHOOL_PAPER_ARG,
    WM_MRDK_GRZX_RETURN_URL,
    WM_MRDK_VIDEO_ACTION,
    WM_MRDK_FEEDBACK_BROWSER_CREATED,
    WM_MRDK_SHOW_ACCOUNT_DIALOG,
    WM_MRDK_SETTINGS_SCROLL_SECTION,
    WM_MRDK_HTTP_REPLY_READY,
    WM_MRDK_FEEDBACK_HOST_CHECKED,
    WM_MRDK_ACCOUNT_REQUEST_DONE,
    WM_MRDK_RESEND_COUNTDOWN,
    WM_MRDK_OAUTH_WEIBO_READY,
    WM_MRDK_OAUTH_QQ_READY,
    WM_MRDK_OAUTH_WEIBO_CODE,
    WM_MRDK_OAUTH_QQ_TOKEN,
    WM_MRDK_THIRD_PARTY_REGISTER_PAGE,
    WM_MRDK_OAUTH_POPUP_LEFT,
    WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER,
    WM_MRDK_UPLOAD_ZIP_READY,
    WM_MRDK_UPLOAD_ZIP_FAILED,
    WM_MRDK_UPLOAD_PROGRESS,
    WM_MRDK_UPLOAD_ITEM_ADDED,
    WM_MRDK_UPLOAD_FTP_DONE,
    WM_MRDK_UPLOAD_FTP_FAILED,
    WM_MRDK_UPLOAD_TIME_TEXT,
    WM_MRDK_UPLOAD_UNZIP_DONE,
    WM_MRDK_UPLOAD_UNZIP_FAILED,
    WM_MRDK_UPLOAD_DELETE_DONE,
    WM_MRDK_UPLOAD_DELETE_FAILED,
    WM_LOGIN_HOST_CHECKED,
    WM_LOGIN_REPLY_READY,
};

constexpr bool ProgramMessagesDiffer() {
    constexpr std::size_t count = sizeof kProgramMessages / sizeof kProgramMessages[0];
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (kProgramMessages[i] == kProgramMessages[j]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ProgramMessagesDiffer(), "two of the program's messages share a number");
