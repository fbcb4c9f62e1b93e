#include "XOBImageFormats.h"

#include <iterator>

#include "XOBBmpDecoder.h"
#ifdef XOB_PNG_DECODER_DEFLATE
#include "XOBPngDeflateDecoder.h"
#else
#include "XOBPngOracleDecoder.h"
#endif

namespace {

#ifdef XOB_PNG_DECODER_DEFLATE
constexpr XOBSniffFunction kPngSniff = XOBSniffPng;
constexpr XOBDecodeFunction kPngDecoder = XOBDecodePngDeflate;
#else
constexpr XOBSniffFunction kPngSniff = XOBSniffPngLibpng;
constexpr XOBDecodeFunction kPngDecoder = XOBDecodePngLibpng;
#endif

// The signatures do not overlap, so the order only decides which test runs first.
constexpr XOBImageFormat kFormats[] = {
    {"PNG", kPngSniff, kPngDecoder, nullptr},
    {"BMP", XOBSniffBmp, XOBDecodeBmp, XOBDecodeBmpSource},
};

}  // namespace

const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept {
    for (const XOBImageFormat& format : kFormats) {
        if (format.mSniff(data, size)) return &format;
    }
    return nullptr;
}
