#ifndef XOB_IMAGE_LIMITS_H
#define XOB_IMAGE_LIMITS_H

#include <cstddef>

/// Limits checked before any pixel buffer is allocated. They bound memory and
/// time, for any input whatsoever: one CreateFromFile or CreateFromMemory
/// holds at its peak no more than the file's size + 2 x mMaxDecodedBytes +
/// 1 MiB of heap. The file's bytes aside, that memory is one budget per
/// decode (XOBDecodeBudget), to which every buffer of the decode is charged
/// before it is allocated; an image that would need more is kOverLimits.
///
/// Time grows with the bytes a load touches: the file read once, its image
/// data written at the depth the file stores it (for PNG the filtered rows
/// its data inflates to) and the pixels written. The goal is at most 20 times
/// that touch floor; kyrut-bench's Hostile set measures every kind of file
/// against it, and the README's "Limits" paragraph names the kinds that still
/// take longer.
struct XOBImageLimits {
    int mMaxSide = 1000000;                                 // pixels, width and height
    std::size_t mMaxDecodedBytes = std::size_t(256) << 20;  // width * height * 4
    std::size_t mMaxAncillaryBytes = std::size_t(8) << 20;  // all PNG text and extra chunks
    std::size_t mMaxFileBytes = std::size_t(256) << 20;     // file size, checked before a read
};

#endif
