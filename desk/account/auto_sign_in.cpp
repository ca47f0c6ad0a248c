/*
 * Runs the saved-session sign-in on a detached thread and waits for it with a deadline. The caller
 * and the thread share one SignInState through shared_ptr. The thread stores its record under the
 * mutex, and only while the caller has not given up. The caller sets abandoned under the same
 * mutex when its wait ends. Each result is therefore either taken whole or dropped.
 */
#include "desk/account/auto_sign_in.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared by start-up and the sign-in thread; whichever lets go last frees it.
struct SignInState {
    std::mutex mutex;
    std::condition_variable finished_cv;
    bool finished = false;
    bool abandoned = false;
    SessionUserRecord result;
};

}  // namespace

SessionUserRecord RunAutomaticSignIn(const AutoSignInCalls& calls, std::chrono::milliseconds wait,
                                     bool* thread_started) {
    if (thread_started) {
        *thread_started = false;
    }
    // A missing call or an empty key returns an empty record without starting a thread.
    if (!calls.readSavedSessionKey || !calls.getUserInfo || calls.readSavedSessionKey().empty()) {
        return SessionUserRecord();
    }
    auto state = std::make_shared<SignInState>();
    // The thread captures a plain function pointer by value, so it does not refer to calls after
    // this function returns.
    unsigned (*request)(SessionUserRecord*) = calls.getUserInfo;
    try {
        std::thread([state, request] {
            SessionUserRecord record;
            request(&record);
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->abandoned) {
                return;  // start-up went on without it
            }
            state->result = std::move(record);
            state->finished = true;
            state->finished_cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return SessionUserRecord();
    }
    if (thread_started) {
        *thread_started = true;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    state->finished_cv.wait_for(lock, wait, [&] { return state->finished; });
    // This is set whether or not the thread finished, so a thread that ends later drops its record
    // instead of writing into state.
    state->abandoned = true;
    return state->finished ? state->result : SessionUserRecord();
}
