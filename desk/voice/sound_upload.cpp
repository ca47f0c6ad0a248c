/*
 * Uploads a recorded spoken answer through libcurl or through the embedded browser.
 * TakeSpokenAnswer reads the file and the answer's fields into a SpokenAnswer. The libcurl path
 * posts it as a multipart form on a worker thread owned by SoundUploads, which logs the outcome
 * and hands it to done_. The browser path base64-encodes the file into a URL-encoded form and
 * loads it as a POST in the main frame. Each libcurl attempt ends in one SoundUploadResult, which
 * DescribeSoundUpload turns into log text.
 */
#include "desk/voice/sound_upload.h"

#include <curl/curl.h>

#include <algorithm>

#include "common/crypto/base64.h"
#include "common/logger/logger.h"
#include "common/net/curl_handle.h"
#include "common/net/multipart.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "platform/cef/cef_frame.h"
#include "platform/cef/cef_request.h"
#include "platform/win/files.h"

namespace {

// A service that does not answer within these is reported unreachable; an
// answer of a few minutes' speech is well under a megabyte a minute.
constexpr long kConnectSeconds = 15;
constexpr long kTotalSeconds = 300;
// The reply is only looked at for its status; a little of it is kept.
constexpr std::size_t kMaxReplyBytes = 4096;

struct CurlMimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using CurlMime = std::unique_ptr<curl_mime, CurlMimeFree>;

// Keeps at most kMaxReplyBytes of the reply but always returns the full count, since libcurl
// aborts a transfer whose write callback returns less. For example, with 4000 bytes kept, a
// 500-byte block adds 96.
size_t KeepReplyHead(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (reply->size() < kMaxReplyBytes) {
        reply->append(data, std::min(bytes, kMaxReplyBytes - reply->size()));
    }
    return bytes;
}

bool AddTextPart(curl_mime* mime, const char* name, const std::string& value) {
    curl_mimepart* part = curl_mime_addpart(mime);
    return part && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
}

// The file goes as the sendfile part with its base name and a binary type, followed by four text
// fields; a failure at any part drops the whole form.
CurlMime BuildForm(CURL* curl, const SpokenAnswer& answer) {
    CurlMime mime(curl_mime_init(curl));
    if (!mime) {
        return nullptr;
    }
    curl_mimepart* file = curl_mime_addpart(mime.get());
    if (!file || curl_mime_name(file, "sendfile") != CURLE_OK ||
        curl_mime_data(file, answer.file_bytes.data(), answer.file_bytes.size()) != CURLE_OK ||
        curl_mime_filename(file, answer.file_name.c_str()) != CURLE_OK ||
        curl_mime_type(file, "application/octet-stream") != CURLE_OK) {
        return nullptr;
    }
    if (!AddTextPart(mime.get(), "mid", answer.mid) ||
        !AddTextPart(mime.get(), "errqId", answer.errq_id) ||
        !AddTextPart(mime.get(), "voxTime", answer.vox_time) ||
        !AddTextPart(mime.get(), "filename", answer.file_name)) {
        return nullptr;
    }
    return mime;
}

// code and status stay 0 for outcomes decided before any transfer.
SoundUploadOutcome Outcome(SoundUploadResult result, int code = 0, long status = 0) {
    SoundUploadOutcome outcome;
    outcome.result = result;
    outcome.curl_code = code;
    outcome.status = status;
    return outcome;
}

}  // namespace

std::string DescribeSoundUpload(const SoundUploadOutcome& outcome) {
    switch (outcome.result) {
        case SoundUploadResult::kSent:
            return "sent";
        case SoundUploadResult::kNoFile:
            return "the recorded file could not be read";
        case SoundUploadResult::kNoHandle:
            return "the request could not be made";
        case SoundUploadResult::kUnreachable:
            return std::string("the service was not reached: ") +
                   curl_easy_strerror(static_cast<CURLcode>(outcome.curl_code));
        case SoundUploadResult::kRefused:
            return "the service answered with status " + std::to_string(outcome.status);
        case SoundUploadResult::kCancelled:
            return "cancelled as the program ended";
    }
    return "unknown";
}

std::string SoundUploadUrl() {
    return mirel::ServiceRoot() + kSoundUploadPath;
}

bool TakeSpokenAnswer(const VoiceAnswer& from, SpokenAnswer& answer) {
    std::string bytes;
    // A missing path or unreadable file yields false and leaves answer unchanged.
    if (from.m_VoiceAnswerFile.empty() || !win::ReadWholeFile(from.m_VoiceAnswerFile, &bytes)) {
        return false;
    }
    // The service gets the file's own name, never the folder it is in
    // (which carries the user's name).
    answer.file_name = mirel::FormFileBaseName(win::ToSystemPath(from.m_VoiceAnswerFile));
    answer.file_bytes = std::move(bytes);
    answer.mid = from.m_VoiceAnswerMid;
    answer.errq_id = from.m_VoiceAnswerErrqId;
    answer.vox_time = from.m_VoiceAnswerVoxTime;
    return true;
}

