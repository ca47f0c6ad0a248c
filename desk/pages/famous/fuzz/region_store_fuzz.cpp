// The region store "MXHJUserInformation.xml" as it may be found on disk (GBK
// names, an older version's child, a crash's remains, a hand's edit):
// whatever it holds, reading it never throws or crashes, a member's choice
// then saved reads back as saved, and a choice made signed out never
// replaces a member's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/pages/famous/region_store.h"
#include "fuzz/scratch.h"
#include "platform/win/files.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckStored(const std::wstring& path, const std::string& member, const std::string& area) {
    std::string read_member = "?";
    std::string read_area = "?";
    Check(famous::LoadUserRegion(path, read_member, read_area));
    Check(read_member == member && read_area == area);
    Check(famous::IsStoredRegionUser(path, member));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::UseScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz_scratch::FreshFolder("store") + "/MXHJUserInformation.xml";
    Check(fuzz_scratch::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size)));
    const std::wstring path = win::FromSystemPath(file);

    std::string member;
    std::string area;
    if (famous::LoadUserRegion(path, member, area)) {
        // What was read can be written back as it was.
        Check(famous::UpdateRegionStore(path, member, area));
        CheckStored(path, member, area);
    }
    Check(famous::SaveUserRegion("1001", "11", path));
    CheckStored(path, "1001", "11");
    Check(!famous::SaveUserRegion("0", "12", path));
    CheckStored(path, "1001", "11");
    return 0;
}
