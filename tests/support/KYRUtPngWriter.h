#ifndef KYRUT_PNG_WRITER_H
#define KYRUT_PNG_WRITER_H

#include <zlib.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "XOBPngFormat.h"

// The one PNG chunk writer of the tests, the fuzzers and the benchmarks. zlib
// computes the CRCs and compresses, independently of the decoder under test.
namespace kyrut_test {

inline void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

inline void PutPngSignature(std::vector<unsigned char>& out) {
    out.insert(out.end(), std::begin(kXOBPngSignature), std::end(kXOBPngSignature));
}

// The 13 bytes of an IHDR chunk; colour type 6 is RGBA.
inline std::vector<unsigned char> PngHeaderData(std::uint32_t width, std::uint32_t height,
                                                int bitDepth = 8, int colourType = 6,
                                                int interlace = 0) {
    std::vector<unsigned char> data;
    PutBigEndian32(data, width);
    PutBigEndian32(data, height);
    data.insert(data.end(),
                {static_cast<unsigned char>(bitDepth), static_cast<unsigned char>(colourType), 0, 0,
                 static_cast<unsigned char>(interlace)});
    return data;
}

// `raw` as a zlib stream, compressed by zlib at `level`.
inline std::vector<unsigned char> ZlibCompress(const std::vector<unsigned char>& raw,
                                               int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    packed.resize(size);
    return packed;
}

// Appends one chunk: length, the four letters of `type`, data and a correct CRC.
inline void PutPngChunk(std::vector<unsigned char>& out, const char* type,
                        const std::vector<unsigned char>& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, static_cast<std::uint32_t>(
                            crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace kyrut_test

#endif
