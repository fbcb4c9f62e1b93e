#ifndef XOB_WEBP_WORKING_MEMORY_H
#define XOB_WEBP_WORKING_MEMORY_H

#include <webp/decode.h>

#include <cstddef>

#include "XOBImageDecoder.h"

// What libwebp allocates for itself while it decodes one bitstream into a
// buffer of ours, bounded from what WebPGetFeatures tells before anything is
// allocated: libwebp has no allocator hook and no cap, so this is charged to
// the decode budget in its place. Measured with a malloc counter
// (tests/XOBMMediaPixelImage/webp/WebPWorkingMemoryTest.cpp checks that the
// peak stays within it) on lossy, lossless and alpha files from 64 x 64 to
// 2000 x 1500, 4001 x 17 and 17 x 4001:
//   lossy (VP8)      a few rows of macroblocks, YUV and filter state: measured
//                    at most 128 bytes a column and 12 KiB; charged
//                    192 * w + 64 KiB.
//   lossless (VP8L)  the whole image once more as 32-bit ARGB (libwebp keeps
//                    it to apply the inverse transforms), 32 cache rows, the
//                    transform and entropy sub-images (at most three of
//                    ceil(w/4) x ceil(h/4) pixels), and the Huffman tables:
//                    4 * w * h + 128 * w + 12 * ceil(w/4) * ceil(h/4) +
//                    8 KiB a Huffman group + 16 KiB. The groups are counted
//                    as the most the file can hold (one pixel of the entropy
//                    image and 20 bits of data each) up to 1000, past which
//                    libwebp itself keeps only the groups in use.
//   alpha (ALPH)     the alpha plane (w * h bytes) and a lossless decode of it
//                    as above.
// A hostile lossless stream of more than 1000 groups, each with codes over 8
// bits long, can make libwebp hold more than the charge: about 5 to 20 KiB a
// further group, at most 65536 groups and one per 16 pixels. No encoder we
// know writes that many; libwebp's own encoder writes at most 2600.
std::size_t XOBWebPWorkingBytes(const WebPBitstreamFeatures& features,
                                std::size_t bitstreamBytes) noexcept;

// What the demuxer holds while it indexes an animated file of `fileBytes`:
// a record for every chunk (at least 8 bytes of file each) and every frame
// (at least 24); charged 4 bytes a file byte and 64 KiB.
std::size_t XOBWebPDemuxBytes(std::size_t fileBytes) noexcept;

// Charges `bytes` to `budget` together with a pixel buffer of `pixelBytes`
// still to be allocated, so that the pixels cannot fail for want of budget
// later; refunds the working bytes when it goes. Fits() is false, and
// nothing is charged, when both do not fit.
class XOBWebPWorkingCharge {
public:
    XOBWebPWorkingCharge(XOBDecodeBudget& budget, std::size_t bytes,
                         std::size_t pixelBytes) noexcept;
    ~XOBWebPWorkingCharge();
    XOBWebPWorkingCharge(const XOBWebPWorkingCharge&) = delete;
    XOBWebPWorkingCharge& operator=(const XOBWebPWorkingCharge&) = delete;

    bool Fits() const noexcept { return mCharged; }

private:
    XOBDecodeBudget& mBudget;
    std::size_t mBytes;
    bool mCharged;
};

// Records and gives kOverLimits: decoding `what` needs `bytes` of working
// memory besides the pixels, more than the limits leave.
XOBImageLoadError XOBFailWebPWorkingMemory(const char* what, std::size_t bytes,
                                           std::size_t pixelBytes) noexcept;

#endif
