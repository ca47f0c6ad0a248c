// liblame_enc.so as the recorder uses it: loaded by name, its entry points
// resolved, a tone encoded and the file decoded again with libmpg123.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/lame_enc/lame_enc.h"
#include "platform/lame_enc/loader.h"
#include "platform/win/folders.h"
#include "platform/win/utf8.h"
#include "tests/support/alsa_test_pcm.h"
#include "tests/support/mp3_check.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::DecodeMp3File;
using mirel::test::MakeTone;
using mirel::test::ToneEnergy;

// Loads the encoder library through LoadEncoderLibrary and resolves each exported entry point by
// name. A point that does not resolve stays null, and Whole reports that. The destructor unloads
// the module only when it loaded, so no pointer here may be used after the Library is gone.
struct Library {
    void* module = nullptr;
    BEINITSTREAM init = nullptr;
    BEENCODECHUNK encode = nullptr;
    BEDEINITSTREAM deinit = nullptr;
    BECLOSESTREAM close = nullptr;
    BEVERSION version = nullptr;
    BEWRITEVBRHEADER write_vbr_header = nullptr;
    BEWRITEINFOTAG write_info_tag = nullptr;

    // When loading fails, the constructor returns early and leaves all seven pointers null. Whole
    // is then false.
    Library() {
        module = lame_enc::LoadEncoderLibrary();
        if (!module) {
            return;
        }
        init = reinterpret_cast<BEINITSTREAM>(dlsym(module, "beInitStream"));
        encode = reinterpret_cast<BEENCODECHUNK>(dlsym(module, "beEncodeChunk"));
        deinit = reinterpret_cast<BEDEINITSTREAM>(dlsym(module, "beDeinitStream"));
        close = reinterpret_cast<BECLOSESTREAM>(dlsym(module, "beCloseStream"));
        version = reinterpret_cast<BEVERSION>(dlsym(module, "beVersion"));
        write_vbr_header = reinterpret_cast<BEWRITEVBRHEADER>(dlsym(module, "beWriteVBRHeader"));
        write_info_tag = reinterpret_cast<BEWRITEINFOTAG>(dlsym(module, "beWriteInfoTag"));
    }
    ~Library() {
        if (module) {
            dlclose(module);
        }
    }
    // True only when every one of the seven entry points resolved. A library that loads but lacks
    // a single name still fails here.
    bool Whole() const {
        return init && encode && deinit && close && version && write_vbr_header && write_info_tag;
    }
};

// The recorder's configuration: 22050 Hz, 128 kbit/s CBR, the Info header.
BE_CONFIG RecorderConfig(int channels) {
    // Zeroes the whole record, so each field not set below reads as 0.
    BE_CONFIG config;
    std::memset(&config, 0, sizeof(config));
    config.config = BE_CONFIG_LAME;
    BE_CONFIG_LAME_FIELDS& lame = config.format.lame;
    lame.structVersion = 1;
    // The size of the whole BE_CONFIG, not of the LAME part. The bad-records test shows that a
    // different size, such as 330, is refused with BE_ERR_INVALID_FORMAT.
    lame.structSize = sizeof(BE_CONFIG);
    lame.sampleRate = mirel::test::kToneRate;
    // One channel gives mono. Any other count gives joint stereo.
    lame.mode = channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_JSTEREO;
    lame.bitrate = 128;
    lame.preset = 4;
    lame.mpegVersion = BE_MPEG1;
    lame.original = 1;
    // Asks for the empty first frame that the Info header is later written over.
    lame.writeVbrHeader = 1;
    lame.noBitReservoir = 1;
    return config;
}

// The product folder is the test's program folder, as bin/ is MirelDesk's.
struct InProductFolder {
    // Points the module folder, where LoadEncoderLibrary looks, at the folder named by
    // MIREL_PRODUCT_DIR for as long as this object lives.
    InProductFolder() {
        win::OverrideModuleFolderForTest(win::utf8::Decode(getenv("MIREL_PRODUCT_DIR")));
    }
    ~InProductFolder() { win::OverrideModuleFolderForTest(L""); }
};

// Inside the block, the library loads from the product folder and is unloaded again at the block's
// end. After that, the module folder is an empty test home, and loading must fail.
TEST(LameEncLoaderTest, TheLibraryLoadsFromTheProgramFolderAndIsMissingElsewhere) {
    {
        InProductFolder product;
        Library library;
        EXPECT_TRUE(library.Whole());
    }
    mirel::test::TestHome home;
    win::OverrideModuleFolderForTest(win::utf8::Decode(home.Root()));
    EXPECT_EQ(lame_enc::LoadEncoderLibrary(), nullptr) << "not beside the program, not on its path";
    win::OverrideModuleFolderForTest(L"");
}

