#pragma once

// The download store "DownLoad.xml": one element per task, newest first,
// so that unfinished downloads resume and finished ones open after a
// restart. It lives in the user's data folder (DownloadListFilePath), never
// in the program folder.
//
// Each operation opens, changes and closes the file itself; nothing is
// cached. Writes replace the file in one step (never half-written), and
// every result says whether the file now holds what was asked; failures are
// logged. A file that is not a store is moved aside ("DownLoad.xml.broken")
// and a fresh one started, so a broken file never stops downloads from
// being recorded. New tasks and progress reports are queued and written by
// a worker (download_store_writer.h); each operation here first writes
// what is queued for its store, and holds the store's turn, so two writers
// never overlap.
//
// Layout: root "下载文件信息", children "文件信息" with the attributes of
// kStoredDownloadFields in that order; texts UTF-8. A record is found by its
// ("文件名", "文件路径") pair. The reserved entry (name, folder and extension
// "保留") keeps the root from ever being empty and is never listed.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "desk/transfer/download_task.h"

// A member of DownloadRecord, of one of the types the store knows.
using StoredDownloadMember = std::variant<std::string DownloadRecord::*, double DownloadRecord::*,
                                          int32_t DownloadRecord::*, int64_t DownloadRecord::*>;

// A field of DownloadRecord in the store: the attribute that holds it and
// its member. Texts are stored as they are, numbers in decimal; a double is
// a percent, stored as a whole number from 0 to 100.
struct StoredDownloadField {
    enum Use {
        kKey,       // finds the record, so it never changes in place
        kValue,     // written, changed in place and read back
        kNotLoaded  // written and changed in place; the loader makes it
    };
    const char* attribute;
    StoredDownloadMember member;
    Use use;
};

// Every member of DownloadRecord, in the order of the record's attributes:
// the one list of what the store writes, changes in place, reads back and
// compares. A member without its row does not build (download_store.cpp).
inline constexpr StoredDownloadField kStoredDownloadFields[] = {
    {"文件名", &DownloadRecord::name, StoredDownloadField::kKey},
    {"文件路径", &DownloadRecord::dir, StoredDownloadField::kKey},
    {"后缀名", &DownloadRecord::extension, StoredDownloadField::kValue},
    {"进度", &DownloadRecord::progress, StoredDownloadField::kValue},
    // Read back from the progress: finished or paused, as no run goes on.
    {"状态", &DownloadRecord::status, StoredDownloadField::kNotLoaded},
    {"时间", &DownloadRecord::timeText, StoredDownloadField::kValue},
    {"大小", &DownloadRecord::size, StoredDownloadField::kValue},
    {"URL", &DownloadRecord::url, StoredDownloadField::kValue},
};

// True when the two make the same record in the store: every field of
// kStoredDownloadFields is equal.
bool SameDownloadRecord(const DownloadRecord& a, const DownloadRecord& b);

class DownloadList;

// "<user data folder>/config/DownLoad.xml".
std::wstring DownloadListFilePath();

// Writes the task's current state: creates the file with it when the file
// is missing (or was set aside), else updates or appends its record.
bool SaveDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);
// The same for several tasks, in order, with one read and one write.
bool SaveDownloadRecords(const std::vector<DownloadTaskInfo>& tasks, const std::wstring& path);
// A new file holding the reserved entry first and the task second.
bool CreateDownloadListFile(const DownloadTaskInfo& task, const std::wstring& path);
bool AddOrUpdateDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);
bool DownloadRecordExists(const DownloadTaskInfo& task, const std::wstring& path);
// Every field of the task's record but its key, in place. False when there
// is no such record.
bool UpdateDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);
// A new record before every other element.
bool AppendDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);
// True when a record was removed.
bool DeleteDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);

// Why a new task's record could not be stored there, for the user's notice
// (UTF-8): the cause the store met (common/xmlstore), and that the download
// did not start.
std::string WhyNotStored(const std::wstring& path);

// At start-up, before any download runs: list.SetPath(path) and
// LoadDownloadList(list, path) with path = DownloadListFilePath().
//
// Rebuilds the task list from the file, appending in file order: finished
// records (progress 100) whose file is gone are dropped from the file,
// records whose folder is gone are kept in the file but not listed, and
// records that name no plain file in an absolute folder are not listed. An
// unfinished record whose partial file is gone and whose own download is at
// its name (marked as the task's, task_files.h, of the size it knows, if
// any) is listed and stored as finished; a file there without the mark is
// the user's and leaves the record unfinished.
// False when nothing could be read (no file, or one set aside).
bool LoadDownloadList(DownloadList& list, const std::wstring& path);
// The loader's file check: true when the task's record was dropped (its
// file is gone although it finished); an unfinished task without a partial
// file gets an empty one, unless a file stands at the task's name.
bool CheckDownloadFiles(const std::wstring& path, DownloadTaskInfo& task);
// An unfinished ".mr" download starts again from its first byte: its own
// partial file is emptied (never made beside a file at the task's name, and
// a file at the partial name that is not the task's is left). True when it
// was.
bool ResetTempFile(const DownloadTaskInfo& task);

// True for a record that may be written to: a plain file name (no "/", not
// "." or "..") in an absolute folder below the root, ending with "/", each
// of its steps a name (no empty step as in "//", no "." or "..").
bool IsSafeDownloadTarget(const std::string& dir, const std::string& name);
