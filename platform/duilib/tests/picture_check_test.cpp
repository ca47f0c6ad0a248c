// Outside pictures judged by their headers: the kinds photos come as, the
// side limit, and files that only pretend to be pictures.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/duilib/ui_gif_delays.h"
#include "platform/duilib/ui_picture_check.h"
#include "tests/support/png_file.h"
#include "tests/support/test_home.h"

namespace {

using DuiLib::CheckOutsidePicture;
using DuiLib::PictureCheck;
using mirel::test::PngPixels;

// Each test gets its own TestHome, and every file a test writes sits in that home's Tmp directory.
class PictureCheckTest : public ::testing::Test {
protected:
    // Joins the name to the temporary directory, so the same name always yields the same path
    // within a test.
    std::string Path(const std::string& name) const { return home_.Tmp() + "/" + name; }

    // A small picture of another kind, written by gdk-pixbuf.
    std::string Saved(const std::string& name, const char* type) {
        // The arguments are colour space, no alpha, 8 bits per sample, 8 pixels wide and 6 high.
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 6);
        gdk_pixbuf_fill(pixbuf, 0x336699ff);
        // EXPECT rather than ASSERT lets the helper still return the path, so a failed save also
        // shows up as a mismatch at the check that uses it.
        EXPECT_TRUE(gdk_pixbuf_save(pixbuf, Path(name).c_str(), type, nullptr, nullptr));
        g_object_unref(pixbuf);
        return Path(name);
    }

    mirel::test::TestHome home_;
};

TEST_F(PictureCheckTest, PhotosWithinTheLimitPassAndLargerOnesAreRefusedByTheirHeader) {
    // Since 4096 on both sides is accepted and 4097 on either side is refused, the default limit
    // must be exactly 4096, inclusive.
    struct Case {
        const char* name;
        int width;
        int height;
        PngPixels pixels;
        PictureCheck expected;
    } cases[] = {
        {"square.png", 4096, 4096, PngPixels::kRgba8, PictureCheck::kAccepted},
        {"wide.png", 4097, 16, PngPixels::kRgba8, PictureCheck::kTooLarge},
        {"high.png", 16, 4097, PngPixels::kGrey1, PictureCheck::kTooLarge},
        // 48 KB that decode to 1.6 GB.
        {"bomb.png", 20000, 20000, PngPixels::kGrey1, PictureCheck::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mirel::test::WriteBlankPng(Path(c.name), c.width, c.height, c.pixels));
        // The size is filled from the header even when the picture is refused, so it matches the
        // written dimensions in every case.
        DuiLib::PictureSize size;
        EXPECT_EQ(CheckOutsidePicture(Path(c.name), DuiLib::kMaxOutsidePictureSide, &size),
                  c.expected);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
    EXPECT_EQ(CheckOutsidePicture(Saved("photo.jpg", "jpeg")), PictureCheck::kAccepted);
    EXPECT_EQ(CheckOutsidePicture(Saved("photo.bmp", "bmp")), PictureCheck::kAccepted);
    // The same 4096-square file is refused when the limit argument is 64, so the limit passed in
    // decides, not a fixed value.
    EXPECT_EQ(CheckOutsidePicture(Path("square.png"), 64), PictureCheck::kTooLarge);
}

TEST_F(PictureCheckTest, FilesThatAreNoPhotoAreRefused) {
    // These files carry a .png name but hold other content, so the name alone must not make them
    // pass.
    mirel::test::WriteFile(Path("page.png"), "<html><body>busy</body></html>");
    mirel::test::WriteFile(
        Path("drawing.png"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect/></svg>");
    // The explicit length of 16 keeps the embedded zero bytes, which a plain literal would stop
    // at.
    mirel::test::WriteFile(Path("cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    mirel::test::WriteFile(Path("empty.png"), "");
    ASSERT_TRUE(mirel::test::WriteBlankPng(Path("real.png"), 8, 8));
    // A picture of another kind under a photo's name.
    std::string tiff = Saved("real.tiff", "tiff");
    for (const char* name : {"page.png", "drawing.png", "cut.png", "empty.png"}) {
        EXPECT_EQ(CheckOutsidePicture(Path(name)), PictureCheck::kNotAPicture) << name;
    }
    EXPECT_EQ(CheckOutsidePicture(tiff), PictureCheck::kNotAPicture);
    // A path that does not exist is unreadable, while a directory (next line) counts as not a
    // picture.
    EXPECT_EQ(CheckOutsidePicture(Path("missing.png")), PictureCheck::kUnreadable);
    EXPECT_EQ(CheckOutsidePicture(home_.Tmp()), PictureCheck::kNotAPicture);
    EXPECT_EQ(CheckOutsidePicture(Path("real.png")), PictureCheck::kAccepted);
}

}  // namespace

// The GIF walk reads each frame's delay from its control block; a file cut
// anywhere, even inside a block's delay, ends the walk with what was whole.
TEST(GifDelaysTest, EachFrameGetsItsDelayAndACutFileEndsTheWalk) {
    const std::string header = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    // The explicit lengths keep the zero bytes that are inside these strings.
    const std::string image = std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    auto control = [](int delay) {
        // The delay goes in low byte first, so 65535 becomes two 0xff bytes and 10 becomes 0x0a,
        // 0x00.
        return std::string("\x21\xf9\x04\x00", 4) + static_cast<char>(delay & 0xff) +
               static_cast<char>(delay >> 8) + std::string("\0\0", 2);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> delays;
    };
    // A frame without a control block gets delay 0, and any cut or non-GIF input yields no delays
    // at all.
    const Case cases[] = {
        {"two frames", header + control(10) + image + control(65535) + image + "\x3b", {10, 65535}},
        {"no control block", header + image + "\x3b", {0}},
        {"cut inside the delay", header + std::string("\x21\xf9\x04\x00\x10", 5), {}},
        {"cut after the block size", header + std::string("\x21\xf9\x04", 3), {}},
        {"cut inside an image", header + control(5) + image.substr(0, 7), {}},
        {"no GIF", "PNG" + header.substr(3), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuiLib::ScanGifDelays(c.bytes), c.delays) << c.name;
    }
}
