#ifndef XOB_JPEG_HEADER_H
#define XOB_JPEG_HEADER_H

#include <cstddef>
#include <cstdint>

#include "XOBJpegExif.h"

// The facts of a JPEG file that lie in the marker segments before its first
// scan, read from the bytes without decoding: the frame (SOF) and what the
// JFIF, Exif and Adobe segments say. The decoder checks the frame against what
// it reads before handing the file to libjpeg, and takes the orientation and
// physical size from here; the variant's description comes from here too.
struct XOBJpegHeader {
    unsigned mFrameMarker = 0;  // 0xC0 to 0xCF (not C4, C8, CC); 0 when no frame came
    int mPrecision = 0;         // bits a sample
    int mWidth = 0;
    int mHeight = 0;  // 0: given by a DNL marker after the first scan
    int mComponents = 0;
    unsigned char mComponentIds[4] = {};
    unsigned char mSampling[4] = {};  // horizontal << 4 | vertical, the first four components

    bool mHasJfif = false;
    int mJfifUnits = 0;  // 0 aspect ratio only, 1 dots per inch, 2 per centimetre
    int mJfifDensityX = 0;
    int mJfifDensityY = 0;

    bool mHasExif = false;  // the first APP1 Exif block, read
    XOBJpegExif mExif;

    bool mHasAdobe = false;    // an APP14 Adobe segment: CMYK is stored inverted
    int mAdobeTransform = -1;  // 0 none (RGB, CMYK), 1 YCbCr, 2 YCCK

    bool mReachedScan = false;  // the segments end at a start of scan (SOS)
};

// True when a start-of-frame marker is one of the arithmetic-coded ones.
bool XOBJpegFrameIsArithmetic(unsigned frameMarker) noexcept;
// True for a progressive frame (SOF2, SOF6, SOF10, SOF14).
bool XOBJpegFrameIsProgressive(unsigned frameMarker) noexcept;
// True for a lossless frame (SOF3, SOF7, SOF11, SOF15).
bool XOBJpegFrameIsLossless(unsigned frameMarker) noexcept;
// True for a hierarchical frame (SOF5 to SOF7, SOF13 to SOF15).
bool XOBJpegFrameIsHierarchical(unsigned frameMarker) noexcept;

// Walks the segments of `data` from its SOI marker to its first SOS (or its
// end), as libjpeg does: bytes between segments that are no marker are
// skipped, fill bytes (0xFF) too. False when `data` does not start with SOI;
// otherwise `header` holds what the segments gave, a segment cut short by
// the end of the data ending the walk. Reads nothing outside `data`.
bool XOBReadJpegHeader(const unsigned char* data, std::size_t size, XOBJpegHeader& header) noexcept;

#endif
