/*
 * Fills the main window's member panel from a user record and keeps the member's picture in step
 * with it. Picture downloads run on picture_fetch_, and each fetch takes a number from
 * requests_->newest. A task posted back to the message loop applies the result only if no later
 * fetch or reset has raised that number; otherwise it deletes its file. The shared Requests and a
 * window reference are copied into the tasks, so a late result can still compare numbers and check
 * whether the window is there.
 */
#include "desk/pages/panel/main_user_panel.h"

#include <curl/curl.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/folder_utils.h"
#include "desk/pages/panel/user_panel_texts.h"
#include "desk/pages/service_picture.h"
#include "desk/shell/main_window_host.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"

namespace {

// Shown when the record has no photo path.
constexpr wchar_t kDefaultPicture[] = L"mainWnd/default_user_picture.png";

// The photo path names no picture on the service or the web.
constexpr int kDownloadNoAddress = CURLE_URL_MALFORMAT;

void Apply(const ControlRegion& area, const wchar_t* name, const PanelLabel& label) {
    DuiLib::CControlUI* control = area.Find(name);
    // A missing control is skipped. Text and tooltip are each set only when the label carries
    // them, so one can change without clearing the other.
    if (!control) {
        return;
    }
    if (label.has_text) {
        control->SetText(label.text.c_str());
    }
    if (label.has_tooltip) {
        control->SetToolTip(label.tooltip.c_str());
    }
}

void SetVisible(const ControlRegion& area, const wchar_t* name, bool visible) {
    if (DuiLib::CControlUI* control = area.Find(name)) {
        control->SetVisible(visible);
    }
}

DuiLib::CButtonUI* PictureButton(MainWindowHost& frame) {
    return dynamic_cast<DuiLib::CButtonUI*>(frame.MemberArea().Find(L"ButtonLoginPic"));
}

// "MMDDhhmmss" and four digits of milliseconds, local time.
std::wstring PictureName() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second, 0 to 999, printed as four digits.
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    wchar_t name[32];
    // For 5 March at 14:07:09.042 this gives "03051407090042.png".
    std::swprintf(name, 32, L"%02d%02d%02d%02d%02d%04ld.png", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, millis);
    return name;
}

// Every file in the folder and below but `keep`; links go as files.
void DeleteOtherPictures(const std::wstring& folder, const std::wstring& keep) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path kept(win::ToSystemPath(keep));
    // Iteration stops at the first error, and errors from removal are ignored.
    for (fs::recursive_directory_iterator it(win::ToSystemPath(folder), error), end;
         !error && it != end; it.increment(error)) {
        // Files and symlinks are removed and directories are kept. The comparison with kept is
        // between paths as spelled, not the files they name.
        if (!it->is_directory(error) || it->is_symlink(error)) {
            std::error_code ignored;
            if (it->path() != kept) {
                fs::remove(it->path(), ignored);
            }
        }
    }
}

struct Download {
    std::string url;
    std::wstring file;
    // Holds -1 until a result is written; LogDownload treats 0 as success.
    int result = -1;
};

void LogDownload(const Download& download) {
    const std::wstring url = win::FromSystemPath(download.url);
    if (download.result == 0) {
        LogInfo(GetLogger(L"MirelDesk"), L"下载成功src=%ls, strFilePath=%ls", url.c_str(),
                download.file.c_str());
    } else {
        LogInfo(GetLogger(L"MirelDesk"), L"下载文件失败src=%ls, strFilePath=%ls,Result=%d",
                url.c_str(), download.file.c_str(), download.result);
    }
}

}  // namespace

MainUserPanel::MainUserPanel() : requests_(std::make_shared<Requests>()) {}

MainUserPanel::~MainUserPanel() = default;

std::wstring MainUserPanel::PictureFolder() {
    return GetAppDataDir() + L"/main/LoginPicInfo";
}

void MainUserPanel::FollowWindow(MessageRoutes& routes, MainWindowHost& window) {
    // The old panel is destroyed before the new one is built, so the two never exist at once.
    member_panel_.reset();
    member_panel_ = std::make_unique<MemberPanel>(routes, window, *this);
}

