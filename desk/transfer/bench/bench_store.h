#pragma once

// What the download store's benchmarks share: their clocks and the store
// they start from.

#include <sys/stat.h>
#include <time.h>

#include <string>

#include "tests/support/test_home.h"

// A home of its own (data and temporary folders), a download folder in it
// and the path of its store.
struct StoreBenchHome {
    StoreBenchHome()
        : folder(home.Tmp() + "/dl/"), store(home.DataHome() + "/Mirel/config/DownLoad.xml") {
        mkdir(folder.c_str(), 0755);
    }

    mirel::test::TestHome home;
    std::string folder;
    std::string store;
};

// Milliseconds of the calling thread's CPU time.
inline double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds of wall time.
inline double WallMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// `records` finished downloads whose (empty) files are in `folder`, then
// the reserved entry.
inline void WriteStoreOfFinished(const std::string& folder, const std::string& store, int records) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>";
    for (int i = 0; i < records; ++i) {
        const std::string name = "old" + std::to_string(i) + ".pdf";
        const std::string file = folder + name;
        struct stat info;
        if (stat(file.c_str(), &info) != 0) {
            mirel::test::WriteFile(file, "");
        }
        xml += "<文件信息 文件名=\"" + name + "\" 文件路径=\"" + folder +
               "\" 后缀名=\".pdf\" 进度=\"100\" 状态=\"0\" 时间=\"2026/01/02 03:04:05 \" "
               "大小=\"1\" URL=\"http://127.0.0.1/source/" +
               name + "\" />";
    }
    xml +=
        "<文件信息 文件名=\"保留\" 文件路径=\"保留\" 后缀名=\"保留\" 进度=\"0\" 状态=\"0\" "
        "时间=\"\" 大小=\"0\" URL=\"\" /></下载文件信息>\n";
    const std::string config = store.substr(0, store.rfind('/'));
    mkdir(config.substr(0, config.rfind('/')).c_str(), 0755);
    mkdir(config.c_str(), 0755);
    mirel::test::WriteFile(store, xml);
}
