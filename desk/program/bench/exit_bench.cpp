// Measures MirelDesk's exit as a user ends it, from the tray menu's "exit"
// to the last of its processes gone, against the local test service and a
// real notification area (trayer), with a member signed in by the saved
// session:
//   - with nothing in flight (the window and its pages loaded);
//   - with work in flight: an upload's transfer waiting on an FTP server
//     that takes connections and never answers, every reply of the service
//     stalled from then on, and a feedback post (typed and submitted in the
//     feedback window as a person does) waiting for its reply.
// Goal: the exit with work in flight under 2 s.
// Needs a display (Xvfb is enough) and trayer.
// Run: build/release/bench/exit_bench [runs]

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/program/bench/bench_programs.h"
#include "desk/program/tests/desk_program.h"
#include "desk/transfer/upload/upload_names.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/silent_server.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"
#include "tests/support/tray_host.h"

namespace {

using bench::Clock;
using bench::kHomePage;
using bench::Median;
using bench::MsSince;
using bench::Wait;

constexpr char kMsctPage[] = "/html/msct/index.html?currentEdu=2";
constexpr char kFeedbackPath[] = "/service/grzx/feedback/addFeedbackForPc";
// The main window's feedback button: the first of the caption buttons
// (168 pixels at the right of the 980-pixel window, 42 each, 40 high).
constexpr int kFeedbackButtonX = 980 - 168 + 21;
constexpr int kFeedbackButtonY = 20;
// The tray menu's items are 25 pixels high below a 1-pixel inset; "exit"
// is the seventh.
constexpr int kExitItem = 6;

// Where the feedback window's controls lie: the same skin, laid out in a
// window of this process that paints into memory.
struct FeedbackPlaces {
    win::POINT suggestion{}, qq{}, phone{}, submit{};
    bool found = false;
};

FeedbackPlaces FindFeedbackPlaces() {
    FeedbackPlaces places;
    if (!win::InitUi(win::UiMode::Headless)) {
        return places;
    }
    DuiLib::CPaintManagerUI::SetResourcePath(
        win::FromSystemPath(std::string(MIREL_PRODUCT_DIR_PATH) + "/skin/MirelDesk/").c_str());
    auto* window = new CFeedBackWnd();
    DuiLib::HWND hwnd = window->CreateFeedbackWindow(nullptr);
    if (!hwnd) {
        return places;
    }
    window_test::Settle(hwnd);
    auto centre = [&](const wchar_t* name, win::POINT* at) {
        DuiLib::CControlUI* control = window->GetPaintManager()->FindControl(name);
        if (!control) {
            return false;
        }
        const DuiLib::RECT& r = control->GetPos();
        *at = win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        return true;
    };
    places.found = centre(L"SuggestionRichEdit", &places.suggestion) &&
                   centre(L"QQNum", &places.qq) && centre(L"PhoneNum", &places.phone) &&
                   centre(L"SubmitBtn", &places.submit);
    win::DestroyWindow(hwnd);
    win::PumpMessages(0);
    return places;
}

void ClickAt(win::HWND hwnd, win::POINT at) {
    const win::LPARAM point = win::MAKELPARAM(at.x, at.y);
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, point);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, point);
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, point);
}

void TypeInto(win::HWND hwnd, win::POINT field, const std::wstring& text) {
    ClickAt(hwnd, field);
    for (wchar_t c : text) {
        win::SendMessageW(hwnd, win::WM_CHAR, static_cast<win::WPARAM>(c), 0);
    }
}

// The feedback window of the program, opened from its main window, typed
// into and submitted; null once the service holds the post unanswered,
// else what went wrong.
const char* SubmitFeedback(desk_test::DeskProgram& program, mirel::test::TestService& service,
                           const FeedbackPlaces& places) {
    program.Click(kFeedbackButtonX, kFeedbackButtonY);
    win::HWND feedback = nullptr;
    if (!Wait(
            [&] {
                feedback = win::FindWindowW(L"FeedbackWnd", nullptr);
                return feedback && win::IsWindowVisible(feedback);
            },
            10000)) {
        return "the feedback window did not open";
    }
    // As a person does, once the window has shown itself.
    usleep(1000 * 1000);
    TypeInto(feedback, places.suggestion, L"软件很好用，谢谢");
    TypeInto(feedback, places.qq, L"12345678");
    ClickAt(feedback, places.phone);  // leaves the QQ field, which is judged
    ClickAt(feedback, places.submit);
    if (!Wait([&] { return service.CountRequests(kFeedbackPath) > 0; }, 15000)) {
        return "the feedback post never reached the service";
    }
    return nullptr;
}

// The session an earlier run saved: the program starts signed in.
void SaveSession() {
    const std::string folder = win::ToSystemPath(GetAppDataDir()) + "/main/userinfo/Temp";
    win::CreateSystemDirectoryTree(folder);
    mirel::test::WriteFile(folder + "/FileInfoTemp.ini", "[Cookie]\nMyCookie=\"AKsaved1001\"\n");
}

