/*
 * Keeps all streams in one process-wide table guarded by a single mutex. Open streams are held by
 * handle; closed streams that still await their Info header are capped at four, with the oldest
 * dropped first. Handles come from a counter starting at 1 and are not reused. Lookups hand out
 * shared pointers, so a caller keeps its Stream alive after the entry is removed.
 */
#include "platform/lame_enc/stream_table.h"

#include <algorithm>
#include <deque>
#include <map>

namespace lame_enc {

namespace {

// Closed streams waiting for their Info header. A caller that never asks for
// it leaves at most this many behind.
constexpr size_t kKeptClosedStreams = 4;

struct Table {
    std::mutex mutex;
    std::map<HBE_STREAM, std::shared_ptr<Stream>> open;
    std::map<HBE_STREAM, std::shared_ptr<Stream>> closed;
    // Holds exactly the keys of closed, in closing order; each function that changes one also
    // changes the other under the mutex.
    std::deque<HBE_STREAM> closed_order;  // oldest first
    HBE_STREAM next = 1;
};

// A function-local static is built on first use, and C++11 runs that construction once even with
// concurrent callers.
Table& TheTable() {
    static Table table;
    return table;
}

// Moves the entry out and erases it, or returns null when the handle is absent; every caller holds
// the table's mutex.
std::shared_ptr<Stream> Take(std::map<HBE_STREAM, std::shared_ptr<Stream>>& streams,
                             HBE_STREAM handle) {
    auto it = streams.find(handle);
    if (it == streams.end()) {
        return nullptr;
    }
    std::shared_ptr<Stream> stream = std::move(it->second);
    streams.erase(it);
    return stream;
}

}  // namespace

HBE_STREAM AddStream(std::unique_ptr<Stream> stream) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.next == 0) {
        return 0;  // 2^64 streams: never in practice, but never a reused handle
    }
    const HBE_STREAM handle = table.next++;
    table.open.emplace(handle, std::move(stream));
    return handle;
}

std::shared_ptr<Stream> FindOpenStream(HBE_STREAM handle) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.open.find(handle);
    return it == table.open.end() ? nullptr : it->second;
}

bool CloseStream(HBE_STREAM handle) {
    Table& table = TheTable();
    std::shared_ptr<Stream> dropped;  // freed outside the lock
    std::lock_guard<std::mutex> lock(table.mutex);
    std::shared_ptr<Stream> stream = Take(table.open, handle);
    if (!stream) {
        return false;
    }
    // A stream that does not want the tag, or was not flushed, is dropped at once.
    if (!stream->wants_info_tag || !stream->flushed) {
        return true;
    }
    table.closed.emplace(handle, std::move(stream));
    table.closed_order.push_back(handle);
    // With four streams already kept, closing a fifth drops the oldest.
    if (table.closed_order.size() > kKeptClosedStreams) {
        dropped = Take(table.closed, table.closed_order.front());
        table.closed_order.pop_front();
    }
    return true;
}

std::shared_ptr<Stream> TakeStream(HBE_STREAM handle) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (std::shared_ptr<Stream> stream = Take(table.open, handle)) {
        return stream;
    }
    auto& order = table.closed_order;
    // The handle is removed from the order too, whether or not it was among the closed streams, so
    // the order stays in step with the map.
    order.erase(std::remove(order.begin(), order.end(), handle), order.end());
    return Take(table.closed, handle);
}

std::shared_ptr<Stream> TakeLastClosedStream() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.closed_order.empty()) {
        return nullptr;
    }
    // The back of the deque is the newest closed stream.
    const HBE_STREAM handle = table.closed_order.back();
    table.closed_order.pop_back();
    return Take(table.closed, handle);
}

}  // namespace lame_enc
