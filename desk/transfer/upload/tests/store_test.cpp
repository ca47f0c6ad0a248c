/*
 * Tests the upload list kept as an XML file. The store saves, finds, updates and deletes entries
 * keyed by the micro flag and the numeric id, and loads them back split into items still to be
 * packed and records of packed uploads. Entries() parses the file with TinyXML, apart from the
 * store, so tests can check raw attribute text, entry order and the reserved entry. Hand-written
 * files check that entries naming another zip, remote name, source or id are skipped, and that
 * broken or unwritable stores are reported and set aside.
 */
#include "desk/transfer/upload/upload_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include "desk/transfer/upload/tests/upload_fixture.h"
#include "desk/transfer/upload/upload_names.h"
#include "platform/win/files.h"

namespace upload_test {
namespace {

// One stored entry as raw attribute text. hasTime records only whether the time attribute is
// present, and files holds the child pairs of local path and path in the zip.
struct Entry {
    std::string zip, ftp, progress, state, id, micro;
    bool hasTime = false;
    std::vector<std::pair<std::string, std::string>> files;
};

class StoreTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        // The store path is a wide string, and tests convert it with win::ToSystemPath to read or
        // write the file directly.
        path_ = UploadListFilePath();
    }
    // idText, when given, is stored instead of id, so one numeric key can be written as 007; the
    // zip path and remote name always follow id.
    UploadPackItem Item(int32_t id, bool micro, const std::string& idText = "") {
        UploadPackItem item;
        item.serviceId = idText.empty() ? std::to_string(id) : idText;
        item.microCourse = micro;
        item.localZipPath = UploadLocalZipPath(id, micro);
        item.ftpName = UploadFtpName("msct", id);
        item.title = "标题 " + std::to_string(id);
        item.description = "说明";
        item.files["/home/u/a.flv"] = "课.flv";
        return item;
    }
    // The entries as they stand in the file.
    std::vector<Entry> Entries() {
        // Reads the bytes directly and parses them as UTF-8. A missing root gives no entries, and
        // a missing attribute reads as empty text.
        std::vector<Entry> entries;
        TiXmlDocument doc;
        const std::string bytes = ReadFile(win::ToSystemPath(path_));
        doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
        const TiXmlElement* root = doc.FirstChildElement("上传文件信息");
        for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e;
             e = e->NextSiblingElement()) {
            auto text = [&](const char* name) {
                const char* v = e->Attribute(name);
                return std::string(v ? v : "");
            };
            Entry entry{text("本地文件名"),
                        text("FTP文件名"),
                        text("进度"),
                        text("状态"),
                        text("任务ID"),
                        text("是否是微课"),
                        e->Attribute("时间") != nullptr,
                        {}};
            for (const TiXmlElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
                entry.files.emplace_back(f->Attribute("本地文件路径"), f->Attribute("zip包中路径"));
            }
            entries.push_back(entry);
        }
        return entries;
    }
    std::wstring path_;
};

TEST_F(StoreTest, NewUploadsGoFirstAndTheReservedEntryStays) {
    // The first save creates the file with the reserved entry first, then the new one, with
    // progress 0 in six-decimal form and a time attribute.
    ASSERT_TRUE(SaveUploadListItem(path_, Item(1, true)));
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].zip, "保留");
    EXPECT_EQ(entries[1].id, "1");
    EXPECT_EQ(entries[1].progress, "0.000000");
    EXPECT_TRUE(entries[1].hasTime);
    EXPECT_EQ(entries[1].files,
              (std::vector<std::pair<std::string, std::string>>{{"/home/u/a.flv", "课.flv"}}));

    // A later save goes in front of everything, the reserved entry included, so the order becomes
    // id 2, reserved, id 1. This courseware entry has no time attribute.
    ASSERT_TRUE(SaveUploadListItem(path_, Item(2, false)));
    entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "2");
    EXPECT_FALSE(entries[0].hasTime);
    EXPECT_EQ(entries[1].zip, "保留");

    // Deleting every real entry leaves the reserved one: adding still works.
    EXPECT_TRUE(DeleteUploadListItem(path_, {true, 1}));
    EXPECT_TRUE(DeleteUploadListItem(path_, {false, 2}));
    EXPECT_FALSE(DeleteUploadListItem(path_, {false, 2}));
    std::vector<UploadPackItem> items;
    std::vector<UploadFileRecord> records;
    EXPECT_TRUE(LoadUploadList(path_, &items, &records));
    EXPECT_TRUE(items.empty() && records.empty());
    EXPECT_TRUE(SaveUploadListItem(path_, Item(3, true)));
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(StoreTest, KeysAreTheFlagAndTheNumericId) {
    ASSERT_TRUE(SaveUploadListItem(path_, Item(7, true, "007")));
    ASSERT_TRUE(SaveUploadListItem(path_, Item(7, false)));
    // The key true and 7 matches the entry stored as 007, and courseware 7 is a separate key.
    EXPECT_EQ(Entries().size(), 3u);  // a video and a courseware of one id
    EXPECT_TRUE(FindUploadListItem(path_, {true, 7}));
    // The order is now courseware 7, reserved, video 007. Only the video changes, to state 3, and
    // keeps its id text 007, while the courseware keeps the initial 0.
    EXPECT_TRUE(UpdateUploadListItem(path_, {true, 7}, kStoredWaiting, 0));
    auto entries = Entries();
    EXPECT_EQ(entries[0].state, "0");  // the courseware
    EXPECT_EQ(entries[2].id, "007");
    EXPECT_EQ(entries[2].state, "3");
    // An absent key is reported, not added.
    EXPECT_FALSE(UpdateUploadListItem(path_, {true, 8}, kStoredStarted, 0));
}

