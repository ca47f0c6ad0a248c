// The download store and its loader on real files: layout and order,
// in-place updates, the loader's rules, broken and hostile store files, and
// sizes past 2 GiB.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/task_files.h"
#include "desk/transfer/tests/record_fields.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"

namespace {

using namespace std::string_literals;
using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

// What a record says of its download: running, failed, paused, finished.
struct RecordState {
    std::string status;
    std::string progress;
};
const RecordState kStates[] = {{"3", "60"}, {"4", "30"}, {"2", "40"}, {"0", "100"}};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = home_.Tmp() + "/dl/";
        mkdir(dir_.c_str(), 0755);
        store_ = home_.Tmp() + "/cfg/DownLoad.xml";
    }

    DownloadTaskInfo Task(const std::string& name, double progress = 0, int64_t size = 0) {
        DownloadTaskInfo task;
        task.name = name;
        task.dir = dir_;
        task.extension = name.substr(name.rfind('.'));
        task.progress = progress;
        task.status = progress >= 100 ? kDownloadFinished : kDownloadPaused;
        task.timeText = "2026/01/02 03:04:05 ";
        task.size = size;
        task.url = "http://127.0.0.1/source/" + name;
        return task;
    }
    std::wstring Store() const { return win::FromSystemPath(store_); }
    std::string Text() const { return ReadFile(store_); }
    // A store of the given records (XML text of the "文件信息" elements).
    void WriteStore(const std::string& records) {
        mkdir((home_.Tmp() + "/cfg").c_str(), 0755);
        WriteFile(store_, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>" + records +
                              "</下载文件信息>\n");
    }
    std::string Record(const std::string& name, const std::string& dir, const std::string& progress,
                       const std::string& size = "10", const std::string& status = "3") {
        return "<文件信息 文件名=\"" + name + "\" 文件路径=\"" + dir + "\" 后缀名=\"" +
               name.substr(name.rfind('.') == std::string::npos ? name.size() : name.rfind('.')) +
               "\" 进度=\"" + progress + "\" 状态=\"" + status + "\" 时间=\"t \" 大小=\"" + size +
               "\" URL=\"http://127.0.0.1/x\" />";
    }
    std::string Reserved() { return Record("保留", "保留", "0", "0"); }
    // A store file of the records, newest first, padded in their addresses
    // to 100 bytes under the size the store is read at.
    std::string FullStore(std::vector<std::string> records) {
        constexpr size_t kReadLimit = 32u << 20;
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>\n";
        const std::string tail = "</下载文件信息>\n";
        size_t size = head.size() + 4 + Reserved().size() + 1 + tail.size();
        for (const std::string& record : records) {
            size += 4 + record.size() + 2;
        }
        const size_t extra = kReadLimit - 100 - size;
        std::string file = head + "    " + Reserved() + "\n";
        for (size_t i = 0; i < records.size(); ++i) {
            const size_t pad =
                extra / records.size() + (i + 1 == records.size() ? extra % records.size() : 0);
            records[i].insert(records[i].find("/x\"") + 2, "?" + std::string(pad, 'p'));
            file += "    " + records[i] + "\n";
        }
        file += tail;
        EXPECT_EQ(file.size(), kReadLimit - 100);
        mkdir((home_.Tmp() + "/cfg").c_str(), 0755);
        WriteFile(store_, file);
        return file;
    }

    mirel::test::TestHome home_;
    std::string dir_;
    std::string store_;
    DownloadList list_;
};

