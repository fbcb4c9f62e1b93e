/*
 * Undoes the row filters of a PNG image, or of one Adam7 pass, and writes the rows as RGBA8
 * pixels. Allocate has to succeed before Start, and Start has to come before the DecodeRows calls
 * of its image or pass. Those calls carry the row above, the next scratch slot and the row number
 * from one to the next. Narrow images go through DecodeBands, others in fours, pairs and a last
 * single row. Rows land either straight in the output or in scratch, from where they are expanded
 * and spread. A false result leaves the filter type and row for FailFilterType.
 */
#include "XOBPngRowDecoder.h"

#include <algorithm>
#include <cstring>

#include "XOBPngFormat.h"
#include "XOBPngUnfilter.h"

bool XOBPngRowDecoder::FailFilter(unsigned type, std::uint32_t row) noexcept {
    mBadFilterType = type;
    mBadFilterRow = row;
    return false;
}

// The two rows that let Paeth rows go four at a time cost a small image more
// than they save, and would make its decode peak well above its pixels.
int XOBPngRowDecoder::ScratchRows(const XOBPngHeader& header) noexcept {
    const int stride = header.FilterStride();
    const bool quads = (stride == 3 || stride == 4) && header.mHeight >= kMinQuadImageHeight;
    // Each count is the rows of one group plus the row above them: four and one, or two and one.
    return quads ? kMaxScratchRows : 3;
}

std::uint32_t XOBPngRowDecoder::BandRows(const XOBPngHeader& header) noexcept {
    const std::size_t rowBytes = header.RowBytes(header.mWidth);
    if (rowBytes > kMaxNarrowRowBytes) return 0;
    // An RGBA8 image 4 pixels wide has rows of 16 bytes, so a band holds 8192 / 16 = 512 rows, or
    // the whole image if it is lower than that.
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(kMaxBandBytes / rowBytes, header.mHeight));
}

// Passes expand into RGBA rows of scratch: one, or for a narrow image as
// many as fit in a band's bytes.
std::size_t XOBPngRowDecoder::RgbaBytes(const XOBPngHeader& header) noexcept {
    if (!header.mInterlaced) return 0;
    const std::size_t rowBytes = std::size_t{header.mWidth} * 4;
    // A tall 1-bit image 128 pixels wide has bands of 512 rows, which would need 512 * 512 bytes
    // as RGBA; the cap leaves 8192 bytes, 16 rows. For a wide image BandRows is 0, and the max
    // keeps the one row that Emit needs.
    return std::max(rowBytes, std::min(kMaxBandBytes, BandRows(header) * rowBytes));
}

std::size_t XOBPngRowDecoder::ScratchBytes(const XOBPngHeader& header) noexcept {
    const std::uint32_t bandRows = BandRows(header);
    // A band needs one more row for the row above it, which ScratchRows already counts.
    const std::size_t rows = bandRows > 0 ? std::size_t{bandRows} + 1 : ScratchRows(header);
    return rows * header.RowBytes(header.mWidth) + RgbaBytes(header);
}

bool XOBPngRowDecoder::Allocate(XOBDecodeBudget& budget) noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(mHeader.mWidth);
    unsigned char* const scratch = mScratch.Allocate(budget, ScratchBytes(mHeader));
    if (!scratch) return false;
    mBandRows = BandRows(mHeader);
    mRgbaBytes = RgbaBytes(mHeader);
    if (mBandRows > 0) {
        // The row above the band, then the band.
        mScratchRows = 1;
        mRows[0] = scratch;
        // This must mirror the layout that ScratchBytes adds up: the row above, the band, then the
        // RGBA rows. Without interlacing no bytes lie behind mRgba, so only passes may expand into
        // it.
        mRgba = scratch + (std::size_t{mBandRows} + 1) * rowBytes;
        return true;
    }
    mScratchRows = ScratchRows(mHeader);
    // Slots are spaced by the full image's row size, so the shorter rows of a pass fit in them
    // too.
    for (int i = 0; i < mScratchRows; ++i) mRows[i] = scratch + i * rowBytes;
    mRgba = mRows[mScratchRows - 1] + rowBytes;
    return true;
}

XOBImageLoadError XOBPngRowDecoder::FailFilterType(int pass) const noexcept {
    if (pass == 0) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "unknown filter type %u in row %u",
                           mBadFilterType, mBadFilterRow);
    }
    return XOBFailLoad(XOBImageLoadError::kCorrupt,
                       "unknown filter type %u in row %u of interlace pass %d", mBadFilterType,
                       mBadFilterRow, pass);
}

namespace {

// Copies `width` RGBA pixels to `out`, `pixelStep` pixels apart.
void Spread(const unsigned char* rgba, unsigned char* out, std::uint32_t width,
            std::uint32_t pixelStep) {
    for (std::uint32_t x = 0; x < width; ++x) {
        std::memcpy(out + std::size_t{x} * pixelStep * 4, rgba + std::size_t{x} * 4, 4);
    }
}

}  // namespace

