// The famous-school page's parts without a window: the province table, the
// region store over its file, the list replies, the tile texts and layout,
// the province caches, the workers, and the list and follow requests
// against the local test service.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/json/tests/hostile_json.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "common/xmlstore/xml_store.h"
#include "desk/pages/famous/area_table.h"
#include "desk/pages/famous/region_store.h"
#include "desk/pages/famous/school_list.h"
#include "desk/pages/famous/school_requests.h"
#include "desk/pages/famous/worker_pool.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

std::string Gbk(const wchar_t* text) {
    return WideToAnsiString(text);
}

// Concatenates text the given number of times, so zero or a negative count gives an empty string;
// Repeat("<a>", 3) gives "<a><a><a>", which is markup nested three deep and never closed.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Lookup by id falls back to the Beijing row for any id not in the table (0, -1 and 99999 here).
// Lookup by name does not fall back: it needs an exact match, so a leading space or an unknown
// name gives -1.
TEST(AreaTable, NamesAndCacheFilesByIdWithBeijingForUnknownIds) {
    struct Row {
        int id;
        const wchar_t* name;
        const wchar_t* cache;
    } rows[] = {
        {2807, L"陕西", L"MXHJShanxi.txt"}, {219, L"山西", L"MXHJShanxi1.txt"},
        {1245, L"江西", L"MXHJJangxi.txt"}, {1357, L"山东", L"MXHJShangdong.txt"},
        {3314, L"澳门", L"MXHJAoMen.txt"},  {0, L"北京", L"MXHJBeijing.txt"},
        {-1, L"北京", L"MXHJBeijing.txt"},  {99999, L"北京", L"MXHJBeijing.txt"},
    };
    for (const Row& row : rows) {
        // The id is streamed into the failure message so a failing row can be identified.
        EXPECT_EQ(famous::GetAreaName(row.id), row.name) << row.id;
        EXPECT_EQ(famous::GetAreaCacheFileName(row.id), row.cache) << row.id;
    }
    EXPECT_EQ(famous::FindAreaId(L"陕西"), 2807);
    EXPECT_EQ(famous::FindAreaId(L" 陕西"), -1);
    EXPECT_EQ(famous::FindAreaId(L"火星"), -1);
}

// Walks the table as the pointer range [AreasBegin, AreasEnd). The sets drop duplicates, so each
// size of 34 proves every row has its own id, cache file and button. The two lookups must return
// this very row, which fails if an earlier row has the same button or name.
TEST(AreaTable, EveryProvinceHasItsOwnIdCacheAndChooserButton) {
    std::set<int> ids;
    std::set<std::wstring> caches;
    std::set<std::wstring> buttons;
    for (const famous::Area* area = famous::AreasBegin(); area != famous::AreasEnd(); ++area) {
        ids.insert(area->id);
        caches.insert(area->cache_file);
        buttons.insert(area->button);
        EXPECT_EQ(famous::FindAreaByButton(area->button), area);
        EXPECT_EQ(famous::FindAreaId(area->name), area->id);
    }
    EXPECT_EQ(ids.size(), 34u);
    EXPECT_EQ(caches.size(), 34u);
    EXPECT_EQ(buttons.size(), 34u);
    // A button name that is not in the table gives nullptr rather than a fallback row.
    EXPECT_EQ(famous::FindAreaByButton(L"closebtn"), nullptr);
}

// Each test gets its own TestHome. path_ is used for the POSIX checks and the wide wpath_ for the
// famous API. Members initialise in declaration order, so home_ must stay above path_ and path_
// above wpath_.
class RegionStoreTest : public ::testing::Test {
protected:
    // Builds a minimal store: the gb2312 declaration, the root element and one self-closed child
    // carrying the user ID and then the area ID. The caller picks the child's name so that stores
    // with other child names can be tested.
    std::string StoreWithChild(const wchar_t* child, const std::string& mid,
                               const std::string& area) {
        return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<" + Gbk(L"名校好卷信息") + "><" +
               Gbk(child) + " " + Gbk(L"用户ID") + "=\"" + mid + "\" " + Gbk(L"地区ID") + "=\"" +
               area + "\" /></" + Gbk(L"名校好卷信息") + ">\n";
    }

    mirel::test::TestHome home_;
    std::string path_ = home_.Root() + "/MXHJUserInformation.xml";
    std::wstring wpath_ = win::FromSystemPath(path_);
};

