// The download store "DownLoad.xml" as it may be found on disk, written by
// an older version, cut by a crash or made by hand: loading it must list
// only records that name a plain file in an absolute folder that exists,
// with a progress of 0 to 100 and no negative size, a finished status only
// for a finished progress; never throw, never crash.
//
// Loading makes the partial file of an unfinished record, so the folders
// a seed names are inside the process's scratch folder ("@HOME@" stands for
// it). An input that names another absolute folder, or hides one behind a
// character reference, is skipped: a fuzz run must not make files in the
// machine's folders. The XML parser under the store has its own target
// (store_xml_fuzz).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store.h"
#include "fuzz/scratch.h"
#include "platform/win/files.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Home() {
    return fuzz_scratch::Folder() + "/home";
}

// The index of the last character before `at` that is not a blank, or npos.
size_t Before(const std::string& text, size_t at) {
    return at == 0 ? std::string::npos : text.find_last_not_of(" \t\r\n", at - 1);
}

// True when every attribute value that starts with "/" (blanks before it
// allowed) starts with the scratch folder.
bool NamesOnlyScratchFolders(const std::string& text) {
    if (text.find("&#") != std::string::npos) {
        return false;
    }
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
        const size_t quote = Before(text, at);
        if (quote == std::string::npos || (text[quote] != '"' && text[quote] != '\'')) {
            continue;
        }
        const size_t equals = Before(text, quote);
        const bool value_start = equals != std::string::npos && text[equals] == '=';
        if (value_start && text.compare(quote + 1, Home().size(), Home()) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::UseScratchHome();
    win::CreateDirectory(win::FromSystemPath(Home()));
    win::CreateDirectory(win::FromSystemPath(Home() + "/sub"));
    Check(fuzz_scratch::WriteFile(Home() + "/done.pdf", "x"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz_scratch::Replace(
        std::string(reinterpret_cast<const char*>(data), size), "@HOME@", Home());
    if (!NamesOnlyScratchFolders(text)) {
        return 0;
    }
    const std::string path = fuzz_scratch::FreshFolder("store") + "/DownLoad.xml";
    Check(fuzz_scratch::WriteFile(path, text));
    DownloadList list;
    const bool loaded = LoadDownloadList(list, win::FromSystemPath(path));
    Check(loaded || list.Count() == 0);
    for (const DownloadTaskInfo& task : list.Copy()) {
        Check(IsSafeDownloadTarget(task.dir, task.name));
        Check(task.dir.compare(0, Home().size(), Home()) == 0);
        Check(task.progress >= 0 && task.progress <= 100);
        Check(task.size >= 0);
        Check((task.status == kDownloadFinished) == (task.progress >= 100));
    }
    // What loading wrote back (finished records whose file is gone taken
    // out) still loads.
    if (loaded) {
        DownloadList again;
        LoadDownloadList(again, win::FromSystemPath(path));
    }
    return 0;
}
