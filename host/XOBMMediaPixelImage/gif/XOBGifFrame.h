#ifndef XOB_GIF_FRAME_H
#define XOB_GIF_FRAME_H

#include <gif_lib.h>

#include <cstdint>

#include "XOBGifFile.h"
#include "XOBImageDecoder.h"

// Where the first frame lies on the canvas, and how much of it is decoded.
// The canvas is the logical screen; a side of 0 takes the frame's reach there
// (its offset and size), as browsers do. The frame is clipped to the canvas,
// and its rows are decoded in the file's order up to the last one on the
// canvas: rows past the canvas's bottom are never decoded.
struct XOBGifPlacement {
    std::int64_t mCanvasWidth = 0;
    std::int64_t mCanvasHeight = 0;
    int mLeft = 0;  // the frame's offset on the canvas
    int mTop = 0;
    int mFrameWidth = 0;  // as the image descriptor gives them
    int mFrameHeight = 0;
    bool mInterlaced = false;
    int mVisibleWidth = 0;  // of the frame's columns and rows, those on the canvas
    int mVisibleHeight = 0;
    int mRowsToDecode = 0;  // 0 when nothing of the frame is on the canvas
};

// The placement of the image giflib has read the descriptor of, on the
// logical screen of `screenWidth` x `screenHeight`.
XOBGifPlacement XOBPlaceGifFrame(const GifImageDesc& frame, int screenWidth, int screenHeight);

// The frame's colours as RGBA: its colour table's entries (null: none, when
// the file has neither a local nor a global one), the transparent index
// (-1: none) as 0, 0, 0, 0. The GIF format leaves a frame without any colour
// table to the decoder, and browsers draw it transparent, which this does; an
// index past the table is opaque black.
struct XOBGifPalette {
    unsigned char mEntries[256][4];
};
void XOBMakeGifPalette(const ColorMapObject* colours, int transparentIndex,
                       XOBGifPalette& palette) noexcept;

// Decodes the first mRowsToDecode rows of the frame giflib stands at, one at a
// time into `indices` (mFrameWidth bytes), and writes those on the canvas into
// `pixels` (the canvas, RGBA, rows top-down) through `palette`, interlaced rows
// where they belong. Touches no pixel outside the frame. kNone, or kCorrupt
// with giflib's reason.
XOBImageLoadError XOBDecodeGifRows(XOBGifFile& file, const XOBGifPlacement& placement,
                                   const XOBGifPalette& palette, unsigned char* indices,
                                   unsigned char* pixels);

#endif
