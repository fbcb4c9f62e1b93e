#ifndef XOB_PNG_ROW_DECODER_H
#define XOB_PNG_ROW_DECODER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "XOBPngHeader.h"
#include "XOBPngRowExpander.h"

// Unfilters and expands the filtered rows of a PNG image, or of one Adam7
// pass, straight into their places in the RGBA8 image. It holds three rows of
// scratch (two being unfiltered and the one above them) and one RGBA row for
// passes, whose pixels are spread out afterwards.
class XOBPngRowDecoder {
public:
    XOBPngRowDecoder(const XOBPngHeader& header, const XOBPngRowExpander& expander) noexcept
        : mHeader(header), mExpander(expander) {}

    // The bytes Allocate asks for.
    static std::size_t ScratchBytes(const XOBPngHeader& header) noexcept;

    // Allocates the scratch rows; false when memory runs out.
    bool Allocate() noexcept;

    // Decodes `height` rows of `width` pixels from `filtered`, which it moves
    // past them. Row j goes to `out` + j * rowStep bytes, its pixels
    // `pixelStep` pixels apart. A plain image's rows are unfiltered into
    // scratch before they are written, so `out` may lie below the filtered
    // data in the same buffer as long as each output row ends before the next
    // filtered row starts. Adam7 passes, which never share a buffer with the
    // image, are unfiltered straight into `out` where they can be (RGBA8, the
    // pass of whole rows). False for an unknown filter type, which
    // BadFilterType and BadFilterRow (counted from 0 in this call) then tell.
    bool DecodeRows(const unsigned char*& filtered, std::uint32_t width, std::uint32_t height,
                    unsigned char* out, std::size_t rowStep, std::uint32_t pixelStep) noexcept;
    unsigned BadFilterType() const noexcept { return mBadFilterType; }
    std::uint32_t BadFilterRow() const noexcept { return mBadFilterRow; }

private:
    // Records the row whose filter type is unknown; false.
    bool FailFilter(unsigned type, std::uint32_t row) noexcept;
    // Expands the unfiltered `row` to `width` RGBA pixels at `out`, `pixelStep` apart.
    void Emit(const unsigned char* row, unsigned char* out, std::uint32_t width,
              std::uint32_t pixelStep) const noexcept;

    const XOBPngHeader& mHeader;
    const XOBPngRowExpander& mExpander;
    std::unique_ptr<unsigned char[]> mScratch;
    unsigned char* mRows[3] = {nullptr, nullptr, nullptr};
    unsigned char* mRgba = nullptr;
    unsigned mBadFilterType = 0;
    std::uint32_t mBadFilterRow = 0;
};

#endif
