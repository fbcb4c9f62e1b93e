#include <cstdio>

#include "XOBGifDecoder.h"

namespace {

// The GIF records as the file lays them out.
constexpr std::size_t kVersionBytes = 6;
constexpr std::size_t kHeaderBytes = 13;  // the signature and the logical screen descriptor
constexpr std::size_t kScreenFlagsAt = 10;
constexpr std::size_t kImageDescriptorBytes = 10;
constexpr std::size_t kImageFlagsAt = 9;
constexpr unsigned char kExtensionIntroducer = 0x21;
constexpr unsigned char kImageSeparator = 0x2c;
constexpr unsigned kColourTableFlag = 0x80;
constexpr unsigned kInterlaceFlag = 0x40;

// The bytes of the colour table that `flags` announce.
std::size_t ColourTableBytes(unsigned flags) {
    return (flags & kColourTableFlag) ? 3 * (std::size_t(2) << (flags & 7)) : 0;
}

// The offset past the data sub-blocks at `at`: each its length byte first,
// a zero length ending them. The end of the data when they run past it.
std::size_t SkipSubBlocks(const unsigned char* data, std::size_t size, std::size_t at) {
    while (at < size) {
        const std::size_t length = data[at];
        at += 1 + length;
        if (length == 0) break;
    }
    return at;
}

}  // namespace

bool XOBDescribeGif(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    out[0] = '\0';
    if (!XOBSniffGif(data, size) || size < kHeaderBytes) return false;
    std::size_t at = kHeaderBytes + ColourTableBytes(data[kScreenFlagsAt]);
    int images = 0;
    bool interlaced = false;
    while (at < size && images < 2) {
        if (data[at] == kExtensionIntroducer) {
            at = SkipSubBlocks(data, size, at + 2);
        } else if (data[at] == kImageSeparator && at + kImageDescriptorBytes <= size) {
            const unsigned flags = data[at + kImageFlagsAt];
            if (++images == 1) interlaced = (flags & kInterlaceFlag) != 0;
            // The descriptor, its local table and the LZW minimum code size.
            at += kImageDescriptorBytes + ColourTableBytes(flags) + 1;
            at = SkipSubBlocks(data, size, at);
        } else {
            break;  // the trailer, or what no decoder reads past
        }
    }
    std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(kVersionBytes),
                  reinterpret_cast<const char*>(data), interlaced ? ", interlaced" : "",
                  images > 1 ? ", animated" : "");
    return true;
}