TEST_F(StoreTest, NewFileHoldsReservedThenTaskAndNewerRecordsGoFirst) {
    ASSERT_TRUE(SaveDownloadRecord(Task("a.pdf"), Store()));  // folder made on the way
    const std::string one = Text();
    EXPECT_NE(one.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_LT(one.find("保留"), one.find("a.pdf"));
    EXPECT_NE(one.find("<文件信息 文件名=\"a.pdf\" 文件路径=\"" + dir_ +
                       "\" 后缀名=\".pdf\" 进度=\"0\" 状态=\"2\" 时间=\"2026/01/02 03:04:05 \" "
                       "大小=\"0\" URL=\"http://127.0.0.1/source/a.pdf\" />"),
              std::string::npos)
        << one;

    ASSERT_TRUE(SaveDownloadRecord(Task("b.mr"), Store()));
    const std::string two = Text();
    EXPECT_LT(two.find("b.mr"), two.find("保留"));

    // The same key again is updated in place.
    DownloadTaskInfo a = Task("a.pdf", 42.9, 5000);
    a.status = kDownloadRunning;
    ASSERT_TRUE(SaveDownloadRecord(a, Store()));
    const std::string three = Text();
    EXPECT_NE(three.find("进度=\"42\" 状态=\"3\""), std::string::npos) << three;
    EXPECT_NE(three.find("大小=\"5000\""), std::string::npos);
    EXPECT_LT(three.find("保留"), three.find("a.pdf"));
    EXPECT_TRUE(DownloadRecordExists(a, Store()));

    EXPECT_TRUE(DeleteDownloadRecord(a, Store()));
    EXPECT_FALSE(DeleteDownloadRecord(a, Store()));
    EXPECT_FALSE(DownloadRecordExists(a, Store()));
    EXPECT_FALSE(UpdateDownloadRecord(a, Store()));
}

// Records queued in a burst reach the store together, as the same saves one
// by one would leave it: newest first, the last state of a task in its
// first place. Every other operation sees what was queued before it.
TEST_F(StoreTest, QueuedRecordsAreWrittenAsTheSavesOneByOneWouldBe) {
    DownloadTaskInfo a = Task("a.pdf");
    QueueDownloadRecord(a, Store());
    QueueDownloadRecord(Task("b.mr"), Store());
    a.progress = 60;
    a.status = kDownloadRunning;
    QueueDownloadRecord(a, Store());
    QueueDownloadRecord(Task("c.pdf"), Store());
    // Queued, then deleted: deleted.
    EXPECT_TRUE(DeleteDownloadRecord(Task("c.pdf"), Store()));
    const std::string text = Text();
    EXPECT_LT(text.find("b.mr"), text.find("保留"));
    EXPECT_LT(text.find("保留"), text.find("a.pdf"));
    EXPECT_NE(text.find("文件名=\"a.pdf\" 文件路径=\"" + dir_ +
                        "\" 后缀名=\".pdf\" 进度=\"60\" 状态=\"3\""),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("c.pdf"), std::string::npos);

    // The worker writes on its own; a reader waits for its turn.
    QueueDownloadRecord(Task("d.pdf"), Store());
    EXPECT_TRUE(DownloadRecordExists(Task("d.pdf"), Store()));
    EXPECT_TRUE(FlushDownloadRecords(Store()));
    ASSERT_TRUE(LoadDownloadList(list_, Store()));
    EXPECT_EQ(list_.Count(), 3u);
}

// Every field of the record: written to a new store and read back by a
// fresh list, then each changed alone, queued as a report's change is, and
// read back again.
TEST_F(StoreTest, EveryFieldIsWrittenChangedAloneAndReadBack) {
    auto expect_stored = [&](const DownloadRecord& expected) {
        DownloadList fresh;
        ASSERT_TRUE(LoadDownloadList(fresh, Store()));
        DownloadListGuard guard(fresh.Lock());
        ASSERT_EQ(fresh.Count(), 1u);
        transfer_test::ExpectSameFields(expected, fresh.At(0), true);
        // The one the loader makes itself is in the file all the same.
        for (const StoredDownloadField& field : kStoredDownloadFields) {
            EXPECT_NE(Text().find(transfer_test::StoredAttribute(field, expected)),
                      std::string::npos)
                << Text();
        }
    };
    DownloadTaskInfo task = Task("every.pdf");
    transfer_test::FillStoredFields(&task, 1);
    ASSERT_TRUE(SaveDownloadRecord(task, Store()));
    {
        SCOPED_TRACE("a new record");
        expect_stored(task);
    }
    DownloadTaskInfo other = task;
    transfer_test::FillStoredFields(&other, 2);
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        if (field.use == StoredDownloadField::kKey) {
            continue;
        }
        SCOPED_TRACE(field.attribute);
        DownloadTaskInfo changed = task;
        transfer_test::CopyField(field, other, &changed);
        QueueDownloadRecordChange(task, changed, Store());
        ASSERT_TRUE(FlushDownloadRecords(Store()));
        expect_stored(changed);
        task = changed;
    }
}