TEST_F(StoreTest, APackedUploadIsNeverStoredToBePackedAgain) {
    ASSERT_TRUE(SaveUploadListItem(path_, Item(1, true)));
    ASSERT_TRUE(UpdateUploadListItem(path_, {true, 1}, kStoredStarted, 0));
    // A started entry asked to go back to packing reports success but keeps state 1.
    EXPECT_TRUE(UpdateUploadListItem(path_, {true, 1}, kStoredToPack, 0));
    EXPECT_EQ(Entries()[1].state, "1");

    // A record whose entry is gone comes back packed, with its texts.
    UploadFileRecord record;
    record.serviceId = "2";
    record.microCourse = false;
    record.localZipPath = UploadLocalZipPath(2, false);
    record.ftpName = UploadFtpName("msct", 2);
    record.progress = 37.5;
    record.title = "课件";
    // A record whose entry is gone may be stored again only as packed: the to-pack state fails,
    // while the started state recreates the entry in front.
    EXPECT_FALSE(SaveUploadRecord(path_, record, kStoredToPack));
    ASSERT_TRUE(SaveUploadRecord(path_, record, kStoredStarted));
    std::vector<UploadPackItem> items;
    std::vector<UploadFileRecord> records;
    ASSERT_TRUE(LoadUploadList(path_, &items, &records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].serviceId, "2");
    // Progress 37.5 loads as 37 because the fraction is dropped; storedState and title come back
    // as saved.
    EXPECT_EQ(records[0].progress, 37);
    EXPECT_EQ(records[0].storedState, kStoredStarted);
    EXPECT_EQ(records[0].title, "课件");
    EXPECT_EQ(records[1].serviceId, "1");
    // Both entries are packed, so neither comes back as an item to pack.
    EXPECT_TRUE(items.empty());
}

TEST_F(StoreTest, ANewUploadOfAStoredKeyBringsItsOwnFiles) {
    ASSERT_TRUE(SaveUploadListItem(path_, Item(1, true)));
    UploadPackItem again = Item(1, true);
    again.files = {{"/home/u/b.flv", "新.flv"}};
    // Saving the same key again replaces the entry: there is still one real entry, and it holds
    // only the new file list.
    ASSERT_TRUE(SaveUploadListItem(path_, again));
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].files,
              (std::vector<std::pair<std::string, std::string>>{{"/home/u/b.flv", "新.flv"}}));
}

TEST_F(StoreTest, LoadsEachStateIntoItsKind) {
    ASSERT_TRUE(SaveUploadListItem(path_, Item(1, true)));
    ASSERT_TRUE(SaveUploadListItem(path_, Item(2, false)));
    // Waiting at 55.9, this entry loads as a record with progress 55, while the never-updated
    // video 1 loads as an item with its title and files.
    ASSERT_TRUE(UpdateUploadListItem(path_, {false, 2}, kStoredWaiting, 55.9));
    std::vector<UploadPackItem> items;
    std::vector<UploadFileRecord> records;
    ASSERT_TRUE(LoadUploadList(path_, &items, &records));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].serviceId, "1");
    EXPECT_TRUE(items[0].microCourse);
    EXPECT_EQ(items[0].title, "标题 1");
    EXPECT_EQ(items[0].files, (UploadFileMap{{"/home/u/a.flv", "课.flv"}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].storedState, kStoredWaiting);
    EXPECT_EQ(records[0].progress, 55);
    EXPECT_EQ(records[0].localZipPath, UploadLocalZipPath(2, false));
}

