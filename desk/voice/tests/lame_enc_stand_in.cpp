// An encoder library that misbehaves, for the recorder's failure tests.
// Built twice: LAME_STAND_IN_FAILING makes beEncodeChunk fail from its third
// call on (the first two produce 16 bytes of 0xAB each); LAME_STAND_IN_INCOMPLETE
// leaves out beDeinitStream, one of the entry points the recorder needs.
// A call on a stream that is closed (or was never opened) aborts the test
// program: a recorder must stop using a stream it gave up.

#include <cstdlib>
#include <cstring>

#include "platform/lame_enc/lame_enc.h"

namespace {
int g_chunks = 0;
bool g_open = false;

void RequireOpen(HBE_STREAM stream) {
    if (stream != 7 || !g_open) {
        std::abort();
    }
}
}  // namespace

extern "C" {

void beVersion(BE_VERSION* version) {
    if (version) {
        std::memset(version, 0, sizeof *version);
    }
}

BE_ERR beInitStream(BE_CONFIG*, std::uint32_t* samples, std::uint32_t* bufferSize,
                    HBE_STREAM* stream) {
    *samples = 1152;
    *bufferSize = 8192;
    *stream = 7;
    g_chunks = 0;
    g_open = true;
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t, const std::int16_t*, std::uint8_t* output,
                     std::uint32_t* outputSize) {
    RequireOpen(stream);
    if (++g_chunks > 2) {
        return BE_ERR_INVALID_HANDLE;
    }
    std::memset(output, 0xAB, 16);
    *outputSize = 16;
    return BE_ERR_SUCCESSFUL;
}

#ifndef LAME_STAND_IN_INCOMPLETE
BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t*, std::uint32_t* outputSize) {
    RequireOpen(stream);
    *outputSize = 0;
    return BE_ERR_SUCCESSFUL;
}
#endif

BE_ERR beCloseStream(HBE_STREAM stream) {
    RequireOpen(stream);
    g_open = false;
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beWriteVBRHeader(const char*) {
    return BE_ERR_SUCCESSFUL;
}

}  // extern "C"
