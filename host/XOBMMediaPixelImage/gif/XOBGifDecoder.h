#ifndef XOB_GIF_DECODER_H
#define XOB_GIF_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with "GIF87a" or "GIF89a".
bool XOBSniffGif(const unsigned char* data, std::size_t size) noexcept;

// Decodes the first frame of the GIF file held in `data`, with giflib read
// record by record, composited over a fully transparent canvas of the logical
// screen's size, as RGBA8 into target.AllocatePixels's buffer. GIF stores no
// physical size, so the image gives 96 dpi. Once it succeeds it gives the
// target the file's description (XOBGifDescribe.h): that needs the records
// it has walked, which a describe function would walk again.
//
//   file holds                                  result
//   global colour table, local one, or both     the frame's local one, else the global
//   neither                                     the frame drawn transparent, as browsers do
//   an index past the colour table              opaque black
//   a graphic control extension before the      its transparent index as 0, 0, 0, 0 (the
//     first image (the last, if several)          canvas shows through)
//   an interlaced frame                         its rows de-interlaced into place
//   a frame reaching past the screen            clipped; rows past the bottom not decoded
//   a frame wholly off the screen               a transparent canvas; its data not decoded
//   a logical screen side of 0                  the frame's offset + size on that side
//   an animation                                its first frame; the rest is not decoded
//   other extensions before the first image     skipped
//
// Gives kNone; kCorrupt, with giflib's reason where giflib found the fault,
// for a header cut short, no image before the trailer, an unknown record, LZW
// data that giflib finds damaged, or a file that ends before the first
// frame's last row on the canvas (browsers show the rows that came; a cut file
// is refused here as a PNG cut before its last row is), or, where that row is
// the frame's own last, before the frame's data blocks end, which giflib then
// reads to their end; kOverLimits when the canvas breaks `limits` (a screen of
// non-zero sides is checked before giflib is even opened), when the frame's
// rows to decode would produce more pixels than the decoded-bytes limit, or
// when the budget has no room for the one row of colour indices; kOutOfMemory.
//
// Memory: the pixels, one row of the frame's colour indices (charged to the
// budget), and giflib's own state (XOBGifFile.h). Time: at most the frame's
// rows up to the canvas's bottom are decoded, each as wide as the frame, and
// the records before the first image each take bytes of the file, so a file
// pays for every step.
XOBImageLoadError XOBDecodeGif(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);

#endif