void MainUserPanel::FillUserPanel(MainWindowHost& frame, const UserRecord& user) {
    const ControlRegion area = frame.MemberArea();
    const PanelTexts texts = MakePanelTexts(user);
    Apply(area, L"ChangeCount", texts.nickname);
    // Students get the grade label, and teachers get the subject and school labels; the matching
    // layout is then shown and the other hidden.
    if (texts.student) {
        Apply(area, L"loginGradeLabel", texts.grade);
    } else {
        Apply(area, L"loginKeMu", texts.subject);
        Apply(area, L"loginTeacherSchool", texts.teacher_school);
    }
    SetVisible(area, L"VerticalLayoutStudent", texts.student);
    SetVisible(area, L"VerticalLayoutTeacher", !texts.student);
    Apply(area, L"LoginSchoolLabel", texts.school);
    if (!user.photoPath.empty()) {
        // The current picture stays until the download's task replaces it.
        FetchPicture(frame, user.photoPath);
        return;
    }
    // No picture: a download still on its way is overtaken.
    ++requests_->newest;
    // The running fetch is asked to stop too. If its task was already posted, the raised number
    // makes that task delete its file.
    picture_fetch_.Stop();
    if (DuiLib::CButtonUI* picture = PictureButton(frame)) {
        picture->SetNormalImage(kDefaultPicture);
    }
}

void MainUserPanel::ShowSignedOutControls(MainWindowHost& frame) {
    ::ShowSignedOutControls(frame);
}

void MainUserPanel::OnPointerOver(MainWindowHost& frame, DuiLib::CControlUI* control) {
    hover_.OnPointerOver(frame.MemberArea(), control);
}

void MainUserPanel::OnPointerLeave(MainWindowHost& frame) {
    hover_.OnPointerLeave(frame.MemberArea());
}

void MainUserPanel::UpdateUserPicture(MainWindowHost& frame, const std::wstring& url) {
    // An empty URL, or a panel without a picture button, leaves the picture as it is.
    if (url.empty() || !PictureButton(frame)) {
        return;
    }
    FetchPicture(frame, win::ToSystemPath(url));
}

void MainUserPanel::FetchPicture(MainWindowHost& frame, const std::string& photo_path) {
    // Each fetch takes the next number; only the task holding the newest one may show its picture.
    const unsigned request = ++requests_->newest;
    std::shared_ptr<Requests> requests = requests_;
    MainWindowRef target(frame);
    picture_fetch_.Run([photo_path, request, requests, target](const std::atomic<bool>& stop) {
        Download download;
        download.url = mirel::ServicePictureUrl(photo_path);
        const std::wstring folder = PictureFolder();
        // Each download gets a fresh, time-based file name in the picture folder.
        download.file = folder + L"/" + PictureName();
        if (download.url.empty()) {
            download.result = kDownloadNoAddress;
        } else if (!CreateFolderPath(folder)) {
            download.result = mirel::kDownloadFileNotOpened;
        } else {
            download.result =
                mirel::DownloadServicePicture(download.url, download.file, 10, 20, &stop);
        }
        LogDownload(download);
        // A failed or stopped download posts nothing.
        if (download.result != 0 || stop.load()) {
            return;
        }
        win::PostTask([download, request, requests, folder, target] {
            // A newer request, or a reset to the default picture, has overtaken this one, so its
            // file is thrown away.
            if (request != requests->newest) {
                win::DeleteFile(download.file);
                return;
            }
            // The newest picture is kept and the others deleted before the window is checked, so
            // the folder is tidied even when the window has gone.
            DeleteOtherPictures(folder, download.file);
            MainWindowHost* frame = target.Get();
            if (!frame) {
                return;
            }
            if (DuiLib::CButtonUI* picture = PictureButton(*frame)) {
                // The button's image is given as the downloaded path wrapped in file='…'.
                picture->SetNormalImage((L"file='" + download.file + L"'").c_str());
            }
        });
    });
}
