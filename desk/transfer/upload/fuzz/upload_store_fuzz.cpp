// The upload store "UpLoad.xml" as it may be found on disk: loading must
// list only entries whose zip and FTP names are the upload's own and whose
// id is an id, an entry still to be packed only with files at absolute
// paths under plain names inside the zip, a progress of 0 to 100 and no
// negative size; never throw, never crash. Loading writes nothing.
//
// The zips live in the user's data folder, which differs from run to run:
// "@DATA@" in the input stands for it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/transfer/upload/upload_names.h"
#include "desk/transfer/upload/upload_store.h"
#include "fuzz/scratch.h"
#include "platform/win/files.h"
#include "platform/zip/zip_writer.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::UseScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        fuzz_scratch::Replace(std::string(reinterpret_cast<const char*>(data), size), "@DATA@",
                              win::ToSystemPath(GetAppDataDir()));
    const std::string path = fuzz_scratch::FreshFolder("store") + "/UpLoad.xml";
    Check(fuzz_scratch::WriteFile(path, text));
    std::vector<UploadPackItem> items;
    std::vector<UploadFileRecord> records;
    if (!LoadUploadList(win::FromSystemPath(path), &items, &records)) {
        Check(items.empty() && records.empty());
        return 0;
    }
    for (const UploadPackItem& item : items) {
        Check(KeyOf(item).has_value());
        Check(HasUploadNames(item.localZipPath, item.ftpName, item.serviceId, item.microCourse));
        for (const auto& [source, name] : item.files) {
            Check(!source.empty() && source.front() == '/');
            Check(zip::IsSafeZipEntryName(name));
        }
    }
    for (const UploadFileRecord& record : records) {
        Check(KeyOf(record).has_value());
        Check(HasUploadNames(record.localZipPath, record.ftpName, record.serviceId,
                             record.microCourse));
        Check(record.storedState != kStoredToPack && !record.packItem);
        Check(record.progress >= 0 && record.progress <= 100);
        Check(record.fileSize >= 0);
    }
    return 0;
}
