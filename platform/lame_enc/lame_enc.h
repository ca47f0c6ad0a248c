#pragma once

// The MP3 encoder library "liblame_enc.so" for its callers: the
// configuration record, the version record, the result codes and the types of
// the seven entry points, which a caller resolves by name after loading the
// library at run time (dlopen "liblame_enc.so", dlsym "beInitStream", ...).
//
// A stream runs: beInitStream (configuration in; samples per call, output
// buffer size and stream out), beEncodeChunk as often as there is sound,
// beDeinitStream (the last frames), beCloseStream, and then, for a stream
// configured to carry the Info header, beWriteInfoTag with the finished
// file's path (or beWriteVBRHeader with the path alone: the stream closed
// last). Every call checks its stream and pointers and answers an error code;
// none of them crashes on a bad handle or a null pointer.

#include <cstdint>

extern "C" {

using BE_ERR = std::uint32_t;
constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;             // not a LAME record
constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;  // a field out of range
constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;
constexpr BE_ERR BE_ERR_FILE = 6;  // the Info header could not be written

// A stream; 0 is never one.
using HBE_STREAM = std::uint64_t;

constexpr std::uint32_t BE_CONFIG_LAME = 256;
constexpr std::uint32_t BE_CONFIG_LAME_VERSION = 1;

// The channel modes.
constexpr std::int32_t BE_MP3_MODE_STEREO = 0;
constexpr std::int32_t BE_MP3_MODE_JSTEREO = 1;
constexpr std::int32_t BE_MP3_MODE_DUALCHANNEL = 2;
constexpr std::int32_t BE_MP3_MODE_MONO = 3;

constexpr std::uint32_t BE_MPEG2 = 0;
constexpr std::uint32_t BE_MPEG1 = 1;

// The quality word: the low byte is LAME's quality 0 (best, slowest) to 9,
// and counts only when the high byte is its complement; any other word leaves
// the encoder's default quality.
constexpr std::uint16_t BeQualityWord(std::uint8_t quality) {
    return static_cast<std::uint16_t>(((~quality & 0xFF) << 8) | quality);
}

#pragma pack(push, 1)

// The LAME kind of configuration (structure version 1).
struct BE_CONFIG_LAME_FIELDS {
    std::uint32_t structVersion;  // 1
    std::uint32_t structSize;     // sizeof(BE_CONFIG)
    std::uint32_t sampleRate;     // of the input, per second
    std::uint32_t resampleRate;   // of the output; 0: the encoder decides
    std::int32_t mode;            // BE_MP3_MODE_*
    std::uint32_t bitrate;        // kbit/s (CBR), or the least bit rate (VBR)
    std::uint32_t maxBitrate;     // VBR only; 0: no limit of ours
    std::int32_t preset;          // accepted; the fields here decide
    std::uint32_t mpegVersion;    // BE_MPEG1 or BE_MPEG2: checked against the rates
    std::uint32_t psyModel;       // accepted
    std::uint32_t emphasis;       // 0 none, 1 50/15 ms, 3 CCITT J.17
    std::int32_t privateBit;
    std::int32_t crc;
    std::int32_t copyright;
    std::int32_t original;
    std::int32_t writeVbrHeader;  // the Info header (CBR) or Xing header (VBR) frame
    std::int32_t enableVbr;
    std::int32_t vbrQuality;   // 0 (best) .. 9
    std::uint32_t abrBitrate;  // bit/s; non-zero with enableVbr: average bit rate
    std::int32_t vbrMethod;    // accepted
    std::int32_t noBitReservoir;
    std::int32_t strictIso;
    std::uint16_t quality;  // BeQualityWord
    std::uint8_t reserved[237];
};

struct BE_CONFIG {
    std::uint32_t config;  // BE_CONFIG_LAME
    union {
        BE_CONFIG_LAME_FIELDS lame;
        std::uint8_t raw[327];
    } format;
};

struct BE_VERSION {
    std::uint8_t libraryMajor;  // this library's version
    std::uint8_t libraryMinor;
    std::uint8_t engineMajor;  // libmp3lame's version
    std::uint8_t engineMinor;
    std::uint8_t day;  // the build date
    std::uint8_t month;
    std::uint16_t year;
    char homepage[129];  // empty
    std::uint8_t alphaLevel;
    std::uint8_t betaLevel;
    std::uint8_t mmxEnabled;
    std::uint8_t reserved[125];
};

#pragma pack(pop)

static_assert(sizeof(BE_CONFIG) == 331, "the configuration record is 331 bytes");

// samples (out): 16-bit samples per beEncodeChunk (both channels counted);
// bufferSize (out): the bytes the caller's MP3 buffer must hold.
using BEINITSTREAM = BE_ERR (*)(BE_CONFIG* config, std::uint32_t* samples,
                                std::uint32_t* bufferSize, HBE_STREAM* stream);
// count: samples in `pcm` (interleaved when stereo), at most the samples per
// call; output: the MP3 buffer of bufferSize bytes; outputSize (out): bytes
// written to it.
using BEENCODECHUNK = BE_ERR (*)(HBE_STREAM stream, std::uint32_t count, const std::int16_t* pcm,
                                 std::uint8_t* output, std::uint32_t* outputSize);
// The last frames into the MP3 buffer.
using BEDEINITSTREAM = BE_ERR (*)(HBE_STREAM stream, std::uint8_t* output,
                                  std::uint32_t* outputSize);
using BECLOSESTREAM = BE_ERR (*)(HBE_STREAM stream);
using BEVERSION = void (*)(BE_VERSION* version);
// The Info header into the finished file; path: UTF-8, as the system takes it.
using BEWRITEVBRHEADER = BE_ERR (*)(const char* path);
using BEWRITEINFOTAG = BE_ERR (*)(HBE_STREAM stream, const char* path);

BE_ERR beInitStream(BE_CONFIG* config, std::uint32_t* samples, std::uint32_t* bufferSize,
                    HBE_STREAM* stream);
BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t count, const std::int16_t* pcm,
                     std::uint8_t* output, std::uint32_t* outputSize);
BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* outputSize);
BE_ERR beCloseStream(HBE_STREAM stream);
void beVersion(BE_VERSION* version);
BE_ERR beWriteVBRHeader(const char* path);
BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* path);

}  // extern "C"

// The library's file name, for dlopen.
constexpr const char kLameEncLibraryName[] = "liblame_enc.so";