void XOBPngRowDecoder::Emit(const unsigned char* row, unsigned char* out, std::uint32_t width,
                            std::uint32_t pixelStep) const noexcept {
    if (pixelStep == 1) {
        mExpander.Expand(row, out, width);
        return;
    }
    const unsigned char* rgba = row;
    // Rows that are RGBA8 already can be spread from where they are; others take a detour through
    // mRgba, since the routines write pixels side by side only.
    if (!mExpander.IsIdentity()) {
        mExpander.Expand(row, mRgba, width);
        rgba = mRgba;
    }
    Spread(rgba, out, width, pixelStep);
}

void XOBPngRowDecoder::EmitBand(const unsigned char* band, std::uint32_t count, unsigned char* out,
                                std::size_t rowStep, std::uint32_t pixelStep) const noexcept {
    const std::uint32_t width = mWidth;
    const std::size_t rowBytes = mHeader.RowBytes(width);
    const std::size_t rgbaRowBytes = std::size_t{width} * 4;
    // False when rows end in padding bits: 10 pixels of 1 bit take 2 bytes, 16 bits for 10.
    // Expanding several such rows in one call would turn the padding into pixels and shift the
    // rows after it.
    const bool wholeBytes = rowBytes * 8 == std::size_t{width} * mHeader.BitsPerPixel();
    if (wholeBytes && pixelStep == 1 && rowStep == rgbaRowBytes) {
        mExpander.Expand(band, out, count * width);
        return;
    }
    if (!wholeBytes || mExpander.IsIdentity()) {
        for (std::uint32_t k = 0; k < count; ++k) {
            Emit(band + k * rowBytes, out + k * rowStep, width, pixelStep);
        }
        return;
    }
    // A pass narrower than the image fits more rows: 8192 bytes hold 128 rows of 16 pixels. For a
    // pass this is at least 1, as mRgbaBytes covers a row of the full image width; the loop relies
    // on that to advance.
    const auto chunk = static_cast<std::uint32_t>(mRgbaBytes / rgbaRowBytes);
    for (std::uint32_t k = 0; k < count; k += chunk) {
        const std::uint32_t rows = std::min(chunk, count - k);
        mExpander.Expand(band + k * rowBytes, mRgba, rows * width);
        for (std::uint32_t j = 0; j < rows; ++j) {
            Spread(mRgba + j * rgbaRowBytes, out + (k + j) * rowStep, width, pixelStep);
        }
    }
}

void XOBPngRowDecoder::Start(std::uint32_t width, bool apart) noexcept {
    // The rows go round the scratch rows, the one above always the one before
    // mNext.
    mWidth = width;
    mApart = apart;
    // The zeros go in the last slot because decoding writes from slot 0 up: with three slots the
    // first pair fills 0 and 1 while reading 2. In band mode the only slot is the row just before
    // the band.
    std::memset(mRows[mScratchRows - 1], 0, mHeader.RowBytes(width));
    mAbove = mRows[mScratchRows - 1];
    mNext = 0;
    mRow = 0;
}

namespace {

// The dependency chains along the row that two pairs of rows would run one
// after another: a pair of Paeth rows runs as one, and each other Paeth or
// Average row as one of its own. Four rows side by side run as about one.
int PairChains(const unsigned types[4]) {
    const auto chained = [](unsigned type) {
        return type == static_cast<unsigned>(XOBPngFilter::kAverage) ||
               type == static_cast<unsigned>(XOBPngFilter::kPaeth);
    };
    const auto paeth = static_cast<unsigned>(XOBPngFilter::kPaeth);
    int chains = 0;
    // Paeth, Paeth, Up, Up gives 1 and four Paeth rows give 2; Paeth, Up, Average, Up also gives
    // 2, one for each pair.
    for (int k = 0; k < 4; k += 2) {
        chains += types[k] == paeth && types[k + 1] == paeth
                      ? 1
                      : int{chained(types[k])} + int{chained(types[k + 1])};
    }
    return chains;
}

}  // namespace

bool XOBPngRowDecoder::DecodeQuad(const unsigned char* filtered, unsigned char* out,
                                  std::size_t rowStep, bool direct) noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(mWidth);
    const std::size_t filteredBytes = rowBytes + 1;
    unsigned types[4];
    const unsigned char* rowsIn[4];
    unsigned char* rowsOut[4];
    for (int k = 0; k < 4; ++k) {
        types[k] = filtered[k * filteredBytes];
        rowsIn[k] = filtered + k * filteredBytes + 1;
        // With five slots, four rows from mNext on leave free just the one before mNext, which
        // still holds the row above.
        rowsOut[k] = direct ? out + k * rowStep : mRows[(mNext + k) % mScratchRows];
    }
    // Four rows together cost about one chain, so they gain nothing over pairs that need one or
    // none.
    if (PairChains(types) < 2 ||
        !XOBUnfilterPngRowQuad(types, rowsIn, mAbove, rowsOut, rowBytes, mHeader.FilterStride())) {
        return false;
    }
    // Only mAbove moves here; DecodeRows advances the input, the output and the slots by the
    // count. When the result is false mAbove is unchanged, so the same rows can be taken as pairs.
    mAbove = rowsOut[3];
    return true;
}

