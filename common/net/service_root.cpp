#include "common/net/service_root.h"

#include "common/net/reachability.h"
#include "platform/win/settings.h"
#include "weburl/web_url.h"

namespace mirel {

std::string ServiceRoot() {
    std::string root = GetSetting("service_root", "http://127.0.0.1");
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

std::string ServiceRootProblem(const std::string& root) {
    WebAddress address;
    if (!ParseWebAddress(root, address)) {
        return "is not an http:// or https:// address of a host with a port from 1 to 65535";
    }
    if (!address.rest.empty()) {
        return "holds more than a host and a port";
    }
    return {};
}

std::string ProductSite() {
    return GetSetting("product_site", ServiceRoot() + "/");
}

std::string UploadHost() {
    std::string host = GetSetting("upload_host", "");
    if (!host.empty()) {
        // The reachability test reads the setting as a host and a port; the
        // upload's own address must not reach another host ("a\\@b").
        std::string name;
        int port = 0;
        return ParseHostPort(host, name, port) ? host : std::string();
    }
    // The service's web port is no FTP port: only its host carries over.
    WebOrigin service;
    if (!ParseWebOrigin(ServiceRoot(), service)) {
        return {};
    }
    service.port = kFtpPort;
    return AuthorityText(service);
}

}  // namespace mirel
