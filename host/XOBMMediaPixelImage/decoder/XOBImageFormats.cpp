#include "XOBImageFormats.h"

#include <iterator>

#include "XOBBmpDecoder.h"
#include "XOBPngDecoder.h"
#include "XOBWebPDecoder.h"

namespace {

// The signatures do not overlap, so the order only decides which test runs first.
constexpr XOBImageFormat kFormats[] = {
    {"PNG", XOBSniffPng, XOBDecodePng, nullptr},
    {"BMP", XOBSniffBmp, XOBDecodeBmp, XOBDecodeBmpSource},
    {"WebP", XOBSniffWebP, XOBDecodeWebP, nullptr},
};

}  // namespace

const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept {
    for (const XOBImageFormat& format : kFormats) {
        if (format.mSniff(data, size)) return &format;
    }
    return nullptr;
}
