// The exported entry points: a configuration record checked and turned into
// libmp3lame's settings, and each stream's calls on its own encoder.

#include "platform/lame_enc/lame_enc.h"

#include <cstring>

#include "platform/lame_enc/stream_table.h"

// Default visibility keeps the entry points exported from the shared object so that dlsym finds
// them by name, even when other symbols are built hidden.
#define LAME_ENC_EXPORT __attribute__((visibility("default")))

namespace lame_enc {
namespace {

// beVersion reports these as libraryMajor and libraryMinor; the engine numbers come from
// libmp3lame itself.
constexpr std::uint8_t kLibraryMajor = 1;
constexpr std::uint8_t kLibraryMinor = 0;

// The bit rates of MPEG audio layer III, of either version.
bool IsLayer3Bitrate(std::uint32_t kbps) {
    // The values are compared exactly: 128 passes and 130 fails.
    for (std::uint32_t valid : {8u, 16u, 24u, 32u, 40u, 48u, 56u, 64u, 80u, 96u, 112u, 128u, 144u,
                                160u, 192u, 224u, 256u, 320u}) {
        if (kbps == valid) {
            return true;
        }
    }
    return false;
}

// The nine layer III sample rates of MPEG-1, MPEG-2 and MPEG-2.5: 44100 passes and 44000 does not.
bool IsMpegRate(std::uint32_t rate) {
    for (std::uint32_t valid :
         {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u}) {
        if (rate == valid) {
            return true;
        }
    }
    return false;
}

// Checks the record before any encoder exists, stopping at the first failure. The kind tag is
// checked first, then the structure version and size, then the fields that MakeEncoder passes on.
// A record of another kind answers BE_ERR_INVALID_FORMAT; a LAME record with a bad field answers
// BE_ERR_INVALID_FORMAT_PARAMETERS.
BE_ERR CheckRecord(const BE_CONFIG& config) {
    if (config.config != BE_CONFIG_LAME) {
        return BE_ERR_INVALID_FORMAT;
    }
    const BE_CONFIG_LAME_FIELDS& lame = config.format.lame;
    // structSize must be 331, the size of the whole packed BE_CONFIG, not the size of the inner
    // field set.
    if (lame.structVersion != BE_CONFIG_LAME_VERSION || lame.structSize != sizeof(BE_CONFIG)) {
        return BE_ERR_INVALID_FORMAT;
    }
    // A resampleRate of 0 skips the check, because MakeEncoder then leaves the output rate to
    // libmp3lame.
    if (!IsMpegRate(lame.sampleRate) ||
        (lame.resampleRate != 0 && !IsMpegRate(lame.resampleRate))) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    // Only the mode values 0 to 3 pass, since MakeEncoder casts the mode straight to libmp3lame's
    // MPEG_mode.
    if (lame.mode < BE_MP3_MODE_STEREO || lame.mode > BE_MP3_MODE_MONO) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    // Constant bit rate needs one of the frame bit rates; VBR limits may be 0.
    const bool bitrate_ok = lame.enableVbr ? lame.bitrate == 0 || IsLayer3Bitrate(lame.bitrate)
                                           : IsLayer3Bitrate(lame.bitrate);
    // For example, VBR with bitrate 0 and maxBitrate 256 passes, while CBR with bitrate 0 fails.
    if (!bitrate_ok || (lame.maxBitrate != 0 && !IsLayer3Bitrate(lame.maxBitrate))) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    return BE_ERR_SUCCESSFUL;
}

// Chooses the rate control. With VBR off it is constant bit rate at bitrate. With VBR on it is an
// average bit rate when abrBitrate is set, and quality-based VBR at vbrQuality otherwise; bitrate
// and maxBitrate then act as an optional floor and ceiling.
void ApplyVbr(lame_global_flags* flags, const BE_CONFIG_LAME_FIELDS& lame) {
    if (!lame.enableVbr) {
        lame_set_VBR(flags, vbr_off);
        lame_set_brate(flags, static_cast<int>(lame.bitrate));
        return;
    }
    if (lame.abrBitrate != 0) {
        lame_set_VBR(flags, vbr_abr);
        // abrBitrate is in bit/s and libmp3lame takes kbit/s, so 128000 becomes 128.
        lame_set_VBR_mean_bitrate_kbps(flags, static_cast<int>(lame.abrBitrate / 1000));
    } else {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_q(flags, lame.vbrQuality);
    }
    if (lame.bitrate != 0) {
        lame_set_VBR_min_bitrate_kbps(flags, static_cast<int>(lame.bitrate));
    }
    if (lame.maxBitrate != 0) {
        lame_set_VBR_max_bitrate_kbps(flags, static_cast<int>(lame.maxBitrate));
    }
}

// Builds and initialises one encoder from a checked record; on any failure the LamePtr frees the
// flags and null is returned. Every setting must come before lame_init_params, which fixes them
// and computes the frame size and channel count that beInitStream reads back.
LamePtr MakeEncoder(const BE_CONFIG_LAME_FIELDS& lame) {
    LamePtr flags(lame_init());
    if (!flags) {
        return nullptr;
    }
    lame_global_flags* f = flags.get();
    // Every mode except mono, joint stereo and dual channel included, takes two interleaved input
    // channels.
    const int channels = lame.mode == BE_MP3_MODE_MONO ? 1 : 2;
    lame_set_num_channels(f, channels);
    lame_set_in_samplerate(f, static_cast<int>(lame.sampleRate));
    if (lame.resampleRate != 0) {
        lame_set_out_samplerate(f, static_cast<int>(lame.resampleRate));
    }
    lame_set_mode(f, static_cast<MPEG_mode>(lame.mode));
    ApplyVbr(f, lame);
    // A word whose high byte is not its low byte's complement is no quality
    // given (a zero-filled record): the encoder's default then.
    const int quality = lame.quality & 0xFF;
    // For example, BeQualityWord(2) is 0xFD02: its high byte 0xFD equals ~2 & 0xFF, so quality 2
    // is set.
    if ((lame.quality >> 8) == (~quality & 0xFF) && quality <= 9) {
        lame_set_quality(f, quality);
    }
    lame_set_emphasis(f, static_cast<int>(lame.emphasis));
    lame_set_extension(f, lame.privateBit ? 1 : 0);
    lame_set_error_protection(f, lame.crc ? 1 : 0);
    lame_set_copyright(f, lame.copyright ? 1 : 0);
    lame_set_original(f, lame.original ? 1 : 0);
    lame_set_disable_reservoir(f, lame.noBitReservoir ? 1 : 0);
    lame_set_strict_ISO(f, lame.strictIso ? 1 : 0);
    // This has libmp3lame reserve the first frame, which WriteInfoTag later fills in the finished
    // file; beInitStream records the same choice as wants_info_tag.
    lame_set_bWriteVbrTag(f, lame.writeVbrHeader ? 1 : 0);
    // The caller writes the stream to a file as it is: no ID3 tags of ours.
    lame_set_write_id3tag_automatic(f, 0);
    // A negative result means libmp3lame rejected the combination of settings.
    if (lame_init_params(f) < 0) {
        return nullptr;
    }
    return flags;
}

// Maps a libmp3lame byte count to a result code. -1 is libmp3lame's code for an output buffer that
// is too small, and any other negative value maps to a parameter error. outputSize is written only
// on success.
BE_ERR EncoderResult(int bytes, std::uint32_t* output_size) {
    if (bytes == -1) {
        return BE_ERR_BUFFER_TOO_SMALL;
    }
    if (bytes < 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *output_size = static_cast<std::uint32_t>(bytes);
    return BE_ERR_SUCCESSFUL;
}

}  // namespace
}  // namespace lame_enc

using namespace lame_enc;

extern "C" {

// The out values are written only after the stream has a handle, so on any error the caller's
// variables are left as they were.
LAME_ENC_EXPORT BE_ERR beInitStream(BE_CONFIG* config, std::uint32_t* samples,
                                    std::uint32_t* bufferSize, HBE_STREAM* stream) {
    if (!config) {
        return BE_ERR_INVALID_FORMAT;
    }
    if (!samples || !bufferSize || !stream) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (BE_ERR checked = CheckRecord(*config); checked != BE_ERR_SUCCESSFUL) {
        return checked;
    }
    auto made = std::make_unique<Stream>();
    made->lame = MakeEncoder(config->format.lame);
    if (!made->lame) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    made->channels = lame_get_num_channels(made->lame.get());
    // One MPEG frame across all channels: 1152 × 2 = 2304 for MPEG-1 stereo, or 576 for MPEG-2
    // mono.
    made->samples_per_call =
        static_cast<std::uint32_t>(lame_get_framesize(made->lame.get()) * made->channels);
    // libmp3lame's own bound for one call's output, with room for the flush.
    made->buffer_size = made->samples_per_call * 5 / 4 + 7200;
    made->wants_info_tag = config->format.lame.writeVbrHeader != 0;
    // These are copied before the move, because made is empty once AddStream owns the Stream. With
    // 2304 samples per call the buffer is 2304 × 5 / 4 + 7200 = 10080 bytes.
    const std::uint32_t per_call = made->samples_per_call;
    const std::uint32_t size = made->buffer_size;
    const HBE_STREAM handle = AddStream(std::move(made));
    // A zero handle means the table's counter has run out; the Stream was already moved into
    // AddStream, which frees it.
    if (handle == 0) {
        return BE_ERR_NO_MORE_HANDLES;
    }
    *samples = per_call;
    *bufferSize = size;
    *stream = handle;
    return BE_ERR_SUCCESSFUL;
}

LAME_ENC_EXPORT BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t count,
                                     const std::int16_t* pcm, std::uint8_t* output,
                                     std::uint32_t* outputSize) {
    // The shared_ptr keeps the Stream alive for this call even if another thread closes the handle
    // meanwhile.
    std::shared_ptr<Stream> found = FindOpenStream(stream);
    if (!found) {
        return BE_ERR_INVALID_HANDLE;
    }
    // A count of 0 is accepted with a null pcm.
    if ((count > 0 && !pcm) || !output || !outputSize) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    // The stream's own mutex serialises calls on one encoder. The table's lock is not held here,
    // so different streams can encode in parallel.
    std::lock_guard<std::mutex> lock(found->mutex);
    // A flushed encoder takes no more input. With two channels count must be even: 2304 passes and
    // 2303 fails.
    if (found->flushed || count > found->samples_per_call || count % found->channels != 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    lame_global_flags* flags = found->lame.get();
    const int buffer = static_cast<int>(found->buffer_size);
    // libmp3lame only reads the samples; its interface is not const.
    auto* samples = const_cast<std::int16_t*>(pcm);
    int bytes = 0;
    // Mono passes the same buffer as left and right; libmp3lame reads only the left buffer when it
    // is set to one channel.
    if (found->channels == 1) {
        bytes =
            lame_encode_buffer(flags, samples, samples, static_cast<int>(count), output, buffer);
    } else {
        // The interleaved call counts samples per channel, so the count is halved: 2304 values are
        // 1152 pairs.
        bytes = lame_encode_buffer_interleaved(flags, samples, static_cast<int>(count / 2), output,
                                               buffer);
    }
    return EncoderResult(bytes, outputSize);
}

// Flushes the encoder's last frames once; a later call on the same stream answers success with
// outputSize 0.
LAME_ENC_EXPORT BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output,
                                      std::uint32_t* outputSize) {
    std::shared_ptr<Stream> found = FindOpenStream(stream);
    if (!found) {
        return BE_ERR_INVALID_HANDLE;
    }
    if (!output || !outputSize) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    std::lock_guard<std::mutex> lock(found->mutex);
    if (found->flushed) {
        *outputSize = 0;
        return BE_ERR_SUCCESSFUL;
    }
    const int bytes =
        lame_encode_flush(found->lame.get(), output, static_cast<int>(found->buffer_size));
    // Only a successful flush marks the stream final, which beEncodeChunk, CloseStream and
    // WriteInfoTag all check.
    found->flushed = bytes >= 0;
    return EncoderResult(bytes, outputSize);
}

// A flushed stream that wants the Info header is kept among the closed streams for beWriteInfoTag
// or beWriteVBRHeader; any other stream is dropped.
LAME_ENC_EXPORT BE_ERR beCloseStream(HBE_STREAM stream) {
    return CloseStream(stream) ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_HANDLE;
}

LAME_ENC_EXPORT void beVersion(BE_VERSION* version) {
    if (!version) {
        return;
    }
    // Zeroing first leaves the date, homepage and mmxEnabled fields at zero.
    std::memset(version, 0, sizeof(*version));
    lame_version_t engine{};
    get_lame_version_numerical(&engine);
    version->libraryMajor = kLibraryMajor;
    version->libraryMinor = kLibraryMinor;
    // libmp3lame's int version numbers are narrowed to one byte each.
    version->engineMajor = static_cast<std::uint8_t>(engine.major);
    version->engineMinor = static_cast<std::uint8_t>(engine.minor);
    version->alphaLevel = static_cast<std::uint8_t>(engine.alpha);
    version->betaLevel = static_cast<std::uint8_t>(engine.beta);
}

// An open stream keeps its handle after the tag is written. A closed stream is removed from the
// table, so a second call with its handle answers BE_ERR_INVALID_HANDLE.
LAME_ENC_EXPORT BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* path) {
    if (std::shared_ptr<Stream> open = FindOpenStream(stream)) {
        std::lock_guard<std::mutex> lock(open->mutex);
        return WriteInfoTag(*open, path);
    }
    std::shared_ptr<Stream> closed = TakeStream(stream);
    if (!closed) {
        return BE_ERR_INVALID_HANDLE;
    }
    std::lock_guard<std::mutex> lock(closed->mutex);
    return WriteInfoTag(*closed, path);
}

LAME_ENC_EXPORT BE_ERR beWriteVBRHeader(const char* path) {
    // Takes the most recently closed stream still waiting for its header and removes it. After
    // closing A and then B, the first call writes B's header and the second writes A's.
    std::shared_ptr<Stream> closed = TakeLastClosedStream();
    if (!closed) {
        return BE_ERR_INVALID_HANDLE;
    }
    std::lock_guard<std::mutex> lock(closed->mutex);
    return WriteInfoTag(*closed, path);
}

}  // extern "C"