// A packed upload the last run left unfinished: taken up at the sign-in.
bool StoreUnfinishedUpload(int id) {
    UploadPackItem item;
    item.serviceId = std::to_string(id);
    item.localZipPath = UploadLocalZipPath(id, false);
    item.ftpName = UploadFtpName("course", id);
    item.title = "课件";
    item.description = "说明";
    const std::string zip = item.localZipPath;
    win::CreateSystemDirectoryTree(zip.substr(0, zip.rfind('/')));
    mirel::test::WriteFile(zip, mirel::test::MakeBytes(4 << 20, static_cast<uint32_t>(id)));
    UploadFileRecord record = RecordOfPackItem(std::make_shared<UploadPackItem>(item));
    record.progress = 10;
    return SaveUploadListItem(UploadListFilePath(), item) &&
           SaveUploadRecord(UploadListFilePath(), record, kStoredStarted);
}

struct Exit {
    double ms = -1;
    const char* failure = nullptr;
};

// What an earlier run left of uploads goes: each run lists only its own.
void ForgetUploads() {
    std::error_code ignored;
    std::filesystem::remove(win::ToSystemPath(UploadListFilePath()), ignored);
    std::filesystem::remove_all(UploadTempFolder(), ignored);
}

Exit MeasureExit(mirel::test::TestService& service, mirel::test::SilentServer& ftp,
                 const FeedbackPlaces& places, bool busy, int run) {
    Exit exit;
    service.Reset();
    SaveSession();
    ForgetUploads();
    const size_t probes = ftp.Taken();
    if (busy && !StoreUnfinishedUpload(900 + run)) {
        exit.failure = "the upload store could not be written";
        return exit;
    }
    const size_t homes = desk_test::CountLoaded(service, kHomePage);
    const size_t sections = desk_test::CountLoaded(service, kMsctPage);
    desk_test::DeskProgram program(service.BaseUrl());
    if (!program.WaitForMainWindow(60000) ||
        !desk_test::WaitForPageLoaded(service, kHomePage, homes + 1, 60000) ||
        !desk_test::WaitForPageLoaded(service, kMsctPage, sections + 1, 60000)) {
        exit.failure = "the program did not come up";
        return exit;
    }
    win::RECT icon{};
    if (!mirel::test::WaitForTrayIcon("MRDKUIMainFrame", &icon, 10000)) {
        exit.failure = "no tray icon";
        return exit;
    }
    if (busy) {
        if (!Wait([&] { return ftp.Taken() > probes; }, 30000)) {
            exit.failure = "the stored upload never reached the FTP server";
            return exit;
        }
        service.SetRule(R"({"path": "/service/*", "stall": true})");
        exit.failure = SubmitFeedback(program, service, places);
        if (exit.failure) {
            return exit;
        }
    }
    const std::vector<pid_t> tree = program.ProcessTree();
    mirel::test::ClickScreen((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 3);
    win::HWND menu = nullptr;
    if (!Wait(
            [&] {
                menu = win::FindWindowW(L"MenuWnd", nullptr);
                return menu && win::IsWindowVisible(menu);
            },
            10000)) {
        exit.failure = "no tray menu";
        return exit;
    }
    win::RECT rect{};
    win::GetWindowRect(menu, &rect);
    const auto start = Clock::now();
    mirel::test::ClickScreen(rect.left + 60, rect.top + 1 + 25 * kExitItem + 12, 1);
    if (program.WaitForExit(60000) != 0 ||
        !Wait([&] { return std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive); },
              60000)) {
        exit.failure = "the program did not end";
        return exit;
    }
    exit.ms = MsSince(start);
    return exit;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bench::ScratchHome scratch;
    const std::string& home = scratch.Root();
    if (home.empty()) {
        std::fprintf(stderr, "no scratch home\n");
        return 1;
    }
    InitAppDataDir();

    mirel::test::TestService service;
    mirel::test::TrayHost tray;
    mirel::test::SilentServer ftp;
    if (!service.Running() || !tray.Running() || !ftp.Running()) {
        std::fprintf(stderr, "the test service, trayer or the silent FTP server did not start\n");
        return 1;
    }
    setenv("MIREL_UPLOAD_HOST", ftp.Address().c_str(), 1);
    const FeedbackPlaces places = FindFeedbackPlaces();
    if (!places.found) {
        std::fprintf(stderr, "the feedback window's skin did not lay out\n");
        return 1;
    }

    std::vector<double> idle, busy;
    std::printf("MirelDesk exit from the tray's \"exit\" to the last process gone, %d runs\n",
                runs);
    std::printf("%-4s %16s %22s\n", "run", "idle exit ms", "work in flight ms");
    for (int i = 0; i < runs; ++i) {
        const Exit quiet = MeasureExit(service, ftp, places, false, i);
        const Exit loaded = MeasureExit(service, ftp, places, true, i);
        for (const Exit* e : {&quiet, &loaded}) {
            if (e->failure) {
                std::fprintf(stderr, "run %d: %s\n", i + 1, e->failure);
                return 1;
            }
        }
        idle.push_back(quiet.ms);
        busy.push_back(loaded.ms);
        std::printf("%-4d %16.1f %22.1f\n", i + 1, quiet.ms, loaded.ms);
    }
    const double worst = *std::max_element(busy.begin(), busy.end());
    std::printf(
        "median: idle %.1f ms, work in flight %.1f ms (slowest %.1f ms; goal: under 2000 "
        "ms)\n",
        Median(idle), Median(busy), worst);
    return 0;
}
