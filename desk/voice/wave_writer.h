#pragma once

// The recorder's PCM WAV file: a RIFF file of form "WAVE" with an 18-byte
// "fmt " chunk (the full format record with its zero extra-size word) and a
// "data" chunk whose sizes, and the RIFF size, are written when the file is
// finished. Everything on disk is little-endian.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The format record of the "fmt " chunk, as the file carries it.
struct WaveHeaderFormat {
    std::uint16_t format_tag = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t samples_per_sec = 22050;
    std::uint32_t avg_bytes_per_sec = 44100;
    std::uint16_t block_align = 2;
    std::uint16_t bits_per_sample = 16;
    std::uint16_t extra_size = 0;
};

// The bytes before the samples: "RIFF", size, "WAVE", "fmt ", 18, the
// format record, "data", size.
inline constexpr std::size_t kWaveHeaderBytes = 46;

class WaveFileWriter {
public:
    // Replaces any file at the path (UTF-8) with a new one holding the
    // header; null when the file cannot be made or written.
    static std::unique_ptr<WaveFileWriter> Create(const std::string& path,
                                                  const WaveHeaderFormat& format);
    // A file that was not finished is finished now, so it never stays
    // without its sizes.
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Appends samples to the "data" chunk; the number of bytes written,
    // fewer on a write error (nothing more is written after one).
    std::size_t Append(const void* data, std::size_t bytes);
    // Writes the chunk sizes and closes the file; false when any write of
    // the file failed. Later calls do nothing and return the same.
    bool Finish();

    std::uint32_t DataBytes() const { return data_bytes_; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit WaveFileWriter(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Closer> file_;
    std::uint32_t data_bytes_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};
