/*
 * Rewrites PNG files on the byte level, so that a file only one of two decoders accepts becomes
 * one that both should accept. Each repair first finds the first run of IDAT chunks, then builds a
 * new file around it: with the stream compressed anew, with the rest cut off, or with a changed
 * zlib header. An empty result means that the repair does not apply.
 */
#include "PngKnownDifferences.h"

#include <cstring>

#include "KYRUtPngWriter.h"
#include "XOBByteOrder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the first run of IDAT chunks lies, and its data joined.
struct ImageData {
    std::size_t mBegin = 0;  // offset of the run's first chunk
    std::size_t mEnd = 0;    // offset just past its last chunk
    Bytes mStream;
};

// Starts after the 8-byte signature and steps by 12 bytes (length, type, CRC) plus the data; CRCs
// are not checked. A chunk that claims more data than is left ends the walk and is not part of the
// run.
bool FindImageData(const std::uint8_t* data, std::size_t size, ImageData& image) {
    for (std::size_t offset = 8; size >= offset + 12;) {
        const std::uint32_t length = XOBReadBigEndian32(data + offset);
        if (length > size - offset - 12) break;
        if (std::memcmp(data + offset + 4, "IDAT", 4) == 0) {
            // A run may begin with an empty IDAT, so it is mEnd, not the stream's size, that tells
            // whether a run was found.
            if (image.mStream.empty() && image.mEnd == 0) image.mBegin = offset;
            image.mStream.insert(image.mStream.end(), data + offset + 8,
                                 data + offset + 8 + length);
            image.mEnd = offset + 12 + length;
        } else if (image.mEnd != 0) {
            break;
        }
        offset += 12 + std::size_t{length};
    }
    return image.mEnd != 0;
}

// The file with its first IDAT run replaced by one IDAT holding `stream`.
Bytes WithImageData(const std::uint8_t* data, std::size_t size, const ImageData& image,
                    const Bytes& stream) {
    Bytes out(data, data + image.mBegin);
    kyrut_test::PutPngChunk(out, "IDAT", stream);
    out.insert(out.end(), data + image.mEnd, data + size);
    return out;
}

// The bytes of the filtered image its IHDR describes; 0 for a broken header.
std::size_t FilteredSize(const std::uint8_t* data, std::size_t size) {
    // 33 bytes are the signature (8) and a whole IHDR chunk (12 + 13), so the fixed offsets read
    // below are within the file.
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint64_t width = XOBReadBigEndian32(data + 16);
    const std::uint64_t height = XOBReadBigEndian32(data + 20);
    const int depth = data[24];
    const int channels = data[25] <= 6 ? kChannels[data[25]] : 0;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The callers
    // add one for the row's filter byte.
    const auto rowBytes = [&](std::uint64_t pixels) { return (pixels * channels * depth + 7) / 8; };
    if (data[28] == 0) return static_cast<std::size_t>(height * (rowBytes(width) + 1));
    // Per Adam7 pass: first column, first row, column step, row step. At width 5 the second pass
    // has (5 - 4 + 7) / 8 = 1 column; at width 4 it has none, and so no filter bytes either.
    static const std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& pass : kPasses) {
        const std::uint64_t w = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const std::uint64_t h = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (w != 0 && h != 0) total += h * (rowBytes(w) + 1);
    }
    return static_cast<std::size_t>(total);
}

}  // namespace

Bytes WithCleanImageDataEnd(const std::uint8_t* data, std::size_t size) {
    ImageData image;
    const std::size_t needed = FilteredSize(data, size);
    if (needed == 0 || !FindImageData(data, size, image)) return {};
    // The spare byte is room for the probe below, which asks the stream for one byte too many.
    Bytes filtered(needed + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = image.mStream.data();
    stream.avail_in = static_cast<uInt>(image.mStream.size());
    stream.next_out = filtered.data();
    stream.avail_out = static_cast<uInt>(needed);
    int result = Z_OK;
    while (result == Z_OK && stream.avail_out > 0) result = inflate(&stream, Z_SYNC_FLUSH);
    const bool whole = stream.total_out == needed;
    // The stream ends cleanly when it gives no byte more and its checksum holds.
    if (whole && result == Z_OK) {
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
    }
    const bool clean = result == Z_STREAM_END && stream.total_out == needed;
    inflateEnd(&stream);
    // Without the whole image there is nothing to compress anew, and a stream that ends cleanly
    // needs no repair.
    if (!whole || clean) return {};
    filtered.resize(needed);
    return WithImageData(data, size, image, kyrut_test::ZlibCompress(filtered));
}

Bytes WithNothingAfterImageData(const std::uint8_t* data, std::size_t size) {
    ImageData image;
    if (!FindImageData(data, size, image)) return {};
    Bytes out(data, data + image.mEnd);
    kyrut_test::PutPngChunk(out, "IEND", {});
    return out;
}

Bytes WithFullWindow(const std::uint8_t* data, std::size_t size) {
    ImageData image;
    if (!FindImageData(data, size, image) || image.mStream.size() < 2) return {};
    const unsigned method = image.mStream[0];
    if ((method & 0x0f) != 8 || (method >> 4) >= 7) return {};
    // CINFO 7, and FCHECK set anew so that the header stays a multiple of 31.
    image.mStream[0] = 0x78;
    // Keeps the level and dictionary bits and clears the five check bits. With flags 0x80, 0x7880
    // leaves 3 modulo 31, so 28 is added, giving 0x9c. The outer modulo adds 0, not 31, when
    // nothing is left over.
    unsigned flags = image.mStream[1] & 0xe0u;
    flags += (31 - (0x78u * 256 + flags) % 31) % 31;
    image.mStream[1] = static_cast<std::uint8_t>(flags);
    return WithImageData(data, size, image, image.mStream);
}
