/*
 * Picks which image of an icon or cursor file to decode, reading headers but no pixels.
 * XOBChooseIcoEntry bounds the directory, then ReadEntry places each entry within the file and
 * passes it to the PNG or bitmap reader, which takes size and depth from the image's own header.
 * An entry that passes replaces the best so far if it outranks it. An entry over the limits ends
 * the search at once, while other failures wait in FirstFailure and surface only when no entry
 * passes.
 */
#include "XOBIcoDirectory.h"

#include <cstdio>

#include "XOBBmpDib.h"
#include "XOBBmpUncompressed.h"
#include "XOBByteOrder.h"
#include "XOBIcoFormat.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"
#include "XOBPngFormat.h"
#include "XOBPngHeader.h"

namespace {

using Error = XOBImageLoadError;

constexpr std::size_t kDetailBytes = 256;

// The detail that the last failing check recorded, made its entry's.
void EntryDetail(unsigned number, char (&detail)[kDetailBytes]) {
    std::snprintf(detail, sizeof detail, "ICO entry %u: %s", number, XOBLoadErrorDetail());
}

// The first entry's failure, the file's when no entry passes. Only it is
// kept, so the others cost no more than their own check.
class FirstFailure {
public:
    void Keep(Error error, unsigned number) {
        if (mError != Error::kNone) return;
        mError = error;
        EntryDetail(number, mDetail);
    }
    // Records the kept text again, since later entries that failed have put their own details in
    // its place.
    Error Fail() const { return XOBFailLoad(mError, "%s", mDetail); }

private:
    Error mError = Error::kNone;
    char mDetail[kDetailBytes] = "";
};

// A PNG entry's size and depth, from the IHDR chunk it must start with.
Error ReadPngEntry(const unsigned char* png, const XOBImageLimits& limits, XOBIcoEntry& entry) {
    constexpr std::size_t kHeaderBytes = 13;
    constexpr std::size_t kLengthAt = sizeof kXOBPngSignature;
    constexpr std::size_t kTypeAt = kLengthAt + 4;
    constexpr std::size_t kBodyAt = kTypeAt + 4;
    // The length test comes first, so that the two reads after it stay within the entry.
    if (entry.mBytes < kBodyAt + kHeaderBytes ||
        XOBReadBigEndian32(png + kLengthAt) != kHeaderBytes ||
        XOBReadBigEndian32(png + kTypeAt) != XOBPngChunk::kHeader) {
        return XOBFailLoad(Error::kCorrupt, "PNG does not start with its IHDR chunk");
    }
    XOBPngHeader header;
    const Error headerError = XOBParsePngHeader(png + kBodyAt, header);
    if (headerError != Error::kNone) return headerError;
    const Error sizeError = XOBCheckImageSize(header.mWidth, header.mHeight, limits);
    if (sizeError != Error::kNone) {
        return XOBFailLoad(sizeError, "PNG size %u x %u is over the size limits", header.mWidth,
                           header.mHeight);
    }
    entry.mWidth = header.mWidth;
    entry.mHeight = header.mHeight;
    entry.mBitsPerPixel = header.BitsPerPixel();
    return Error::kNone;
}

// A bitmap entry's layout, its colour rows within the entry.
Error ReadBitmapEntry(const unsigned char* bitmap, const XOBImageLimits& limits,
                      XOBIcoEntry& entry) {
    XOBBmpLayout& layout = entry.mLayout;
    // The divisor takes the mask's rows out of the height: a header height of 64 gives 32 rows of
    // colours.
    const Error error =
        XOBReadBmpDibLayout(bitmap, entry.mBytes, kXOBIcoBitmapHeightDivisor, limits, layout);
    if (error != Error::kNone) return error;
    if (!XOBHoldsBmpPixelData(entry.mBytes, layout)) {
        return XOBFailLoad(Error::kCorrupt,
                           "bitmap of %zu bytes ends before its last row of colours", entry.mBytes);
    }
    // An icon's 32-bit pixels are blue, green, red and alpha.
    if (layout.mBitCount == 32 && layout.mEncoding == XOBBmpEncoding::kRgb) {
        // XOBApplyIcoMask looks at this mask to tell whether the pixels carry alpha; left at 0, a
        // 32-bit icon would lose its own alpha to the 1-bit mask.
        layout.mMasks[3] = 0xff000000u;
    }
    entry.mWidth = layout.mWidth;
    entry.mHeight = layout.mHeight;
    entry.mBitsPerPixel = layout.mBitCount;
    return Error::kNone;
}

// Needs `entry.mNumber` set, and fills in the rest. The offset and length are stored only once
// both are known to lie within the file, so the PNG and bitmap readers can rely on `entry.mBytes`.
Error ReadEntry(const unsigned char* data, std::size_t size, std::size_t directoryEnd,
                const XOBImageLimits& limits, XOBIcoEntry& entry) {
    // Numbers count from 1, so entry 2 has its fields at byte 6 + 1 * 16 = 22.
    const unsigned char* field =
        data + kXOBIcoHeaderSize + std::size_t(entry.mNumber - 1) * kXOBIcoEntrySize;
    const std::uint32_t bytes = XOBReadLittleEndian32(field + XOBIcoField::kBytes);
    const std::uint32_t offset = XOBReadLittleEndian32(field + XOBIcoField::kOffset);
    if (offset < directoryEnd) {
        return XOBFailLoad(Error::kCorrupt,
                           "offset %u lies inside the header and directory (%zu bytes)", offset,
                           directoryEnd);
    }
    // Compares with what is left after the offset rather than adding the two, as a sum of 32-bit
    // values could wrap. In a file of 1000 bytes, 200 bytes at offset 900 fail because only 100
    // remain.
    if (offset > size || bytes > size - offset) {
        return XOBFailLoad(Error::kCorrupt,
                           "%u bytes at offset %u pass the end of the file (%zu bytes)", bytes,
                           offset, size);
    }
    entry.mOffset = offset;
    entry.mBytes = bytes;
    const unsigned char* image = data + offset;
    entry.mPng = XOBSniffPng(image, bytes);
    return entry.mPng ? ReadPngEntry(image, limits, entry) : ReadBitmapEntry(image, limits, entry);
}

// Area decides before depth: 48 x 48 at 8 bits (2304 pixels) beats 32 x 32 at 32 bits (1024). A
// full tie gives false, which keeps the earlier entry.
bool Outranks(const XOBIcoEntry& entry, const XOBIcoEntry& other) {
    const std::int64_t area = entry.mWidth * entry.mHeight;
    const std::int64_t otherArea = other.mWidth * other.mHeight;
    if (area != otherArea) return area > otherArea;
    return entry.mBitsPerPixel > other.mBitsPerPixel;
}

}  // namespace