class LameEncTest : public testing::Test {
protected:
    // Stops the test when any entry point is missing. dlerror gives the last failure of the
    // dynamic loader.
    void SetUp() override { ASSERT_TRUE(library_.Whole()) << dlerror(); }

    // Declared before library_ because members are built in declaration order. The folder override
    // is therefore in place when Library loads the module, and it is undone only after the module
    // is unloaded.
    InProductFolder product_;

    // Encodes the PCM in the calls' order into `path`; the Info header last.
    void EncodeFile(BE_CONFIG config, const std::string& pcm, const std::string& path) {
        // init fills in how many samples a call takes (both channels counted) and how large the
        // MP3 buffer must be.
        std::uint32_t samples = 0;
        std::uint32_t buffer_size = 0;
        HBE_STREAM stream = 0;
        ASSERT_EQ(library_.init(&config, &samples, &buffer_size, &stream), BE_ERR_SUCCESSFUL);
        ASSERT_NE(stream, 0u);
        std::vector<std::uint8_t> mp3(buffer_size);
        // "wb+" creates the file, or empties it, for reading and writing.
        FILE* file = std::fopen(path.c_str(), "wb+");
        ASSERT_NE(file, nullptr);
        const auto* all = reinterpret_cast<const std::int16_t*>(pcm.data());
        // The count of 16-bit samples, with both channels interleaved. A 3 s stereo tone at 22050
        // Hz gives 132300.
        const size_t total = pcm.size() / 2;
        // Each call takes at most `samples`. The last call takes the rest. Were samples 1152, a
        // 66150-sample mono tone would take 57 full calls and a last call of 486.
        for (size_t at = 0; at < total; at += samples) {
            const auto count = static_cast<std::uint32_t>(std::min<size_t>(samples, total - at));
            std::uint32_t written = 0;
            ASSERT_EQ(library_.encode(stream, count, all + at, mp3.data(), &written),
                      BE_ERR_SUCCESSFUL);
            ASSERT_EQ(std::fwrite(mp3.data(), 1, written, file), written);
        }
        std::uint32_t written = 0;
        // deinit writes out what the encoder still holds. Those bytes must reach the file before
        // the Info header is written.
        ASSERT_EQ(library_.deinit(stream, mp3.data(), &written), BE_ERR_SUCCESSFUL);
        ASSERT_EQ(std::fwrite(mp3.data(), 1, written, file), written);
        // Closed before the file is written. Per the stream table, a closed stream that is to
        // carry the Info header is kept, so its handle is still good for write_info_tag.
        ASSERT_EQ(library_.close(stream), BE_ERR_SUCCESSFUL);
        // The file is closed first so that all its bytes are on disk when write_info_tag opens the
        // path.
        std::fclose(file);
        ASSERT_EQ(library_.write_info_tag(stream, path.c_str()), BE_ERR_SUCCESSFUL);
    }

    // A mono stream of the recorder's configuration and an MP3 buffer of the
    // size it asks for; 0 when it does not start.
    HBE_STREAM StartMonoStream(std::uint32_t* samples, std::vector<std::uint8_t>* mp3) {
        BE_CONFIG config = RecorderConfig(1);
        std::uint32_t size = 0;
        HBE_STREAM stream = 0;
        if (library_.init(&config, samples, &size, &stream) != BE_ERR_SUCCESSFUL) {
            return 0;
        }
        mp3->resize(size);
        return stream;
    }

    Library library_;
    mirel::test::TestHome home_;
};

