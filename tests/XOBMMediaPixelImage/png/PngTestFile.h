#ifndef PNG_TEST_FILE_H
#define PNG_TEST_FILE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KYRUtPngWriter.h"
#include "XOBByteOrder.h"

// PNG files put together chunk by chunk, so that a test can break exactly the
// part it is about. zlib does the compressing and the CRCs, independently of
// the decoder under test.
namespace png_test {

using Bytes = std::vector<unsigned char>;

inline void PutUint32(Bytes& out, std::uint32_t value) { kyrut_test::PutBigEndian32(out, value); }

inline void PutUint16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// One chunk: length, type, data and a correct CRC.
inline Bytes Chunk(const std::string& type, const Bytes& data) {
    Bytes out;
    kyrut_test::PutPngChunk(out, type.c_str(), data);
    return out;
}

using kyrut_test::PngHeaderData;
using kyrut_test::ZlibCompress;

inline Bytes Header(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                    int interlace = 0) {
    return Chunk("IHDR", PngHeaderData(width, height, bitDepth, colorType, interlace));
}

// Filter type 0 before each row of `rowBytes` bytes.
inline Bytes Unfiltered(const Bytes& rows, std::size_t rowBytes) {
    Bytes out;
    for (std::size_t offset = 0; offset < rows.size(); offset += rowBytes) {
        out.push_back(0);
        out.insert(out.end(), rows.begin() + static_cast<long>(offset),
                   rows.begin() + static_cast<long>(offset + rowBytes));
    }
    return out;
}

// The signature followed by the given chunks, in order.
inline Bytes File(const std::vector<Bytes>& chunks) {
    Bytes out;
    kyrut_test::PutPngSignature(out);
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// A plain image of whole-byte pixels (`pixelBytes` each), `pixels` holding its
// rows without filter bytes: IHDR, the extra chunks, one IDAT, IEND.
inline Bytes SimpleFile(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                        const Bytes& rows, const std::vector<Bytes>& before = {}) {
    std::vector<Bytes> chunks = {Header(width, height, bitDepth, colorType)};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back(Chunk("IDAT", ZlibCompress(Unfiltered(rows, rows.size() / height))));
    chunks.push_back(Chunk("IEND", {}));
    return File(chunks);
}

// `stream` cut into IDAT chunks of `piece` bytes (one chunk for 0).
inline std::vector<Bytes> ImageChunks(const Bytes& stream, std::size_t piece) {
    if (piece == 0) return {Chunk("IDAT", stream)};
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t end = std::min(stream.size(), at + piece);
        chunks.push_back(Chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                             stream.begin() + static_cast<long>(end))));
    }
    return chunks;
}

// A zlib stream of `pieces` joined, each piece a stored block of its own (at
// most 65,535 bytes), the last one final.
inline Bytes StoredBlocks(const std::vector<Bytes>& pieces) {
    Bytes out = {0x78, 0x01};
    Bytes raw;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::size_t n = pieces[i].size();
        out.insert(out.end(),
                   {static_cast<unsigned char>(i + 1 == pieces.size()),
                    static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                    static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)});
        out.insert(out.end(), pieces[i].begin(), pieces[i].end());
        raw.insert(raw.end(), pieces[i].begin(), pieces[i].end());
    }
    PutUint32(out,
              static_cast<std::uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size()))));
    return out;
}

// A zlib stream of `raw` in stored blocks of `block` bytes: the form an
// encoder writes when it does not compress.
inline Bytes Stored(const Bytes& raw, std::size_t block = 65535) {
    std::vector<Bytes> pieces;
    for (std::size_t at = 0; at < raw.size() || pieces.empty(); at += block) {
        const std::size_t end = std::min(raw.size(), at + block);
        pieces.emplace_back(raw.begin() + static_cast<long>(at),
                            raw.begin() + static_cast<long>(end));
    }
    return StoredBlocks(pieces);
}

// Offset of the first chunk of the given type in `file`, or 0.
inline std::size_t FindChunk(const Bytes& file, const std::string& type) {
    for (std::size_t offset = 8; offset + 12 <= file.size();) {
        if (std::memcmp(file.data() + offset + 4, type.data(), 4) == 0) return offset;
        const std::uint32_t length = XOBReadBigEndian32(file.data() + offset);
        offset += 12 + std::size_t{length};
    }
    return 0;
}

}  // namespace png_test

#endif
