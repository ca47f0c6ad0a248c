// Downloads one URL with libGrablet.so the way MirelDesk does (empty ".temp"
// first, then a started task) and waits for its end. Exit status 0 when the
// download completed.
//   grablet_fetch URL FOLDER/ NAME
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "grablet/grbDownLoadManager.h"

namespace {

std::mutex mutex;
std::condition_variable ended;
bool done = false;
bool completed = false;
int reports = 0;

void OnReport(callbackParam* param) {
    std::lock_guard<std::mutex> lock(mutex);
    ++reports;
    if (!param->message.empty() || param->percent >= 100) {
        done = true;
        completed = param->message.empty();
        ended.notify_all();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s URL FOLDER/ NAME\n", argv[0]);
        return 2;
    }
    const std::string temp = std::string(argv[2]) + argv[3] + ".temp";
    if (FILE* file = std::fopen(temp.c_str(), "w+b")) {
        std::fclose(file);
    }
    grbDownLoadManager task;
    task.SetCallBackFunction(OnReport);
    task.SetId(1);
    task.CreateDownLoadTask(argv[1], argv[2], argv[3], true);
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait(lock, [] { return done; });
    if (!completed) {
        std::fprintf(stderr, "grablet_fetch: failed after %d reports\n", reports);
    }
    return completed ? 0 : 1;
}