// With no file, loading fails and no user matches. Saving creates the file; the bytes are then
// checked for the declaration, the root, and the child with the user ID written before the area
// ID.
TEST_F(RegionStoreTest, MissingFileIsCreatedInGbkWithTheDeclarationAndAttributeOrder) {
    std::string mid;
    std::string area;
    EXPECT_FALSE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_FALSE(famous::IsStoredRegionUser(wpath_, "1001"));
    ASSERT_TRUE(famous::SaveUserRegion("1001", "2807", wpath_));
    const std::string bytes = ReadFile(path_);
    // rfind with position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\" ?>", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("<" + Gbk(L"名校好卷信息") + ">"), std::string::npos);
    EXPECT_NE(bytes.find("<" + Gbk(L"地区信息") + " " + Gbk(L"用户ID") + "=\"1001\" " +
                         Gbk(L"地区ID") + "=\"2807\""),
              std::string::npos)
        << bytes;
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(mid, "1001");
    EXPECT_EQ(area, "2807");
    EXPECT_TRUE(famous::IsStoredRegionUser(wpath_, "1001"));
    // Matching is on the whole id: "100" is a prefix of the stored "1001" but does not match.
    EXPECT_FALSE(famous::IsStoredRegionUser(wpath_, "100"));
}

// The first child is read whatever its name. Saving updates that same child in place and keeps its
// name, rather than adding a child with the usual name.
TEST_F(RegionStoreTest, FirstChildOfAnotherNameIsReadAndUpdatedInPlace) {
    WriteFile(path_, StoreWithChild(L"旧信息", "7", "35"));
    std::string mid;
    std::string area;
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(mid, "7");
    EXPECT_EQ(area, "35");
    ASSERT_TRUE(famous::SaveUserRegion("7", "1946", wpath_));
    const std::string bytes = ReadFile(path_);
    EXPECT_NE(bytes.find("<" + Gbk(L"旧信息") + " "), std::string::npos) << bytes;
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(area, "1946");
}

// Whatever stands in the store's place that is no store is never read
// through or waited on: it is moved aside with its bytes, the user is told
// once, and the next choice starts a fresh store.
TEST_F(RegionStoreTest, WhatIsNoStoreIsMovedAsideOnceAndAFreshStoreStarts) {
    // The sink collects every notice so each case can count exactly what the user would be told.
    std::vector<xml_store::StoreNotice> told;
    xml_store::SetStoreNoticeSink(
        [&](const xml_store::StoreNotice& notice) { told.push_back(notice); });
    // Target of the symlink case; it is compared byte for byte at the end to show the link was
    // moved aside, not written through.
    const std::string outside = home_.Tmp() + "/outside.xml";
    WriteFile(outside, StoreWithChild(L"地区信息", "9", "9"));
    const std::string root = "<" + Gbk(L"名校好卷信息") + ">";
    // Makes a setup step that writes the given bytes at path_. text is captured by value so the
    // step still holds it when run later in the loop.
    const auto bytes = [&](std::string text) { return [this, text] { WriteFile(path_, text); }; };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }},
        {"a link", [&] { ASSERT_EQ(symlink(outside.c_str(), path_.c_str()), 0); }},
        {"40,000 deep", bytes(root + Repeat("<a>", 40000))},
        {"5,000 deep, small", bytes(root + Repeat("<a>", 5000))},
        {"huge", bytes(std::string(1 << 20, ' ') + StoreWithChild(L"地区信息", "1", "1"))},
        {"empty", bytes("")},
        {"not XML", bytes("not xml at all")},
        {"unclosed", bytes("<?xml version=\"1.0\" ?>" + root + "<")},
        {"another root", bytes("<other><" + Gbk(L"地区信息") + " /></other>")},
        {"no child", bytes("<" + Gbk(L"名校好卷信息") + " />")},
    };
    // Each case places its object at path_, records what it held, and checks four things. Loading
    // fails without touching the outputs, and exactly one set-aside notice names path_ +
    // ".broken". That file holds the old bytes. A save then starts a fresh store without a second
    // notice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        told.clear();
        c.second();
        std::string before;
        struct stat info;
        // lstat looks at the link or pipe itself rather than what it points to or feeds. Only
        // regular files are read here, since reading the pipe would block.
        ASSERT_EQ(lstat(path_.c_str(), &info), 0);
        if (S_ISREG(info.st_mode)) {
            before = ReadFile(path_);
        }
        // Both outputs start as "kept" so the test can show a failed load leaves them untouched.
        std::string mid = "kept";
        std::string area = "kept";
        EXPECT_FALSE(famous::LoadUserRegion(wpath_, mid, area));
        EXPECT_EQ(mid, "kept");
        EXPECT_FALSE(famous::IsStoredRegionUser(wpath_, ""));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, xml_store::StoreNotice::kSetAside);
        EXPECT_EQ(told[0].aside, wpath_ + L".broken");
        // For the pipe and the link only the existence of the moved entry is checked, since
        // reading them back would block or follow the link.
        ASSERT_EQ(lstat((path_ + ".broken").c_str(), &info), 0);
        if (S_ISREG(info.st_mode)) {
            EXPECT_EQ(ReadFile(path_ + ".broken"), before);
        }
        EXPECT_TRUE(famous::SaveUserRegion("1001", "2807", wpath_));
        EXPECT_TRUE(famous::IsStoredRegionUser(wpath_, "1001"));
        EXPECT_EQ(told.size(), 1u);
        // Both paths are removed so the next case starts with nothing at either. The unlink of
        // path_ also fails the case if the save never created it.
        ASSERT_EQ(unlink((path_ + ".broken").c_str()), 0);
        ASSERT_EQ(unlink(path_.c_str()), 0);
    }
    EXPECT_EQ(ReadFile(outside), StoreWithChild(L"地区信息", "9", "9"));
    // Resets the sink, whose lambda refers to the local told that ends with this test.
    xml_store::SetStoreNoticeSink(nullptr);
}

