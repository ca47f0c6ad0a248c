#include "grablet/grbDownLoad.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>

#include "grablet/codepage.h"
#include "grablet/grbSocket.h"
#include "grablet/http_request.h"
#include "grablet/url.h"

namespace {

// GBK text: 创建任务失败
const char kCreateTaskFailed[] = "\xB4\xB4\xBD\xA8\xC8\xCE\xCE\xF1\xCA\xA7\xB0\xDC";
// GBK text: 下载失败
const char kDownloadFailed[] = "\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC";

constexpr size_t kMaxUrlLength = 1023;
// The local path and its ".temp" form must fit the callers' 255-byte fields.
constexpr size_t kMaxLocalPathLength = 250;
// One receive call takes up to this much: few enough calls for a fast
// download to cost little, yet a receive returns with whatever has arrived,
// so reports and stops are not held up. Both copies of a block (from the
// socket, into the file) stay within the processor's cache.
constexpr size_t kBlockSize = 64 * 1024;

int Percent(int64_t present, uint32_t total) {
    return static_cast<int>(static_cast<double>(static_cast<uint32_t>(present)) / total * 100.0);
}

// A stopped run reports nothing, unless it was already past the point where
// a stop could hold it (even_if_stopped).
void Report(const DownLoadThreadParam& run, const char* message, uint32_t total, int percent,
            int speed, const std::string& extension, bool even_if_stopped = false) {
    if (!run.HasCallback() || (!even_if_stopped && run.control->Stopped())) {
        return;
    }
    callbackParam param;
    param.message = message;
    param.totalSize = total;
    param.percent = percent;
    param.id = run.id;
    param.speed = speed;
    param.extension = extension;
    if (run.context_callback) {
        run.context_callback(&param, run.context);
    } else {
        run.callback(&param);
    }
}

// Decides how the reply to the ranged request continues the temporary
// file; false when its bytes would not fit onto what the file holds.
bool AcceptRangedReply(const grablet::ResponseHeader& header, int32_t length,
                       ReceiveThreadParam* record) {
    const int64_t total = record->total_size;
    if (header.status == 206) {
        // Without a Content-Range the body's place in the file is unknown;
        // a range of a file of another size is not the rest of this one.
        if (header.has_content_range) {
            if (header.range_start != record->resume_offset || header.range_end != total - 1 ||
                (header.range_total >= 0 && header.range_total != total)) {
                return false;
            }
        } else if (record->resume_offset > 0) {
            return false;
        }
        return length == total - record->resume_offset;
    }
    // 200: the server ignored the range and sends the whole file, which
    // replaces what the temporary file holds.
    if (static_cast<uint32_t>(length) != record->total_size) {
        return false;
    }
    if (record->resume_offset > 0) {
        FILE* file = record->file.get();
        if (std::fflush(file) != 0 || ftruncate(fileno(file), 0) != 0) {
            return false;
        }
        record->resume_offset = 0;
    }
    return true;
}

}  // namespace

std::shared_ptr<RunControl> grbDownLoad::BeginRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    run_flag_ = true;
    current_ = std::make_shared<RunControl>();
    return current_;
}

bool grbDownLoad::RunActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ && current_->Active();
}

bool grbDownLoad::PauseRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ && current_->Stop(false) == RunControl::StopResult::kStoppedReceiving;
}

void grbDownLoad::KillSettingUpRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) {
        current_->Stop(true);
    }
}

void grbDownLoad::CancelRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    run_flag_ = false;
    if (current_) {
        current_->Stop(false);
    }
}

bool grbDownLoad::Status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ && current_->Receiving();
}

std::string grbDownLoad::RememberedValidator(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path == validator_path_ ? validator_ : std::string();
}

void grbDownLoad::RememberValidator(const std::string& path, const std::string& validator) {
    std::lock_guard<std::mutex> lock(mutex_);
    validator_path_ = path;
    validator_ = validator;
}

void grbDownLoad::ReportSetUpFailure(const DownLoadThreadParam& run, const std::string& extension) {
    run.control->End();
    Report(run, kCreateTaskFailed, total_size_, 100, 0, extension);
}

void grbDownLoad::DownLoadDirect(const DownLoadThreadParam& run) {
    const std::string no_extension;
    if (run.host.empty() || run.url.size() > kMaxUrlLength ||
        grablet::HasControlCharacters(run.url)) {
        ReportSetUpFailure(run, no_extension);
        return;
    }
    std::string probe_validator;
    {
        grbSocket probe(run.control);
        if (!probe.ConnectTcp(run.host, run.port)) {
            ReportSetUpFailure(run, no_extension);
            return;
        }
        grablet::ResponseHeader header;
        const int32_t probed = grablet::SendGetRequest(
            probe, 0, run.url, grablet::HostField(run.host, run.port), run.base_url, "", &header);
        // A probe cut short by a stop found out nothing.
        if (run.control->Stopped()) {
            return;
        }
        total_size_ = static_cast<uint32_t>(probed);
        probe_validator = grablet::RangeValidator(header);
    }
    const std::string extension = "." + grablet::GetFileExtension(run.local_path);
    // The run never writes past the declared size, so refusing a declared
    // size past the bound bounds what reaches the disk.
    if (run.max_bytes != 0 && total_size_ > run.max_bytes) {
        ReportSetUpFailure(run, extension);
        return;
    }
    if (DownLoadRange(run, extension, probe_validator) == Outcome::kFailed) {
        ReportSetUpFailure(run, extension);
    }
}

