// Pictures from the service as any server may serve them: the check before
// gdk-pixbuf must judge every file by its header alone, accept only a
// picture of a known kind within the size, and the GIF block walk must end
// at any damage with delays a GIF can hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/duilib/ui_gif_delays.h"
#include "platform/duilib/ui_picture_check.h"

namespace {

// Small, so that the fuzzer reaches both sides of the limit.
constexpr int kMaxSide = 64;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool StartsWith(const std::string& bytes, const char* magic) {
    return bytes.compare(0, std::strlen(magic), magic) == 0;
}

bool HasPictureMagic(const std::string& bytes) {
    return StartsWith(bytes, "\x89PNG\r\n\x1a\n") || StartsWith(bytes, "\xFF\xD8\xFF") ||
           StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a") || StartsWith(bytes, "BM");
}

void CheckGifDelays(const std::string& bytes) {
    const std::vector<int> delays = DuiLib::ScanGifDelays(bytes);
    Check(delays.empty() || StartsWith(bytes, "GIF"));
    // Each delay follows an image block, which begins with 0x2C.
    std::size_t images = 0;
    for (char c : bytes) {
        images += c == 0x2C;
    }
    Check(delays.size() <= images);
    for (int delay : delays) {
        Check(delay >= 0 && delay <= 0xFFFF);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckGifDelays(bytes);

    const std::string path = fuzz_scratch::Folder() + "/picture";
    Check(fuzz_scratch::WriteFile(path, bytes));
    DuiLib::PictureSize found{-1, -1};
    switch (DuiLib::CheckOutsidePicture(path, kMaxSide, &found)) {
        case DuiLib::PictureCheck::kAccepted:
            Check(HasPictureMagic(bytes));
            Check(found.width > 0 && found.width <= kMaxSide);
            Check(found.height > 0 && found.height <= kMaxSide);
            break;
        case DuiLib::PictureCheck::kTooLarge:
            Check(HasPictureMagic(bytes));
            Check(found.width > kMaxSide || found.height > kMaxSide);
            break;
        case DuiLib::PictureCheck::kNotAPicture:
            break;
        case DuiLib::PictureCheck::kUnreadable:
            // The file is there.
            std::abort();
    }
    return 0;
}
