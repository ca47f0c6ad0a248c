// The folder and the name a page suggests for a download ("Dialog1", then
// "downloadObject"), and the names made free beside existing files: a
// folder is taken only inside the user's download folder (links and ".."
// resolved), a name only as a plain ".mr" name that nothing holds yet, and
// making a name free changes the last part of a path only.
//
// The input is three parts split by the first two line ends: the folder
// ("@ROOT@" stands for the user's download folder, which differs from run
// to run), the page's name, and a file name for the naming of the other
// downloads. The download folder holds files, a folder, a link into it and
// a link out of it; a folder beside it shares its name's start.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/net/file_naming.h"
#include "common/sysutil/text_conversion.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_store.h"
#include "fuzz/scratch.h"
#include "platform/win/files.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Root() {
    return fuzz_scratch::Folder() + "/downloads";
}

std::string Real(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real ? real.get() : std::string();
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void MakeFile(const std::string& path) {
    Check(fuzz_scratch::WriteFile(path, "x"));
}

void CheckFolder(const std::string& dir) {
    const std::string real_root = Real(Root());
    Check(!dir.empty() && dir.back() == '/');
    const std::string real = Real(dir);
    struct stat info;
    Check(stat(real.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    Check(real == real_root || real.compare(0, real_root.size() + 1, real_root + "/") == 0);
}

void CheckPreparedName(const std::string& dir, const std::wstring& page_name) {
    const std::string name = PreparedDownloadName(dir, page_name);
    if (name.empty()) {
        return;
    }
    Check(IsSafeDownloadTarget(dir, name));
    Check(name.size() > 3 && name.compare(name.size() - 3, 3, ".mr") == 0);
    Check(!Exists(dir + name) && !Exists(dir + name + ".temp"));
}

// Only the part after the last "/" may change.
void CheckStaysInFolder(const std::wstring& before, const std::wstring& after) {
    const size_t slash = before.rfind(L'/');
    const std::wstring folder = slash == std::wstring::npos ? L"" : before.substr(0, slash + 1);
    Check(after.compare(0, folder.size(), folder) == 0);
    Check(after.find(L'/', folder.size()) == std::wstring::npos);
}

void CheckFreeNames(const std::string& dir, const std::string& file) {
    const std::wstring path = win::FromSystemPath(dir) + Utf8ToWide(file);
    std::wstring prepared = path;
    CheckStaysInFolder(path, mirel::PrepareDownloadFileName(prepared));
    std::wstring mr = path;
    const std::wstring unique = mirel::MakeUniqueMrFileName(mr);
    CheckStaysInFolder(path, unique);
    Check(unique == path || !mirel::FindFileExists(unique));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = Root();
    const std::string outside = fuzz_scratch::Folder() + "/outside";
    Check(mkdir(root.c_str(), 0700) == 0 && mkdir((root + "/sub").c_str(), 0700) == 0 &&
          mkdir((root + "/sub/deeper").c_str(), 0700) == 0 && mkdir(outside.c_str(), 0700) == 0 &&
          mkdir((root + "2").c_str(), 0700) == 0);
    Check(symlink(outside.c_str(), (root + "/link-out").c_str()) == 0 &&
          symlink((root + "/sub").c_str(), (root + "/link-in").c_str()) == 0 &&
          symlink("/", (root + "/sub/top").c_str()) == 0);
    for (const char* name :
         {"/a.mr", "/a.mr.temp", "/a(1).mr", "/b.pdf", "/c", "/sub/x.mr", "/sub/x(1).mr.temp"}) {
        MakeFile(root + name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\n');
    const size_t second = first == std::string::npos ? first : input.find('\n', first + 1);
    const std::string folder = fuzz_scratch::Replace(input.substr(0, first), "@ROOT@", Root());
    const std::string page_name =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string file = second == std::string::npos ? "" : input.substr(second + 1);

    const std::wstring wide_name = Utf8ToWide(page_name);
    const std::wstring stripped = StripPathParts(wide_name);
    Check(stripped.find_first_of(L"/\\") == std::wstring::npos &&
          stripped.find(L"..") == std::wstring::npos);

    const std::string dir = FolderInside(Utf8ToWide(folder), win::FromSystemPath(Root()));
    if (dir.empty()) {
        return 0;
    }
    CheckFolder(dir);
    CheckPreparedName(dir, wide_name);
    CheckFreeNames(dir, file);
    return 0;
}
