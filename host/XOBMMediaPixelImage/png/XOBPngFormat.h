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

// The first bytes of a file that hold its header: the signature and the IHDR
// chunk of 13 bytes that must follow it, its CRC included.
inline constexpr std::size_t kXOBPngHeadBytes = sizeof kXOBPngSignature + kXOBPngChunkOverhead + 13;

// The byte in front of every filtered row: how the row was predicted.
enum class XOBPngFilter : unsigned char {
    kNone = 0,
    kSub = 1,
    kUp = 2,
    kAverage = 3,
    kPaeth = 4,
};

#endif