TEST_F(StoreTest, EntriesThatNameAnythingButTheirOwnZipAreNotListed) {
    const std::string zip1 = UploadLocalZipPath(1, true);
    struct Case {
        const char* what;
        std::string attributes;
        std::string children;
    } cases[] = {
        {"zip outside the upload folder", "本地文件名=\"/etc/passwd\" FTP文件名=\"m/1.zip\"", ""},
        {"zip of another id",
         "本地文件名=\"" + UploadLocalZipPath(2, true) + "\" FTP文件名=\"m/1.zip\"", ""},
        {"zip of the other kind",
         "本地文件名=\"" + UploadLocalZipPath(1, false) + "\" FTP文件名=\"m/1.zip\"", ""},
        {"remote name leaving its folder", "本地文件名=\"" + zip1 + "\" FTP文件名=\"../1.zip\"",
         ""},
        {"remote name of another id", "本地文件名=\"" + zip1 + "\" FTP文件名=\"m/2.zip\"", ""},
        {"zip path with ..",
         "本地文件名=\"" + UploadTempFolder() + "/video/../1.zip\" FTP文件名=\"m/1.zip\"", ""},
        {"relative source", "本地文件名=\"" + zip1 + "\" FTP文件名=\"m/1.zip\"",
         "<打包文件 本地文件路径=\"a.flv\" zip包中路径=\"a.flv\"/>"},
        {"zip entry leaving the zip", "本地文件名=\"" + zip1 + "\" FTP文件名=\"m/1.zip\"",
         "<打包文件 本地文件路径=\"/a.flv\" zip包中路径=\"../../a.flv\"/>"},
    };
    const std::string good = "<文件信息 本地文件名=\"" + UploadLocalZipPath(9, true) +
                             "\" FTP文件名=\"m/9.zip\" 状态=\"1\" 任务ID=\"9\" 是否是微课=\"1\"/>";
    const std::string reserved = "<文件信息 本地文件名=\"保留\" FTP文件名=\"保留\"/>";
    const std::string file = win::ToSystemPath(path_);
    ASSERT_TRUE(win::CreateSystemDirectoryTree(file.substr(0, file.rfind('/'))));
    // Each bad entry is tried in state 0, to be packed, and in state 1, packed, beside a valid
    // packed entry for id 9 and the reserved one. The bad entry must appear in neither list; only
    // id 9 may load, as a record.
    for (const Case& c : cases) {
        for (const std::string state : {"0", "1"}) {
            if (state == "1" && !c.children.empty()) {
                continue;  // a packed entry's file list is never read
            }
            const std::string bad = "<文件信息 " + c.attributes + " 状态=\"" + state +
                                    "\" 任务ID=\"1\" 是否是微课=\"1\">" + c.children +
                                    "</文件信息>";
            WriteFile(win::ToSystemPath(path_),
                      "<上传文件信息>" + bad + good + reserved + "</上传文件信息>");
            std::vector<UploadPackItem> items;
            std::vector<UploadFileRecord> records;
            ASSERT_TRUE(LoadUploadList(path_, &items, &records)) << c.what;
            EXPECT_TRUE(items.empty()) << c.what << " " << state;
            ASSERT_EQ(records.size(), 1u) << c.what << " " << state;
            EXPECT_EQ(records[0].serviceId, "9");
        }
    }
    // A packed entry is also dropped when its id text is not a number, is 0, overflows or is
    // empty.
    for (const char* id : {"abc", "0", "99999999999", ""}) {
        WriteFile(win::ToSystemPath(path_),
                  std::string("<上传文件信息><文件信息 本地文件名=\"") + zip1 +
                      "\" FTP文件名=\"m/1.zip\" 状态=\"1\" 任务ID=\"" + id +
                      "\" 是否是微课=\"1\"/>" + reserved + "</上传文件信息>");
        std::vector<UploadPackItem> items;
        std::vector<UploadFileRecord> records;
        ASSERT_TRUE(LoadUploadList(path_, &items, &records));
        EXPECT_TRUE(records.empty()) << id;
    }
}

TEST_F(StoreTest, BrokenAndUnwritableStoresAreReported) {
    std::vector<UploadPackItem> items;
    std::vector<UploadFileRecord> records;
    // With no file yet, loading fails and nothing is set aside.
    EXPECT_FALSE(LoadUploadList(path_, &items, &records));  // none yet
    const std::string file = win::ToSystemPath(path_);
    ASSERT_TRUE(win::CreateSystemDirectoryTree(file.substr(0, file.rfind('/'))));
    std::string deep;
    for (int i = 0; i < 40000; ++i) deep += "<上传文件信息>";
    const std::vector<std::pair<const char*, std::string>> broken_stores = {
        {"not XML", "not xml <"},
        {"an empty root", "<上传文件信息/>"},
        {"another root", "<其他/>"},
        // Once crashed the program at every start after sign-in.
        {"40,000 elements deep", deep},
    };
    for (size_t i = 0; i < broken_stores.size(); ++i) {
        SCOPED_TRACE(broken_stores[i].first);
        WriteFile(file, broken_stores[i].second);
        EXPECT_FALSE(LoadUploadList(path_, &items, &records));
        // Each broken store is kept, none replaces an earlier one.
        const std::string aside = file + ".broken" + (i == 0 ? "" : "." + std::to_string(i));
        EXPECT_EQ(ReadFile(aside), broken_stores[i].second);
        // The next upload starts a fresh store.
        EXPECT_TRUE(SaveUploadListItem(path_, Item(1, true)));
        EXPECT_EQ(Entries().size(), 2u);
        ::unlink(file.c_str());
    }
    // A store that cannot be written says so.
    const std::string blocked = home_.Tmp() + "/file";
    WriteFile(blocked, "x");
    EXPECT_FALSE(
        CreateUploadListFile(win::FromSystemPath(blocked + "/UpLoad.xml"), Item(1, true), 0));
    // The store path is writable here, as the saves above show, so this save fails on an id text
    // that is no number.
    EXPECT_FALSE(SaveUploadListItem(path_, Item(1, true, "x1")));
}

}  // namespace
}  // namespace upload_test
