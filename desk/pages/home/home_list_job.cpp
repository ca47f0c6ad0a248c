#include "desk/pages/home/home_list_job.h"

#include <memory>
#include <vector>

#include "common/logger/logger.h"
#include "common/net/curl_handle.h"
#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "common/sysutil/text_conversion.h"
#include "desk/pages/home/home_list_parser.h"
#include "desk/pages/service_picture.h"
#include "platform/win/files.h"

namespace {

std::string ListUrl(const char* path, int area_id) {
    return mirel::ServiceRoot() + path + std::to_string(area_id == 0 ? 1 : area_id);
}

// The reply's text, empty when the request failed or was stopped.
std::string FetchList(const std::string& url, const WorkerSet::Stop& stop) {
    mirel::CurlHandle curl(curl_easy_init());
    if (!curl) {
        return {};
    }
    mirel::EndTransferWhenStopped(curl.get(), &stop.requested);
    std::string reply;
    if (mirel::HttpGet(url, reply, curl.release()) != CURLE_OK) {
        return {};
    }
    return reply;
}

// The photo's local file once downloaded (or kept from before); empty when
// there is no picture to show.
std::wstring FetchPhoto(const std::wstring& photo_path, const WorkerSet::Stop& stop) {
    const std::string service_path = WideToUtf8(photo_path);
    const std::string url = mirel::ServicePictureUrl(service_path);
    const std::wstring file = mirel::ServicePictureFile(kTeacherPhotoKind, service_path);
    if (url.empty() || file.empty()) {
        return {};
    }
    mirel::DownloadServicePicture(url, file, 10, 20, &stop.requested);
    return mirel::IsShowablePicture(file) ? file : std::wstring();
}

// Posts the records in order, each made ready first (a teacher's photo),
// until a stop is asked for or the list is full.
template <typename Record, typename Prepare>
std::size_t PostRecords(const HomeListJob& job, win::UINT message, std::vector<Record>& records,
                        const WorkerSet::Stop& stop, Prepare prepare) {
    if (records.size() > kMaxHomeListItems) {
        LogWarn(GetLogger(L"MirelDesk"),
                L"MainFrame.ParseRecommendLists: %zu %ls in the reply, "
                L"the first %zu shown",
                records.size(), job.kind == kTeacherList ? L"teachers" : L"schools",
                kMaxHomeListItems);
    }
    std::size_t posted = 0;
    for (Record& record : records) {
        if (posted == kMaxHomeListItems || stop.requested.load()) {
            break;
        }
        prepare(record);
        record.load = job.load;
        if (stop.requested.load() ||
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

std::size_t RunHomeListJob(const HomeListJob& job, const WorkerSet::Stop& stop) {
    const std::string reply = FetchList(job.url, stop);
    if (stop.requested.load()) {
        return 0;
    }
    if (job.kind == kTeacherList) {
        std::vector<RecommendedTeacher> teachers;
        if (!ParseTeacherList(reply, teachers)) {
            return 0;
        }
        return PostRecords(job, WM_MRDK_ADD_TEACHER_ITEM, teachers, stop,
                           [&stop](RecommendedTeacher& teacher) {
                               teacher.localPhoto = FetchPhoto(teacher.photoPath, stop);
                           });
    }
    std::vector<RecommendedSchool> schools;
    if (!ParseSchoolList(reply, schools)) {
        return 0;
    }
    return PostRecords(job, WM_MRDK_ADD_SCHOOL_ITEM, schools, stop, [](RecommendedSchool&) {});
}