// A store whose values TinyXML reads through references is written so that
// it reads back the same, written and read twice: none is set aside and no
// member's choice is lost. The first is the shape of the region store fuzzer's
// find, a reference in the declaration.
TEST_F(RegionStoreTest, WhatTheStoreWritesItReadsBack) {
    std::vector<xml_store::StoreNotice> told;
    xml_store::SetStoreNoticeSink(
        [&](const xml_store::StoreNotice& notice) { told.push_back(notice); });
    const std::string child = Gbk(L"地区信息");
    // Builds a store from a chosen declaration (possibly empty) and the raw bytes of the user ID
    // attribute, with area 35.
    const auto store = [&](const std::string& declaration, const std::string& mid) {
        return declaration + "<" + Gbk(L"名校好卷信息") + "><" + child + " " + Gbk(L"用户ID") +
               "=\"" + mid + "\" " + Gbk(L"地区ID") + "=\"35\"/></" + Gbk(L"名校好卷信息") + ">";
    };
    const struct {
        const char* name;
        std::string bytes;
        // This column holds the member id after entity references are decoded, which can differ
        // from the bytes on disk.
        std::string mid;  // as read
    } cases[] = {
        {"a declaration's reference", store("<?xml version=\"1.0\" encoding=\"&gt;\"?>", "1001"),
         "1001"},
        {"a declaration's quote", store("<?xml version='&quot;' encoding=\"gb2312\" ?>", "1001"),
         "1001"},
        {"a reference read as text", store("", "&amp;#x&lt;;"), "&#x<;"},
        {"references of control characters", store("", "&#x9;&#x1;1"),
         "\t\x01"
         "1"},
        // Written back as it is, in the store's own code page.
        {"a member id in GBK", store("", Gbk(L"名校")), Gbk(L"名校")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path_, c.bytes);
        // Two rounds of load then write back. The second round reads what the first wrote, so an
        // escape lost on writing shows up as a changed id or as a store set aside.
        for (int round = 0; round < 2; ++round) {
            std::string mid;
            std::string area;
            ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area)) << ReadFile(path_);
            EXPECT_EQ(mid, c.mid);
            EXPECT_EQ(area, "35");
            ASSERT_TRUE(famous::UpdateRegionStore(wpath_, mid, area));
        }
        // Only the GBK case checks the raw bytes: the id must be written as the same GBK bytes.
        if (c.mid == Gbk(L"名校")) {
            EXPECT_NE(ReadFile(path_).find("=\"" + c.mid + "\""), std::string::npos);
        }
        // A new choice is saved for the decoded id, and that id must still match the stored member
        // afterwards.
        EXPECT_TRUE(famous::SaveUserRegion(c.mid, "18", wpath_));
        EXPECT_TRUE(famous::IsStoredRegionUser(wpath_, c.mid)) << ReadFile(path_);
        // No case may produce a notice or leave a .broken file.
        EXPECT_TRUE(told.empty());
        struct stat info;
        EXPECT_NE(lstat((path_ + ".broken").c_str(), &info), 0);
    }
    xml_store::SetStoreNoticeSink(nullptr);
}

