#ifndef XOB_PNG_ORACLE_DECODER_H
#define XOB_PNG_ORACLE_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// The PNG decoder on libpng: the test oracle that our own PNG decoder is
// compared against, in the tests, fuzzers and benchmarks only.

// True when `data` starts with the PNG signature, as libpng tells it.
bool XOBSniffPngOracle(const unsigned char* data, std::size_t size) noexcept;

// Decodes a whole PNG file with libpng into the target's buffer as RGBA8:
// every colour type and bit depth, palettes and tRNS, 16-bit channels rounded
// to 8, Adam7; no gamma correction. A bad CRC in a critical chunk, a truncated
// stream or a missing IEND is kCorrupt; an ancillary chunk with a bad CRC is
// skipped. libpng's warnings and errors are not printed.
XOBImageLoadError XOBDecodePngOracle(const unsigned char* data, std::size_t size,
                                     const XOBImageLimits& limits, XOBDecodeTarget& target);

#endif
