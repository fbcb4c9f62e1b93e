#include "XOBGifDescribe.h"

#include <cstdio>

#include "XOBGifRecords.h"

namespace {

// The offset past the image whose separator is at `at`: its descriptor, its
// local colour table, the LZW minimum code size and its data blocks; nothing
// when the file ends first.
std::optional<std::size_t> SkipImage(const unsigned char* data, std::size_t size, std::size_t at) {
    if (at + kXOBGifImageDescriptorBytes > size) return std::nullopt;
    const unsigned flags = data[at + kXOBGifImageFlagsAt];
    return XOBSkipGifSubBlocks(
        data, size, at + kXOBGifImageDescriptorBytes + XOBGifColourTableBytes(flags) + 1);
}

// Whether an image follows the records from `at` on, before the trailer or
// anything no decoder reads past.
bool ImageFollows(const unsigned char* data, std::size_t size, std::size_t at) {
    while (at < size && data[at] == kXOBGifExtensionIntroducer) {
        const std::optional<std::size_t> next = XOBSkipGifSubBlocks(data, size, at + 2);
        if (!next) return false;
        at = *next;
    }
    return at + kXOBGifImageDescriptorBytes <= size && data[at] == kXOBGifImageSeparator;
}

}  // namespace

void XOBDescribeDecodedGif(const unsigned char* data, std::size_t size, std::size_t firstImageAt,
                           char* out, std::size_t outSize) noexcept {
    const bool interlaced = (data[firstImageAt + kXOBGifImageFlagsAt] & kXOBGifInterlaceFlag) != 0;
    const std::optional<std::size_t> afterFirst = SkipImage(data, size, firstImageAt);
    const bool animated = afterFirst && ImageFollows(data, size, *afterFirst);
    std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(kXOBGifVersionBytes),
                  reinterpret_cast<const char*>(data), interlaced ? ", interlaced" : "",
                  animated ? ", animated" : "");
}
