#include "XOBImageFormats.h"

#include <iterator>

#include "XOBBmpDecoder.h"
#include "XOBGifDecoder.h"
#include "XOBPngDecoder.h"
#include "XOBSvgDecoder.h"

namespace {

// The signatures do not overlap, so the order only decides which test runs first.
constexpr XOBImageFormat kFormats[] = {
    {"PNG", XOBSniffPng, XOBDecodePng, nullptr},
    {"BMP", XOBSniffBmp, XOBDecodeBmp, XOBDecodeBmpSource},
    {"GIF", XOBSniffGif, XOBDecodeGif, nullptr},
    // Told apart only to be refused, with the reason, without reading the file.
    {"SVG", XOBSniffSvg, XOBDecodeSvg, XOBDecodeSvgSource},
};

static_assert(kXOBSvgSniffBytes <= kXOBImageSignatureBytes, "the file reader reads too few bytes");

}  // namespace

const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept {
    for (const XOBImageFormat& format : kFormats) {
        if (format.mSniff(data, size)) return &format;
    }
    return nullptr;
}