TEST_F(LameEncTest, AToneComesBackAsLongAndAtItsPitch) {
    struct Case {
        int channels;
        double left_hz;
        double right_hz;
    };
    // Mono gets 440 Hz. Stereo gets 440 Hz on the left and 1000 Hz on the right, so a swapped or
    // mixed channel shows up in the energy checks.
    for (const Case& c : {Case{1, 440, 0}, Case{2, 440, 1000}}) {
        SCOPED_TRACE(c.channels);
        const std::string path = home_.Root() + "/tone.mp3";
        EncodeFile(RecorderConfig(c.channels), MakeTone(3, c.channels, c.left_hz, c.right_hz),
                   path);
        const mirel::test::DecodedMp3 decoded = DecodeMp3File(path);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.rate, mirel::test::kToneRate);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.bitrate_kbps, 128);
        EXPECT_EQ(decoded.mono, c.channels == 1);
        EXPECT_EQ(decoded.joint_stereo, c.channels == 2);
        // The Info header gives the decoder the encoder's delay and padding:
        // exactly the samples that went in come out.
        EXPECT_EQ(decoded.samples.size(), static_cast<size_t>(3 * 22050 * c.channels));
        const auto energy = [&](int channel, double hz) {
            return ToneEnergy(decoded.samples, decoded.channels, channel, decoded.rate, hz);
        };
        // In each channel, the energy at the tone's own pitch must exceed 100 times the energy at
        // the other pitch.
        EXPECT_GT(energy(0, 440), 100 * energy(0, 1000));
        if (c.channels == 2) {
            EXPECT_GT(energy(1, 1000), 100 * energy(1, 440));
        }
    }
}

// The file must begin at its first frame, with the Info and LAME marks within its first 417 bytes.
TEST_F(LameEncTest, TheInfoHeaderFillsTheEmptyFirstFrame) {
    const std::string path = home_.Root() + "/tagged.mp3";
    EncodeFile(RecorderConfig(1), MakeTone(1, 1), path);
    const std::string tagged = mirel::test::ReadFile(path);
    ASSERT_GT(tagged.size(), 1000u);
    EXPECT_EQ(static_cast<unsigned char>(tagged[0]), 0xFF);
    const std::string first_frame = tagged.substr(0, 417);
    EXPECT_NE(first_frame.find("Info"), std::string::npos);
    EXPECT_NE(first_frame.find("LAME"), std::string::npos);
    // The tag goes to the stream it belongs to once only.
    EXPECT_EQ(library_.write_vbr_header(path.c_str()), BE_ERR_INVALID_HANDLE);
}

