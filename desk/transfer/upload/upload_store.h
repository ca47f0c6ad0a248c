#pragma once

// The upload list store "UpLoad.xml": one element per unfinished upload, so
// uploads survive a restart: entries still to be packed keep their file
// list and are packed again, packed ones are sent again from their zip,
// resuming from what the server holds. Per user, beside DownLoad.xml
// (UploadListFilePath), never in the program folder.
//
// Layout: root "上传文件信息", children "文件信息" newest first with the
// attributes "本地文件名", "FTP文件名", "进度", "文件大小", "时间" (only in
// the entry the file was created with), "状态", "标题", "标题说明",
// "任务ID", "是否是微课"; an entry still to be packed has one child
// "打包文件" ("本地文件路径", "zip包中路径") per file. Texts UTF-8. The
// reserved entry (both names "保留") keeps the root from ever being empty
// and is never listed. An entry is found by its UploadKey.
//
// Every write replaces the file in one step and every result says whether
// the file now holds what was asked; failures are logged. The upload
// window's thread is the only caller.

#include <string>
#include <vector>

#include "desk/transfer/upload/upload_types.h"

// "状态" values.
enum UploadStoredState : int {
    kStoredToPack = 0,   // packed again at the next start, from its file list
    kStoredStarted = 1,  // packed; it was uploading
    kStoredWaiting = 3,  // packed; it was waiting for a transfer slot
};

// "<user data folder>/config/UpLoad.xml".
std::wstring UploadListFilePath();

// A new file: the item's entry (state 0, progress in "%lf" form, an empty
// "时间"), then the reserved entry before it.
bool CreateUploadListFile(const std::wstring& path, const UploadPackItem& item, double progress);
// The item's entry (state 0) before every other element.
bool AddUploadListItem(const std::wstring& path, const UploadPackItem& item, double progress);
bool FindUploadListItem(const std::wstring& path, const UploadKey& key);
// Sets "文件大小" 0, "进度" and "状态" of the key's entry. A packed entry is
// never set back to state 0: it has no file list to be packed from.
bool UpdateUploadListItem(const std::wstring& path, const UploadKey& key, int state,
                          double progress);
// A new upload: creates the file when it is missing, else updates the
// entry of its key (state 0) or adds one.
bool SaveUploadListItem(const std::wstring& path, const UploadPackItem& item);
// A packed upload at the end of the run: updates its entry, or adds one
// from the record (without a file list) with `state`, which must not be 0.
bool SaveUploadRecord(const std::wstring& path, const UploadFileRecord& record, int state);
bool DeleteUploadListItem(const std::wstring& path, const UploadKey& key);

// Reads every entry: state 0 into `items` (with their file lists), every
// other state into `records`. Entries whose names are not the upload's own
// (UploadLocalZipPath, UploadFtpName), whose id is no id, or whose file list
// names a file outside an absolute path or a zip entry name that is not
// plain, are logged and not listed. False when nothing could be read.
bool LoadUploadList(const std::wstring& path, std::vector<UploadPackItem>* items,
                    std::vector<UploadFileRecord>* records);
