#pragma once

// Pictures that come from outside the program (the service's photos and
// covers) are judged before anything decodes them: a few compressed bytes
// can stand for a picture of gigabytes, which the kit's loader would decode
// whole, on the thread that paints. The skins shipped with the program are
// read as they are.

#include <string>

namespace DuiLib {

// The largest side of an outside picture: more than any window of the
// programs can show.
inline constexpr int kMaxOutsidePictureSide = 4096;

enum class PictureCheck {
    kAccepted,
    // No file, or one that cannot be read.
    kUnreadable,
    // Not a PNG, JPEG, GIF or BMP picture, or a damaged header.
    kNotAPicture,
    // Wider or higher than the limit.
    kTooLarge,
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Judges the picture file (UTF-8 path) by its kind and the size its header
// gives, reading no more than the header: a photo of the kinds the service
// serves, neither side larger than `max_side`. `size`, when given, gets the
// header's size whenever it could be read.
PictureCheck CheckOutsidePicture(const std::string& path, int max_side = kMaxOutsidePictureSide,
                                 PictureSize* size = nullptr);

}  // namespace DuiLib