grbDownLoad::Outcome grbDownLoad::DownLoadRange(const DownLoadThreadParam& run,
                                                const std::string& extension,
                                                const std::string& probe_validator) {
    grbSocket connection(run.control);
    if (!connection.ConnectTcp(run.host, run.port)) {
        return Outcome::kFailed;
    }
    ReceiveThreadParam record;
    record.total_size = total_size_;
    record.extension = extension;
    record.socket = &connection;
    if (run.local_path.size() > kMaxLocalPathLength ||
        !grablet::GbkToUtf8(run.local_path, &record.final_path)) {
        return Outcome::kFailed;
    }
    record.temporary_path = record.final_path + ".temp";
    record.resume_offset = file_.GetFileSize(record.temporary_path);
    // An existing file is never replaced; a temporary file that already
    // holds the whole size (or a size that is unknown) is left for the user.
    if (file_.ExistsAsFile(record.final_path) || record.resume_offset >= record.total_size) {
        return Outcome::kFailed;
    }
    // What was opened counts, not what the name showed a moment before.
    CreatedFile created;
    record.file = OpenTemporaryFile(record.temporary_path, &record.resume_offset, &created);
    // Until it receives, the run may still end here: a file it made goes
    // with it, once closed.
    struct RemoveUnlessReceiving {
        ReceiveThreadParam& record;
        const CreatedFile& created;
        bool receiving = false;
        ~RemoveUnlessReceiving() {
            if (!receiving && created.created) {
                record.file.reset();
                RemoveCreatedFile(record.temporary_path, created);
            }
        }
    } cleanup{record, created};
    if (!record.file || record.resume_offset >= record.total_size) {
        return Outcome::kFailed;
    }
    // The bytes already held continue only the file version they came from:
    // with If-Range, a server whose file has changed since sends the whole
    // new file, and the run starts over. A task that never learnt their
    // version (its earlier runs were in another process) takes the probe's,
    // which still keeps out a change between the two requests.
    std::string if_range;
    if (record.resume_offset > 0) {
        if_range = RememberedValidator(record.temporary_path);
        if (if_range.empty()) {
            if_range = probe_validator;
        }
    }
    grablet::ResponseHeader header;
    int32_t length = grablet::SendGetRequest(connection, record.resume_offset, run.url,
                                             grablet::HostField(run.host, run.port), run.base_url,
                                             if_range, &header);
    if (length <= 0 || !AcceptRangedReply(header, length, &record) ||
        fseeko(record.file.get(), record.resume_offset, SEEK_SET) != 0) {
        return Outcome::kFailed;
    }
    const std::string reply_validator = grablet::RangeValidator(header);
    RememberValidator(record.temporary_path,
                      reply_validator.empty() ? probe_validator : reply_validator);
    record.block.reset(new (std::nothrow) char[kBlockSize]);
    if (!record.block) {
        return Outcome::kFailed;
    }
    if (!run_flag_ || !run.control->SetReceiving()) {
        return Outcome::kStopped;
    }
    cleanup.receiving = true;
    std::thread receiver;
    try {
        receiver = std::thread(&grbDownLoad::ReceiveThreadProc, this, std::cref(run), &record);
    } catch (const std::system_error&) {
        return Outcome::kFailed;
    }
    receiver.join();
    return Outcome::kReceived;
}

void grbDownLoad::ReceiveThreadProc(const DownLoadThreadParam& run, ReceiveThreadParam* record) {
    using std::chrono::seconds;
    using std::chrono::steady_clock;
    const uint32_t total = record->total_size;
    const int64_t remaining = static_cast<int64_t>(total) - record->resume_offset;
    int64_t received = 0;
    int64_t since_report = 0;
    steady_clock::time_point next_report = steady_clock::now() + seconds(1);
    char* const block = record->block.get();
    auto percent = [&] { return Percent(record->resume_offset + received, total); };
    auto report_progress = [&] {
        Report(run, "", total, percent(), static_cast<int>(since_report >> 10), record->extension);
        since_report = 0;
        next_report = steady_clock::now() + seconds(1);
    };

    while (received < remaining) {
        if (run.control->Stopped()) {
            return;
        }
        // Bytes of a burst that a stall follows are told once, when their
        // second is up, so the caller shows them; the silence itself tells
        // nothing. The receive's own time-out still bounds the silence.
        if (run.HasCallback() && since_report > 0 && !record->socket->ReadableBefore(next_report)) {
            report_progress();
        }
        // Never more than the file still misses, whatever the server sends.
        const size_t wanted = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(kBlockSize), remaining - received));
        const ssize_t n = record->socket->Receive(block, wanted);
        if (run.control->Stopped()) {
            return;
        }
        const bool written = n > 0 && std::fwrite(block, 1, static_cast<size_t>(n),
                                                  record->file.get()) == static_cast<size_t>(n);
        if (!written) {
            // Closed first, so the temporary file holds every byte written
            // when the caller hears of the failure: a resume continues from
            // them, also once a full disk has room again.
            CloseFile(record->file);
            record->socket->Close();
            run.control->End();
            Report(run, kDownloadFailed, total, percent(), static_cast<int>(since_report >> 10),
                   record->extension);
            return;
        }
        received += n;
        since_report += n;
        // The block that completes the file is told by the completion report
        // alone: a progress report of 100 would read as the end before the
        // file has its final name.
        if (run.HasCallback() && received < remaining && steady_clock::now() >= next_report) {
            report_progress();
        }
    }

    // Every byte is here: a stop that arrives now no longer holds the run,
    // else the temporary file would keep the whole file and never finish.
    run.control->End();
    const bool closed = CloseFile(record->file);
    record->socket->Close();
    if (!closed || !MoveToFinalName(record->temporary_path, record->final_path)) {
        Report(run, kDownloadFailed, total, percent(), static_cast<int>(since_report >> 10),
               record->extension, true);
        return;
    }
    Report(run, "", total, 100, 0, record->extension, true);
}
