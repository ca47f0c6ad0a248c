// A download whose program was killed mid-way: the next start lists it from
// the store, and resuming it in the manager ends with the file's bytes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "desk/transfer/download_list.h"
#include "desk/transfer_windows/download/tests/download_fixture.h"
#include "desk/transfer_windows/download/transfer_windows.h"
#include "desk/ui/modal_turn.h"

// posix_spawn below passes this environment to the child unchanged.
extern char** environ;

namespace download_test {
namespace {

// readlink does not add a terminating null, so the path is built from the n bytes it returns; the
// helper is looked up beside the test binary.
std::string ChildPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/download_child";
}

using DownloadRestartTest = DownloadWindowTest;

// For each file type, a child process is killed partway through a download, the list is loaded
// again, and the task is resumed from its row.
TEST_F(DownloadRestartTest, AKilledDownloadResumesToTheRightBytesAfterTheNextStart) {
    struct Case {
        std::string name;
        const wchar_t* resume_button;
        std::string range;  // the resuming request's range, when it resumes
    } cases[] = {
        // A document resumes from its partial file; a paper starts again.
        {"kill.pdf", L"ButtonStartOther", "bytes=600000-"},
        {"kill.mr", L"ButtonStartOtherMR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seed is the name's length (8 for kill.pdf, 7 for kill.mr), so the two files get
        // different bytes.
        const std::string bytes = MakeBytes(1500000, static_cast<unsigned>(c.name.size()));
        Serve(c.name, bytes);
        // The response stalls after 600000 bytes, which leaves the partial file at a size the loop
        // can wait for.
        ASSERT_TRUE(SetRule(R"({"path": "/)" + c.name + R"(", "file": ")" + c.name +
                            R"(", "stall_after": 600000, "stall_seconds": 3600, "times": 2})"));
        const std::string child = ChildPath();
        const std::string url = Url(c.name);
        char* argv[] = {const_cast<char*>(child.c_str()), const_cast<char*>(url.c_str()),
                        const_cast<char*>(Folder().c_str()), const_cast<char*>(c.name.c_str()),
                        nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, environ), 0);
        const bool partial =
            PumpUntil([&] { return ReadFile(Folder() + c.name + ".temp").size() >= 600000; });
        // SIGKILL lets the child do no cleanup, so the partial file and the stored record stay as
        // a crash would leave them; waitpid reaps the child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(partial);
        ASSERT_TRUE(service_->Reset());

        // The next start: the list comes from the store.
        {
            DownloadListGuard lock(list_.Lock());
            // Empties the list under its lock, so that after the load below the task comes only
            // from the store.
            list_.Clear();
        }
        ModalTurns turns;
        DownloadTransferWindows(list_, turns).LoadDownloadList(L"/nowhere/config/DownLoad.xml");
        int id = -1;
        for (const DownloadTaskInfo& task : list_.Copy()) {
            if (task.name == c.name)
                id = task.id;
        }
        ASSERT_GE(id, 0);
        // A task loaded from the store is listed as paused, waiting for the user to resume it.
        EXPECT_EQ(Entry(id).status, kDownloadPaused);
        CloseManagerWindow();
        ClickRow(id, c.resume_button);
        ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFinished; }));
        EXPECT_EQ(ReadFile(Folder() + c.name), bytes);
        // Only the document resumes with a Range request: its 600000-byte partial file gives
        // "bytes=600000-".
        if (!c.range.empty()) {
            EXPECT_NE(Requests().find(c.range), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace download_test
