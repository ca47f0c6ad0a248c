/*
 * Builds service addresses on the service root and makes blocking GET, form POST and multipart
 * POST requests. Each one returns a JobResult holding the request's code and the reply text. The
 * wipe helpers clear a string, or every field's value, for the Secret holders. The member sign-in
 * wipes its form body before it returns.
 */
#include "desk/account/register/account_requests.h"

#include <curl/curl.h>

#include "common/crypto/secure_wipe.h"
#include "common/net/http_request.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"

void WipeSecret(std::string& text) {
    mirel::SecureWipe(text);
}

void WipeSecret(std::vector<mirel::HttpFormField>& fields) {
    for (mirel::HttpFormField& field : fields) {
        mirel::SecureWipe(field.value);
    }
}

std::string ServiceUrl(const std::string& path_and_query) {
    return mirel::ServiceRoot() + path_and_query;
}

bool IsServiceReachable() {
    return mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str());
}

JobResult GetServiceText(const std::string& url) {
    JobResult result;
    // Each request gets a fresh easy handle, so jobs on different threads do not share one.
    result.code = mirel::HttpGet(url, result.reply, curl_easy_init());
    return result;
}

JobResult PostServiceForm(const std::string& url, const std::string& body) {
    JobResult result;
    result.code = mirel::HttpPost(url, body, result.reply, curl_easy_init());
    return result;
}

JobResult PostServiceFields(const std::string& url,
                            const std::vector<mirel::HttpFormField>& fields) {
    JobResult result;
    mirel::CHttpHelper helper;
    // The address is converted to wide text for CHttpHelper, and the field count is narrowed to
    // int.
    result.code = helper.PostMultipart(Utf8ToWide(url), fields.data(),
                                       static_cast<int>(fields.size()), result.reply);
    return result;
}

JobResult RequestMemberSignIn(const std::string& name, const std::string& cipher_hex) {
    std::string body = mirel::FormBody({{"loginName", name}, {"password", cipher_hex}});
    // The guard wipes the body that holds the cipher text when this function returns, after the
    // post has used it.
    const mirel::ScopedWipe wipe_body(body);
    return PostServiceForm(ServiceUrl("/service/user/member/pclogin"), body);
}
