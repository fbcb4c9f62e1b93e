#ifndef XOB_WEBP_LOSSLESS_GROUPS_H
#define XOB_WEBP_LOSSLESS_GROUPS_H

#include <cstddef>
#include <cstdint>

// How many Huffman groups libwebp will build for a lossless (VP8L) image
// stream, read before libwebp sees it: the groups are what can make a small
// file hold much memory (up to 65536 groups of about 12 to 21 KiB each, at
// 20 bits of file a group), and only the stream tells how many.
//
// The stream is read as far as its entropy image: the transforms, whose
// sub-images are decoded and dropped, then the colour cache and the entropy
// image, whose pixels name the groups. libwebp builds a group for every index
// up to the largest one named, or, past 1000 groups or the image's pixel
// count, only for the indices named (measured on the packaged libwebp: 0 and
// 900 named in a 64 x 64 image built 901 groups, 11 MB). A back-reference or colour-cache
// pixel repeats an earlier pixel, so the indices named are at most those of
// the literal pixels, which are counted without decoding the rest.
struct XOBWebPLosslessGroups {
    std::uint32_t mGroups = 1;  // at least one: an image without an entropy image
    std::uint32_t mNamed = 1;   // the largest index named and one
    int mCacheBits = 0;         // of the main image's colour cache, 0 for none
};

// Reads the image stream at `data` (a VP8L bitstream after its 5-byte header,
// or an ALPH payload after its first byte) of a width x height image. False
// when the stream is malformed or ends before the groups are known, for which
// libwebp fails too; the caller then assumes the most groups the stream could
// hold.
bool XOBCountWebPLosslessGroups(const unsigned char* data, std::size_t size, int width, int height,
                                XOBWebPLosslessGroups& groups) noexcept;

#endif