TEST_F(StoreTest, LoaderFollowsFilesAndFoldersOfTheRecords) {
    WriteFile(dir_ + "done.pdf", "x");
    WriteFile(dir_ + "part.pdf.temp", std::string(1000, 'p'));
    // An earlier run's partial paper, made as a task makes it.
    DownloadTaskInfo earlier;
    earlier.dir = dir_;
    earlier.name = "paper.mr";
    earlier.url = "http://127.0.0.1/x";
    ASSERT_EQ(MakePartialFile(earlier), PartialFile::kMade);
    WriteFile(dir_ + "paper.mr.temp", std::string(40 * 1024, 'm'));
    WriteFile(dir_ + "users.mr.temp", "a file of the user's, not the task's");
    WriteStore(Record("保留", dir_, "0") +         // a real folder: only both "保留" is reserved
               Record("done.pdf", dir_, "100") +   // finished, file there
               Record("gone.pdf", dir_, "100") +   // finished, file deleted
               Reserved() +                        // reserved, not first
               Record("part.pdf", dir_, "99.5") +  // unfinished, keeps its partial file
               Record("paper.mr", dir_, "60") +    // unfinished ".mr": starts again
               Record("new.pdf", dir_, "5") +      // no partial file: an empty one is made
               Record("users.mr", dir_, "30") +    // its partial name holds another's file
               Record("x.pdf", home_.Tmp() + "/nofolder/", "5") +
               Record("y.pdf", home_.Tmp() + "/nofolder/", "100"));  // finished, folder gone
    ASSERT_TRUE(LoadDownloadList(list_, Store()));

    std::vector<DownloadTaskInfo> list = list_.Copy();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].name, "保留");
    EXPECT_EQ(list[1].name, "done.pdf");
    EXPECT_EQ(list[1].status, kDownloadFinished);
    EXPECT_EQ(list[2].name, "part.pdf");
    EXPECT_EQ(list[2].status, kDownloadPaused);
    EXPECT_DOUBLE_EQ(list[2].progress, 99.5);
    EXPECT_EQ(ReadFile(dir_ + "part.pdf.temp").size(), 1000u);
    EXPECT_EQ(list[3].name, "paper.mr");
    EXPECT_EQ(list[3].extension, ".mr") << "a resumed .mr keeps its extension";
    EXPECT_EQ(list[3].progress, 0);
    EXPECT_TRUE(PathExists(dir_ + "paper.mr.temp"));
    EXPECT_EQ(ReadFile(dir_ + "paper.mr.temp").size(), 0u);
    EXPECT_EQ(list[4].name, "new.pdf");
    EXPECT_TRUE(PathExists(dir_ + "new.pdf.temp"));
    EXPECT_EQ(list[5].name, "users.mr");
    EXPECT_EQ(ReadFile(dir_ + "users.mr.temp"), "a file of the user's, not the task's");
    EXPECT_EQ(ResumeDownloadSequence(list_, list_.At(5)), DownloadResume::kPartialInTheWay);
    EXPECT_EQ(PartialInTheWayText(list[5]),
              "下载无法继续：" + dir_ +
                  "users.mr.temp 不是这个下载留下的临时文件，请把它移走或改名后再继续下载。");
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_NE(list[i].id, list[i - 1].id);
    }
    // The finished records whose file went (with its folder or not) are
    // gone from the file; the unfinished one whose folder went stays.
    const std::string text = Text();
    EXPECT_EQ(text.find("gone.pdf"), std::string::npos);
    EXPECT_EQ(text.find("y.pdf"), std::string::npos);
    EXPECT_NE(text.find("x.pdf"), std::string::npos);
}

