#include "desk/transfer_windows/upload/tests/upload_fixture.h"
#include "desk/core/posted/posted_payload.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/sysutil/app_folders.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer/upload/upload_names.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/transfer_windows/upload/upload_row_controls.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace upload_test {

std::vector<Posted> g_main_posted;

namespace {

win::LRESULT MainStandInProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                             win::LPARAM lparam) {
    // Messages from WM_USER upward are recorded and answered with 0. Lower messages go to the
    // default handler, so the window can still be created and destroyed normally.
    if (msg >= win::WM_USER) {
        g_main_posted.push_back({msg, wparam});
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

size_t CountMainPosted(win::UINT msg) {
    size_t n = 0;
    for (const Posted& posted : g_main_posted) {
        // The comparison adds 1 for each match and 0 otherwise.
        n += posted.msg == msg;
    }
    return n;
}

win::HWND MakeMainStandIn() {
    // g_main_posted is global and outlives any one fixture, so it is cleared here to give each
    // test an empty record.
    g_main_posted.clear();
    return web_client_test::MakeWindowOfClass(L"UploadTestMain", MainStandInProc, 0);
}

bool WaitFor(const std::function<bool()>& pred) {
    // The limit is 60000 ms, the 60 s that the header promises.
    return win::PumpUntil(pred, 60000);
}

std::vector<std::string> ZipEntries(const std::string& zip) {
    // testzip returns None only when every entry's CRC checks out. A damaged zip therefore fails
    // the assert, prints nothing and yields an empty list. Names are sorted so that comparisons do
    // not depend on the order inside the archive.
    const std::string command =
        "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
        "assert z.testzip() is None; print(\"\\n\".join(sorted(z.namelist())))' '" +
        zip + "' 2>/dev/null";
    std::vector<std::string> names;
    // If the child process cannot be started, the empty list is returned.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string name(line);
            // The last line may lack a newline, so one is stripped only when present.
            if (!name.empty() && name.back() == '\n') {
                name.pop_back();
            }
            names.push_back(name);
        }
        pclose(pipe);
    }
    return names;
}

UploadEnvironment::UploadEnvironment(const mirel::test::TestHome& home,
                                     const std::string& service_root, long long cut_after)
    : home_(home) {
    mirel::test::FtpTestServer::Options options;
    options.root = home.Root() + "/ftp";
    options.cut_after = cut_after;
    ftp_ = std::make_unique<mirel::test::FtpTestServer>(options);
    setenv("MIREL_SERVICE_ROOT", service_root.c_str(), 1);
    // The value has the form "host:port", taken from the running server.
    setenv("MIREL_UPLOAD_HOST", (ftp_->Host() + ":" + std::to_string(ftp_->Port())).c_str(), 1);
    setenv("MIREL_FTP_USER", options.user.c_str(), 1);
    setenv("MIREL_FTP_PASSWORD", options.password.c_str(), 1);
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    // Without MIREL_SOURCE_DIR, skins are looked up under ./skin/MirelDesk/ relative to the
    // working directory.
    const std::string skin = std::string(source ? source : ".") + "/skin/MirelDesk/";
    CPaintManagerUI::SetResourcePath(win::FromSystemPath(skin).c_str());
    InitAppDataDir();
}

UploadEnvironment::~UploadEnvironment() {
    // A queued answer that is still waiting means an expected dialog never appeared. The test
    // fails, and Clear then drops the leftovers.
    EXPECT_TRUE(answers_.Empty()) << "a question or prompt that never came";
    answers_.Clear();
    // Only the FTP settings are unset here; MIREL_SERVICE_ROOT is unset by
    // UploadWindowTest::TearDown.
    unsetenv("MIREL_UPLOAD_HOST");
    unsetenv("MIREL_FTP_USER");
    unsetenv("MIREL_FTP_PASSWORD");
}

std::string UploadEnvironment::StorePath() const {
    return win::ToSystemPath(UploadListFilePath());
}

std::string UploadEnvironment::Store() const {
    return mirel::test::ReadFile(StorePath());
}

std::string UploadEnvironment::MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = home_.Root() + "/chosen/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    mirel::test::WriteFile(path, bytes);
    return path;
}

