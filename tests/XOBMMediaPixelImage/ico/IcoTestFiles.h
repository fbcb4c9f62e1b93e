#ifndef ICO_TEST_FILES_H
#define ICO_TEST_FILES_H

#include <cstdint>
#include <vector>

#include "KYRUtIcoWriter.h"

// Icon bitmaps as models: what each pixel stores and what a reader must make
// of it, written independently of the decoder.
namespace ico_test {

using kyrut_test::BmpFile;
using kyrut_test::IcoEntry;
using kyrut_test::IcoFile;

// Expected pixels are 0xRRGGBBAA, rows top-down.
inline std::uint32_t Opaque(std::uint32_t rgb) { return rgb << 8 | 0xff; }

struct ModelBitmap {
    int width = 1;
    int height = 1;
    int bitCount = 24;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB, for 8 bits and fewer
    // Each pixel, top-down: a palette index, a 5-5-5 value, 0xRRGGBB or
    // 0xAARRGGBB, as the depth stores it.
    std::vector<std::uint32_t> values;
    std::vector<int> mask;  // each pixel, top-down: 1 transparent
    bool withMask = true;   // false: the bitmap ends after its colour rows
    bool topDown = false;   // a negative height; the mask rows then run top-down too
};

inline void PutRow(std::vector<unsigned char>& out, const std::vector<std::uint32_t>& values,
                   int width, int row, int bitCount) {
    const std::size_t start = out.size();
    if (bitCount <= 8) {
        std::uint32_t bits = 0;
        int used = 0;
        for (int x = 0; x < width; ++x) {
            bits = bits << bitCount | values[row * width + x];
            used += bitCount;
            if (used == 8) {
                out.push_back(static_cast<unsigned char>(bits));
                bits = 0;
                used = 0;
            }
        }
        if (used > 0) out.push_back(static_cast<unsigned char>(bits << (8 - used)));
    } else {
        for (int x = 0; x < width; ++x) kyrut_test::Put(out, values[row * width + x], bitCount / 8);
    }
    while ((out.size() - start) % 4 != 0) out.push_back(0);
}

// The bitmap's header, palette, colour rows and mask rows, in file order.
inline BmpFile BitmapFile(const ModelBitmap& model) {
    BmpFile file;
    file.width = model.width;
    file.height = (model.topDown ? -2 : 2) * model.height;
    file.bitCount = static_cast<std::uint32_t>(model.bitCount);
    file.palette = model.palette;
    file.coloursUsed = static_cast<std::uint32_t>(model.palette.size());
    std::vector<std::uint32_t> mask(model.mask.begin(), model.mask.end());
    for (int i = 0; i < model.height; ++i) {
        const int row = model.topDown ? i : model.height - 1 - i;
        PutRow(file.pixels, model.values, model.width, row, model.bitCount);
    }
    for (int i = 0; model.withMask && i < model.height; ++i) {
        const int row = model.topDown ? i : model.height - 1 - i;
        PutRow(file.pixels, mask, model.width, row, 1);
    }
    return file;
}

inline std::vector<unsigned char> Bitmap(const ModelBitmap& model) {
    return kyrut_test::IconBitmap(BitmapFile(model));
}

// round(v * 255 / 31)
inline std::uint32_t Level5(std::uint32_t v) { return (v * 255 * 2 + 31) / 62; }

inline std::uint32_t Colour(const ModelBitmap& model, std::uint32_t value) {
    switch (model.bitCount) {
        case 16:
            return Level5(value >> 10 & 31) << 16 | Level5(value >> 5 & 31) << 8 |
                   Level5(value & 31);
        case 24:
        case 32:
            return value & 0xffffff;
        default:
            return model.palette[value];
    }
}

// What a reader gives: the colours, and alpha from a 32-bit bitmap's own
// unless all of it is 0, else from the mask, opaque without one.
inline std::vector<std::uint32_t> Expected(const ModelBitmap& model) {
    bool ownAlpha = false;
    for (std::uint32_t value : model.values) ownAlpha |= model.bitCount == 32 && value >> 24 != 0;
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i < model.values.size(); ++i) {
        const std::uint32_t alpha = ownAlpha                          ? model.values[i] >> 24
                                    : model.withMask && model.mask[i] ? 0
                                                                      : 0xff;
        pixels.push_back(Colour(model, model.values[i]) << 8 | alpha);
    }
    return pixels;
}

// Noise for pixel values: a linear congruential generator.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : mState(seed) {}
    std::uint32_t Next() {
        mState = mState * 1664525u + 1013904223u;
        return mState;
    }

private:
    std::uint32_t mState;
};

// A bitmap of noise: every value the depth can store (palette indices within
// a full palette), a mask of noise, and 32-bit alpha of noise unless
// `zeroAlpha`.
inline ModelBitmap NoiseBitmap(int width, int height, int bitCount, bool zeroAlpha = false) {
    Noise noise(static_cast<std::uint32_t>(width * 131 + height * 7 + bitCount));
    ModelBitmap model;
    model.width = width;
    model.height = height;
    model.bitCount = bitCount;
    if (bitCount <= 8) {
        for (int i = 0; i < 1 << bitCount; ++i) model.palette.push_back(noise.Next() >> 8);
    }
    const std::uint32_t valueMask = bitCount <= 8    ? (1u << bitCount) - 1
                                    : bitCount == 16 ? 0x7fffu
                                    : bitCount == 24 ? 0xffffffu
                                    : zeroAlpha      ? 0xffffffu
                                                     : 0xffffffffu;
    for (int i = 0; i < width * height; ++i) {
        model.values.push_back(noise.Next() >> 4 & valueMask);
        model.mask.push_back(static_cast<int>(noise.Next() >> 30 & 1));
    }
    return model;
}

// A bitmap of one colour (opaque 0xRRGGBB), with an empty mask.
inline ModelBitmap SolidBitmap(int width, int height, int bitCount, std::uint32_t rgb) {
    ModelBitmap model;
    model.width = width;
    model.height = height;
    model.bitCount = bitCount;
    std::uint32_t value = bitCount == 32 ? 0xff000000u | rgb : rgb;
    if (bitCount <= 8) {
        model.palette = {rgb};
        value = 0;
    }
    model.values.assign(static_cast<std::size_t>(width * height), value);
    model.mask.assign(static_cast<std::size_t>(width * height), 0);
    return model;
}

// A file of these entries, each a bitmap with its directory's fields true.
inline IcoEntry BitmapEntry(const ModelBitmap& model) {
    IcoEntry entry;
    entry.image = Bitmap(model);
    entry.width = static_cast<std::uint32_t>(model.width) & 0xff;
    entry.height = static_cast<std::uint32_t>(model.height) & 0xff;
    entry.bitCount = static_cast<std::uint32_t>(model.bitCount);
    return entry;
}

inline std::vector<unsigned char> IcoOf(std::vector<IcoEntry> entries,
                                        std::uint32_t type = kXOBIcoTypeIcon) {
    IcoFile file;
    file.type = type;
    file.entries = std::move(entries);
    return kyrut_test::WriteIco(file);
}

}  // namespace ico_test

#endif
