#pragma once

// Inside the library: the open streams by handle.

#include <lame/lame.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/lame_enc/lame_enc.h"

namespace lame_enc {

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameDeleter>;

struct Stream {
    std::mutex mutex;  // one call at a time on a stream
    LamePtr lame;
    int channels = 1;
    std::uint32_t samples_per_call = 0;  // both channels counted
    std::uint32_t buffer_size = 0;
    bool flushed = false;  // beDeinitStream ran: no more sound
    bool wants_info_tag = false;
};

// A new handle for the stream; 0 when no handle is left.
HBE_STREAM AddStream(std::unique_ptr<Stream> stream);
// The stream, while it is open; null for any other handle.
std::shared_ptr<Stream> FindOpenStream(HBE_STREAM handle);
// Ends encoding on the stream. One that is to carry the Info header is kept
// (closed) for TakeClosedStream; the few most recent are kept, older ones
// freed. False for a handle that is not open.
bool CloseStream(HBE_STREAM handle);
// A stream, open or closed, taken out of the table for good.
std::shared_ptr<Stream> TakeStream(HBE_STREAM handle);
// The stream closed last that still waits for its Info header, taken out.
std::shared_ptr<Stream> TakeLastClosedStream();

// Writes the finished stream's Info header over the empty frame at the start
// of the MP3 file at `path` (after an ID3v2 tag, when the file has one).
BE_ERR WriteInfoTag(Stream& stream, const char* path);

}  // namespace lame_enc