// A store read within its 16 KiB can print past them: a tab prints as
// "&#x09;". Beside the member's record (2,909 bytes of them), the file is
// copied aside, the user told where, and the record written back alone
// unchanged; in the record itself the write is refused, told, and the file
// keeps what it had. Either way the member's next choice is saved.
TEST_F(RegionStoreTest, WhatPrintsPastTheBoundIsCopiedAsideOrRefusedNeverLost) {
    std::vector<xml_store::StoreNotice> told;
    xml_store::SetStoreNoticeSink(
        [&](const xml_store::StoreNotice& notice) { told.push_back(notice); });
    std::string beside = StoreWithChild(L"地区信息", "1001", "11");
    // The inserted text, a space, x=", the tabs and a closing quote, adds the tab count plus 5
    // bytes, so the count is sized to make the file exactly 2,909 bytes.
    beside.insert(beside.find(" />"), " x=\"" + std::string(2909 - beside.size() - 5, '\t') + "\"");
    ASSERT_EQ(beside.size(), 2909u);
    WriteFile(path_, beside);
    std::string mid;
    std::string area;
    // The load succeeds because the file is within the read bound; only the write back prints past
    // it.
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    ASSERT_TRUE(famous::UpdateRegionStore(wpath_, mid, area));
    // The copy holds the original bytes, while the rewritten file lacks the x attribute: only the
    // record was kept.
    EXPECT_EQ(ReadFile(path_ + ".broken"), beside);
    EXPECT_EQ(ReadFile(path_).find("x="), std::string::npos);
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(mid, "1001");
    EXPECT_EQ(area, "11");
    // Exactly one notice, of kind set aside with cause kTooLargeWrittenBack, and its text names
    // where the copy went.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, xml_store::StoreNotice::kSetAside);
    EXPECT_EQ(told[0].cause, xml_store::StoreNotice::kTooLargeWrittenBack);
    EXPECT_NE(told[0].Text().find(L"已复制到 " + wpath_ + L".broken"), std::wstring::npos);

    told.clear();
    // Here 2,900 tabs sit in the user ID itself, so even the record alone prints past the bound.
    // The write back is refused with a kFull notice and the file is left byte for byte as it was.
    const std::string in_record = StoreWithChild(L"地区信息", std::string(2900, '\t'), "11");
    WriteFile(path_, in_record);
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_FALSE(famous::UpdateRegionStore(wpath_, mid, area));
    EXPECT_EQ(ReadFile(path_), in_record);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, xml_store::StoreNotice::kFull);
    // The member's choice replaces the record, tabs and all.
    EXPECT_TRUE(famous::SaveUserRegion("1001", "12", wpath_));
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(mid, "1001");
    EXPECT_EQ(area, "12");
    xml_store::SetStoreNoticeSink(nullptr);
}

// "0" is the signed-out id. Its save over a member's record returns false and leaves the file
// bytes unchanged.
TEST_F(RegionStoreTest, SignedOutChoiceNeverReplacesAMembersRecord) {
    WriteFile(path_, StoreWithChild(L"地区信息", "1001", "35"));
    const std::string before = ReadFile(path_);
    EXPECT_FALSE(famous::SaveUserRegion("0", "2807", wpath_));
    EXPECT_EQ(ReadFile(path_), before);

    // The signed-out record itself, or none at all, takes the choice.
    WriteFile(path_, StoreWithChild(L"地区信息", "0", "35"));
    EXPECT_TRUE(famous::SaveUserRegion("0", "2807", wpath_));
    std::string mid;
    std::string area;
    ASSERT_TRUE(famous::LoadUserRegion(wpath_, mid, area));
    EXPECT_EQ(area, "2807");
    // Deleting the file checks the case with no store, where the signed-out choice is accepted.
    win::DeleteFile(wpath_);
    EXPECT_TRUE(famous::SaveUserRegion("0", "1", wpath_));
    // A member's own choice replaces it.
    EXPECT_TRUE(famous::SaveUserRegion("1001", "2807", wpath_));
    EXPECT_TRUE(famous::IsStoredRegionUser(wpath_, "1001"));
}

