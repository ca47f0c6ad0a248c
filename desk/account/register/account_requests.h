#pragma once

// The account windows' requests to the service, made on a job's thread:
// each blocks for its time-out and gives libcurl's result with the reply.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/net/multipart.h"
#include "desk/account/register/account_jobs.h"

// What a secret holder wipes when it goes.
void WipeSecret(std::string& text);
void WipeSecret(std::vector<mirel::HttpFormField>& fields);

// A request's secret: the password's cipher text, or the form body or
// fields that carry it. Held once and shared (never copied) by the window
// and the job that sends it; wiped when the last of them lets go. It
// counts itself in its maker's tally while it lives.
template <typename Value>
class Secret {
public:
    Secret(std::shared_ptr<std::atomic<int>> tally, Value value)
        : tally_(std::move(tally)), value_(std::move(value)) {
        ++*tally_;
    }
    ~Secret() {
        WipeSecret(value_);
        --*tally_;
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const Value& get() const { return value_; }

private:
    std::shared_ptr<std::atomic<int>> tally_;
    Value value_;
};

// The secrets one window made, and how many of them are still held (none
// outlives its request). A job may hold one after its window has gone, on
// its own thread: the tally goes with the last holder.
class Secrets {
public:
    template <typename Value>
    std::shared_ptr<const Secret<Value>> Share(Value value) const {
        return std::make_shared<const Secret<Value>>(tally_, std::move(value));
    }
    int Alive() const { return tally_->load(); }

private:
    std::shared_ptr<std::atomic<int>> tally_ = std::make_shared<std::atomic<int>>(0);
};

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
