/*
 * Drives the download manager window, headless and on its real skins, over real downloads for the
 * tests. SetUp makes a fresh ModalAnswers registry that AnswerQuestion and AnswerPrompt fill with
 * handlers. TearDown checks that each handler was used, stops every task's sequence, closes the
 * window and the manager, and drains the messages left behind. Tasks come either through
 * CreateDownloadTask (StartTask, FinishedTask) or straight into the list and store (ListedTask).
 * Row lookups go through Manager(), which shows the window again when it is gone and lets it lay
 * out.
 */
#include "desk/transfer_windows/download/tests/download_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/sysutil/app_folders.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace download_test {

bool PumpUntil(const std::function<bool()>& pred) {
    // The limit is 30000 ms.
    return win::PumpUntil(pred, 30000);
}

namespace {

// The modal question and prompts of the running test.
std::unique_ptr<window_test::ModalAnswers> g_answers;

// g_answers exists only between SetUp and TearDown, which make and reset it.
void WhenWindowShows(const wchar_t* cls, std::function<void(HWND)> act) {
    g_answers->WhenShows(cls, std::move(act));
}

WindowImplBase* DialogOf(HWND hwnd) {
    return window_test::ModalAnswers::DialogOf(hwnd);
}

}  // namespace

void DownloadWindowTest::SetUp() {
    // Windows paint into memory: no display is needed.
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    TransferTest::SetUp();
    g_answers = std::make_unique<window_test::ModalAnswers>();
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    // The skins come from MIREL_SOURCE_DIR, or from the current folder when it is unset: "/src"
    // gives "/src/skin/MirelDesk/". The wide string widens each char on its own, which holds for
    // ASCII paths.
    const std::string skin = std::string(source ? source : ".") + "/skin/MirelDesk/";
    CPaintManagerUI::SetResourcePath(std::wstring(skin.begin(), skin.end()).c_str());
    InitAppDataDir();
}

void DownloadWindowTest::TearDown() {
    // Each handler registered by AnswerQuestion or AnswerPrompt must have been used by a window
    // that showed.
    EXPECT_TRUE(g_answers->Empty()) << "a question or prompt that never came";
    g_answers.reset();
    {
        // The lock is held while each task's sequence is stopped.
        DownloadListGuard lock(list_.Lock());
        for (size_t i = 0; i < list_.Count(); ++i) StopDownloadSequence(list_.At(i));
    }
    // The window goes before the manager is closed, and PumpMessages(0) then handles what both
    // left queued.
    CloseManagerWindow();
    transfers_.CloseDownloadManager();
    win::PumpMessages(0);
    TransferTest::TearDown();
}

void DownloadWindowTest::Serve(const std::string& name, const std::string& bytes) {
    WriteFile(root_ + "/" + name, bytes);
}

DownloadTaskInfo NewTask(const std::string& name, const std::string& url, const std::string& dir) {
    DownloadTaskInfo task;
    task.name = name;
    task.dir = dir;
    // The extension keeps its dot and takes only the last part: "a.tar.gz" gives ".gz", and
    // "readme" gives "".
    const size_t dot = name.rfind('.');
    task.extension = dot == std::string::npos ? "" : name.substr(dot);
    task.url = url;
    return task;
}

int DownloadWindowTest::StartTask(const std::string& name, const std::string& dir) {
    // An empty dir means the fixture's download folder.
    DownloadTaskInfo task = NewTask(name, Url(name), dir.empty() ? folder_ : dir);
    // id stays -1 if the creation does not report one.
    int id = -1;
    EXPECT_EQ(CreateDownloadTask(list_, task, &id), TaskCreation::kStarted);
    return id;
}

int DownloadWindowTest::FinishedTask(const std::string& name, const std::string& bytes,
                                     const std::string& dir) {
    Serve(name, bytes);
    const int id = StartTask(name, dir);
    // Waits, up to 30 s, for the list entry to show the finished status; on failure the name is
    // printed.
    EXPECT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFinished; })) << name;
    return id;
}

DownloadTaskInfo DownloadWindowTest::ListedTask(const std::string& name, double progress,
                                                int status, int64_t size) {
    DownloadTaskInfo task = NewTask(name, Url(name), folder_);
    task.progress = progress;
    task.status = status;
    task.size = size;
    task.timeText = "2026/12/13 01:02:03 ";
    {
        DownloadListGuard lock(list_.Lock());
        // Taking the id, appending and saving all happen under one lock.
        task.id = list_.NextId();
        list_.Append(task);
        EXPECT_TRUE(SaveDownloadRecord(task, list_.Path()));
    }
    // The window builds its rows from the list when it is made again.
    CloseManagerWindow();
    return task;
}

