#ifndef XOB_GIF_RECORDS_H
#define XOB_GIF_RECORDS_H

#include <cstddef>
#include <optional>

// The GIF records as the file lays them out, and the one walk over them by
// their lengths that both the decoder and its description use.

inline constexpr std::size_t kXOBGifVersionBytes = 6;
// The signature and the logical screen descriptor.
inline constexpr std::size_t kXOBGifHeaderBytes = 13;
inline constexpr std::size_t kXOBGifImageDescriptorBytes = 10;
inline constexpr std::size_t kXOBGifImageFlagsAt = 9;
inline constexpr unsigned char kXOBGifExtensionIntroducer = 0x21;
inline constexpr unsigned char kXOBGifImageSeparator = 0x2c;
inline constexpr unsigned kXOBGifColourTableFlag = 0x80;
inline constexpr unsigned kXOBGifInterlaceFlag = 0x40;

// The bytes of the colour table that a screen's or an image's `flags`
// announce.
inline std::size_t XOBGifColourTableBytes(unsigned flags) noexcept {
    return (flags & kXOBGifColourTableFlag) ? 3 * (std::size_t(2) << (flags & 7)) : 0;
}

// The offset just past the data sub-blocks at `at` (each its length byte
// first, a zero length ending them), or nothing when they run past `size`.
inline std::optional<std::size_t> XOBSkipGifSubBlocks(const unsigned char* data, std::size_t size,
                                                      std::size_t at) noexcept {
    while (at < size) {
        const std::size_t length = data[at];
        at += 1 + length;
        if (length == 0) return at;
    }
    return std::nullopt;
}

#endif
