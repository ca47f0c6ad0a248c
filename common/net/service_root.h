#pragma once

#include <string>

namespace mirel {

// The service's version file, after the service root.
inline constexpr char kVersionFilePath[] = "/source/upgrade/client/clientversion.ini";

// The service's base address ("http://" and the service host), without a
// trailing "/": the "service_root" setting, http://127.0.0.1 by default.
std::string ServiceRoot();

// Empty when a service root is "http://" or "https://", a host and an
// optional port (1 to 65535) and nothing more; otherwise why it is not.
// The pages of the sections are this root followed by a path, so anything
// else (a script or file address, a path, a user) is no service.
std::string ServiceRootProblem(const std::string& root);

// The product's web site, its home page: what "our web site" opens and the
// provider sign-in's pop-ups lead to. The "product_site" setting; without a
// site of its own, the service root followed by "/".
std::string ProductSite();

inline constexpr int kFtpPort = 21;

// The host of the FTP upload account ("host[:port]"), tested when the
// reachability test is given no host: the "upload_host" setting, by default
// the service's host on port 21. Empty when the service root is no web
// address, or the setting is no "host[:port]" as ParseHostPort reads it.
std::string UploadHost();

}  // namespace mirel
