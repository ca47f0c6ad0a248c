/*
 * Keeps posted-message payloads in one process-wide map under random nonzero keys, with a mutex so
 * any thread can Keep or Release. Each entry owns its payload through the given deleter until
 * Release hands it back.
 */
#include "desk/core/posted/posted_payload.h"

#include <map>
#include <mutex>
#include <random>

namespace posted_payload {

namespace {

struct Kept {
    // Checked on Release, so a key never yields its payload as another type.
    std::type_index type;
    std::unique_ptr<void, Deleter> payload;
};

struct Store {
    std::mutex mutex;
    std::map<win::WPARAM, Kept> kept;
    // Seeded once from random_device, so keys differ from run to run.
    std::mt19937_64 keys{std::random_device{}()};
};

// Lives as long as the process: payloads never taken (the window went
// first) are freed at its end.
Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

win::WPARAM Keep(void* payload, std::type_index type, Deleter destroy) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    win::WPARAM key = 0;
    do {
        key = static_cast<win::WPARAM>(store.keys());
    } while (key == 0 || store.kept.count(key) != 0);
    store.kept.emplace(key, Kept{type, std::unique_ptr<void, Deleter>(payload, destroy)});
    return key;
}

void* Release(win::WPARAM key, std::type_index type) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto found = store.kept.find(key);
    // A wrong type leaves the entry in place for the right taker.
    if (found == store.kept.end() || found->second.type != type) {
        return nullptr;
    }
    // Released before the erase, so erasing does not run the deleter; the caller now owns it.
    void* payload = found->second.payload.release();
    store.kept.erase(found);
    return payload;
}

std::size_t Waiting() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.kept.size();
}

}  // namespace posted_payload