SoundUploadOutcome PostSpokenAnswer(const std::string& url, const SpokenAnswer& answer,
                                    const std::atomic<bool>* stop) {
    mirel::CurlHandle curl(curl_easy_init());
    if (!curl) {
        return Outcome(SoundUploadResult::kNoHandle);
    }
    CurlMime form = BuildForm(curl.get(), answer);
    mirel::CurlHeaderList headers;
    // An empty Expect header stops libcurl from sending Expect: 100-continue and waiting for the
    // server's go-ahead before the body.
    if (!form || !mirel::AppendHeader(headers, "Expect:")) {
        return Outcome(SoundUploadResult::kNoHandle);
    }
    std::string reply;
    mirel::ApplyCommonCurlOptions(curl.get());
    // The body is the student's voice: never in libcurl's trace.
    curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTotalSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &KeepReplyHead);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    // Without a stop flag the transfer runs until it completes or a timeout ends it.
    if (stop) {
        mirel::EndTransferWhenStopped(curl.get(), stop);
    }
    const CURLcode code = mirel::PerformTransfer(curl.get());
    const long status = mirel::ResponseStatus(curl.get());
    // A transfer aborted by a callback is reported as cancelled before the general error check,
    // which would otherwise call it unreachable.
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        return Outcome(SoundUploadResult::kCancelled, code, status);
    }
    if (code != CURLE_OK) {
        return Outcome(SoundUploadResult::kUnreachable, code, status);
    }
    // Only a 2xx status counts as sent; for example, 301 or 500 is refused even though the
    // transfer itself worked.
    if (status < 200 || status >= 300) {
        return Outcome(SoundUploadResult::kRefused, code, status);
    }
    return Outcome(SoundUploadResult::kSent, code, status);
}

SoundUploads::~SoundUploads() {
    // Set first so running posts, which were handed &stop_, can see it while the destructor waits.
    stop_ = true;
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The list is taken under the lock and joined outside it; each thread must be joined here
        // because it uses this.
        workers.swap(workers_);
    }
    for (Worker& worker : workers) {
        worker.thread.join();
    }
}

void SoundUploads::Start(std::string url, SpokenAnswer answer) {
    std::lock_guard<std::mutex> hold(lock_);
    // Threads that have ended are joined and removed first, so the list only holds running or
    // just-finished uploads.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->ended->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    // The flag is shared so both the thread and its list entry hold it; the thread sets it after
    // Finished returns.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, ended, url = std::move(url), answer = std::move(answer)] {
        Finished(PostSpokenAnswer(url, answer, &stop_));
        ended->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(ended)});
}

// Runs on the worker thread, so done_ is called from that thread, not from the caller of Start.
void SoundUploads::Finished(const SoundUploadOutcome& outcome) {
    if (outcome.result == SoundUploadResult::kSent) {
        LogInfo(GetLogger(L"MirelDesk"), L"spoken answer uploaded");
    } else {
        LogError(GetLogger(L"MirelDesk"), L"spoken answer not uploaded: %s",
                 DescribeSoundUpload(outcome).c_str());
    }
    if (done_) {
        done_(outcome);
    }
}

void UploadSoundsViaCurl(SoundUploads& uploads, const VoiceAnswer& from) {
    SpokenAnswer answer;
    if (!TakeSpokenAnswer(from, answer)) {
        LogError(GetLogger(L"MirelDesk"), L"spoken answer not uploaded: %s",
                 DescribeSoundUpload(Outcome(SoundUploadResult::kNoFile)).c_str());
        return;
    }
    // Returns at once; the outcome arrives later through Finished.
    uploads.Start(SoundUploadUrl(), std::move(answer));
}

std::pair<CefString, CefString> MakeContentTypeHeader(const CefString& value) {
    return {CefString("Content-Type"), value};
}

void UploadSoundsViaBrowser(CefRefPtr<CefBrowser> browser, const VoiceAnswer& from) {
    SpokenAnswer answer;
    // No browser or no readable file means no request and no log entry.
    if (!browser || !TakeSpokenAnswer(from, answer)) {
        return;
    }
    std::string file;
    mirel::Base64Encode(reinterpret_cast<const std::uint8_t*>(answer.file_bytes.data()),
                        answer.file_bytes.size(), file);
    // Unlike the libcurl path, the file goes as base64 text in the test field, and no file name is
    // sent.
    const std::string body = mirel::FormBody({{"mid", answer.mid},
                                              {"errqId", answer.errq_id},
                                              {"voxTime", answer.vox_time},
                                              {"test", file}});
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    CefRefPtr<CefPostData> data = CefPostData::Create();
    data->AddElement(element);
    CefRequest::HeaderMap headers;
    headers.insert(MakeContentTypeHeader("application/x-www-form-urlencoded"));
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->Set(SoundUploadUrl(), "POST", data, headers);
    browser->GetMainFrame()->LoadRequest(request);
}
