#include "XOBImageFormats.h"

#include <iterator>

#include "XOBBmpDecoder.h"
#include "XOBGifDecoder.h"
#include "XOBIcoDecoder.h"
#include "XOBJpegDecoder.h"
#include "XOBPngDecoder.h"
#include "XOBPngFormat.h"
#include "XOBSvgDecoder.h"
#include "XOBWebPDecoder.h"

namespace {

// The signatures do not overlap; ICO's is the weakest, so it comes last: a
// file that another format's signature claims is never taken for an icon.
constexpr XOBImageFormat kFormats[] = {
    {"PNG", XOBSniffPng, XOBDecodePng, nullptr, XOBDescribePng, XOBCheckPngHead},
    {"BMP", XOBSniffBmp, XOBDecodeBmp, XOBDecodeBmpSource, XOBDescribeBmp},
    {"JPEG", XOBSniffJpeg, XOBDecodeJpeg, nullptr, XOBDescribeJpeg},
    {"WebP", XOBSniffWebP, XOBDecodeWebP, nullptr, XOBDescribeWebP},
    {"GIF", XOBSniffGif, XOBDecodeGif, nullptr, nullptr},
    // Told apart only to be refused, with the reason, without reading the file.
    {"SVG", XOBSniffSvg, XOBDecodeSvg, XOBDecodeSvgSource, nullptr},
    {"ICO", XOBSniffIco, XOBDecodeIco, nullptr, XOBDescribeIco},
};

static_assert(kXOBSvgSniffBytes <= kXOBImageSignatureBytes, "the file reader reads too few bytes");
static_assert(kXOBImageSignatureBytes <= kXOBImageHeadBytes &&
                  kXOBPngHeadBytes <= kXOBImageHeadBytes,
              "the file reader reads too few bytes");

}  // namespace

const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept {
    for (const XOBImageFormat& format : kFormats) {
        if (format.mSniff(data, size)) return &format;
    }
    return nullptr;
}
