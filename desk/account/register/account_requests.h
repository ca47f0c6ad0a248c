#pragma once

// The account windows' requests to the service, made on a job's thread:
// each blocks for its time-out and gives libcurl's result with the reply.

#include <string>
#include <vector>

#include "desk/account/register/account_jobs.h"
#include "desk/app/net/multipart.h"

// The code of a job that found the service's host unreachable and sent
// nothing.
inline constexpr int kUnreachable = -100;

// The service root followed by the path (and query).
std::string ServiceUrl(const std::string& path_and_query);

// True when the service's host accepts connections.
bool IsServiceReachable();

// A GET of the address (UTF-8).
JobResult GetServiceText(const std::string& url);
// A POST of a form body.
JobResult PostServiceForm(const std::string& url, const std::string& body);
// The member sign-in with the name and the password's cipher text.
JobResult RequestMemberSignIn(const std::string& name, const std::string& cipher_hex);
// A multipart form post.
JobResult PostServiceFields(const std::string& url,
                            const std::vector<mirel::HttpFormField>& fields);