// The path is the test home's configuration folder plus Mirel/MXHJUserInformation.xml. A store
// object built on that path saves and then finds member 5.
TEST(RegionStorePath, LivesInTheUsersConfigurationFolder) {
    mirel::test::TestHome home;
    EXPECT_EQ(famous::RegionStorePath(),
              win::FromSystemPath(home.ConfigHome() + "/Mirel/MXHJUserInformation.xml"));
    famous::XmlRegionStore store(famous::RegionStorePath());
    store.SaveUserRegion("5", "18");
    EXPECT_TRUE(store.IsStoredRegionUser("5"));
}

// In listsum the entry whose schoolId is "x" and the bare 7 are both dropped, leaving one sum. In
// listpage a numeric string id ("5") is read as a number, while an object id, 1.5 and a non-object
// entry drop their entries. Numbers in text members read as their digits, and an object content
// reads as empty. The record with mid "1001" is followed and the one with an empty mid is not.
TEST(SchoolReply, ReadsTheListsWithTheirTypesChecked) {
    famous::MxhjSchoolList list;
    ASSERT_TRUE(famous::ParseMxhjSchoolList(
        R"({"listsum": [{"schoolId": 3, "schoolSum": "4"}, {"schoolId": "x"}, 7],
            "listpage": [
              {"schoolId": 3, "schoolName": "一中", "paperNum": "12", "content": "<p>a",
               "picPath": "/p/a.png", "mid": "1001"},
              {"schoolId": "5", "schoolName": 6, "paperNum": 8, "content": {"x": 1},
               "picPath": null, "mid": ""},
              {"schoolId": {"id": 9}, "schoolName": "left out"},
              {"schoolId": 1.5},
              "not an object"
            ]})",
        list));
    ASSERT_EQ(list.sums.size(), 1u);
    EXPECT_EQ(list.sums[0].school_sum, "4");
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.records[0].name, "一中");
    EXPECT_TRUE(list.records[0].followed);
    EXPECT_EQ(list.records[1].school_id, 5);
    EXPECT_EQ(list.records[1].name, "6");
    EXPECT_EQ(list.records[1].paper_count, "8");
    EXPECT_EQ(list.records[1].content, "");
    EXPECT_FALSE(list.records[1].followed);
    // School 3 has a sum of "4"; school 5 has no sum entry and reads as "0".
    EXPECT_EQ(famous::GetSchoolSumText(list.sums, 3), "4");
    EXPECT_EQ(famous::GetSchoolSumText(list.sums, 5), "0");
}

// A school id of another type or past int leaves its entry out; a text
// member of another type reads as empty, a whole number as its digits.
TEST(SchoolReply, HostileValuesLeaveTheEntryOutOrReadAsMissing) {
    // Each value replaces schoolId in a sum and in a record, and paperNum in a second record. Only
    // that second record should survive. Its paper count is empty when the value starts with an
    // array or object, and is the value's digits when it is a whole number.
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        SCOPED_TRACE(hostile.name);
        const std::string entry = R"({"schoolId":3,"paperNum":"12"})";
        famous::MxhjSchoolList list;
        ASSERT_TRUE(famous::ParseMxhjSchoolList(
            R"({"listsum":[)" + mirel::test::WithMember(entry, "schoolId", hostile.json) +
                R"(],"listpage":[)" + mirel::test::WithMember(entry, "schoolId", hostile.json) +
                "," + mirel::test::WithMember(entry, "paperNum", hostile.json) + "]}",
            list));
        EXPECT_TRUE(list.sums.empty());
        ASSERT_EQ(list.records.size(), 1u);
        if (hostile.json.find_first_of("[{") == 0) {
            EXPECT_EQ(list.records[0].paper_count, "");
        }
        if (!hostile.wholeNumber.empty()) {
            EXPECT_EQ(list.records[0].paper_count, hostile.wholeNumber);
        }
    }
}

