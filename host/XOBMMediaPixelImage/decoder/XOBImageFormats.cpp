#include "XOBImageFormats.h"

#include <iterator>

#include "XOBBmpDecoder.h"
#include "XOBIcoDecoder.h"
#include "XOBPngDecoder.h"

namespace {

// The signatures do not overlap; ICO's is the weakest, so it comes last: a
// file that another format's signature claims is never taken for an icon.
constexpr XOBImageFormat kFormats[] = {
    {"PNG", XOBSniffPng, XOBDecodePng, nullptr},
    {"BMP", XOBSniffBmp, XOBDecodeBmp, XOBDecodeBmpSource},
    {"ICO", XOBSniffIco, XOBDecodeIco, nullptr},
};

}  // namespace

const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept {
    for (const XOBImageFormat& format : kFormats) {
        if (format.mSniff(data, size)) return &format;
    }
    return nullptr;
}