void UploadEnvironment::AnswerPrompt(std::wstring* text) {
    // This runs when a window of class "CGmPromptsWnd" shows. If no dialog object is found for the
    // handle, nothing is clicked and *text stays as it was.
    answers_.WhenShows(L"CGmPromptsWnd", [text](HWND hwnd) {
        WindowImplBase* prompt = window_test::ModalAnswers::DialogOf(hwnd);
        if (!prompt) {
            return;
        }
        CPaintManagerUI* pm = prompt->GetPaintManager();
        if (CControlUI* label = pm->FindControl(L"LabelInformation")) {
            *text = label->GetText();
        }
        window_test::ClickControl(hwnd, pm->FindControl(L"ButtonOK"));
    });
}

void UploadEnvironment::AnswerQuestion(bool confirm) {
    answers_.WhenShows(L"UploadRemindWnd", [confirm](HWND hwnd) {
        WindowImplBase* dialog = window_test::ModalAnswers::DialogOf(hwnd);
        if (!dialog) {
            return;
        }
        window_test::ClickControl(
            hwnd, dialog->GetPaintManager()->FindControl(confirm ? L"okbtn" : L"cancelbtn"));
    });
}

std::unique_ptr<UploadPackItem> NewItem(int id, bool micro, const std::string& folder,
                                        std::map<std::string, std::string> files) {
    auto item = std::make_unique<UploadPackItem>();
    // For example, id 701 gives serviceId "701", title "标题701" and description "说明701", the exact
    // strings the tests compare.
    item->serviceId = std::to_string(id);
    item->localZipPath = UploadLocalZipPath(id, micro);
    item->ftpName = UploadFtpName(folder, id);
    item->title = "标题" + std::to_string(id);
    item->description = "说明" + std::to_string(id);
    item->microCourse = micro;
    item->files = std::move(files);
    return item;
}

void UploadWindowTest::SetUp() {
    // Windows paint into memory: no display is needed.
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    ASSERT_TRUE(service_.Running());
    // cut_after_ is read here, so subclasses must set it before calling this SetUp.
    env_ = std::make_unique<UploadEnvironment>(home_, service_.BaseUrl(), cut_after_);
    ASSERT_TRUE(env_->Ftp().Running());
    main_ = MakeMainStandIn();
    ASSERT_TRUE(main_);
}

void UploadWindowTest::TearDown() {
    // The window is closed and its messages pumped before env_ goes, so it ends its transfers
    // while the FTP server still exists.
    transfers_.CloseUploadWindow();
    win::PumpMessages(0);
    env_.reset();
    win::DestroyWindow(main_);
    unsetenv("MIREL_SERVICE_ROOT");
}

UploadManager& UploadWindowTest::Manager() {
    // The window is made only once; later calls just settle its pending work.
    if (!transfers_.Uploads()) {
        transfers_.ShowUploadManager(main_, true, false);
        // Tall enough for every row of a test, none scrolled out of reach.
        win::SetWindowPos(transfers_.Uploads()->GetHWND(), nullptr, 0, 0, 600, 640,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    window_test::Settle(transfers_.Uploads()->GetHWND());
    return *transfers_.Uploads();
}

int UploadWindowTest::Submit(std::unique_ptr<UploadPackItem> item) {
    Manager();
    // The key is predicted by counting submissions from 0. This matches only while every row the
    // window creates comes through Submit.
    const int key = next_key_++;
    EXPECT_TRUE(
        PostPayload(transfers_.UploadWindowHandle(), WM_MRDK_UPLOAD_ITEM_ADDED, std::move(item)));
    // A timeout is recorded as a failure, but the predicted key is still returned.
    EXPECT_TRUE(WaitFor([&] { return Row(key) != nullptr; }));
    return key;
}

const UploadRow* UploadWindowTest::Row(int key) {
    for (const UploadRow& row : Manager().Rows()) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

int UploadWindowTest::StateOf(int key) {
    const UploadRow* row = Row(key);
    // -1 stands for a key that has no row.
    return row ? row->state : -1;
}

CControlUI* UploadWindowTest::Control(int key, const wchar_t* name) {
    return Manager().RowControl(key, name);
}

bool UploadWindowTest::Shows(int key, const wchar_t* name) {
    CControlUI* control = Control(key, name);
    return control && control->IsVisible();
}

std::wstring UploadWindowTest::Information(int key) {
    CControlUI* label = Control(key, upload_row::kInformation);
    // "(no row)" gives failing comparisons something readable to print.
    return label ? std::wstring(label->GetText().c_str()) : L"(no row)";
}

void UploadWindowTest::Click(int key, const wchar_t* name) {
    CControlUI* control = Control(key, name);
    // This ASSERT returns only from Click, not from the calling test.
    ASSERT_NE(control, nullptr) << "row " << key;
    window_test::ClickControl(Window(), control);
}

}  // namespace upload_test
