#include "XOBWebPWorkingMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBWebPLosslessGroups.h"

namespace {

constexpr std::uint64_t kKiB = 1024;
// The most groups a lossless stream can name, and the least bits of stream
// each takes (five codes of at least 4 bits).
constexpr std::uint64_t kMostGroups = 65536;
constexpr std::uint64_t kLeastBitsPerGroup = 20;
constexpr int kMostCacheBits = 11;

std::uint64_t Quarter(int side) { return (std::uint64_t(side) + 3) / 4; }

// One Huffman group: its tables, 2954 four-byte entries with no colour cache
// and up to about twice the cache's entries more, and its record with the
// packed table. Measured 12,453 bytes a group without a cache.
std::uint64_t GroupBytes(int cacheBits) {
    return 4 * (2954 + (std::uint64_t(2) << cacheBits)) + kKiB;
}

// The Huffman groups of the lossless stream at `stream`, or, when it cannot
// be read that far, the most it could hold.
XOBWebPLosslessGroups CountGroups(const unsigned char* stream, std::size_t size, int width,
                                  int height) {
    XOBWebPLosslessGroups groups;
    if (stream && XOBCountWebPLosslessGroups(stream, size, width, height, groups)) return groups;
    groups.mGroups =
        static_cast<std::uint32_t>(std::min({kMostGroups, Quarter(width) * Quarter(height),
                                             std::uint64_t(size) * 8 / kLeastBitsPerGroup + 1}));
    groups.mNamed = static_cast<std::uint32_t>(kMostGroups);
    groups.mCacheBits = kMostCacheBits;
    return groups;
}

std::uint64_t LosslessBytes(int width, int height, const unsigned char* stream, std::size_t size) {
    const XOBWebPLosslessGroups groups = CountGroups(stream, size, width, height);
    return 4 * std::uint64_t(width) * std::uint64_t(height) + 128 * std::uint64_t(width) +
           12 * Quarter(width) * Quarter(height) + groups.mGroups * GroupBytes(groups.mCacheBits) +
           4 * std::uint64_t(groups.mNamed) + 64 * kKiB;
}

std::uint64_t LossyBytes(int width) { return 192 * std::uint64_t(width) + 64 * kKiB; }

std::size_t Clamp(std::uint64_t bytes) {
    return bytes > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

std::uint32_t ReadUint32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The image streams of a bitstream: the lossless one after a VP8L chunk's
// 5-byte header, and the lossless-compressed alpha after an ALPH chunk's
// first byte; null where there is none or the chunks are broken.
struct LosslessStreams {
    const unsigned char* mImage = nullptr;
    std::size_t mImageBytes = 0;
    bool mAlphaCompressed = false;  // raw alpha, or none, needs only its plane
    const unsigned char* mAlpha = nullptr;
    std::size_t mAlphaBytes = 0;
};

bool IsTag(const unsigned char* chunk, const char* tag) { return std::memcmp(chunk, tag, 4) == 0; }

LosslessStreams FindLosslessStreams(const unsigned char* data, std::size_t size) {
    LosslessStreams streams;
    std::size_t at = 0;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
        size = std::min<std::size_t>(size, std::size_t(ReadUint32(data + 4)) + 8);
        at = 12;
    }
    while (at <= size && size - at >= 8) {
        const unsigned char* chunk = data + at;
        const std::size_t length = std::min<std::size_t>(ReadUint32(chunk + 4), size - at - 8);
        if (IsTag(chunk, "VP8L")) {
            if (length > 5) streams.mImage = chunk + 13;
            streams.mImageBytes = length > 5 ? length - 5 : 0;
            break;
        }
        if (IsTag(chunk, "VP8 ")) break;
        if (IsTag(chunk, "ALPH") && length > 1 && (chunk[8] & 3) == 1) {
            streams.mAlphaCompressed = true;
            streams.mAlpha = chunk + 9;
            streams.mAlphaBytes = length - 1;
        }
        at += 8 + length + (length & 1);
    }
    return streams;
}

}  // namespace

std::size_t XOBWebPWorkingBytes(const WebPBitstreamFeatures& features, const unsigned char* data,
                                std::size_t size) noexcept {
    const int width = features.width;
    const int height = features.height;
    const LosslessStreams streams = FindLosslessStreams(data, size);
    if (features.format == 2) {
        return Clamp(LosslessBytes(width, height, streams.mImage, streams.mImageBytes));
    }
    std::uint64_t bytes = LossyBytes(width);
    if (features.has_alpha) bytes += std::uint64_t(width) * std::uint64_t(height);
    // Compressed alpha is read as a lossless image.
    if (streams.mAlphaCompressed) {
        bytes += LosslessBytes(width, height, streams.mAlpha, streams.mAlphaBytes);
    }
    return Clamp(bytes);
}

std::size_t XOBWebPDemuxBytes(std::size_t fileBytes) noexcept {
    return Clamp(4 * std::uint64_t(fileBytes) + 64 * kKiB);
}

XOBWebPWorkingCharge::XOBWebPWorkingCharge(XOBDecodeBudget& budget, std::size_t bytes,
                                           std::size_t pixelBytes) noexcept
    : mBudget(budget), mBytes(bytes), mCharged(false) {
    if (pixelBytes > budget.Remaining() || bytes > budget.Remaining() - pixelBytes) return;
    mCharged = budget.Charge(bytes);
}

XOBWebPWorkingCharge::~XOBWebPWorkingCharge() {
    if (mCharged) mBudget.Refund(mBytes);
}

XOBImageLoadError XOBFailWebPWorkingMemory(const char* what, std::size_t bytes,
                                           std::size_t pixelBytes) noexcept {
    return XOBFailLoad(XOBImageLoadError::kOverLimits,
                       "decoding %s needs %zu bytes of working memory besides the %zu bytes of "
                       "pixels, more than the limits leave",
                       what, bytes, pixelBytes);
}
