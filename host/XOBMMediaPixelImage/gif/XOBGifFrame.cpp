#include "XOBGifFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The four passes of an interlaced frame: every eighth row from row 0, every
// eighth from row 4, every fourth from row 2, every second from row 1.
struct Pass {
    int mFirst;
    int mStep;
};
constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// How many of the first `rows` rows of a frame a pass holds.
int RowsOfPass(const Pass& pass, int rows) {
    return rows > pass.mFirst ? (rows - pass.mFirst + pass.mStep - 1) / pass.mStep : 0;
}

// How many rows, in the file's order, come up to and with the last of the
// frame's first `visible` rows.
int RowsToDecode(const XOBGifPlacement& placement) {
    const int visible = placement.mVisibleHeight;
    if (visible == 0 || placement.mVisibleWidth == 0) return 0;
    if (!placement.mInterlaced) return visible;
    // Each pass is read whole before the next starts.
    int rows = 0;
    int earlier = 0;
    for (const Pass& pass : kPasses) {
        if (pass.mFirst < visible) rows = earlier + RowsOfPass(pass, visible);
        earlier += RowsOfPass(pass, placement.mFrameHeight);
    }
    return rows;
}

// Which row of the frame the file's `order`-th row is.
int FrameRow(const XOBGifPlacement& placement, int order) {
    if (!placement.mInterlaced) return order;
    for (const Pass& pass : kPasses) {
        const int rows = RowsOfPass(pass, placement.mFrameHeight);
        if (order < rows) return pass.mFirst + order * pass.mStep;
        order -= rows;
    }
    return placement.mFrameHeight;  // past the last row: not reached for a decoded row
}

// Of `size` cells from `offset`, how many fall before `limit`.
int VisibleSpan(int offset, int size, std::int64_t limit) {
    return offset < limit ? static_cast<int>(std::min<std::int64_t>(size, limit - offset)) : 0;
}

}  // namespace

XOBGifPlacement XOBPlaceGifFrame(const GifImageDesc& frame, int screenWidth, int screenHeight) {
    XOBGifPlacement placement;
    placement.mLeft = frame.Left;
    placement.mTop = frame.Top;
    placement.mFrameWidth = frame.Width;
    placement.mFrameHeight = frame.Height;
    placement.mInterlaced = frame.Interlace;
    placement.mCanvasWidth = screenWidth > 0 ? screenWidth : std::int64_t{frame.Left} + frame.Width;
    placement.mCanvasHeight =
        screenHeight > 0 ? screenHeight : std::int64_t{frame.Top} + frame.Height;
    placement.mVisibleWidth = VisibleSpan(frame.Left, frame.Width, placement.mCanvasWidth);
    placement.mVisibleHeight = VisibleSpan(frame.Top, frame.Height, placement.mCanvasHeight);
    placement.mRowsToDecode = RowsToDecode(placement);
    return placement;
}

void XOBMakeGifPalette(const ColorMapObject* colours, int transparentIndex,
                       XOBGifPalette& palette) noexcept {
    if (!colours) {
        std::memset(palette.mEntries, 0, sizeof palette.mEntries);
        return;
    }
    const int count = std::min(colours->ColorCount, 256);
    for (int i = 0; i < 256; ++i) {
        const GifColorType colour = i < count ? colours->Colors[i] : GifColorType{0, 0, 0};
        unsigned char* entry = palette.mEntries[i];
        entry[0] = colour.Red;
        entry[1] = colour.Green;
        entry[2] = colour.Blue;
        entry[3] = 255;
    }
    if (transparentIndex >= 0 && transparentIndex < 256) {
        std::memset(palette.mEntries[transparentIndex], 0, 4);
    }
}

XOBImageLoadError XOBDecodeGifRows(XOBGifFile& file, const XOBGifPlacement& placement,
                                   const XOBGifPalette& palette, unsigned char* indices,
                                   unsigned char* pixels) {
    const auto rowBytes = static_cast<std::size_t>(placement.mCanvasWidth) * 4;
    for (int order = 0; order < placement.mRowsToDecode; ++order) {
        if (DGifGetLine(file.Gif(), indices, placement.mFrameWidth) == GIF_ERROR) {
            return file.Fail("reading the first frame's image data");
        }
        const int y = FrameRow(placement, order);
        if (y >= placement.mVisibleHeight) continue;
        unsigned char* out = pixels + static_cast<std::size_t>(placement.mTop + y) * rowBytes +
                             static_cast<std::size_t>(placement.mLeft) * 4;
        for (int x = 0; x < placement.mVisibleWidth; ++x, out += 4) {
            std::memcpy(out, palette.mEntries[indices[x]], 4);
        }
    }
    return XOBImageLoadError::kNone;
}
