#include "XOBBmpRunLength.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBBmpPalette.h"

namespace {

// The escapes, the second byte after a count of 0.
enum Escape : unsigned { kEndOfLine = 0, kEndOfBitmap = 1, kJump = 2 };

// Each command of a row paints a pixel or moves right one at the least, so a
// row of w pixels takes w of them; two more let an encoder's padding pixels
// past the width through. More could only paint nothing, at a cost without end.
constexpr std::int64_t kMaxCommandsBeyondWidth = 2;

const char* NameOf(XOBBmpEncoding encoding) {
    return encoding == XOBBmpEncoding::kRle8   ? "RLE8"
           : encoding == XOBBmpEncoding::kRle4 ? "RLE4"
                                               : "RLE24";
}

void SetBgr(unsigned char* colour, const unsigned char* bgr) {
    colour[0] = bgr[2];
    colour[1] = bgr[1];
    colour[2] = bgr[0];
    colour[3] = 0xff;
}

// Writes the first `count` of the pixels an absolute run gives one by one at `in`.
void PaintGiven(const unsigned char* in, std::int64_t count, XOBBmpEncoding encoding,
                const XOBBmpPalette& palette, unsigned char* out) {
    const bool fourBit = encoding == XOBBmpEncoding::kRle4;
    for (std::int64_t i = 0; i < count; ++i, out += 4) {
        if (encoding == XOBBmpEncoding::kRle24) {
            SetBgr(out, in + 3 * i);
        } else {
            const unsigned index = !fourBit ? in[i] : (i & 1) ? in[i / 2] & 0xf : in[i / 2] >> 4;
            std::memcpy(out, palette.mColours[index], 4);
        }
    }
}

}  // namespace

XOBImageLoadError XOBDecodeBmpRunLength(const unsigned char* data, std::size_t size,
                                        const XOBBmpLayout& layout, const XOBBmpRowMap& rows) {
    const XOBBmpEncoding encoding = layout.mEncoding;
    const bool fourBit = encoding == XOBBmpEncoding::kRle4;
    const bool trueColour = encoding == XOBBmpEncoding::kRle24;
    const std::int64_t width = rows.Width();
    const std::int64_t height = rows.Height();
    XOBBmpPalette palette;
    if (!trueColour) XOBReadBmpPalette(data, layout, palette);
    const auto endsEarly = [&] {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP %s data ends before the last row",
                           NameOf(encoding));
    };

    const unsigned char* in = data + layout.mPixelOffset;
    const unsigned char* const end = data + size;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t commands = 0;  // of this row, but its end
    while (y < height) {
        if (end - in < 2) return endsEarly();
        const unsigned count = in[0];
        const unsigned second = in[1];
        if ((count > 0 || second >= kJump) && ++commands > width + kMaxCommandsBeyondWidth) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "BMP %s row %lld holds more commands than its %lld pixels take",
                               NameOf(encoding), static_cast<long long>(y),
                               static_cast<long long>(width));
        }
        if (count > 0) {  // `count` pixels of one colour, or two alternating
            unsigned char colours[2][4];
            if (trueColour) {
                if (end - in < 4) return endsEarly();
                SetBgr(colours[0], in + 1);
                std::memcpy(colours[1], colours[0], 4);
                in += 4;
            } else {
                std::memcpy(colours[0], palette.mColours[fourBit ? second >> 4 : second], 4);
                std::memcpy(colours[1], palette.mColours[fourBit ? second & 0xf : second], 4);
                in += 2;
            }
            const std::int64_t written = std::min<std::int64_t>(count, width - x);
            unsigned char* out = rows(y) + x * 4;
            for (std::int64_t i = 0; i < written; ++i, out += 4) {
                std::memcpy(out, colours[i & 1], 4);
            }
            x += written;
        } else if (second == kEndOfLine) {
            in += 2;
            x = 0;
            ++y;
            commands = 0;
        } else if (second == kEndOfBitmap) {
            break;
        } else if (second == kJump) {
            if (end - in < 4) return endsEarly();
            x = std::min<std::int64_t>(width, x + in[2]);
            y += in[3];
            if (in[3] > 0) commands = 0;
            in += 4;
        } else {  // `second` pixels given one by one
            in += 2;
            const std::size_t bytes = fourBit ? (second + 1) / 2 : trueColour ? 3 * second : second;
            if (static_cast<std::size_t>(end - in) < bytes) return endsEarly();
            const std::int64_t written = std::min<std::int64_t>(second, width - x);
            PaintGiven(in, written, encoding, palette, rows(y) + x * 4);
            // The pad byte may be missing at the very end.
            in += std::min<std::size_t>((bytes + 1) & ~std::size_t(1), end - in);
            x += written;
        }
    }
    return XOBImageLoadError::kNone;
}
