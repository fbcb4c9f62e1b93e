#ifndef KYRUT_PNG_WRITER_H
#define KYRUT_PNG_WRITER_H

#include <zlib.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "XOBPngFormat.h"

// The one PNG chunk writer of the tests, the fuzzers and the benchmarks. zlib
// computes the CRCs, independently of the decoder under test.
namespace kyrut_test {

inline void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

inline void PutPngSignature(std::vector<unsigned char>& out) {
    out.insert(out.end(), std::begin(kXOBPngSignature), std::end(kXOBPngSignature));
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
