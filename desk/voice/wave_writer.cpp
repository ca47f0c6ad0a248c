#include "desk/voice/wave_writer.h"

#include <cstring>
#include <limits>

namespace {

// Offsets of the two sizes the finished file gets.
constexpr long kRiffSizeAt = 4;
constexpr long kDataSizeAt = 42;

void Put16(unsigned char*& out, std::uint16_t value) {
    *out++ = static_cast<unsigned char>(value & 0xFF);
    *out++ = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char*& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        *out++ = static_cast<unsigned char>((value >> shift) & 0xFF);
    }
}

void PutTag(unsigned char*& out, const char* tag) {
    std::memcpy(out, tag, 4);
    out += 4;
}

bool WriteSizeAt(std::FILE* file, long offset, std::uint32_t size) {
    unsigned char bytes[4];
    unsigned char* out = bytes;
    Put32(out, size);
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

std::unique_ptr<WaveFileWriter> WaveFileWriter::Create(const std::string& path,
                                                       const WaveHeaderFormat& format) {
    // The old file goes first; "x": the new one is this writer's alone.
    std::remove(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<WaveFileWriter> writer(new WaveFileWriter(file));
    unsigned char header[kWaveHeaderBytes];
    unsigned char* out = header;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 18);
    Put16(out, format.format_tag);
    Put16(out, format.channels);
    Put32(out, format.samples_per_sec);
    Put32(out, format.avg_bytes_per_sec);
    Put16(out, format.block_align);
    Put16(out, format.bits_per_sample);
    Put16(out, format.extra_size);
    PutTag(out, "data");
    Put32(out, 0);
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
        // Not even the header: no file is left to look like a recording.
        writer->failed_ = true;
        writer.reset();
        std::remove(path.c_str());
        return nullptr;
    }
    return writer;
}

WaveFileWriter::~WaveFileWriter() {
    Finish();
}

std::size_t WaveFileWriter::Append(const void* data, std::size_t bytes) {
    if (failed_ || finished_ || bytes == 0) {
        return 0;
    }
    // The chunk sizes are 32-bit: a file never grows past what they count.
    const std::size_t room =
        std::numeric_limits<std::uint32_t>::max() - kWaveHeaderBytes - data_bytes_;
    const std::size_t wanted = bytes < room ? bytes : room;
    const std::size_t written = std::fwrite(data, 1, wanted, file_.get());
    data_bytes_ += static_cast<std::uint32_t>(written);
    if (written < bytes) {
        failed_ = true;
    }
    return written;
}

bool WaveFileWriter::Finish() {
    if (finished_) {
        return !failed_;
    }
    finished_ = true;
    // A chunk of an odd size is padded to an even one; the RIFF size counts
    // the pad.
    std::uint32_t padded = data_bytes_;
    if (!failed_ && (data_bytes_ & 1u) && std::fputc(0, file_.get()) != EOF) {
        ++padded;
    }
    const std::uint32_t riff_size = static_cast<std::uint32_t>(kWaveHeaderBytes - 8) + padded;
    if (!WriteSizeAt(file_.get(), kRiffSizeAt, riff_size) ||
        !WriteSizeAt(file_.get(), kDataSizeAt, data_bytes_)) {
        failed_ = true;
    }
    if (std::fclose(file_.release()) != 0) {
        failed_ = true;
    }
    return !failed_;
}
