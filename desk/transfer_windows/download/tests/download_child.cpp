// A program that starts one download the way MirelDesk does and then waits
// to be killed: the test that resumes after a restart kills it mid-way.
// Arguments: address, folder (ending with "/"), file name.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/sysutil/app_folders.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: download_child ADDRESS FOLDER NAME\n");
        return 2;
    }
    InitAppDataDir();
    // Kept to the end: this process is killed mid-download.
    DownloadList list;
    list.SetPath(DownloadListFilePath());
    DownloadTaskInfo task;
    task.url = argv[1];
    task.dir = argv[2];
    task.name = argv[3];
    const size_t dot = task.name.rfind('.');
    task.extension = dot == std::string::npos ? "" : task.name.substr(dot);
    if (CreateDownloadTask(list, task) != TaskCreation::kStarted)
        return 1;
    for (;;) pause();
}
