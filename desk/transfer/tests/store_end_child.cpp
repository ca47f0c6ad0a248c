// A program that queues one download record and ends at once, the way
// MirelDesk's end can follow a progress report: the test reloads the store
// afterwards. With a hold, its worker's write is in progress (held for that
// long) when main returns.
// Arguments: store path, folder (ending with "/"), file name, hold in ms,
// and optionally a slow disk's time for every further write in ms: then a
// second record ("later-" and the name) is queued while the first is held.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/held_store_write.h"
#include "platform/win/files.h"

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: store_end_child STORE FOLDER NAME HOLD_MS [SLOW_MS]\n");
        return 2;
    }
    DownloadTaskInfo task;
    task.dir = argv[2];
    task.name = argv[3];
    task.extension = ".pdf";
    task.url = "http://example.invalid/" + task.name;
    task.progress = 40;
    task.status = kDownloadRunning;
    task.size = 3000;
    const std::chrono::milliseconds hold(std::atoi(argv[4]));
    if (hold.count() > 0) {
        store_writer_test::HoldNextWriteOf(task.name, hold);
    }
    QueueDownloadRecord(task, win::FromSystemPath(argv[1]));
    if (hold.count() > 0 && !store_writer_test::WaitUntilHeld(std::chrono::seconds(10))) {
        return 3;
    }
    if (argc == 6) {
        store_writer_test::SlowEveryWrite(std::chrono::milliseconds(std::atoi(argv[5])));
        task.name = "later-" + task.name;
        QueueDownloadRecord(task, win::FromSystemPath(argv[1]));
        // The test times the end from here, apart from the program's start.
        FILE* mark = std::fopen((std::string(argv[2]) + "main-returned").c_str(), "w");
        if (!mark) {
            return 4;
        }
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(mark, "%lld\n", static_cast<long long>(now.count()));
        std::fclose(mark);
    }
    return 0;
}
