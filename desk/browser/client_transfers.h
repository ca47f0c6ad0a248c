#pragma once

class DownloadList;
class DownloadPrompter;

// The transfer windows' side of the client: the task list its downloads
// join, the windows of their prompts, and the upload list's length (which
// the teaching page's load reports). Given to the client where it is made,
// beside its owner, and withdrawn with it.
class ClientTransfers {
public:
    virtual DownloadList* DownloadTasks() = 0;
    virtual DownloadPrompter* DownloadPrompts() = 0;
    virtual int UploadItemCount() const = 0;

protected:
    ~ClientTransfers() = default;
};
