#pragma once

// The public face of libGrablet.so: one grbDownLoadManager is one resumable
// HTTP download task. Everything a task has to say reaches the caller through
// the callback, on the library's own threads.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#define GRABLET_API __attribute__((visibility("default")))

// One report of a task. It lives on the reporting thread's stack for the
// duration of one callback; the callee copies what it keeps. Text fields are
// narrow GBK text.
struct callbackParam {
    std::string message;     // empty for progress and completion, else a failure text
    std::string reserved1;   // always empty
    std::string reserved2;   // always empty
    uint32_t totalSize = 0;  // bytes of the whole file, from the latest run's probe
    int32_t percent = 0;     // 0..100
    int32_t id = 0;          // as given to SetId
    int32_t speed = 0;       // KiB received since the previous report; 0 at the end
    std::string extension;   // "." and the extension of the local file name
};

// Called on a task's manager thread (set-up failures) or receive thread
// (progress, completion, receive failures); reports of one task never overlap.
typedef void (*DownLoadCallBack)(callbackParam*);
// The same with the caller's context, handed back as it was given: a caller
// with more than one owner of tasks finds its own without a global.
typedef void (*DownLoadContextCallBack)(callbackParam*, void* context);

class grbDownLoad;
struct DownLoadThreadParam;

class GRABLET_API grbDownLoadManager {
public:
    grbDownLoadManager();
    // Stops a run that is still going and waits for its threads.
    ~grbDownLoadManager();
    grbDownLoadManager(const grbDownLoadManager&) = delete;
    grbDownLoadManager& operator=(const grbDownLoadManager&) = delete;

    void SetCallBackFunction(DownLoadCallBack callback);
    // Replaces the plain callback; `context` must outlive every report.
    void SetCallBackFunction(DownLoadContextCallBack callback, void* context);
    void SetId(int id);
    // The most bytes the file may hold; 0 (the default): as many as the
    // server declares. A reply that declares more fails at set-up and
    // writes nothing. Applies to the runs started after it.
    void SetMaxBytes(uint32_t max_bytes);

    // url: "http://host[:port]/path" (port 80 when none is written, as the
    // caller has the text);
    // folder: ends with "/"; fileName: the name in that folder. Both are GBK
    // text. The download goes into folder + fileName + ".temp" and takes the
    // final name when complete. Does nothing unless all three are non-empty.
    void CreateDownLoadTask(const char* url, const char* folder, const char* fileName, bool start);
    // A new run with the stored texts, resuming from the ".temp" file's size.
    // Ignored while the previous run is still going and was not stopped.
    void StartTask();
    // Stops the current run; the ".temp" file keeps every byte written.
    // True when the stop reached a run that was receiving.
    bool PauseTask();
    // True once the current run has started receiving.
    bool getTaskStatus();
    // Stops the current run if it has not started receiving yet.
    void killManagerThread();
    // Stops the current run whatever it is doing; it reports nothing more.
    void cancelDownload();

private:
    bool CreateDownLoad(const std::string& url, const std::string& folder,
                        const std::string& fileName, bool start);

    std::shared_ptr<grbDownLoad> worker_;  // shared with the runs, which may outlive a call
    std::shared_ptr<DownLoadThreadParam> run_params_;
    std::string url_;
    std::string folder_;
    std::string file_name_;
    DownLoadCallBack callback_ = nullptr;
    DownLoadContextCallBack context_callback_ = nullptr;
    void* context_ = nullptr;
    int id_ = 0;
    uint32_t max_bytes_ = 0;
    std::thread manager_thread_;
};
