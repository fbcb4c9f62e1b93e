#ifndef XOB_PNG_ROW_DECODER_H
#define XOB_PNG_ROW_DECODER_H

#include <cstddef>
#include <cstdint>

#include "XOBImageDecoder.h"
#include "XOBPngHeader.h"
#include "XOBPngRowExpander.h"

// Unfilters and expands the filtered rows of a PNG image, or of one Adam7
// pass, straight into their places in the RGBA8 image. It holds rows of
// scratch (ScratchBytes: the rows being unfiltered and the one above them)
// and RGBA rows for passes, whose pixels are spread out afterwards. Rows of a
// narrow image go a band of many at a time, each band unfiltered in one call
// and expanded in one where its rows lie side by side.
class XOBPngRowDecoder {
public:
    XOBPngRowDecoder(const XOBPngHeader& header, const XOBPngRowExpander& expander) noexcept
        : mHeader(header), mExpander(expander) {}

    // The bytes Allocate asks for.
    static std::size_t ScratchBytes(const XOBPngHeader& header) noexcept;

    // Allocates the scratch rows, charged to `budget`; false when the budget
    // refuses them (budget.Refused()) or memory runs out.
    bool Allocate(XOBDecodeBudget& budget) noexcept;

    // Starts an image, or an Adam7 pass, of `width` pixels a row: its first
    // row is filtered against a row of zeros. `apart` says that the filtered
    // rows of the calls that follow never share a buffer with their output.
    void Start(std::uint32_t width, bool apart) noexcept;

    // Decodes the next `height` rows since Start from `filtered`, which it
    // moves past them. Row j of the call goes to `out` + j * rowStep bytes,
    // its pixels `pixelStep` pixels apart; calls may follow each other, each
    // with the rows its piece of the filtered data holds. Unless Start was told
    // the rows lie apart, they are unfiltered into scratch before they are
    // written, so `out` may lie below the filtered data in the same buffer as
    // long as each output row ends before the next filtered row starts. Rows
    // apart are unfiltered straight into `out` where they can be (RGBA8, whole
    // rows of pixels side by side). False for an unknown filter
    // type, which FailFilterType then records.
    bool DecodeRows(const unsigned char*& filtered, std::uint32_t height, unsigned char* out,
                    std::size_t rowStep, std::uint32_t pixelStep) noexcept;
    // Records the unknown filter type with its row (counted from Start), and
    // the Adam7 pass (1 to 7) when `pass` is not 0, as the load's detail;
    // gives kCorrupt.
    XOBImageLoadError FailFilterType(int pass) const noexcept;

private:
    // Records the row whose filter type is unknown; false.
    bool FailFilter(unsigned type, std::uint32_t row) noexcept;
    // Unfilters the four rows at `filtered` side by side when that pays and
    // the unfilter path takes them together, into scratch or, when `direct`,
    // into `out` rows `rowStep` apart; false, doing nothing, otherwise.
    bool DecodeQuad(const unsigned char* filtered, unsigned char* out, std::size_t rowStep,
                    bool direct) noexcept;
    // DecodeRows for a narrow image, a band of rows at a time.
    bool DecodeBands(const unsigned char*& filtered, std::uint32_t height, unsigned char* out,
                     std::size_t rowStep, std::uint32_t pixelStep) noexcept;
    // Expands the unfiltered `row` to `width` RGBA pixels at `out`, `pixelStep` apart.
    void Emit(const unsigned char* row, unsigned char* out, std::uint32_t width,
              std::uint32_t pixelStep) const noexcept;
    // Expands the `count` rows of a band as Emit would each: in one call where
    // they fill whole bytes and follow each other in the image, through the
    // RGBA rows of scratch as many at a time as they hold where they fill
    // whole bytes but are spread out, else a row at a time.
    void EmitBand(const unsigned char* band, std::uint32_t count, unsigned char* out,
                  std::size_t rowStep, std::uint32_t pixelStep) const noexcept;

    const XOBPngHeader& mHeader;
    const XOBPngRowExpander& mExpander;
    // Five rows for 3- and 4-byte pixels of images at least
    // kMinQuadImageHeight rows high, whose rows may go four at a time, else three.
    static constexpr int kMaxScratchRows = 5;
    static constexpr std::uint32_t kMinQuadImageHeight = 32;
    static int ScratchRows(const XOBPngHeader& header) noexcept;
    // An image whose rows are this short goes in bands of up to
    // kMaxBandBytes, which its scratch holds in place of the rows above
    // (mBandRows rows, 0 for a wider image), after the row above them. Its
    // calls and dispatch would cost such rows more than their filters; longer
    // rows gain more from running two or four side by side.
    static constexpr std::size_t kMaxNarrowRowBytes = 16;
    static constexpr std::size_t kMaxBandBytes = std::size_t(8) << 10;
    static std::uint32_t BandRows(const XOBPngHeader& header) noexcept;
    static std::size_t RgbaBytes(const XOBPngHeader& header) noexcept;
    XOBChargedBuffer mScratch;
    std::uint32_t mBandRows = 0;
    unsigned char* mRows[kMaxScratchRows] = {};
    int mScratchRows = 0;
    unsigned char* mRgba = nullptr;
    std::size_t mRgbaBytes = 0;  // RgbaBytes: one row, or for a narrow image a band's worth
    // Where the image or pass that Start began stands: its width, the row
    // above the next one, the scratch row that one goes to, and its number.
    std::uint32_t mWidth = 0;
    bool mApart = false;
    const unsigned char* mAbove = nullptr;
    int mNext = 0;
    std::uint32_t mRow = 0;
    unsigned mBadFilterType = 0;
    std::uint32_t mBadFilterRow = 0;
};

#endif
