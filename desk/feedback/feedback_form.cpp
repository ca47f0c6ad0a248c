#include "desk/feedback/feedback_form.h"

#include <json/value.h>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"
#include "common/net/file_naming.h"
#include "common/net/service_reply.h"
#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"

namespace {

using mirel::JsonToIntegerText;
using mirel::JsonToString;

mirel::HttpFormField Text(const char* name, const std::wstring& value) {
    return {mirel::kFormFieldText, name, WideToUtf8(value), ""};
}

std::wstring ValidOnly(const std::wstring& text, int state) {
    return state == kFieldValid ? text : std::wstring();
}

// The number 0 or the text "0"; any other value, a number past 64 bits
// among them, is no success.
bool IsZero(const Json::Value& status) {
    return JsonToIntegerText(status) == "0" || JsonToString(status) == "0";
}

}  // namespace

bool IsValidQq(const std::wstring& text) {
    return mirel::RegexMatch(text, LR"(^\d{5,11}$)");
}

bool IsValidPhone(const std::wstring& text) {
    return mirel::RegexMatch(text, LR"(^((\+86)|(86))?(1)\d{10}$)");
}

bool IsValidEmail(const std::wstring& text) {
    return mirel::RegexMatch(
        text,
        LR"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
}

std::vector<mirel::HttpFormField> BuildFeedbackFields(const FeedbackForm& form,
                                                      const std::wstring& client_version,
                                                      const std::wstring& os_version) {
    std::vector<mirel::HttpFormField> fields = {
        Text("content", form.suggestion),
        Text("qq", ValidOnly(form.qq, form.qq_state)),
        Text("phone", ValidOnly(form.phone, form.phone_state)),
        Text("email", ValidOnly(form.email, form.email_state)),
        // The service takes the client's version as "osVersion" and the
        // system's as "apkVersion".
        Text("osVersion", client_version),
        Text("apkVersion", os_version),
        Text("apkType", L"1"),
    };
    if (!form.picture_path.empty()) {
        fields.push_back({mirel::kFormFieldFile, "imageFile", WideToUtf8(form.picture_name),
                          WideToUtf8(form.picture_path)});
    }
    return fields;
}

std::wstring FeedbackUrl() {
    return Utf8ToWide(mirel::ServiceRoot() + "/service/grzx/feedback/addFeedbackForPc");
}

bool IsFeedbackAccepted(int post_result, const std::string& reply) {
    // A page of HTML is an error page of some server on the way, whatever
    // it holds.
    if (post_result != 0 || reply.find("<html>") != std::string::npos) {
        return false;
    }
    if (mirel::ServiceAnswer(reply) == "0") {
        return true;
    }
    // The service's own form: an object whose "status" is 0, with its
    // message beside it; read to the end of the object, as every reply is (a
    // script language's notice after it is let be).
    mirel::JsonRules rules;
    rules.maxBytes = mirel::kMaxJsonRecordBytes;
    Json::Value root;
    if (mirel::ReadJson(reply, root, rules) != mirel::JsonStatus::kRead) {
        return false;
    }
    const Json::Value* status = mirel::JsonFind(root, "status");
    return status && IsZero(*status);
}
