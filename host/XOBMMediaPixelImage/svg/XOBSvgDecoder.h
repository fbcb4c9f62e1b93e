#ifndef XOB_SVG_DECODER_H
#define XOB_SVG_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// SVG images are told apart, so that a load says why it gives no image, and
// refused: they are not rendered. The only SVG renderer at hand cannot be
// stopped partway through a render, so a hostile file could hold the host
// application for as long as it liked, where every other format's decode is
// bounded by the limits.

// How many first bytes the test reads: room for a UTF-8 byte-order mark and
// some whitespace before "<!DOCTYPE svg".
inline constexpr std::size_t kXOBSvgSniffBytes = 32;

// True when the first kXOBSvgSniffBytes bytes of `data` (all of them, if
// fewer) start like an SVG or other XML file: an optional UTF-8 byte-order
// mark, optional whitespace, then "<?xml", "<svg", "<!--" or "<!DOCTYPE svg".
bool XOBSniffSvg(const unsigned char* data, std::size_t size) noexcept;

// Both give kUnsupported, with the detail "SVG images are not read (render
// them to PNG)", and read nothing: a file is not read further.
XOBImageLoadError XOBDecodeSvg(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);
XOBImageLoadError XOBDecodeSvgSource(XOBByteSource& source, const XOBImageLimits& limits,
                                     XOBDecodeTarget& target);

#endif
