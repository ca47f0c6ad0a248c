#pragma once

#include <string>

namespace mirel {

// The service's base address ("http://" and the service host), without a
// trailing "/": the "service_root" setting, http://127.0.0.1 by default.
std::string ServiceRoot();

// The host of the FTP upload account, tested when the reachability test is
// given no host: the "upload_host" setting, by default the service's host.
std::string UploadHost();

}  // namespace mirel