bool XOBPngRowDecoder::DecodeBands(const unsigned char*& filtered, std::uint32_t height,
                                   unsigned char* out, std::size_t rowStep,
                                   std::uint32_t pixelStep) noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(mWidth);
    const bool direct = mExpander.IsIdentity() && pixelStep == 1 && mApart;
    // Placed by the row size of the current pass, not of the image, so that the row above and the
    // band are contiguous. It fits because a pass is never wider than its image.
    unsigned char* const band = mRows[0] + rowBytes;
    while (height > 0) {
        const std::uint32_t count = std::min(height, mBandRows);
        unsigned char* const rows = direct ? out : band;
        const std::size_t step = direct ? rowStep : rowBytes;
        const std::uint32_t done = XOBUnfilterPngRows(filtered, count, mAbove, rows, step, rowBytes,
                                                      mHeader.FilterStride());
        // The unfilter stops at the first row it can't take, so `done` is that row's index within
        // the band and its filter type is the first byte of its filtered row.
        if (done < count) return FailFilter(filtered[done * (rowBytes + 1)], mRow + done);
        filtered += count * (rowBytes + 1);
        if (direct) {
            // The next band, or the next call, filters against this row in the output itself, so
            // the caller must leave it untouched until then.
            mAbove = out + (count - 1) * rowStep;
        } else {
            EmitBand(band, count, out, rowStep, pixelStep);
            // The band is filled again next, from the row above it.
            std::memcpy(mRows[0], band + (count - 1) * rowBytes, rowBytes);
            mAbove = mRows[0];
        }
        out += count * rowStep;
        height -= count;
        mRow += count;
    }
    return true;
}

bool XOBPngRowDecoder::DecodeRows(const unsigned char*& filtered, std::uint32_t height,
                                  unsigned char* out, std::size_t rowStep,
                                  std::uint32_t pixelStep) noexcept {
    if (mBandRows > 0) return DecodeBands(filtered, height, out, rowStep, pixelStep);
    const std::uint32_t width = mWidth;
    const std::size_t rowBytes = mHeader.RowBytes(width);
    const std::size_t filteredBytes = rowBytes + 1;
    const int stride = mHeader.FilterStride();
    const bool direct = mExpander.IsIdentity() && pixelStep == 1 && mApart;
    // Four rows run side by side where the path has a routine for them and
    // that pays; other rows are taken two at a time, which lets two Paeth rows
    // run side by side.
    const std::uint32_t end = mRow + height;
    while (mRow + 2 <= end) {
        // Seven rows go as four, two and one if the quad is taken, else as three pairs and one.
        const int count = mScratchRows == kMaxScratchRows && mRow + 4 <= end &&
                                  DecodeQuad(filtered, out, rowStep, direct)
                              ? 4
                              : 2;
        if (count == 2) {
            unsigned char* row0 = direct ? out : mRows[mNext];
            // The slots wrap round: with three, a pair in 0 and 1 is followed by one in 2 and 0,
            // which reads slot 1 as the row above.
            unsigned char* row1 = direct ? out + rowStep : mRows[(mNext + 1) % mScratchRows];
            if (!XOBUnfilterPngRowPair(filtered[0], filtered + 1, filtered[filteredBytes],
                                       filtered + filteredBytes + 1, mAbove, row0, row1, rowBytes,
                                       stride)) {
                // The pair call doesn't say which row it refused. Paeth is the highest known type,
                // so if the first row's type is not above it, the second row is the bad one.
                const bool firstIsBad = filtered[0] > static_cast<unsigned>(XOBPngFilter::kPaeth);
                return FailFilter(filtered[firstIsBad ? 0 : filteredBytes],
                                  firstIsBad ? mRow : mRow + 1);
            }
            mAbove = row1;
        }
        filtered += count * filteredBytes;
        // Runs before mNext moves on, as mNext still names the first row of this group.
        for (int k = 0; k < count && !direct; ++k) {
            Emit(mRows[(mNext + k) % mScratchRows], out + k * rowStep, width, pixelStep);
        }
        out += count * rowStep;
        mNext = (mNext + count) % mScratchRows;
        mRow += count;
    }
    // At most one row is left here. It takes a single slot, so a later call can go on with pairs
    // from the slot after it.
    if (mRow < end) {
        unsigned char* row = direct ? out : mRows[mNext];
        if (!XOBUnfilterPngRow(filtered[0], filtered + 1, mAbove, row, rowBytes, stride)) {
            return FailFilter(filtered[0], mRow);
        }
        filtered += filteredBytes;
        if (!direct) Emit(row, out, width, pixelStep);
        mAbove = row;
        mNext = (mNext + 1) % mScratchRows;
        ++mRow;
    }
    return true;
}
