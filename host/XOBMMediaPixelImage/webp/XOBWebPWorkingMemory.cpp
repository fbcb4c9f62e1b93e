#include "XOBWebPWorkingMemory.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t kKiB = 1024;
// Every Huffman group: five root tables of 256 four-byte entries, the packed
// table, its record and room for some longer codes.
constexpr std::uint64_t kHuffmanGroupBytes = 8 * kKiB;
constexpr std::uint64_t kMostGroupsCharged = 1000;
// Each group holds five codes of at least 4 bits each.
constexpr std::uint64_t kLeastBitsPerGroup = 20;

std::uint64_t Quarter(int side) { return (std::uint64_t(side) + 3) / 4; }

std::uint64_t LosslessBytes(int width, int height, std::size_t bitstreamBytes) {
    const std::uint64_t subPixels = Quarter(width) * Quarter(height);
    const std::uint64_t groups =
        std::min({subPixels, std::uint64_t(bitstreamBytes) * 8 / kLeastBitsPerGroup + 1,
                  kMostGroupsCharged});
    return 4 * std::uint64_t(width) * std::uint64_t(height) + 128 * std::uint64_t(width) +
           12 * subPixels + groups * kHuffmanGroupBytes + 16 * kKiB;
}

std::uint64_t LossyBytes(int width) { return 192 * std::uint64_t(width) + 64 * kKiB; }

std::size_t Clamp(std::uint64_t bytes) {
    return bytes > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

}  // namespace

std::size_t XOBWebPWorkingBytes(const WebPBitstreamFeatures& features,
                                std::size_t bitstreamBytes) noexcept {
    const int width = features.width;
    const int height = features.height;
    const std::uint64_t lossless = LosslessBytes(width, height, bitstreamBytes);
    if (features.format == 2) return Clamp(lossless);
    std::uint64_t lossy = LossyBytes(width);
    if (features.has_alpha) lossy += std::uint64_t(width) * std::uint64_t(height) + lossless;
    // Format 0 (mixed) is not given for a single bitstream; charge the larger.
    return Clamp(features.format == 1 ? lossy : std::max(lossy, lossless));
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