XOBImageLoadError XOBChooseIcoEntry(const unsigned char* data, std::size_t size,
                                    const XOBImageLimits& limits, XOBIcoEntry& chosen) {
    const unsigned count = XOBReadLittleEndian16(data + XOBIcoField::kCount);
    // The count has 16 bits, so this is at most 6 + 65535 * 16 = 1048566 and cannot overflow.
    const std::size_t directoryEnd = kXOBIcoHeaderSize + std::size_t(count) * kXOBIcoEntrySize;
    if (directoryEnd > size) {
        return XOBFailLoad(Error::kCorrupt,
                           "ICO directory of %u entries passes the end of the file (%zu bytes)",
                           count, size);
    }
    FirstFailure failure;
    bool found = false;
    for (unsigned number = 1; number <= count; ++number) {
        // A fresh entry each time, so that nothing a failed check left half filled reaches the
        // next one.
        XOBIcoEntry entry;
        entry.mNumber = number;
        const Error error = ReadEntry(data, size, directoryEnd, limits, entry);
        // Returns even when an earlier entry has passed, so `chosen` may already be written
        // although the call fails.
        if (error == Error::kOverLimits) {
            char detail[kDetailBytes];
            EntryDetail(number, detail);
            return XOBFailLoad(error, "%s", detail);
        }
        if (error != Error::kNone) {
            failure.Keep(error, number);
        } else if (!found || Outranks(entry, chosen)) {
            chosen = entry;
            found = true;
        }
    }
    return found ? Error::kNone : failure.Fail();
}
