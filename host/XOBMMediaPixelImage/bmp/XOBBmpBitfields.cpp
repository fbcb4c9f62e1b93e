/*
 * Checks the channel masks of 16 and 32-bit pixels and converts their rows to RGBA8. Masks must
 * pass XOBCheckBmpMasks before XOBDecodeBmpMaskedRows sees them, because the shifts and level
 * tables rely on each mask being one unbroken run. The decoder prepares four channels once per
 * call, then uses a table-driven loop if each has at most 8 bits, and a loop that computes every
 * level if one is wider.
 */
#include "XOBBmpBitfields.h"

#include "XOBByteOrder.h"

namespace {

constexpr const char* kChannelNames[4] = {"red", "green", "blue", "alpha"};

// The mask must not be 0, for which __builtin_ctz is undefined; both callers test for that first.
int LowestBit(std::uint32_t mask) { return __builtin_ctz(mask); }

// One channel of a pixel: where its bits lie and what its values mean in 8
// bits. Channels of up to 8 bits look their levels up; wider ones compute
// them (the same rounding, in 64 bits).
class Channel {
public:
    // Derives the shift and the largest value from the mask: 0x07e0 gives shift 5 and top 63, so
    // 64 levels are filled in.
    void Set(std::uint32_t mask, unsigned char absent) {
        mMask = mask;
        mShift = mask == 0 ? 0 : LowestBit(mask);
        mTop = mask >> mShift;
        mAbsent = absent;
        // An absent channel still gets a usable table: mask 0 and shift 0 send every pixel to
        // entry 0, so the narrow loop needs no special case.
        if (mask == 0) {
            mLevels[0] = absent;
            return;
        }
        // A wider channel would run past the 256 entries, so its table stays unfilled and must not
        // be used for lookups.
        if (mTop > 0xff) return;
        for (std::uint32_t v = 0; v <= mTop; ++v) mLevels[v] = Scale(v);
    }
    bool Narrow() const { return mTop <= 0xff; }
    std::uint32_t Mask() const { return mMask; }
    int Shift() const { return mShift; }
    const unsigned char* Levels() const { return mLevels; }
    // Any width.
    unsigned char Level(std::uint32_t pixel) const {
        return mMask == 0 ? mAbsent : Scale((pixel & mMask) >> mShift);
    }

private:
    // round(v * 255 / top), top = 2^n - 1 > 0.
    unsigned char Scale(std::uint32_t v) const {
        const std::uint64_t top = mTop;
        // Doubling both sides adds the half for rounding without a fraction: v = 16 with top 31
        // gives (8160 + 31) / 62 = 132. The product needs 64 bits, since a wide channel would
        // overflow 32.
        return static_cast<unsigned char>((2 * std::uint64_t(v) * 255 + top) / (2 * top));
    }

    std::uint32_t mMask = 0;
    int mShift = 0;
    std::uint32_t mTop = 0;
    unsigned char mAbsent = 0;
    unsigned char mLevels[256] = {};
};

std::uint32_t ReadPixel(const unsigned char* source, int bytes) {
    return bytes == 2 ? XOBReadLittleEndian16(source) : XOBReadLittleEndian32(source);
}

template <int kBytes>
void DecodeNarrowRow(const unsigned char* source, std::int64_t width, const Channel (&channels)[4],
                     unsigned char* out) {
    // Held in locals, channel by channel: a store through `out` may alias
    // anything, and would otherwise force every mask and shift to be loaded
    // again for each pixel.
    const Channel& r = channels[0];
    const Channel& g = channels[1];
    const Channel& b = channels[2];
    const Channel& a = channels[3];
    const std::uint32_t rMask = r.Mask(), gMask = g.Mask(), bMask = b.Mask(), aMask = a.Mask();
    const int rShift = r.Shift(), gShift = g.Shift(), bShift = b.Shift(), aShift = a.Shift();
    const unsigned char *rLevels = r.Levels(), *gLevels = g.Levels(), *bLevels = b.Levels(),
                        *aLevels = a.Levels();
    for (std::int64_t x = 0; x < width; ++x, source += kBytes, out += 4) {
        const std::uint32_t pixel = ReadPixel(source, kBytes);
        out[0] = rLevels[(pixel & rMask) >> rShift];
        out[1] = gLevels[(pixel & gMask) >> gShift];
        out[2] = bLevels[(pixel & bMask) >> bShift];
        out[3] = aLevels[(pixel & aMask) >> aShift];
    }
}

void DecodeWideRow(const unsigned char* source, std::int64_t width, int bytes,
                   const Channel (&channels)[4], unsigned char* out) {
    for (std::int64_t x = 0; x < width; ++x, source += bytes, out += 4) {
        const std::uint32_t pixel = ReadPixel(source, bytes);
        for (int c = 0; c < 4; ++c) out[c] = channels[c].Level(pixel);
    }
}

}  // namespace

XOBImageLoadError XOBCheckBmpMasks(const std::uint32_t (&masks)[4], int bitCount) {
    // Shifted in 64 bits because bitCount can be 32, a shift that is undefined on a 32-bit value.
    const std::uint64_t pixelBits = (std::uint64_t(1) << bitCount) - 1;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t mask = masks[c];
        if ((mask & ~pixelBits) != 0) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "BITFIELDS %s mask 0x%08x does not fit a %d-bit pixel",
                               kChannelNames[c], mask, bitCount);
        }
        // An unbroken run moved down to bit 0 is 2^n - 1, which shares no bit with its successor:
        // 0x7c00 becomes 31, and 31 & 32 is 0. A mask of 5 has a hole, and 5 & 6 leaves 4. A full
        // 32-bit mask wraps to 0 and passes.
        const std::uint32_t run = mask == 0 ? 0 : mask >> LowestBit(mask);
        if ((run & (run + 1)) != 0) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt, "BITFIELDS %s mask 0x%08x has holes",
                               kChannelNames[c], mask);
        }
        for (int before = 0; before < c; ++before) {
            if ((masks[before] & mask) != 0) {
                return XOBFailLoad(XOBImageLoadError::kCorrupt,
                                   "BITFIELDS %s mask 0x%08x and %s mask 0x%08x overlap",
                                   kChannelNames[before], masks[before], kChannelNames[c], mask);
            }
        }
    }
    return XOBImageLoadError::kNone;
}

void XOBDecodeBmpMaskedRows(const unsigned char* first, std::uint64_t stride, int bitCount,
                            const std::uint32_t (&masks)[4], const XOBBmpRowMap& rows) {
    Channel channels[4];
    bool narrow = true;
    for (int c = 0; c < 4; ++c) {
        channels[c].Set(masks[c], c == 3 ? 0xff : 0);
        narrow = narrow && channels[c].Narrow();
    }
    const int bytes = bitCount / 8;
    const unsigned char* source = first;
    for (std::int64_t row = 0; row < rows.Height(); ++row, source += stride) {
        unsigned char* out = rows(row);
        // A single wide channel sends the whole image through the computing loop, as the narrow
        // loop would read that channel's unfilled table.
        if (!narrow) {
            DecodeWideRow(source, rows.Width(), bytes, channels, out);
        } else if (bytes == 2) {
            DecodeNarrowRow<2>(source, rows.Width(), channels, out);
        } else {
            DecodeNarrowRow<4>(source, rows.Width(), channels, out);
        }
    }
}
