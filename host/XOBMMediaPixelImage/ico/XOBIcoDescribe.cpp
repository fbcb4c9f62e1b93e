/*
 * Summarises an icon or cursor file in one line of text, from its headers alone. The sniff comes
 * before the header reads, then the kind and entry count are written, and then the size, depth and
 * storage of the entry that XOBChooseIcoEntry picks. When no entry can be chosen, the shorter text
 * stands and the result is still true.
 */
#include <climits>
#include <cstdint>
#include <cstdio>

#include "XOBByteOrder.h"
#include "XOBIcoDecoder.h"
#include "XOBIcoDirectory.h"
#include "XOBIcoFormat.h"

bool XOBDescribeIco(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    out[0] = '\0';
    if (!XOBSniffIco(data, size)) return false;
    const char* kind =
        XOBReadLittleEndian16(data + XOBIcoField::kType) == kXOBIcoTypeCursor ? "CUR" : "ICO";
    const unsigned count = XOBReadLittleEndian16(data + XOBIcoField::kCount);
    const int written =
        std::snprintf(out, outSize, "%s, %u %s", kind, count, count == 1 ? "entry" : "entries");
    // The entry is chosen as the decoder chooses it, whatever the limits:
    // they only refuse a file.
    XOBImageLimits anySize;
    anySize.mMaxSide = INT_MAX;
    anySize.mMaxDecodedBytes = SIZE_MAX;
    XOBIcoEntry entry;
    if (written < 0 || std::size_t(written) >= outSize ||
        XOBChooseIcoEntry(data, size, anySize, entry) != XOBImageLoadError::kNone) {
        return true;
    }
    char depth[16] = "";
    if (!entry.mPng) std::snprintf(depth, sizeof depth, " %d-bit", entry.mBitsPerPixel);
    // Starts on the first part's terminator, so the two join up: "ICO, 3 entries, 48×48 32-bit
    // bitmap entry".
    std::snprintf(out + written, outSize - std::size_t(written), ", %lld\u00d7%lld%s %s entry",
                  static_cast<long long>(entry.mWidth), static_cast<long long>(entry.mHeight),
                  depth, entry.mPng ? "PNG" : "bitmap");
    return true;
}
