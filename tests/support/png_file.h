#pragma once

// PNG files of any size for the picture tests and the picture benchmark,
// written without holding the picture in memory: every pixel is 0 and the
// rows are compressed as they are made, so 20000 x 20000 pixels take a file
// of kilobytes (1-bit grey) or about 1.6 MB (RGBA).

#include <string>

namespace mirel::test {

enum class PngPixels {
    kGrey1,  // one bit a pixel: the smallest file for its size
    kRgba8,  // four bytes a pixel, as photos with transparency come
};

// False when the file cannot be written.
bool WriteBlankPng(const std::string& path, int width, int height,
                   PngPixels pixels = PngPixels::kRgba8);

}  // namespace mirel::test