TEST(SchoolReply, DamagedRepliesGiveNothingAndSayWhetherTheyParsed) {
    struct Row {
        const char* text;
        bool parses;
    } rows[] = {
        {"", false},
        {"<html>502 Bad Gateway</html>", false},
        {"[1, 2]", false},
        {"\"text\"", false},
        {"{\"listpage\": [{\"schoolId\": 1}", false},
        {"{}", true},
        {"{\"listpage\": \"many\", \"listsum\": {\"schoolId\": 1}}", true},
        {"{\"listpage\": []}", true},
    };
    for (const Row& row : rows) {
        famous::MxhjSchoolList list;
        // Two records are planted first to prove the parser empties its output whether or not it
        // parses.
        list.records.resize(2);
        // Failures are an empty or HTML body, a top-level array or string, and a truncated object.
        // An empty object, wrongly typed members or an empty list all parse but give no entries.
        EXPECT_EQ(famous::ParseMxhjSchoolList(row.text, list), row.parses) << row.text;
        EXPECT_TRUE(list.records.empty()) << row.text;
        EXPECT_TRUE(list.sums.empty()) << row.text;
    }
}

TEST(SchoolReply, HugeListReadsWhole) {
    std::string text = "{\"listpage\": [";
    // 20,000 records must all come back, showing the parser sets no cap on the count.
    for (int i = 0; i < 20000; ++i) {
        text += (i ? "," : "") + std::string("{\"schoolId\": ") + std::to_string(i) +
                ", \"schoolName\": \"s\"}";
    }
    text += "]}";
    famous::MxhjSchoolList list;
    ASSERT_TRUE(famous::ParseMxhjSchoolList(text, list));
    EXPECT_EQ(list.records.size(), 20000u);
}

TEST(TileTexts, OnlyOpeningParagraphMarksAreRemoved) {
    // Only the exact lowercase "<p>" is removed; "</p>", "<P>" and a trailing "<p" stay.
    EXPECT_EQ(famous::StripParagraphTags(L"<p>百年</p><p>名校<P>x<p"), L"百年</p>名校<P>x<p");
    // The text is not scanned again after a removal: taking out the inner "<p>" of "<<p>p>>"
    // leaves "<p>>", and that new "<p>" stays.
    EXPECT_EQ(famous::StripParagraphTags(L"<<p>p>>"), L"<p>>");
    EXPECT_EQ(famous::StripParagraphTags(L"<p<p>>"), L"<p>");
    EXPECT_EQ(famous::StripParagraphTags(L""), L"");
}

// A reply's content of 100 KB of marks (and of marks around text) comes out
// whole in one reading; the benchmark holds the speed.
TEST(TileTexts, LongContentOfMarks) {
    std::wstring marks;
    std::wstring words;
    // 100 * 1024 / 3 is 34,133 repetitions, so the marks are 102,399 characters and the words keep
    // 34,133 characters.
    for (int i = 0; i < 100 * 1024 / 3; ++i) {
        marks += L"<p>";
        words += L"<p>字";
    }
    EXPECT_EQ(famous::StripParagraphTags(marks), L"");
    EXPECT_EQ(famous::StripParagraphTags(words), std::wstring(100 * 1024 / 3, L'字'));
}

TEST(TileTexts, PaperCountLayoutByNumberOfDigits) {
    using L = famous::PaperCountLayout;
    struct Row {
        const char* count;
        L::Kind kind;
        int count_width;
        int count_left;
        int last_left;
    } rows[] = {
        {"0", L::kHidden, 0, 0, 0},         {"", L::kHidden, 0, 0, 0},
        {"x", L::kHidden, 0, 0, 0},         {"7", L::kPlaced, 15, 333, 348},
        {"42", L::kPlaced, 30, 333, 363},   {"123", L::kPlaced, 40, 333, 373},
        {"4567", L::kPlaced, 45, 333, 378}, {"12345", L::kNone, 0, 0, 0},
        {"-3", L::kNone, 0, 0, 0},
    };
    // One to four digits are placed at left 333 with widths 15, 30, 40 and 45. The last part's
    // left is count_left plus count_width, so "42" gives 333 + 30 = 363. Zero, empty and non-digit
    // counts are hidden, while five digits or a sign give kNone.
    for (const Row& row : rows) {
        const L layout = famous::LayoutForPaperCount(row.count);
        EXPECT_EQ(layout.kind, row.kind) << row.count;
        if (row.kind == L::kPlaced) {
            EXPECT_EQ(layout.count_width, row.count_width) << row.count;
            EXPECT_EQ(layout.count_left, row.count_left) << row.count;
            EXPECT_EQ(layout.last_left, row.last_left) << row.count;
            EXPECT_EQ(layout.last_width, 40);
            EXPECT_EQ(layout.top, 28);
        }
    }
}

