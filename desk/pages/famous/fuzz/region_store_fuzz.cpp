// The region store "MXHJUserInformation.xml" as it may be found on disk (GBK
// names, an older version's child, a crash's remains, a hand's edit):
// whatever it holds, reading it never throws or crashes, what was read is
// written back or refused whole, a member's choice then saved reads back as
// saved, and a choice made signed out never replaces a member's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        // What was read is written back as it was (the rest of the file
        // copied aside when it no longer fits with it), or refused, the file
        // as it was, only for a record that makes no store even alone.
        const std::string before = ReadFile(file);
        if (famous::UpdateRegionStore(path, member, area)) {
            CheckStored(path, member, area);
        } else {
            Check(ReadFile(file) == before);
            Check(!famous::CreateRegionStore(path + L".alone", member, area));
        }
    }
    Check(famous::SaveUserRegion("1001", "11", path));
    CheckStored(path, "1001", "11");
    Check(!famous::SaveUserRegion("0", "12", path));
    CheckStored(path, "1001", "11");
    return 0;
}
