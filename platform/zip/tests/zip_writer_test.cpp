/*
 * Tests the zip writer by building archives from generated files and checking them with outside
 * readers: unzip's test mode and a Python zipfile script whose output is expected as one file per
 * entry index plus a matching .name file. Paths come from the fixture's TestHome temporary folder.
 * Besides round trips, the tests cover refused names, unreadable sources, cancellation and a
 * folder that does not exist, checking both the returned codes and that the archive still reads
 * afterwards.
 */
#include "platform/zip/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/spawn.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

// The bytes are the same for each seed. Odd seeds draw from all 256 values (incompressible), even
// seeds from only 16 (compressible): seed 2 gives bytes 0 to 15.
std::string Bytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() % (seed % 2 ? 256 : 16));
    }
    return bytes;
}

// Reads the archive with Python's zipfile into `out`; true when it is sound.
bool ReadBackWithPython(const std::string& archive, const std::string& out) {
    // The result is ignored, so a folder that already exists does no harm.
    mkdir(out.c_str(), 0755);
    const std::string script = std::string(MIREL_ZIP_TEST_DIR) + "/read_zip.py";
    return win::RunProgramToEnd(L"/usr/bin/python3",
                                {win::FromSystemPath(script), win::FromSystemPath(archive),
                                 win::FromSystemPath(out)}) == 0;
}

// unzip -t checks every entry's stored checksum against its data; -qq keeps it quiet, so only the
// exit code counts.
bool TestedByUnzip(const std::string& archive) {
    return win::RunProgramToEnd(L"/usr/bin/unzip", {L"-tqq", win::FromSystemPath(archive)}) == 0;
}

class ZipWriterTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home_.Tmp() + "/" + name; }
    mirel::test::TestHome home_;
};

TEST_F(ZipWriterTest, EntriesReadBackWithOtherReaders) {
    struct Entry {
        std::string name;
        std::string bytes;
    };
    // 3 << 20 is 3145728 bytes, so the first entry spans several blocks; the last checks an entry
    // of zero bytes.
    const std::vector<Entry> entries = {
        {"lesson.flv", Bytes(3 << 20, 1)},      // incompressible, several blocks
        {"练习一.docx.osl", Bytes(200000, 2)},  // compressible, UTF-8 name
        {"empty.txt.osl", ""},
    };
    auto zip = zip::CreateZip(Path("a.zip"));
    ASSERT_TRUE(zip);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string source = Path("src" + std::to_string(i));
        WriteFile(source, entries[i].bytes);
        ASSERT_EQ(zip::ZipAdd(*zip, entries[i].name, source), zip::kZipOk) << entries[i].name;
    }
    // The readers run only after CloseZip, since a zip's central directory sits at its end.
    ASSERT_EQ(zip::CloseZip(std::move(zip)), zip::kZipOk);

    EXPECT_TRUE(TestedByUnzip(Path("a.zip")));
    ASSERT_TRUE(ReadBackWithPython(Path("a.zip"), Path("out")));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(ReadFile(Path("out/" + std::to_string(i) + ".name")), entries[i].name);
        // The comparison sits inside EXPECT_TRUE so that a failure does not print megabytes of
        // data.
        EXPECT_TRUE(ReadFile(Path("out/" + std::to_string(i))) == entries[i].bytes)
            << entries[i].name;
    }
}

TEST_F(ZipWriterTest, AnArchiveWithoutEntriesIsStillAnArchive) {
    ASSERT_EQ(zip::CloseZip(zip::CreateZip(Path("empty.zip"))), zip::kZipOk);
    EXPECT_TRUE(ReadBackWithPython(Path("empty.zip"), Path("out")));
}

TEST_F(ZipWriterTest, RefusesNamesThatAreNoPlainFileName) {
    // Separators, drive prefixes, control characters, '?', a lone 0xFF, a cut lead byte 0xC3 and
    // 256 bytes must all be refused; the NUL name needs the explicit length 5, or the string would
    // end at the NUL.
    const std::string names[] = {
        "",
        ".",
        "..",
        "../up.txt",
        "a/b.txt",
        "a\\b.txt",
        "/abs",
        "C:x.txt",
        "c:\\x.txt",
        "a\nb",
        "tab\tname",
        "q?.txt",
        "\xff.x",
        "\xc3.x",
        std::string(256, 'a'),
        std::string("nul\0x", 5),
    };
    auto zip = zip::CreateZip(Path("n.zip"));
    ASSERT_TRUE(zip);
    WriteFile(Path("src"), "x");
    for (const std::string& name : names) {
        EXPECT_FALSE(zip::IsSafeZipEntryName(name)) << name;
        EXPECT_EQ(zip->Add(name, Path("src")), zip::kZipBadName) << name;
    }
    EXPECT_TRUE(zip::IsSafeZipEntryName("课件 (1).pptx.osl"));
    // With 256 refused above, the length limit lies exactly at 255 bytes.
    EXPECT_TRUE(zip::IsSafeZipEntryName(std::string(255, 'a')));
    // Refused names leave the archive sound.
    EXPECT_EQ(zip::CloseZip(std::move(zip)), zip::kZipOk);
    EXPECT_TRUE(ReadBackWithPython(Path("n.zip"), Path("out")));
}

TEST_F(ZipWriterTest, SourcesThatCannotBeReadFailAndAreNeverCreated) {
    auto zip = zip::CreateZip(Path("s.zip"));
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->Add("missing.txt", Path("missing")), zip::kZipSourceUnavailable);
    // Add must not create a source it cannot open.
    EXPECT_FALSE(mirel::test::PathExists(Path("missing")));
    mkdir(Path("folder").c_str(), 0755);
    EXPECT_EQ(zip->Add("folder.txt", Path("folder")), zip::kZipSourceUnavailable);
    // A read-only source is no busy file.
    WriteFile(Path("ro"), "read only");
    chmod(Path("ro").c_str(), 0444);
    EXPECT_EQ(zip->Add("ro.txt", Path("ro")), zip::kZipOk);
    EXPECT_EQ(zip::CloseZip(std::move(zip)), zip::kZipOk);
}

TEST_F(ZipWriterTest, ACancelledEntryFailsTheArchive) {
    WriteFile(Path("big"), Bytes(4 << 20, 3));
    // The flag is already set, so the entry is cancelled before it completes; Close then reports
    // failure, and any later Add gets kZipClosed.
    std::atomic<bool> cancel{true};
    auto zip = zip::CreateZip(Path("c.zip"));
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->Add("big.bin", Path("big"), &cancel), zip::kZipCancelled);
    EXPECT_EQ(zip->Close(), zip::kZipWriteFailed);
    EXPECT_EQ(zip->Add("late.bin", Path("big")), zip::kZipClosed);
}

TEST_F(ZipWriterTest, AnArchiveThatCannotBeCreatedIsNull) {
    // CreateZip does not make missing parent folders; it gives a null pointer.
    EXPECT_FALSE(zip::CreateZip(Path("no/such/folder/x.zip")));
}

}  // namespace