TEST(AreaCache, KeptWithCrLfOnDiskAndReadBackWithLf) {
    mirel::test::TestHome home;
    // InitAppDataDir is called after TestHome so the cache lands under the test home's data
    // folder, in Mirel/main.
    InitAppDataDir();
    // A cache that does not exist reads as an empty string.
    EXPECT_EQ(famous::ReadAreaCache(L"MXHJShanxi.txt"), "");
    // Line feeds are written as CR LF on disk and turned back into LF when read.
    ASSERT_TRUE(famous::WriteAreaCache("{\n\"a\": 1\n}", L"MXHJShanxi.txt"));
    EXPECT_EQ(ReadFile(home.DataHome() + "/Mirel/main/MXHJShanxi.txt"), "{\r\n\"a\": 1\r\n}");
    EXPECT_EQ(famous::ReadAreaCache(L"MXHJShanxi.txt"), "{\n\"a\": 1\n}");
}

TEST(WorkerPool, StopEndsRunningJobsDropsWaitingOnesAndRefusesNewOnes) {
    // Two workers and five jobs. Each job loops until the stop flag it is handed is set, so only
    // two can ever be running.
    famous::WorkerPool pool(2);
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    auto job = [&](const std::atomic<bool>& stop) {
        ++started;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ++ended;
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pool.Post(job));
    }
    while (started < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The ended count is checked right after Stop, so Stop must wait for both running jobs to
    // finish. The three waiting jobs never start.
    pool.Stop();
    EXPECT_EQ(started.load(), 2);
    EXPECT_EQ(ended.load(), 2);
    // Once stopped the pool refuses new work, and a second Stop must return without harm.
    EXPECT_FALSE(pool.Post(job));
    pool.Stop();
}

// A rule that answers the path with the body once (or always).
std::string BodyRule(const std::string& path, const std::string& body, bool once = true) {
    // Quotes and backslashes get a backslash and newlines become \n. Other characters pass
    // unchanged, so a body of a"b becomes a\"b in the rule.
    std::string escaped;
    for (char c : body) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return "{\"path\": \"" + path + "\", \"body\": \"" + escaped + "\"" +
           (once ? ", \"times\": 1}" : "}");
}

class SchoolRequestsTest : public ::testing::Test {
protected:
    // Points the code under test at the local service through MIREL_SERVICE_ROOT, and sets the
    // data folder after home_ exists so caches go into the test home. TearDown removes the
    // variable.
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        InitAppDataDir();
    }
    void TearDown() override { unsetenv("MIREL_SERVICE_ROOT"); }

    // Every load is for member 1001 and shares stop_, which a test can set from another thread.
    famous::SchoolListResult Load(int area) { return famous::LoadSchoolList(1001, area, stop_); }

    std::string CacheFile(const std::string& name) {
        return home_.DataHome() + "/Mirel/main/" + name;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::atomic<bool> stop_{false};
};

TEST_F(SchoolRequestsTest, ProvinceListComesFromTheServiceAndIsCached) {
    // The first load comes from the service with one schoolPage request for the member and area.
    // The reply is then written to the 2807 cache file, which parses back to the same two records.
    const famous::SchoolListResult result = Load(2807);
    EXPECT_EQ(result.source, famous::SchoolListResult::kService);
    ASSERT_EQ(result.list.records.size(), 2u);
    EXPECT_TRUE(result.list.records[0].followed);
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/schoolPage?mid=1001&areaId=2807"), 1u);
    famous::MxhjSchoolList cached;
    ASSERT_TRUE(famous::ParseMxhjSchoolList(ReadFile(CacheFile("MXHJShanxi.txt")), cached));
    EXPECT_EQ(cached.records.size(), 2u);
}

