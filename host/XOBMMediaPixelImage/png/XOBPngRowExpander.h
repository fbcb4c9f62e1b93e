#ifndef XOB_PNG_ROW_EXPANDER_H
#define XOB_PNG_ROW_EXPANDER_H

#include <cstdint>

#include "XOBPngChunks.h"

// Turns unfiltered rows of one PNG image into RGBA8, straight alpha, the way
// the image's colour type and bit depth require: samples under 8 bits scaled
// up exactly, 16-bit samples rounded to the nearest 8-bit value, gray copied
// to red, green and blue, palette and tRNS applied, no gamma correction. The routine for the
// image is picked once, when the expander is made.
class XOBPngRowExpander {
public:
    explicit XOBPngRowExpander(const XOBPngChunks& chunks) noexcept;

    // Writes `width` RGBA pixels to `rgba` from the unfiltered row `row`; the
    // two must not overlap.
    void Expand(const unsigned char* row, unsigned char* rgba, std::uint32_t width) const noexcept {
        mRoutine(row, rgba, width, mTable, mKey);
    }

    // True for RGBA8 images, whose unfiltered rows are their pixels already.
    bool IsIdentity() const noexcept { return mIdentity; }

    using Routine = void (*)(const unsigned char* row, unsigned char* rgba, std::uint32_t width,
                             const std::uint32_t* table, std::uint64_t key);

private:
    Routine mRoutine = nullptr;
    bool mIdentity = false;
    // Palette images and gray of 8 bits or fewer: the RGBA pixel of each sample value.
    std::uint32_t mTable[256] = {};
    // The transparent colour as the routines compare it, gray or packed RGB; a
    // value no pixel can have when the image has none.
    std::uint64_t mKey = 0;
};

#endif
