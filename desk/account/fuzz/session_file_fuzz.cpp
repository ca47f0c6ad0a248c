// The per-user session file as it may be found on disk: reading the
// remembered name and the saved session key never throws or crashes, a
// name is remembered only with at least 6 characters, a key that would be
// sent is one line, and a name then saved reads back as saved without
// changing the key, or its save fails and leaves the file as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/session_file.h"
#include "desk/account/sign_in_reply.h"
#include "fuzz/scratch.h"
#include "platform/win/files.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool OneLine(const std::wstring& text) {
    return text.find_first_of(L"\r\n") == std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::UseScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_scratch::FreshFolder("data");
    Check(PrepareSessionFile());
    const std::string path = win::ToSystemPath(SessionFilePath());
    Check(fuzz_scratch::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size)));

    const std::wstring name = LoadSavedUserName();
    Check(name.empty() || (name.size() >= 6 && OneLine(name)));
    const std::wstring key = ReadSavedSessionKey();
    // Only a key that could have come from a sign-in is sent.
    Check(!IsValidAuthorKey(WideToUtf8(key)) || OneLine(key));

    // A file whose text the profile reader could only guess at is not
    // written over: the save fails and the file stays as it was.
    const std::string before(reinterpret_cast<const char*>(data), size);
    if (!SaveLoginUserName(L"student_01")) {
        std::string after;
        Check(win::ReadWholeFile(SessionFilePath(), &after) && after == before);
        return 0;
    }
    Check(LoadSavedUserName() == L"student_01");
    Check(ReadSavedSessionKey() == key);
    return 0;
}
