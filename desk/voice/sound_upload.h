#pragma once

// The spoken answer's trip to the service: one multipart POST of the
// recorded file with the answer's identifiers, on a worker thread of its
// own so no window waits for the network.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desk/browser/page_transfer.h"
#include "platform/cef/cef_browser.h"

// The service's path that takes spoken answers.
inline constexpr char kSoundUploadPath[] = "/service/ctbj/ctbj/upsounds";

// What one upload sends: the recorded file's bytes, read when the upload
// was asked for (the next recording overwrites the same path), its base
// name, and the page's three texts (UTF-8).
struct SpokenAnswer {
    std::string file_name;
    std::string file_bytes;
    std::string mid;
    std::string errq_id;
    std::string vox_time;
};

enum class SoundUploadResult {
    kSent,         // the service took it (a 2xx status)
    kNoFile,       // the recorded file could not be read: nothing sent
    kNoHandle,     // libcurl could not make its handle or form
    kUnreachable,  // no answer: no connection, a time-out, a cut transfer
    kRefused,      // the service answered with a status that is no success
    kCancelled,    // the program was ending
};

struct SoundUploadOutcome {
    SoundUploadResult result = SoundUploadResult::kNoHandle;
    int curl_code = 0;  // libcurl's result
    long status = 0;    // the HTTP status, 0 when none arrived
};

// Text for the log: what happened, without the file's path or the texts.
std::string DescribeSoundUpload(const SoundUploadOutcome& outcome);

// The address spoken answers go to: the service root and kSoundUploadPath.
std::string SoundUploadUrl();

// The answer as the page bridge's `from` describes it; false (and the
// answer untouched) when the recorded file cannot be read.
bool TakeSpokenAnswer(const VoiceAnswer& from, SpokenAnswer& answer);

// Sends the answer in one blocking POST: the parts "sendfile" (the file),
// "mid", "errqId", "voxTime" and "filename" (the base name), in that order,
// no "Expect: 100-continue", time-outs for the connection and the whole
// transfer, never in libcurl's trace. `stop`, when set during the
// transfer, cancels it.
SoundUploadOutcome PostSpokenAnswer(const std::string& url, const SpokenAnswer& answer,
                                    const std::atomic<bool>* stop = nullptr);

// The uploads of one program run. Each runs on its own thread; failures go
// to the MirelDesk log. The destructor cancels what still runs and waits
// for it.
class SoundUploads {
public:
    using Done = std::function<void(const SoundUploadOutcome&)>;

    // `done` (optional) hears every outcome, on the upload's thread.
    explicit SoundUploads(Done done = {}) : done_(std::move(done)) {}
    ~SoundUploads();
    SoundUploads(const SoundUploads&) = delete;
    SoundUploads& operator=(const SoundUploads&) = delete;

    void Start(std::string url, SpokenAnswer answer);

private:
    void Finished(const SoundUploadOutcome& outcome);

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    Done done_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    // Ended workers are joined when the next upload starts.
    std::vector<Worker> workers_;
};

// The recorded answer (as the page bridge's `answer` describes it) to the
// service, on a thread of `uploads`. A file that cannot be read is logged
// and nothing is sent.
void UploadSoundsViaCurl(SoundUploads& uploads, const VoiceAnswer& answer);

// The header pair ("Content-Type", value).
std::pair<CefString, CefString> MakeContentTypeHeader(const CefString& value);

// The same answer posted through the browser's main frame, whose content
// becomes the service's reply page. The browser layer posts a request body
// as a form of its own, without the request's headers, so the fields go
// form-encoded: "mid", "errqId", "voxTime" and the file as Base64 text in
// "test". Nothing is posted when the file cannot be read.
void UploadSoundsViaBrowser(CefRefPtr<CefBrowser> browser, const VoiceAnswer& answer);
