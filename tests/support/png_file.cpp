/*
 * Writes a PNG whose pixels are all zero: the signature, then IHDR, one IDAT of deflated rows and
 * IEND. WriteChunk frames each chunk as a big-endian length, the type, the data and a CRC-32.
 * CompressedRows feeds one zeroed row buffer to deflate again and again, so only one row and a 64
 * KiB output buffer are in use while it compresses, though the compressed stream is gathered whole
 * before it is written.
 */
#include "tests/support/png_file.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace mirel::test {

namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The CRC covers the type and the data but not the length, so it starts 4 bytes into the chunk; it
// is then appended big-endian as the chunk's last 4 bytes.
void WriteChunk(std::ofstream& out, const char* type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type, 4);
    chunk += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(chunk.size() - 4));
    PutBigEndian(chunk, static_cast<std::uint32_t>(crc));
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// The rows (a filter byte of 0 and blank pixels each), deflated.
std::string CompressedRows(int width, int height, PngPixels pixels) {
    // For example width 20 gives (20 + 7) / 8 = 3 bytes in 1-bit grey and 80 in RGBA; the extra
    // byte below is the row's filter byte.
    const std::size_t row_bytes = pixels == PngPixels::kGrey1
                                      ? (static_cast<std::size_t>(width) + 7) / 8
                                      : static_cast<std::size_t>(width) * 4;
    std::vector<Bytef> row(row_bytes + 1, 0);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    // The loop runs height + 1 times: the last pass gives no input and Z_FINISH so deflate writes
    // the end of the stream. The inner loop repeats while deflate filled the whole buffer, because
    // more output may still be waiting.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(buffer.data()),
                       buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

}  // namespace

bool WriteBlankPng(const std::string& path, int width, int height, PngPixels pixels) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    const bool grey = pixels == PngPixels::kGrey1;
    // PNG allows depth 1 with colour type 0 and depth 8 with colour type 6, the two pairs used
    // here.
    header.push_back(grey ? 1 : 8);  // bit depth
    header.push_back(grey ? 0 : 6);  // colour type: grey, or RGB with alpha
    header.append(3, '\0');          // deflate, adaptive filters, no interlace
    WriteChunk(out, "IHDR", header);
    WriteChunk(out, "IDAT", CompressedRows(width, height, pixels));
    WriteChunk(out, "IEND", "");
    // The flushed stream converts to false if any earlier write or the flush failed.
    return static_cast<bool>(out.flush());
}

}  // namespace mirel::test
