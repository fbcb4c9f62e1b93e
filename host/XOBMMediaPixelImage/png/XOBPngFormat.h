#ifndef XOB_PNG_FORMAT_H
#define XOB_PNG_FORMAT_H

#include <cstddef>
#include <cstdint>

// The fixed facts of the PNG file format that the decoder, its tests and the
// benchmarks share.

// The eight bytes every PNG file starts with.
inline constexpr unsigned char kXOBPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A chunk type as the big-endian number its four letters form.
constexpr std::uint32_t XOBPngChunkType(const char (&name)[5]) noexcept {
    return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(name[2])} << 8 |
           std::uint32_t{static_cast<unsigned char>(name[3])};
}

// The chunk types the decoder reads; every other one is skipped or refused.
namespace XOBPngChunk {
inline constexpr std::uint32_t kHeader = XOBPngChunkType("IHDR");
inline constexpr std::uint32_t kPalette = XOBPngChunkType("PLTE");
inline constexpr std::uint32_t kImageData = XOBPngChunkType("IDAT");
inline constexpr std::uint32_t kEnd = XOBPngChunkType("IEND");
inline constexpr std::uint32_t kTransparency = XOBPngChunkType("tRNS");
inline constexpr std::uint32_t kPhysicalSize = XOBPngChunkType("pHYs");
}  // namespace XOBPngChunk

// A chunk's length and type, before its data, and with its CRC after it.
inline constexpr std::size_t kXOBPngChunkHeaderBytes = 8;
inline constexpr std::size_t kXOBPngChunkOverhead = kXOBPngChunkHeaderBytes + 4;

// The longest zlib stream that inflates to `inflatedBytes` bytes: stored
// blocks of at most 65,535 bytes, 5 bytes of block header each, between the
// 2-byte zlib header and the 4-byte Adler-32. Encoders never exceed it
// (empty blocks aside, which nothing writes), so image data longer than this
// is damaged or padded on purpose. SIZE_MAX when the count does not fit.
constexpr std::size_t XOBPngMaxZlibStreamBytes(std::size_t inflatedBytes) noexcept {
    constexpr std::size_t kStoredBlockBytes = 65535;
    constexpr std::size_t kStoredBlockHeader = 5;
    constexpr std::size_t kZlibFraming = 2 + 4;
    const std::size_t blocks = inflatedBytes == 0 ? 1 : (inflatedBytes - 1) / kStoredBlockBytes + 1;
    const std::size_t framing = blocks * kStoredBlockHeader + kZlibFraming;
    return inflatedBytes > SIZE_MAX - framing ? SIZE_MAX : inflatedBytes + framing;
}

// The byte in front of every filtered row: how the row was predicted.
enum class XOBPngFilter : unsigned char {
    kNone = 0,
    kSub = 1,
    kUp = 2,
    kAverage = 3,
    kPaeth = 4,
};

#endif
