#ifndef XOB_WEBP_WORKING_MEMORY_H
#define XOB_WEBP_WORKING_MEMORY_H

#include <webp/decode.h>

#include <cstddef>

#include "XOBImageDecoder.h"

// What libwebp allocates for itself while it decodes one bitstream into a
// buffer of ours: a whole still file, or an animation frame's chunks (ALPH,
// VP8, VP8L), whose features WebPGetFeatures gave. libwebp has no allocator
// hook and no cap, so this bound is charged to the decode budget in its
// place, before libwebp runs. Measured with a malloc counter
// (tests/XOBMMediaPixelImage/webp/WebPWorkingMemoryTest.cpp checks that the
// peak stays within it) on lossy, lossless and alpha files from 64 x 64 to
// 1000 x 700, 4001 x 17 and 17 x 4001, and on streams of up to 4096 groups
// (65536 by hand: 816 MB for a 295 KB file, charged 847 MB):
//   lossy (VP8)      a few rows of macroblocks, YUV and filter state: measured
//                    at most 128 bytes a column and 12 KiB; charged
//                    192 * w + 64 KiB.
//   lossless (VP8L)  the whole image once more as 32-bit ARGB (libwebp keeps
//                    it to apply the inverse transforms), 32 cache rows, the
//                    transform and entropy sub-images (at most three of
//                    ceil(w/4) x ceil(h/4) pixels), and the Huffman tables of
//                    every group, counted from the stream itself
//                    (XOBWebPLosslessGroups.h), each 4 * (2954 + 2^(cache bits
//                    + 1)) + 1 KiB bytes (12,453 measured without a cache):
//                    4 * w * h + 128 * w + 12 * ceil(w/4) * ceil(h/4) +
//                    groups * group bytes + 4 * (largest group + 1) + 64 KiB.
//                    A stream that cannot be read as far as its groups is
//                    charged the most groups it could hold at the largest
//                    cache; libwebp refuses it anyway.
//   alpha (ALPH)     the alpha plane (w * h bytes), and for compressed alpha a
//                    lossless decode of it as above.
std::size_t XOBWebPWorkingBytes(const WebPBitstreamFeatures& features, const unsigned char* data,
                                std::size_t size) noexcept;

// What the demuxer holds while it indexes an animated file of `fileBytes`:
// a record of 32 bytes for every chunk (at least 8 bytes of file each) and of
// 88 for every frame (at least 24); measured 264,104 bytes for 3000 frames in
// 252,044 bytes of file. Charged 4 bytes a file byte and 64 KiB.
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
