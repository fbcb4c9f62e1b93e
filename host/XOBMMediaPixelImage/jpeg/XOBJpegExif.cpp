/*
 * Pulls orientation and resolution out of a TIFF block. The header gives the byte order and the
 * place of the first directory, whose entries are then read one by one into a local result that
 * replaces the caller's at the end. Multi-byte reads go through a view that knows the byte order,
 * and offsets taken from the data are checked against the block's size before use.
 */
#include "XOBJpegExif.h"

#include <cstdint>

#include "XOBByteOrder.h"

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeRational = 5;
// Tag at byte 0, type at 2, count at 4, value or offset at 8.
constexpr std::size_t kEntryBytes = 12;

// The TIFF block and its byte order.
struct TiffView {
    const unsigned char* mBytes;
    std::size_t mSize;
    bool mBigEndian;

    std::uint16_t Read16(const unsigned char* at) const noexcept {
        return mBigEndian ? XOBReadBigEndian16(at) : XOBReadLittleEndian16(at);
    }
    std::uint32_t Read32(const unsigned char* at) const noexcept {
        return mBigEndian ? XOBReadBigEndian32(at) : XOBReadLittleEndian32(at);
    }
    // Subtracts only once the offset is known to fit, so large values cannot wrap: in 100 bytes,
    // offset 96 with length 8 fails because 8 > 4.
    bool Holds(std::uint64_t offset, std::uint64_t length) const noexcept {
        return offset <= mSize && length <= mSize - offset;
    }
};

// A SHORT or LONG entry's one value, held in the entry itself; -1 otherwise.
std::int64_t IntegerValue(const TiffView& tiff, const unsigned char* entry) noexcept {
    const std::uint16_t type = tiff.Read16(entry + 2);
    if (tiff.Read32(entry + 4) != 1) return -1;
    // A SHORT fills the first two of the four value bytes in either byte order; read as 32 bits, a
    // big-endian 6 would come out as 0x00060000.
    if (type == kTypeShort) return tiff.Read16(entry + 8);
    // The 64-bit return type keeps a LONG of 0xFFFFFFFF apart from -1.
    if (type == kTypeLong) return tiff.Read32(entry + 8);
    return -1;
}

// A RATIONAL entry's first value, held at the offset the entry gives; 0 when
// it is of another type, lies outside the block or divides by 0.
double RationalValue(const TiffView& tiff, const unsigned char* entry) noexcept {
    if (tiff.Read16(entry + 2) != kTypeRational || tiff.Read32(entry + 4) < 1) return 0;
    const std::uint32_t offset = tiff.Read32(entry + 8);
    // The offset counts from the start of the TIFF block, where numerator and denominator take
    // four bytes each: 720000 and 10000 give 72.
    if (!tiff.Holds(offset, 8)) return 0;
    const std::uint32_t numerator = tiff.Read32(tiff.mBytes + offset);
    const std::uint32_t denominator = tiff.Read32(tiff.mBytes + offset + 4);
    return denominator == 0 ? 0 : static_cast<double>(numerator) / denominator;
}

// The caller must have checked that all 12 bytes of the entry lie in the block. A repeated tag
// overwrites the earlier value, except that a resolution unit out of range is ignored.
void ReadEntry(const TiffView& tiff, const unsigned char* entry, XOBJpegExif& exif) noexcept {
    switch (tiff.Read16(entry)) {
        case kTagOrientation: {
            const std::int64_t value = IntegerValue(tiff, entry);
            exif.mOrientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            break;
        }
        case kTagXResolution:
            exif.mResolutionX = RationalValue(tiff, entry);
            break;
        case kTagYResolution:
            exif.mResolutionY = RationalValue(tiff, entry);
            break;
        case kTagResolutionUnit: {
            const std::int64_t value = IntegerValue(tiff, entry);
            if (value >= 1 && value <= 3) exif.mResolutionUnit = static_cast<int>(value);
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool XOBReadJpegExif(const unsigned char* bytes, std::size_t size, XOBJpegExif& exif) noexcept {
    if (size < 8) return false;
    TiffView tiff{bytes, size, false};
    if (bytes[0] == 'M' && bytes[1] == 'M') {
        tiff.mBigEndian = true;
    } else if (bytes[0] != 'I' || bytes[1] != 'I') {
        return false;
    }
    if (tiff.Read16(bytes + 2) != 42) return false;
    const std::uint32_t directory = tiff.Read32(bytes + 4);
    if (!tiff.Holds(directory, 2)) return false;
    const std::uint16_t count = tiff.Read16(bytes + directory);
    // Starts from the defaults, so nothing exif held before outlives a successful read.
    XOBJpegExif found;
    for (std::uint32_t i = 0; i < count; ++i) {
        // With the directory at 8, the count fills bytes 8 and 9 and the entries start at 10, 22,
        // 34 and so on.
        const std::uint64_t at = directory + 2 + std::uint64_t{i} * kEntryBytes;
        // A count larger than the block can hold just ends the loop; entries read so far are kept.
        if (!tiff.Holds(at, kEntryBytes)) break;
        ReadEntry(tiff, bytes + at, found);
    }
    if (found.mResolutionX <= 0 || found.mResolutionY <= 0) {
        found.mResolutionX = 0;
        found.mResolutionY = 0;
    }
    exif = found;
    return true;
}
