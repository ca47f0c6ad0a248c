/*
 * Loads the encoder library dynamically and writes one MP3 file with it. Create opens the file and
 * an encoder stream. Append gathers PCM in pcm_, encodes whole chunks into mp3_ and writes them to
 * the file. Finish flushes the encoder, closes stream and file and writes the tag. Release is the
 * one teardown for failure, finish and destruction, and after it failed_ or done_ stops all
 * further work.
 */
#include "desk/voice/mp3_writer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/lame_enc/loader.h"

namespace {

template <typename T>
bool Resolve(void* module, const char* name, T& out) {
    out = reinterpret_cast<T>(dlsym(module, name));
    return out != nullptr;
}

}  // namespace

std::unique_ptr<LameEncLibrary> LameEncLibrary::Load(const std::string& name) {
    void* module = name == kLameEncLibraryName ? lame_enc::LoadEncoderLibrary()
                                               : dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        return nullptr;
    }
    // The object owns the module before lookup, so a missing entry point unloads it when library
    // is dropped.
    std::unique_ptr<LameEncLibrary> library(new LameEncLibrary(module));
    // Each lookup runs before complete is checked, so every pointer is resolved even after an
    // earlier miss.
    bool complete = Resolve(module, "beInitStream", library->InitStream);
    complete = Resolve(module, "beEncodeChunk", library->EncodeChunk) && complete;
    complete = Resolve(module, "beDeinitStream", library->DeinitStream) && complete;
    complete = Resolve(module, "beCloseStream", library->CloseStream) && complete;
    complete = Resolve(module, "beVersion", library->Version) && complete;
    complete = Resolve(module, "beWriteVBRHeader", library->WriteVBRHeader) && complete;
    Resolve(module, "beWriteInfoTag", library->WriteInfoTag);
    return complete ? std::move(library) : nullptr;
}

LameEncLibrary::~LameEncLibrary() {
    dlclose(module_);
}

BE_CONFIG Mp3RecordingConfig(std::uint32_t rate, int channels) {
    BE_CONFIG config;
    std::memset(&config, 0, sizeof config);
    config.config = BE_CONFIG_LAME;
    BE_CONFIG_LAME_FIELDS& lame = config.format.lame;
    lame.structVersion = 1;
    lame.structSize = sizeof(BE_CONFIG);
    lame.sampleRate = rate;
    lame.resampleRate = 0;
    lame.mode = channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_JSTEREO;
    lame.bitrate = 128;
    lame.maxBitrate = 0;
    lame.preset = 4;
    lame.mpegVersion = BE_MPEG1;
    lame.psyModel = 0;
    lame.emphasis = 0;
    lame.privateBit = 0;
    lame.crc = 0;
    lame.copyright = 0;
    lame.original = 1;
    lame.writeVbrHeader = 1;
    lame.enableVbr = 0;
    lame.vbrQuality = 0;
    lame.abrBitrate = 0;
    lame.vbrMethod = 0;
    lame.noBitReservoir = 1;
    lame.strictIso = 0;
    lame.quality = 0;
    return config;
}

std::unique_ptr<Mp3FileWriter> Mp3FileWriter::Create(const std::string& library,
                                                     const std::string& path, std::uint32_t rate,
                                                     int channels, std::size_t pcm_capacity,
                                                     std::size_t largest_append) {
    std::unique_ptr<Mp3FileWriter> writer(new Mp3FileWriter());
    writer->path_ = path;
    writer->library_ = LameEncLibrary::Load(library);
    // Any null return destroys the writer, whose destructor calls Release to close whatever was
    // opened so far.
    if (!writer->library_) {
        return nullptr;
    }
    BE_VERSION version;
    writer->library_->Version(&version);
    // "x": a file another recorder opened meanwhile is not shared.
    std::remove(path.c_str());
    writer->file_.reset(std::fopen(path.c_str(), "wb+x"));
    if (!writer->file_) {
        return nullptr;
    }
    BE_CONFIG config = Mp3RecordingConfig(rate, channels);
    std::uint32_t samples = 0;
    std::uint32_t buffer_size = 0;
    // A zero stream, sample count or buffer size counts as failure; stream_ is cleared so Release
    // does not close a stream that was never opened.
    if (writer->library_->InitStream(&config, &samples, &buffer_size, &writer->stream_) !=
            BE_ERR_SUCCESSFUL ||
        writer->stream_ == 0 || samples == 0 || buffer_size == 0) {
        writer->stream_ = 0;
        return nullptr;
    }
    // Samples are 16-bit, so 1152 samples per chunk make 2304 bytes.
    writer->chunk_bytes_ = 2u * samples;
    // One chunk waits at most, and an append must always fit beside it.
    writer->pcm_capacity_ =
        std::max(pcm_capacity, writer->chunk_bytes_ + std::max<std::size_t>(largest_append, 2));
    writer->mp3_.resize(buffer_size);
    writer->pcm_.resize((writer->pcm_capacity_ + 1) / 2);
    return writer;
}

