#pragma once

// The recorder's MP3 file, encoded by the encoder library (liblame_enc.so)
// that is loaded by name when a recording starts and unloaded when it ends:
// PCM is gathered into the chunks the encoder takes, each full chunk is
// encoded and its frames appended to the file; the finish flushes the
// encoder and writes the Info header into the finished file.
//
// A writer that failed (an encoder or file error) encodes nothing more; its
// destructor, like every failure on the way, closes the stream and the file,
// frees the buffers and unloads the library, so the next recording to the
// same path starts afresh.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/lame_enc/lame_enc.h"

// The encoder library and its entry points; unloaded on destruction.
class LameEncLibrary {
public:
    // The encoder's own name is found as the programs find it (their
    // folder first, lame_enc/loader.h); any other name or path is given to
    // the system as it is. Null when the library cannot be loaded or lacks
    // one of the six required entry points (beWriteInfoTag is optional).
    static std::unique_ptr<LameEncLibrary> Load(const std::string& name);
    ~LameEncLibrary();
    LameEncLibrary(const LameEncLibrary&) = delete;
    LameEncLibrary& operator=(const LameEncLibrary&) = delete;

    BEINITSTREAM InitStream = nullptr;
    BEENCODECHUNK EncodeChunk = nullptr;
    BEDEINITSTREAM DeinitStream = nullptr;
    BECLOSESTREAM CloseStream = nullptr;
    BEVERSION Version = nullptr;
    BEWRITEVBRHEADER WriteVBRHeader = nullptr;
    BEWRITEINFOTAG WriteInfoTag = nullptr;  // may be missing

private:
    explicit LameEncLibrary(void* module) : module_(module) {}
    void* module_;
};

// The encoder's configuration for 16-bit PCM of `channels` at `rate`: CBR
// 128 kbit/s, mono or joint stereo, with the Info header.
BE_CONFIG Mp3RecordingConfig(std::uint32_t rate, int channels);

class Mp3FileWriter {
public:
    // Loads `library`, makes (or empties) the file at `path` (UTF-8) and
    // starts a stream for `channels` of 16-bit PCM at `rate`. The PCM
    // gathered never exceeds `pcm_capacity` bytes (raised to what one chunk
    // and one more append need). Null on any failure, with nothing left
    // open or loaded.
    static std::unique_ptr<Mp3FileWriter> Create(const std::string& library,
                                                 const std::string& path, std::uint32_t rate,
                                                 int channels, std::size_t pcm_capacity,
                                                 std::size_t largest_append);
    ~Mp3FileWriter();
    Mp3FileWriter(const Mp3FileWriter&) = delete;
    Mp3FileWriter& operator=(const Mp3FileWriter&) = delete;

    // Gathers the PCM and encodes every chunk beyond the first one waiting.
    // False once the writer has failed: nothing more is encoded.
    bool Append(const void* pcm, std::size_t bytes);
    // Flushes the encoder, closes the stream and the file, writes the Info
    // header and unloads the library. The chunk still waiting is dropped.
    // False when the writer had failed or any of these steps fails (the
    // file keeps what was written before).
    bool Finish();

    bool Failed() const { return failed_; }
    // The bytes of one chunk the encoder takes.
    std::size_t ChunkBytes() const { return chunk_bytes_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    Mp3FileWriter() = default;
    bool EncodeChunk(const std::int16_t* pcm, std::size_t bytes);
    bool WriteOut(std::uint32_t bytes);
    // Ends the stream (when open), closes the file, frees the buffers and
    // unloads the library; the writer is failed unless `finished`.
    void Release(bool finished);

    std::unique_ptr<LameEncLibrary> library_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string path_;
    HBE_STREAM stream_ = 0;
    std::size_t chunk_bytes_ = 0;
    std::vector<std::uint8_t> mp3_;
    std::vector<std::int16_t> pcm_;
    std::size_t pcm_bytes_ = 0;
    std::size_t pcm_capacity_ = 0;
    bool failed_ = false;
    bool done_ = false;
};
