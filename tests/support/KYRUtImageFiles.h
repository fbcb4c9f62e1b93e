#ifndef KYRUT_IMAGE_FILES_H
#define KYRUT_IMAGE_FILES_H

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Small, valid image files for tests: every pixel of a w x h image set to one
// RGBA colour.
namespace kyrut_test {

inline void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

inline void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void PutPngChunk(std::vector<unsigned char>& out, const char* type,
                        const std::vector<unsigned char>& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, static_cast<std::uint32_t>(
                            crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An RGBA8 PNG; `pixelsPerMetre` > 0 adds a pHYs chunk.
inline std::vector<unsigned char> MakePng(int width, int height, std::uint32_t rgba = 0x336699ffu,
                                          std::uint32_t pixelsPerMetre = 0) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(width));
    PutBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutPngChunk(out, "IHDR", header);
    if (pixelsPerMetre > 0) {
        std::vector<unsigned char> phys;
        PutBigEndian32(phys, pixelsPerMetre);
        PutBigEndian32(phys, pixelsPerMetre);
        phys.push_back(1);
        PutPngChunk(out, "pHYs", phys);
    }
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) PutBigEndian32(raw, rgba);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    PutPngChunk(out, "IDAT", packed);
    PutPngChunk(out, "IEND", {});
    return out;
}

// A 24-bit bottom-up BMP with a 40-byte header.
inline std::vector<unsigned char> MakeBmp(int width, int height, std::uint32_t rgba = 0x336699ffu) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<unsigned char> out = {'B', 'M'};
    PutLittleEndian(out, 54 + pixelBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<unsigned char>(rgba >> 8));   // blue
            out.push_back(static_cast<unsigned char>(rgba >> 16));  // green
            out.push_back(static_cast<unsigned char>(rgba >> 24));  // red
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace kyrut_test

#endif
