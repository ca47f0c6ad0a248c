// The upload path's two costly steps, each timed on its own:
//   upload_bench pack <zip> <folder>   packs every file of the folder (and
//                                      its sub-folders) the way an upload is packed
//   upload_bench upload <file> <host> <port> <user> <remote>
//                                      sends the file to the FTP server
//                                      (password from MIREL_BENCH_FTP_PASSWORD)
// Prints one line: "<wall seconds> <cpu seconds> <bytes>".

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/transfer/upload/ftp_uploader.h"
#include "platform/zip/zip_writer.h"

namespace {

// Adds the process's user and system CPU time; the summed microsecond fields may exceed a million,
// which the division still turns into correct seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Recursively collects pairs of (disk path, archive name) in readdir order; sub-folder names are
// joined into the archive name with "_", so a/b/c.txt becomes "a_b_c.txt", and a folder that
// cannot be opened adds nothing.
void ListFiles(const std::string& folder, const std::string& prefix,
               std::vector<std::pair<std::string, std::string>>* files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st {};
        // stat follows links; an entry that cannot be stat'ed is skipped.
        if (stat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ListFiles(path, prefix + name + "_", files);
        } else {
            files->emplace_back(path, prefix + name);
        }
    }
    closedir(dir);
}

int Pack(const std::string& out, const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    ListFiles(folder, "", &files);
    auto archive = zip::CreateZip(out);
    if (!archive) {
        return 1;
    }
    for (const auto& [path, name] : files) {
        // The first file that fails to be added stops the pack with status 1.
        if (archive->Add(name, path) != zip::kZipOk) {
            std::fprintf(stderr, "cannot pack %s\n", path.c_str());
            return 1;
        }
    }
    // CloseZip takes the archive, and its result alone decides success.
    return zip::CloseZip(std::move(archive)) == zip::kZipOk ? 0 : 1;
}

// Keeps only the result passed to OnFinished; -1 means no finish was ever reported.
class Result : public FileTransNotify {
public:
    void OnProgress(int) override {}
    void OnFinished(int result) override { finished = result; }
    void OnRateText(std::string) override {}
    int finished = -1;
};

int Upload(char** argv) {
    FtpAccount account;
    account.host = argv[3];
    account.port = argv[4];
    account.user = argv[5];
    const char* password = std::getenv("MIREL_BENCH_FTP_PASSWORD");
    // An unset variable gives an empty password.
    account.password = password ? password : "";
    FtpUploader uploader(account);
    Result result;
    uploader.AddListener(&result);
    // The result is read as soon as Upload returns; with no OnFinished call before then, it stays
    // -1 and the status is 1.
    uploader.Upload(argv[2], argv[6]);
    return result.finished == kFtpUploadDone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // The argument count must match the mode exactly: 4 for pack, 7 for upload.
    if (!((mode == "pack" && argc == 4) || (mode == "upload" && argc == 7))) {
        std::fprintf(stderr,
                     "usage: upload_bench pack <zip> <folder>\n"
                     "       upload_bench upload <file> <host> <port> <user> <remote>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int rc = mode == "pack" ? Pack(argv[2], argv[3]) : Upload(argv);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct stat st {};
    // argv[2] is the zip written in pack mode and the file sent in upload mode; if stat fails, st
    // stays zeroed and 0 is printed.
    stat(argv[2], &st);
    // CpuSeconds counts from process start, so the CPU figure also includes the set-up before the
    // timed step.
    std::printf("%.3f %.3f %lld\n", wall, CpuSeconds(), static_cast<long long>(st.st_size));
    return rc;
}
