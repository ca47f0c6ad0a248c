/*
 * Keeps one process-wide log of every callback report, keyed by task id, and lets tests block
 * until a task has made a given number of ending reports. RecordReport is the callback NewTask
 * installs. It copies each callbackParam under the log's mutex and wakes WaitForEnds through the
 * condition variable. GrabletTest::SetUp makes the served and download folders and starts the
 * service. Start and StartStalled then build a task that downloads from that service.
 * ParseRequests turns the service's JSON list of requests back into raw bytes.
 */
#include "grablet/tests/grablet_fixture.h"

#include <json/json.h>
#include <sys/stat.h>

namespace grablet_test {

const char kCreateTaskFailed[] = "\xB4\xB4\xBD\xA8\xC8\xCE\xCE\xF1\xCA\xA7\xB0\xDC";
const char kDownloadFailed[] = "\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC";

ReportLog& ReportLog::Get() {
    // A function-local static is built on the first call and shared by every test of the process;
    // nothing here clears it, so tests keep their task ids apart.
    static ReportLog log;
    return log;
}

std::vector<Report> ReportLog::For(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts an empty list for an unknown id, and a copy is returned so the caller
    // reads it after the lock is released.
    return reports_[id];
}

bool ReportLog::WaitForEnds(int id, size_t count, Report* last) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Rebuilt on each call, because the predicate is rerun under the lock after every notify.
    auto ends = [&] {
        std::vector<Report> found;
        for (const Report& report : reports_[id]) {
            if (report.Ends()) {
                found.push_back(report);
            }
        }
        return found;
    };
    bool done =
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return ends().size() >= count; });
    if (done && last) {
        *last = ends()[count - 1];
    }
    return done;
}

bool ReportLog::Overlapped(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return overlapped_[id];
}

void RecordReport(callbackParam* param) {
    ReportLog& log = ReportLog::Get();
    {
        std::lock_guard<std::mutex> lock(log.mutex_);
        // Post-increment yields the earlier count, so a second callback of the same id arriving
        // before the first decrements marks the task as overlapped. The flag is never reset.
        if (log.inside_[param->id]++ > 0) {
            log.overlapped_[param->id] = true;
        }
    }
    // Widens the window in which a second report of the task would overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Copied inside the callback so the log never keeps param.
    Report copy{param->message, param->reserved1, param->reserved2, param->totalSize,
                param->percent, param->id,        param->speed,     param->extension};
    std::lock_guard<std::mutex> lock(log.mutex_);
    log.inside_[param->id]--;
    log.reports_[param->id].push_back(copy);
    // Wakes every waiter; each rechecks its own id.
    log.changed_.notify_all();
}

std::string CapturedRequest::Header(const std::string& name) const {
    auto found = headers.find(name);
    // "<absent>" tells a missing field apart from an empty value.
    return found == headers.end() ? "<absent>" : found->second;
}

namespace {

// The service's JSON escapes each byte above 0x7F of a request as a code
// point below 256; this gives the bytes back.
std::string Latin1Bytes(const std::string& utf8) {
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // A lone last byte is kept as it is.
        if (c < 0x80 || i + 1 >= utf8.size()) {
            bytes += static_cast<char>(c);
            continue;
        }
        auto next = static_cast<unsigned char>(utf8[++i]);
        // Two-byte UTF-8 back to one byte: for example, C3 A9 gives ((0xC3&0x1F)<<6)|(0xA9&0x3F) =
        // 0xE9.
        bytes += static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F));
    }
    return bytes;
}

}  // namespace

void GrabletTest::SetUp() {
    root_ = home_.Tmp() + "/served";
    folder_ = home_.Tmp() + "/downloads/";
    // mkdir fails when the folder already exists, and the assertion ends SetUp.
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
    service_ = mirel::test::ServeOnPort80(root_);
    ASSERT_TRUE(service_) << "no loopback address with a free port 80";
    host_ = service_->Host();
}

std::string GrabletTest::Url(const std::string& name) const {
    // No port in the URL, as the service listens on port 80.
    return "http://" + host_ + "/" + name;
}

void GrabletTest::Serve(const std::string& name, const std::string& bytes) {
    mirel::test::WriteFile(root_ + "/" + name, bytes);
}

std::unique_ptr<grbDownLoadManager> GrabletTest::NewTask(int id, const std::string& name,
                                                         bool empty_temp) {
    auto task = std::make_unique<grbDownLoadManager>();
    // The callback and id are set before any CreateDownLoadTask, so every report is recorded.
    task->SetCallBackFunction(RecordReport);
    task->SetId(id);
    if (empty_temp) {
        mirel::test::WriteFile(TempPath(name), "");
    }
    return task;
}

std::unique_ptr<grbDownLoadManager> GrabletTest::Start(int id, const std::string& name) {
    // A temporary file a test planted is kept; an empty one is made only when none exists.
    auto task = NewTask(id, name, !mirel::test::PathExists(TempPath(name)));
    task->CreateDownLoadTask(Url(name).c_str(), folder_.c_str(), name.c_str(), true);
    return task;
}

std::vector<CapturedRequest> ParseRequests(const std::string& text) {
    Json::Value list;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::vector<CapturedRequest> requests;
    if (!reader->parse(text.data(), text.data() + text.size(), &list, &errors)) {
        ADD_FAILURE() << "unreadable request list: " << errors;
        return requests;
    }
    for (const Json::Value& item : list) {
        CapturedRequest request;
        request.method = item["method"].asString();
        request.target = Latin1Bytes(item["path"].asString());
        // Headers come as [name, value] pairs; a repeated name keeps its last value.
        for (const Json::Value& pair : item["headers"]) {
            request.headers[pair[0].asString()] = Latin1Bytes(pair[1].asString());
        }
        requests.push_back(request);
    }
    return requests;
}

bool GrabletTest::WaitForReceiving(grbDownLoadManager& task) {
    // Polls getTaskStatus every 5 ms for up to 30 s.
    return WaitUntil([&] { return task.getTaskStatus(); });
}

std::unique_ptr<grbDownLoadManager> GrabletTest::StartStalled(int id, const std::string& name,
                                                              size_t stall_after,
                                                              double stall_seconds) {
    // For "race.bin", 500 and 2 this gives {"path": "/race.bin", "file": "race.bin",
    // "stall_after": 500, "stall_seconds": 2.000000, "times": 2}.
    if (!SetRule(R"({"path": "/)" + name + R"(", "file": ")" + name + R"(", "stall_after": )" +
                 std::to_string(stall_after) + R"(, "stall_seconds": )" +
                 std::to_string(stall_seconds) + R"(, "times": 2})")) {
        return nullptr;
    }
    auto task = Start(id, name);
    // When receiving never starts, the task is destroyed here.
    return WaitForReceiving(*task) ? std::move(task) : nullptr;
}

}  // namespace grablet_test