Mp3FileWriter::~Mp3FileWriter() {
    Release(done_);
}

bool Mp3FileWriter::Append(const void* pcm, std::size_t bytes) {
    const auto* in = static_cast<const std::uint8_t*>(pcm);
    auto* gathered = reinterpret_cast<std::uint8_t*>(pcm_.data());
    while (!failed_ && !done_ && bytes > 0) {
        // At most one chunk stays after the inner loop, so the free space is at least one append
        // and each pass takes some bytes.
        const std::size_t taken = std::min(bytes, pcm_capacity_ - pcm_bytes_);
        std::memcpy(gathered + pcm_bytes_, in, taken);
        pcm_bytes_ += taken;
        in += taken;
        bytes -= taken;
        // Strictly greater, so one full chunk always stays waiting; with 2304-byte chunks and 3000
        // bytes gathered, one chunk is encoded and the 696 left are moved to the front.
        while (pcm_bytes_ > chunk_bytes_) {
            if (!EncodeChunk(pcm_.data(), chunk_bytes_)) {
                Release(false);
                return false;
            }
            pcm_bytes_ -= chunk_bytes_;
            std::memmove(gathered, gathered + chunk_bytes_, pcm_bytes_);
        }
    }
    return !failed_ && !done_;
}

bool Mp3FileWriter::EncodeChunk(const std::int16_t* pcm, std::size_t bytes) {
    std::uint32_t produced = 0;
    // The encoder takes a count of 16-bit samples, half the byte count.
    if (library_->EncodeChunk(stream_, static_cast<std::uint32_t>(bytes / 2), pcm, mp3_.data(),
                              &produced) != BE_ERR_SUCCESSFUL) {
        return false;
    }
    return WriteOut(produced);
}

bool Mp3FileWriter::WriteOut(std::uint32_t bytes) {
    if (bytes > mp3_.size()) {
        return false;
    }
    return std::fwrite(mp3_.data(), 1, bytes, file_.get()) == bytes;
}

bool Mp3FileWriter::Finish() {
    if (failed_ || done_) {
        return false;
    }
    std::uint32_t produced = 0;
    if (library_->DeinitStream(stream_, mp3_.data(), &produced) != BE_ERR_SUCCESSFUL ||
        !WriteOut(produced)) {
        Release(false);
        return false;
    }
    // The stream is closed and the file flushed before the tag is written, since the tag goes into
    // the finished file by its path.
    const BE_ERR closed = library_->CloseStream(stream_);
    // The handle is kept for WriteInfoTag, while stream_ is cleared so Release will not close it a
    // second time.
    const HBE_STREAM stream = stream_;
    stream_ = 0;
    const bool flushed = std::fclose(file_.release()) == 0;
    if (closed != BE_ERR_SUCCESSFUL || !flushed) {
        Release(false);
        return false;
    }
    const BE_ERR tagged = library_->WriteInfoTag ? library_->WriteInfoTag(stream, path_.c_str())
                                                 : library_->WriteVBRHeader(path_.c_str());
    // A tag failure still counts as finished: the writer is released as done, not failed, but
    // Finish returns false.
    done_ = true;
    Release(true);
    return tagged == BE_ERR_SUCCESSFUL;
}

void Mp3FileWriter::Release(bool finished) {
    if (stream_ != 0 && library_) {
        library_->CloseStream(stream_);
    }
    stream_ = 0;
    file_.reset();
    std::vector<std::uint8_t>().swap(mp3_);
    std::vector<std::int16_t>().swap(pcm_);
    pcm_bytes_ = 0;
    library_.reset();
    if (!finished) {
        failed_ = true;
    }
}
