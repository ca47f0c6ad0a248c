#include "desk/pages/home/home_list_job.h"

#include <memory>
#include <vector>

#include "common/logger/logger.h"
#include "common/net/curl_handle.h"
#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/pages/home/home_list_parser.h"
#include "desk/pages/service_picture.h"
#include "platform/win/files.h"

namespace {

std::string ListUrl(const char* path, int area_id) {
    return mirel::ServiceRoot() + path + std::to_string(area_id == 0 ? 1 : area_id);
}

struct CappedReply {
    std::string text;
    HomeListExtent extent;
    bool read = false;  // the text holds all that the parse reads
    bool cut = false;   // the text stopped at kMaxHomeListReplyBytes before that
};

// Appends to the CappedReply until it holds all that the parse reads, or up
// to kMaxHomeListReplyBytes; then ends the transfer.
size_t AppendCapped(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<CappedReply*>(user);
    const size_t bytes = size * count;
    const size_t room = kMaxHomeListReplyBytes - reply->text.size();
    const size_t kept = bytes > room ? room : bytes;
    reply->text.append(data, kept);
    reply->read = reply->extent.Feed(data, kept);
    reply->cut = !reply->read && bytes > room;
    return reply->read || reply->cut ? 0 : bytes;
}

// The reply's text, as much of it as the parse reads and at most
// kMaxHomeListReplyBytes; empty when the request failed or was stopped.
CappedReply FetchList(const std::string& url, const std::atomic<bool>& stop) {
    mirel::CurlHandle curl(mirel::NewEasyHandle(&stop));
    if (!curl) {
        return {};
    }
    CURL* handle = curl.get();
    mirel::ApplyCommonCurlOptions(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendCapped);
    CappedReply reply;
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    mirel::SetRequestTimeouts(handle, 10, 10);
    const CURLcode result = mirel::PerformTransfer(handle);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && (reply.read || reply.cut))) {
        return {};
    }
    return reply;
}

// The photo's local file once downloaded (or kept from before); empty when
// there is no picture to show.
std::wstring FetchPhoto(const std::wstring& photo_path, const std::atomic<bool>& stop) {
    const std::string service_path = WideToUtf8(photo_path);
    const std::string url = mirel::ServicePictureUrl(service_path);
    const std::wstring file = mirel::ServicePictureFile(kTeacherPhotoKind, service_path);
    if (url.empty() || file.empty()) {
        return {};
    }
    mirel::DownloadServicePicture(url, file, 10, 20, &stop);
    return mirel::IsShowablePicture(file) ? file : std::wstring();
}

// Posts the records in order, each made ready first (a teacher's photo),
// until a stop is asked for. `more`: the reply went on past them.
template <typename Record, typename Prepare>
std::size_t PostRecords(const HomeListJob& job, win::UINT message, std::vector<Record>& records,
                        bool more, const std::atomic<bool>& stop, Prepare prepare) {
    if (more) {
        LogWarn(GetLogger(L"MirelDesk"),
                L"MainFrame.ParseRecommendLists: more %ls in the reply, the first %zu shown",
                job.kind == kTeacherList ? L"teachers" : L"schools", records.size());
    }
    std::size_t posted = 0;
    for (Record& record : records) {
        if (stop.load()) {
            break;
        }
        prepare(record);
        record.load = job.load;
        if (stop.load() ||
            !PostPayload(job.window, message, std::make_unique<Record>(std::move(record)))) {
            break;
        }
        ++posted;
    }
    return posted;
}

}  // namespace

std::string TeacherListUrl(int area_id) {
    return ListUrl("/service/msct/home/qTeacherList?proid=", area_id);
}

std::string SchoolListUrl(int area_id) {
    return ListUrl("/service/mxhj/mxhj/homeInitalschool?areaId=", area_id);
}

std::size_t RunHomeListJob(const HomeListJob& job, const std::atomic<bool>& stop) {
    const CappedReply reply = FetchList(job.url, stop);
    if (stop.load()) {
        return 0;
    }
    if (job.kind == kTeacherList) {
        std::vector<RecommendedTeacher> teachers;
        bool more = false;
        if (!ParseTeacherList(reply.text, teachers, kMaxHomeListItems, &more, reply.cut)) {
            return 0;
        }
        return PostRecords(job, WM_MRDK_ADD_TEACHER_ITEM, teachers, more, stop,
                           [&stop](RecommendedTeacher& teacher) {
                               teacher.localPhoto = FetchPhoto(teacher.photoPath, stop);
                           });
    }
    std::vector<RecommendedSchool> schools;
    bool more = false;
    if (!ParseSchoolList(reply.text, schools, kMaxHomeListItems, &more, reply.cut)) {
        return 0;
    }
    return PostRecords(job, WM_MRDK_ADD_SCHOOL_ITEM, schools, more, stop,
                       [](RecommendedSchool&) {});
}