// A file at the name of an unfinished record that the task did not write
// (the user's own, of any size, also the size the record knows) is never
// taken as the finished download: the record stays unfinished, no partial
// file is made beside the file, and a resume names the file in the way
// and replaces nothing. (A finished download whose last store write was
// lost is in sequences_test.cpp: it carries its task's mark.)
TEST_F(StoreTest, AFileAtATasksNameIsNotTakenAsItsDownloadWithoutItsMark) {
    struct Case {
        const char* name;
        const char* size;  // what the record knows
        std::string bytes;
    };
    const Case cases[] = {
        {"unknown.mr", "0", "the user's paper"},
        {"known.pdf", "2000", std::string(2000, 'k')},
        {"other.pdf", "5000", "the user's own file"},
    };
    std::string records = Reserved();
    for (const Case& c : cases) {
        WriteFile(dir_ + c.name, c.bytes);
        records += Record(c.name, dir_, "0", c.size, "2");
    }
    WriteStore(records);
    ASSERT_TRUE(LoadDownloadList(list_, Store()));
    const std::vector<DownloadTaskInfo> listed = list_.Copy();
    ASSERT_EQ(listed.size(), std::size(cases));
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(listed[i].status, kDownloadPaused);
        EXPECT_EQ(listed[i].progress, 0);
        EXPECT_FALSE(PathExists(PartialPath(listed[i])));
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& task = list_.At(i);
        EXPECT_EQ(ResumeDownloadSequence(list_, task), DownloadResume::kFileInTheWay);
        EXPECT_EQ(task.status, kDownloadPaused);
        EXPECT_EQ(task.manager, nullptr);
        EXPECT_NE(FileInTheWayText(task).find(dir_ + cases[i].name), std::string::npos);
        EXPECT_EQ(ReadFile(dir_ + cases[i].name), cases[i].bytes);
    }
    // The store still says so: the next start reads them as this one did.
    EXPECT_EQ(Text().find("状态=\"0\""), std::string::npos);
    DownloadList again;
    ASSERT_TRUE(LoadDownloadList(again, Store()));
    for (const DownloadTaskInfo& task : again.Copy()) {
        EXPECT_EQ(task.status, kDownloadPaused) << task.name;
    }
}