TEST_F(SchoolRequestsTest, ReplyWithoutSchoolsGivesWayToTheCacheAndKeepsIt) {
    // Primes the cache, then answers once with each body that has no schools. Some of them parse
    // and some do not, but every one falls back to the cache and leaves its bytes unchanged.
    ASSERT_EQ(Load(2807).list.records.size(), 2u);
    const std::string cached = ReadFile(CacheFile("MXHJShanxi.txt"));
    for (const char* body : {"not json", "{\"listpage\": []}", "{\"listpage\": 5}", ""}) {
        ASSERT_TRUE(service_.SetRule(BodyRule("/service/mxhj/nmxhj/schoolPage", body)));
        const famous::SchoolListResult result = Load(2807);
        EXPECT_EQ(result.source, famous::SchoolListResult::kCache) << body;
        EXPECT_EQ(result.list.records.size(), 2u) << body;
        EXPECT_EQ(ReadFile(CacheFile("MXHJShanxi.txt")), cached) << body;
    }
    // Without a cache, such a reply shows nothing.
    ASSERT_TRUE(service_.SetRule(BodyRule("/service/mxhj/nmxhj/schoolPage", "x", false)));
    EXPECT_TRUE(Load(35).list.records.empty());
    EXPECT_FALSE(mirel::test::PathExists(CacheFile("MXHJHebei.txt")));
}

TEST_F(SchoolRequestsTest, OfflineProvinceReadsItsCacheAndTheFollowedListShowsNothing) {
    ASSERT_EQ(Load(2807).list.records.size(), 2u);
    // The root is moved to port 1, where the test expects no service, so every request fails. A
    // province with a cache reads it, one without shows nothing, and so does the followed list,
    // which has no cache.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    EXPECT_EQ(Load(2807).source, famous::SchoolListResult::kCache);
    EXPECT_EQ(Load(2807).list.records.size(), 2u);
    EXPECT_EQ(Load(35).source, famous::SchoolListResult::kNothing);
    EXPECT_EQ(Load(famous::kFollowedSchools).source, famous::SchoolListResult::kNothing);
}

TEST_F(SchoolRequestsTest, FollowedListIsNeverCached) {
    // The followed list requests attenschool. No cache file appears, not even under the Beijing
    // name that the table gives unknown ids.
    const famous::SchoolListResult result = Load(famous::kFollowedSchools);
    ASSERT_EQ(result.list.records.size(), 2u);
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/attenschool?mid=1001"), 1u);
    EXPECT_FALSE(mirel::test::PathExists(CacheFile("MXHJBeijing.txt")));
}

TEST_F(SchoolRequestsTest, OnlyTheReplyZeroIsAFollowDone) {
    // A follow requests atten and an unfollow reatten, each once. School 999 gets the reply "1"
    // and fails.
    EXPECT_TRUE(famous::RequestFollow(true, 1001, 12, stop_));
    // Sent with a doubled "/" after the host, which the service reads as one.
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/atten?mid=1001&schoolId=12"), 1u);
    EXPECT_TRUE(famous::RequestFollow(false, 1001, 12, stop_));
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/reatten?mid=1001&schoolId=12"), 1u);
    EXPECT_FALSE(famous::RequestFollow(true, 1001, 999, stop_));  // the service says "1"
    // Only a body of exactly "0" counts: "00", "0" with a newline, "ok", an empty body and a 500
    // status all give false.
    for (const char* body : {"00", "0\n", "ok", ""}) {
        ASSERT_TRUE(service_.SetRule(BodyRule("/service/mxhj/nmxhj/atten", body)));
        EXPECT_FALSE(famous::RequestFollow(true, 1001, 12, stop_)) << body;
    }
    ASSERT_TRUE(service_.SetRule(R"({"path": "/service/mxhj/nmxhj/atten", "status": 500})"));
    EXPECT_FALSE(famous::RequestFollow(true, 1001, 12, stop_));
}

TEST_F(SchoolRequestsTest, StopAbortsARequestThatHangs) {
    // The service holds the reply for 30 s. A second thread sets stop_ after 300 ms, and the load
    // must return nothing in well under that time.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/mxhj/nmxhj/schoolPage", "stall": true, "stall_seconds": 30})"));
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop_ = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const famous::SchoolListResult result = Load(2807);
    // The stopper is joined before the checks so the thread never outlives the fixture whose stop_
    // it writes.
    stopper.join();
    EXPECT_EQ(result.source, famous::SchoolListResult::kNothing);
    // Well inside the request's own 10 s time-out: the transfer was aborted.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
