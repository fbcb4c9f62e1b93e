/*
 * Converts rows of 64-bit pixels to RGBA8 by table lookup. Each sample, once clamped, is itself
 * the index into a colour or an alpha table, so the costly power function runs only while the
 * tables are built.
 */
#include "XOBBmp64Bit.h"

#include <cmath>

#include "XOBBmpFormat.h"
#include "XOBByteOrder.h"

namespace {

// 8-bit sRGB and alpha for every clamped sample, 0 to kXOBBmpFixedOne.
struct Levels {
    unsigned char mColour[kXOBBmpFixedOne + 1];
    unsigned char mAlpha[kXOBBmpFixedOne + 1];

    Levels() {
        for (std::int32_t v = 0; v <= kXOBBmpFixedOne; ++v) {
            const double linear = double(v) / kXOBBmpFixedOne;
            const double encoded =
                linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            mColour[v] = static_cast<unsigned char>(std::floor(encoded * 255 + 0.5));
            // Adding half the divisor rounds to nearest: 4096, one half, gives (1044480 + 4096) /
            // 8192 = 128.
            mAlpha[v] =
                static_cast<unsigned char>((v * 255 + kXOBBmpFixedOne / 2) / kXOBBmpFixedOne);
        }
    }
};

const Levels& TheLevels() {
    // Built on the first call; C++ makes this initialisation safe between threads.
    static const Levels levels;
    return levels;
}

std::int32_t Clamped(const unsigned char* sample) {
    // The signed cast must come before the clamp: 0xffff is -1 and becomes 0, not full intensity.
    const auto value = static_cast<std::int16_t>(XOBReadLittleEndian16(sample));
    return value < 0 ? 0 : value > kXOBBmpFixedOne ? kXOBBmpFixedOne : value;
}

}  // namespace

void XOBDecodeBmp64BitRow(const unsigned char* source, std::int64_t width, unsigned char* out) {
    const Levels& levels = TheLevels();
    for (std::int64_t x = 0; x < width; ++x, source += 8, out += 4) {
        out[0] = levels.mColour[Clamped(source + 4)];
        out[1] = levels.mColour[Clamped(source + 2)];
        out[2] = levels.mColour[Clamped(source)];
        out[3] = levels.mAlpha[Clamped(source + 6)];
    }
}