std::string DownloadWindowTest::Store() {
    return ReadFile(store_);
}

void DownloadWindowTest::CloseManagerWindow() {
    DownloadManager* manager = transfers_.Downloads();
    // Only a live window is destroyed; the manager object stays, and Manager() shows it again.
    if (manager && win::IsWindow(manager->GetHWND()))
        win::DestroyWindow(manager->GetHWND());
}

DownloadManager& DownloadWindowTest::Manager() {
    DownloadManager* manager = transfers_.Downloads();
    // A missing manager, or one whose window was destroyed, is shown again, so its rows are built
    // from the list.
    if (!manager || !win::IsWindow(manager->GetHWND()))
        transfers_.ShowDownloadManager(nullptr);
    window_test::Settle(transfers_.Downloads()->GetHWND());
    return *transfers_.Downloads();
}

HWND DownloadWindowTest::ManagerWindow() {
    return Manager().GetHWND();
}

CControlUI* DownloadWindowTest::RowControl(int id, const wchar_t* name) {
    DownloadManager& manager = Manager();
    // The first row with this id and a built item decides the result: its named sub-control, or
    // nullptr when the item is no container or has no such control.
    for (const DownloadRow& row : manager.Rows()) {
        if (row.id != id || !row.item)
            continue;
        auto* container = static_cast<CContainerUI*>(row.item->GetInterface(L"Container"));
        return container ? container->FindSubControl(name) : nullptr;
    }
    return nullptr;
}

bool DownloadWindowTest::RowVisible(int id) {
    for (const DownloadRow& row : Manager().Rows()) {
        if (row.id == id && row.item)
            return row.item->IsVisible();
    }
    return false;
}

void DownloadWindowTest::Click(CControlUI* control) {
    ASSERT_NE(control, nullptr);
    window_test::ClickControl(ManagerWindow(), control);
}

void DownloadWindowTest::AnswerQuestion(bool confirm, bool delete_files,
                                        std::function<void()> meanwhile) {
    // Runs on the next DownloadRemindWnd: meanwhile first, then the text is kept in question_, the
    // delete-files option is ticked if asked, and OK or cancel is clicked. The handler keeps this,
    // so it must run before the fixture is gone.
    WhenWindowShows(L"DownloadRemindWnd", [this, confirm, delete_files, meanwhile](HWND hwnd) {
        WindowImplBase* dialog = DialogOf(hwnd);
        if (!dialog)
            return;
        if (meanwhile)
            meanwhile();
        CPaintManagerUI* pm = dialog->GetPaintManager();
        if (CControlUI* text = pm->FindControl(L"LabelText"))
            question_ = text->GetText();
        if (delete_files)
            window_test::ClickControl(hwnd, pm->FindControl(L"OptionDeleteFile"));
        window_test::ClickControl(hwnd, pm->FindControl(confirm ? L"okbtn" : L"cancelbtn"));
    });
}

void DownloadWindowTest::AnswerPrompt(std::wstring* text) {
    WhenWindowShows(L"CGmPromptsWnd", [text](HWND hwnd) {
        WindowImplBase* prompt = DialogOf(hwnd);
        if (!prompt)
            return;
        CPaintManagerUI* pm = prompt->GetPaintManager();
        if (CControlUI* label = pm->FindControl(L"LabelInformation"))
            *text = label->GetText();
        window_test::ClickControl(hwnd, pm->FindControl(L"ButtonOK"));
    });
}

std::string DownloadWindowTest::InstallFakeOpener(int exit_code) {
    const std::string bin = home_.Tmp() + "/bin";
    const std::string log = home_.Tmp() + "/opener.log";
    mkdir(bin.c_str(), 0755);
    // The script writes into log.part and only then renames it to the log, so a test that polls
    // for the log sees it whole.
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                     log + ".part'\nmv '" + log + ".part' '" + log + "'\nexit " +
                                     std::to_string(exit_code) + "\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    // The bin folder goes first on PATH so this xdg-open is found; "/usr/bin:/bin" follows when
    // PATH is unset.
    setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    return log;
}

}  // namespace download_test
