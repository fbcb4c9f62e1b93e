#ifndef XOB_IMAGE_FORMATS_H
#define XOB_IMAGE_FORMATS_H

#include <cstddef>

#include "XOBImageDecoder.h"

// One file format that the image library reads: its name, the test of its
// first bytes, its decoder: of memory, and of an open file where it has one,
// and the description of its variant that the image carries.
struct XOBImageFormat {
    const char* mName;  // "PNG", "BMP", "WebP": a literal, never freed
    XOBSniffFunction mSniff;
    XOBDecodeFunction mDecode;
    XOBSourceDecodeFunction mDecodeSource;  // null: the file is read into memory first
    // Null: the image's description is the one its decoder gives the target,
    // else the name alone. It is given the whole
    // file when the file is read into memory, and only its first
    // kXOBImageHeadBytes bytes when mDecodeSource decodes it.
    XOBDescribeFunction mDescribe = nullptr;
    // For a file read into memory: its header checked before the rest is
    // read, so that one over the limits costs no more than its first bytes.
    XOBHeadCheckFunction mCheckHead = nullptr;
};

// Every format of the table is told from at most this many first bytes: the
// longest window a test reads, SVG's (XOBSvgDecoder.h), which also covers
// PNG's eight-byte signature. A file shorter than this is told from all of it.
inline constexpr std::size_t kXOBImageSignatureBytes = 32;

// The first bytes a file is read for before the rest: its signature, the
// header that the format's mCheckHead checks (PNG's, kXOBPngHeadBytes), and
// what a format decoded from the open file is described from afterwards,
// every BMP header field that a description names.
inline constexpr std::size_t kXOBImageHeadBytes = 64;

// The format whose signature begins `data`, or null when no format's does.
// The result points into a static table.
const XOBImageFormat* XOBFindImageFormat(const unsigned char* data, std::size_t size) noexcept;

#endif