// Writes the file in one piece after closing. write_vbr_header, which takes no handle, must find
// the stream closed last. Once it has, the handle no longer names a stream.
TEST_F(LameEncTest, TheOldHeaderCallTagsTheStreamClosedLast) {
    std::uint32_t samples = 0;
    std::vector<std::uint8_t> mp3;
    const HBE_STREAM stream = StartMonoStream(&samples, &mp3);
    ASSERT_NE(stream, 0u);
    const std::string tone = MakeTone(0.5, 1);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(tone.data());
    std::string file;
    // Only whole calls are encoded. Of the 11025 samples in 0.5 s, the tail shorter than `samples`
    // is dropped.
    for (size_t at = 0; at + samples <= tone.size() / 2; at += samples) {
        std::uint32_t written = 0;
        ASSERT_EQ(library_.encode(stream, samples, pcm + at, mp3.data(), &written),
                  BE_ERR_SUCCESSFUL);
        file.append(reinterpret_cast<char*>(mp3.data()), written);
    }
    std::uint32_t written = 0;
    ASSERT_EQ(library_.deinit(stream, mp3.data(), &written), BE_ERR_SUCCESSFUL);
    file.append(reinterpret_cast<char*>(mp3.data()), written);
    ASSERT_EQ(library_.close(stream), BE_ERR_SUCCESSFUL);
    const std::string path = home_.Root() + "/old.mp3";
    mirel::test::WriteFile(path, file);
    ASSERT_EQ(library_.write_vbr_header(path.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_NE(mirel::test::ReadFile(path).substr(0, 417).find("Info"), std::string::npos);
    EXPECT_EQ(library_.write_info_tag(stream, path.c_str()), BE_ERR_INVALID_HANDLE);
}

// Each bad case spoils one field of a good mono configuration. The field must be refused with the
// error listed.
TEST_F(LameEncTest, BadRecordsHandlesAndPointersAreErrors) {
    std::uint32_t samples = 0;
    std::uint32_t size = 0;
    HBE_STREAM stream = 0;
    struct Bad {
        const char* what;
        void (*spoil)(BE_CONFIG&);
        BE_ERR expected;
    };
    const Bad bad[] = {
        {"kind", [](BE_CONFIG& c) { c.config = 1; }, BE_ERR_INVALID_FORMAT},
        {"version", [](BE_CONFIG& c) { c.format.lame.structVersion = 2; }, BE_ERR_INVALID_FORMAT},
        {"size", [](BE_CONFIG& c) { c.format.lame.structSize = 330; }, BE_ERR_INVALID_FORMAT},
        {"rate", [](BE_CONFIG& c) { c.format.lame.sampleRate = 22000; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"mode", [](BE_CONFIG& c) { c.format.lame.mode = 7; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"bit rate", [](BE_CONFIG& c) { c.format.lame.bitrate = 129; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
    };
    for (const Bad& b : bad) {
        BE_CONFIG config = RecorderConfig(1);
        b.spoil(config);
        EXPECT_EQ(library_.init(&config, &samples, &size, &stream), b.expected) << b.what;
    }
    BE_CONFIG config = RecorderConfig(1);
    // A missing record is a format error. A missing output pointer is a parameter error.
    EXPECT_EQ(library_.init(nullptr, &samples, &size, &stream), BE_ERR_INVALID_FORMAT);
    EXPECT_EQ(library_.init(&config, nullptr, &size, &stream), BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(library_.init(&config, &samples, &size, nullptr), BE_ERR_INVALID_FORMAT_PARAMETERS);

    ASSERT_EQ(library_.init(&config, &samples, &size, &stream), BE_ERR_SUCCESSFUL);
    std::vector<std::uint8_t> mp3(size);
    // One sample more than a call takes, so the oversized call reads only memory it owns.
    std::vector<std::int16_t> pcm(samples + 1);
    std::uint32_t written = 0;
    // The call must be refused before the stream has taken any sound.
    EXPECT_EQ(library_.encode(stream, samples + 1, pcm.data(), mp3.data(), &written),
              BE_ERR_INVALID_FORMAT_PARAMETERS)
        << "more than a call takes";
    EXPECT_EQ(library_.encode(stream, samples, nullptr, mp3.data(), &written),
              BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(library_.encode(stream, samples, pcm.data(), nullptr, &written),
              BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(library_.deinit(stream, mp3.data(), nullptr), BE_ERR_INVALID_FORMAT_PARAMETERS);
    ASSERT_EQ(library_.close(stream), BE_ERR_SUCCESSFUL);

    // A closed stream, one never made and 0 are no streams.
    for (HBE_STREAM gone : {stream, HBE_STREAM{0}, HBE_STREAM{987654321}}) {
        EXPECT_EQ(library_.encode(gone, samples, pcm.data(), mp3.data(), &written),
                  BE_ERR_INVALID_HANDLE);
        EXPECT_EQ(library_.deinit(gone, mp3.data(), &written), BE_ERR_INVALID_HANDLE);
        EXPECT_EQ(library_.close(gone), BE_ERR_INVALID_HANDLE);
        EXPECT_EQ(library_.write_info_tag(gone, "x.mp3"), BE_ERR_INVALID_HANDLE);
    }
    // The call with null only has to return.
    library_.version(nullptr);
    BE_VERSION version;
    library_.version(&version);
    EXPECT_EQ(version.libraryMajor, 1);
    EXPECT_EQ(version.engineMajor, 3);
}

// The stream is flushed but not yet closed. The close at the end succeeds, which shows that the
// refused tag calls did not take the stream out of the table.
TEST_F(LameEncTest, TheInfoHeaderGoesOnlyIntoAnMp3FileThatIsThere) {
    std::uint32_t samples = 0;
    std::vector<std::uint8_t> mp3;
    const HBE_STREAM stream = StartMonoStream(&samples, &mp3);
    ASSERT_NE(stream, 0u);
    std::uint32_t written = 0;
    ASSERT_EQ(library_.deinit(stream, mp3.data(), &written), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(library_.write_info_tag(stream, nullptr), BE_ERR_INVALID_FORMAT_PARAMETERS);
    const std::string missing = home_.Root() + "/missing.mp3";
    EXPECT_EQ(library_.write_info_tag(stream, missing.c_str()), BE_ERR_FILE);
    EXPECT_FALSE(mirel::test::PathExists(missing)) << "never created";
    const std::string text = home_.Root() + "/notes.txt";
    const std::string words(2000, 'a');
    mirel::test::WriteFile(text, words);
    // A file that is there but is no MP3 is refused and left byte for byte as it was.
    EXPECT_EQ(library_.write_info_tag(stream, text.c_str()), BE_ERR_FILE);
    EXPECT_EQ(mirel::test::ReadFile(text), words) << "left as it was";
    EXPECT_EQ(library_.close(stream), BE_ERR_SUCCESSFUL);
}

}  // namespace