// Partial files are made or emptied at the start only when they are plain
// files: a pipe is not waited on (the start would hang before any window),
// a link not followed (another file would be emptied or made).
TEST_F(StoreTest, PartialFilesThatAreNoPlainFilesAreLeftAsTheyAre) {
    const std::string outside = home_.Tmp() + "/outside.txt";
    const std::string nowhere = home_.Tmp() + "/nowhere.txt";
    WriteFile(outside, "the user's other file");
    ASSERT_EQ(mkfifo((dir_ + "pipe.mr.temp").c_str(), 0600), 0);
    ASSERT_EQ(symlink(outside.c_str(), (dir_ + "link.mr.temp").c_str()), 0);
    ASSERT_EQ(symlink(nowhere.c_str(), (dir_ + "dangling.pdf.temp").c_str()), 0);
    WriteStore(Reserved() + Record("pipe.mr", dir_, "50") + Record("link.mr", dir_, "50") +
               Record("dangling.pdf", dir_, "50"));
    auto load = std::async(std::launch::async, [&] { return LoadDownloadList(list_, Store()); });
    ASSERT_EQ(load.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the load waits on the pipe";
    EXPECT_TRUE(load.get());
    EXPECT_EQ(list_.Count(), 3u);
    EXPECT_EQ(ReadFile(outside), "the user's other file");
    EXPECT_FALSE(PathExists(nowhere));
    struct stat info;
    ASSERT_EQ(lstat((dir_ + "pipe.mr.temp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A record keeps the chosen folder's real path, whose name need not be
// UTF-8 (a GBK folder from another system, a stray byte): the store's own
// save and load give back its bytes, and the next starts list the records
// of both a finished and an unfinished download there.
TEST_F(StoreTest, FoldersWhoseNamesAreNoUtf8AreKeptThroughASaveAndALoad) {
    const std::string folders[] = {home_.Tmp() + "/\xC4\xFA\xBA\xC3/", home_.Tmp() + "/p\xFFq/"};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        dir_ = folder;
        WriteFile(folder + "卷.pdf", "x");
        WriteFile(folder + "part.pdf.temp", "pp");
        DownloadList list;
        ASSERT_TRUE(SaveDownloadRecord(Task("卷.pdf", 100, 1), Store()));
        ASSERT_TRUE(SaveDownloadRecord(Task("part.pdf", 40, 10), Store()));
        for (int start = 0; start < 2; ++start) {
            DownloadList fresh;
            ASSERT_TRUE(LoadDownloadList(fresh, Store()));
            const std::vector<DownloadTaskInfo> listed = fresh.Copy();
            ASSERT_EQ(listed.size(), 2u) << Text();
            EXPECT_EQ(listed[0].name, "part.pdf");
            EXPECT_EQ(listed[1].name, "卷.pdf");
            for (const DownloadTaskInfo& task : listed) {
                EXPECT_EQ(task.dir, folder);
            }
            EXPECT_EQ(ReadFile(folder + "part.pdf.temp"), "pp");
        }
        ASSERT_EQ(unlink(store_.c_str()), 0);
    }
}

TEST_F(StoreTest, SizesPast2GiBAndBadNumbersLoadAndSaveExactly) {
    struct Case {
        std::string size;
        std::string progress;
        int64_t size_read;
        double progress_read;
    };
    const std::vector<Case> cases = {
        {"3221225472", "50", 3221225472LL, 50},  // 3 GiB
        {"2147483648", "1", 2147483648LL, 1},    // 2 GiB: past 32 bits
        {"-5", "nan", 0, 0},                     // nonsense reads as nothing
        {"12abc", "250", 12, 100},               // progress is a percent
        {"99999999999999999999", "-1", INT64_MAX, 0},
    };
    for (const Case& c : cases) {
        list_.Clear();
        WriteFile(dir_ + "big.pdf.temp", "");
        WriteFile(dir_ + "big.pdf", "");
        WriteStore(Reserved() + Record("big.pdf", dir_, c.progress, c.size));
        ASSERT_TRUE(LoadDownloadList(list_, Store())) << c.size;
        std::vector<DownloadTaskInfo> list = list_.Copy();
        ASSERT_EQ(list.size(), 1u) << c.size;
        EXPECT_EQ(list[0].size, c.size_read) << c.size;
        EXPECT_DOUBLE_EQ(list[0].progress, c.progress_read) << c.progress;
        ASSERT_TRUE(SaveDownloadRecord(list[0], Store()));
        EXPECT_NE(Text().find("大小=\"" + std::to_string(c.size_read) + "\""), std::string::npos)
            << c.size;
    }
}

TEST_F(StoreTest, ABrokenStoreIsMovedAsideAndAFreshOneStarted) {
    std::string deep;
    std::string end_tags;
    for (int i = 0; i < 40000; ++i) {
        deep += "<文件信息>";
        end_tags += "</文件信息>";
    }
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not XML", "this is not a store"},
        {"cut short", "<?xml version=\"1.0\"?><下载文件信息><文件信息 文件名=\"a"},
        {"no root", "<?xml version=\"1.0\"?><other/>"},
        {"empty root", "<?xml version=\"1.0\"?><下载文件信息></下载文件信息>"},
        {"zero byte", "<下载文件信息>\0<文件信息/></下载文件信息>"s},
        // Once crashed the program at every start.
        {"40,000 elements deep", "<下载文件信息>" + deep},
        {"deep behind a comment of end tags",
         "<下载文件信息><!--" + end_tags + "-->" + deep + "</下载文件信息>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        list_.Clear();
        mkdir((home_.Tmp() + "/cfg").c_str(), 0755);
        WriteFile(store_, c.second);
        EXPECT_FALSE(LoadDownloadList(list_, Store()));
        EXPECT_EQ(list_.Count(), 0u);
        EXPECT_EQ(ReadFile(store_ + ".broken"), c.second);
        EXPECT_FALSE(PathExists(store_));

        // Recording goes on in a fresh file; a second broken store is kept
        // beside the first.
        WriteFile(store_, c.second);
        ASSERT_TRUE(SaveDownloadRecord(Task("a.pdf"), Store()));
        EXPECT_EQ(ReadFile(store_ + ".broken.1"), c.second);
        EXPECT_NE(Text().find("a.pdf"), std::string::npos);
        EXPECT_NE(Text().find("保留"), std::string::npos);
        for (const char* name : {"", ".broken", ".broken.1"}) {
            std::remove((store_ + name).c_str());
        }
    }
    // A folder in the store's place is moved aside too.
    mkdir(store_.c_str(), 0755);
    EXPECT_TRUE(SaveDownloadRecord(Task("a.pdf"), Store()));
    EXPECT_NE(Text().find("a.pdf"), std::string::npos);
}

// A store a few bytes under the size it is read at makes room for new
// records by dropping its oldest finished ones, never a record of an
// unfinished or failed download, and the next starts read all it kept:
// nothing is set aside, the newest downloads are there.
TEST_F(StoreTest, AFullStoreDropsItsOldestFinishedRecordsForTheNewest) {
    // Newest first; the oldest four are running, failed, paused, finished.
    std::vector<std::string> records;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "p" + std::to_string(i) + ".pdf";
        const RecordState& state = kStates[(999 - i) % 4];
        if (state.status == "0") {
            WriteFile(dir_ + name, "x");
        }
        records.push_back(Record(name, dir_, state.progress, "10", state.status));
    }
    const std::string file = FullStore(records);

    // Each new record is larger than an old one: the two take room of more
    // than two old ones.
    DownloadTaskInfo newer = Task("new1.pdf");
    newer.url += "?" + std::string(50000, 'n');
    ASSERT_TRUE(SaveDownloadRecord(newer, Store()));
    newer.name = "new2.pdf";
    QueueDownloadRecord(newer, Store());
    ASSERT_TRUE(DownloadRecordExists(newer, Store()));

    for (int start = 0; start < 2; ++start) {
        list_.Clear();
        ASSERT_TRUE(LoadDownloadList(list_, Store()));
        EXPECT_FALSE(PathExists(store_ + ".broken"));
        EXPECT_LE(Text().size(), size_t{32} << 20);
        std::vector<std::string> names;
        for (const DownloadTaskInfo& task : list_.Copy()) {
            names.push_back(task.name);
        }
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[0], "new2.pdf");
        EXPECT_EQ(names[1], "new1.pdf");
        // What went is the oldest finished records and nothing else.
        std::vector<int> gone;
        for (int i = 999; i >= 0; --i) {
            if (std::find(names.begin(), names.end(), "p" + std::to_string(i) + ".pdf") ==
                names.end()) {
                gone.push_back(i);
            }
        }
        ASSERT_GE(gone.size(), 3u);
        for (size_t k = 0; k < gone.size(); ++k) {
            EXPECT_EQ(gone[k], 996 - 4 * static_cast<int>(k));
        }
        EXPECT_EQ(names.size(), 1002 - gone.size());
        EXPECT_LT(Text().size(), file.size() + 2 * 50500);
    }
}

// A store a few bytes under the size it is read at, whose downloads are
// all unfinished, takes no record that would push it past: the write is
// refused, and the next starts read every record it had instead of setting
// the store aside.
TEST_F(StoreTest, AFullStoreRefusesARecordAndKeepsEveryOneItHad) {
    std::vector<std::string> records;
    for (int i = 0; i < 1000; ++i) {
        const RecordState& state = kStates[i % 3];
        records.push_back(
            Record("p" + std::to_string(i) + ".pdf", dir_, state.progress, "10", state.status));
    }
    // A finished download's record that never says so is not taken for
    // finished either.
    records.push_back(Record("done.pdf", dir_, "100", "10", "3"));
    WriteFile(dir_ + "done.pdf", "x");
    const std::string file = FullStore(records);

    EXPECT_FALSE(SaveDownloadRecord(Task("new1.pdf"), Store()));
    EXPECT_FALSE(SaveDownloadRecord(Task("new2.pdf"), Store()));
    for (int start = 0; start < 2; ++start) {
        list_.Clear();
        EXPECT_TRUE(LoadDownloadList(list_, Store()));
        EXPECT_FALSE(PathExists(store_ + ".broken"));
        EXPECT_EQ(list_.Count(), 1001u);
        EXPECT_EQ(Text(), file);
    }
}

// The folders records name are the user's, shared with every program: the
// start removes nothing there that no record names, whatever its name or
// size, in a folder named through a link, in a home an old finished record
// named, or held open by another program that goes on writing to it.
TEST_F(StoreTest, TheStartRemovesNothingThatNoRecordNames) {
    const std::string user = home_.Tmp() + "/user/";  // a home, say
    const std::string elsewhere = home_.Tmp() + "/elsewhere/";
    const std::string alias = home_.Tmp() + "/dl-link/";  // a link to elsewhere
    mkdir(user.c_str(), 0755);
    mkdir(elsewhere.c_str(), 0755);
    ASSERT_EQ(symlink(elsewhere.c_str(), alias.substr(0, alias.size() - 1).c_str()), 0);
    WriteStore(Reserved() + Record("a.pdf", dir_, "40", "10", "2") +
               Record("gone.pdf", user, "100", "10", "0") +  // finished, its file gone
               Record("d.pdf", alias, "40", "10", "2"));
    const std::vector<std::string> planted = {
        dir_ + "x.temp",        dir_ + "report.docx.temp", dir_ + "orphan.pdf.temp",
        user + "notes.temp",    elsewhere + "e.temp",      dir_ + "film.mp4.temp",
        user + "gone.pdf.temp",  // beside a record dropped at this start
    };
    for (const std::string& path : planted) {
        WriteFile(path, "");
    }
    // Another program writes its partial file as it pleases.
    int opened[2];
    int go[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        FILE* film = std::fopen((dir_ + "film.mp4.temp").c_str(), "ab");
        char wait = 0;
        if (!film || write(opened[1], "o", 1) != 1 || read(go[0], &wait, 1) != 1) {
            _exit(1);
        }
        const std::string megabyte(1 << 20, 'f');
        _exit(std::fwrite(megabyte.data(), 1, megabyte.size(), film) == megabyte.size() &&
                      std::fclose(film) == 0
                  ? 0
                  : 1);
    }
    ASSERT_GT(writer, 0);
    char ready = 0;
    ASSERT_EQ(read(opened[0], &ready, 1), 1);

    ASSERT_TRUE(LoadDownloadList(list_, Store()));
    ASSERT_EQ(write(go[1], "w", 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_EQ(status, 0);
    for (const std::string& path : planted) {
        EXPECT_TRUE(PathExists(path)) << path;
    }
    EXPECT_EQ(ReadFile(dir_ + "film.mp4.temp").size(), 1u << 20);
    EXPECT_EQ(list_.Count(), 2u);
    EXPECT_EQ(Text().find("gone.pdf"), std::string::npos);
    for (int fd : {opened[0], opened[1], go[0], go[1]}) {
        close(fd);
    }
}

TEST_F(StoreTest, RecordsThatNameNoFileInAFolderAreNeverListedOrTouched) {
    const std::string outside = home_.Tmp() + "/outside/";
    mkdir(outside.c_str(), 0755);
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"../outside/evil.pdf", dir_},                        // name climbs out
        {"sub/evil.pdf", dir_},                               // name with a folder
        {"..", dir_},                                         // name is a folder
        {"evil.pdf", dir_ + "../outside/"},                   // folder climbs out
        {"evil.pdf", "relative/"},                            // folder not absolute
        {"evil.pdf", outside.substr(0, outside.size() - 1)},  // folder without "/"
        {"evil.pdf", "//"},                                   // the root, spelled twice
        {"evil.pdf", "/"},                                    // the root
        {"evil.pdf", dir_ + "/"},                             // an empty step
        {"evil.pdf", "/" + dir_},                             // an empty first step
    };
    std::string records = Reserved();
    for (const auto& h : hostile) {
        records += Record(h.first, h.second, "10");
    }
    WriteStore(records);
    ASSERT_TRUE(LoadDownloadList(list_, Store()));
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_FALSE(PathExists(outside + "evil.pdf.temp"));
    EXPECT_FALSE(PathExists(home_.Tmp() + "/outside/evil.pdf.temp"));
    EXPECT_FALSE(PathExists(dir_ + "evil.pdf.temp"));
    EXPECT_FALSE(PathExists("/evil.pdf.temp"));
}

TEST_F(StoreTest, AStoreThatCannotBeWrittenSaysSo) {
    // The store's folder is a file: nothing can be written below it.
    WriteFile(home_.Tmp() + "/cfg", "a file");
    EXPECT_FALSE(SaveDownloadRecord(Task("a.pdf"), Store()));
    EXPECT_FALSE(CreateDownloadListFile(Task("a.pdf"), Store()));
}

TEST_F(StoreTest, TheStoreIsTheUsersAndIdsAreNeverReused) {
    InitAppDataDir();
    EXPECT_EQ(DownloadListFilePath(),
              win::FromSystemPath(home_.DataHome()) + L"/Mirel/config/DownLoad.xml");
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(list_.NextId());
        list_.Clear();
    }
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
}

}  // namespace

namespace {

TEST(DownloadTexts, TimeStampsAndQueryValues) {
    const std::string stamp = GetNowTimeString();
    // "2026/01/02 03:04:05 ": the trailing blank belongs to it.
    ASSERT_EQ(stamp.size(), 20u) << stamp;
    EXPECT_EQ(stamp[4], '/');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(stamp.back(), ' ');

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b&c=d/e%", "a%20b%26c%3Dd%2Fe%25"},
        {"x+y?z#w", "x%2By%3Fz%23w"},
        {"\xCA\xD4\xBE\xED", "\xCA\xD4\xBE\xED"},  // GBK text passes byte for byte
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.first), c.second) << c.first;
    }
}

}  // namespace
