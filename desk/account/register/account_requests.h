#pragma once

// The account windows' requests to the service, made on a job's thread:
// each blocks for its time-out and gives libcurl's result with the reply.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desk/account/register/account_jobs.h"
#include "desk/core/net/multipart.h"

// What a secret holder wipes when it goes.
void WipeSecret(std::string& text);
void WipeSecret(std::vector<mirel::HttpFormField>& fields);
// Secret holders alive in the process (none outlives its request).
int SecretsAlive();
void CountSecret(int change);

// A request's secret: the password's cipher text, or the form body or
// fields that carry it. Held once and shared (never copied) by the window
// and the job that sends it; wiped when the last of them lets go.
template <typename Value>
class Secret {
public:
    explicit Secret(Value value) : value_(std::move(value)) { CountSecret(1); }
    ~Secret() {
        WipeSecret(value_);
        CountSecret(-1);
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const Value& get() const { return value_; }

private:
    Value value_;
};

template <typename Value>
std::shared_ptr<const Secret<Value>> ShareSecret(Value value) {
    return std::make_shared<const Secret<Value>>(std::move(value));
}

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
