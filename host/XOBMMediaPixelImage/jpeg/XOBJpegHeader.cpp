/*
 * Collects what a JPEG's marker segments say up to the first scan. One loop finds each marker,
 * checks that its segment lies wholly in the data, and passes the body to a reader for frames or
 * for application segments, both of which fill the same header struct. The presence flags and the
 * frame marker in that struct also serve as state, making the first usable segment of a kind win.
 */
#include "XOBJpegHeader.h"

#include <cstring>

#include "XOBByteOrder.h"

namespace {

constexpr unsigned kMarkerSoi = 0xD8;
constexpr unsigned kMarkerEoi = 0xD9;
constexpr unsigned kMarkerSos = 0xDA;
constexpr unsigned kMarkerApp0 = 0xE0;
constexpr unsigned kMarkerApp1 = 0xE1;
constexpr unsigned kMarkerApp14 = 0xEE;

bool IsFrameMarker(unsigned marker) noexcept {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) lie in the range but
    // start no frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandalone(unsigned marker) noexcept {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

void ReadFrame(unsigned marker, const unsigned char* body, std::size_t length,
               XOBJpegHeader& header) noexcept {
    // Too short for the fixed fields: mFrameMarker stays 0, so a later frame can still be taken.
    if (length < 6) return;
    header.mFrameMarker = marker;
    header.mPrecision = body[0];
    header.mHeight = XOBReadBigEndian16(body + 1);
    header.mWidth = XOBReadBigEndian16(body + 3);
    header.mComponents = body[5];
    for (int i = 0; i < header.mComponents && i < 4; ++i) {
        const std::size_t at = 6 + std::size_t(i) * 3;
        // A component takes three bytes, the second one starting at 9. If the segment lists fewer
        // than it claims, the remaining ids and factors stay 0.
        if (at + 3 > length) break;
        header.mComponentIds[i] = body[at];
        header.mSampling[i] = body[at + 1];
    }
}

void ReadApplication(unsigned marker, const unsigned char* body, std::size_t length,
                     XOBJpegHeader& header) noexcept {
    // The length test comes before memcmp and also covers the last density byte, at 11.
    if (marker == kMarkerApp0 && !header.mHasJfif && length >= 12 &&
        std::memcmp(body, "JFIF\0", 5) == 0) {
        header.mHasJfif = true;
        header.mJfifUnits = body[7];
        header.mJfifDensityX = XOBReadBigEndian16(body + 8);
        header.mJfifDensityY = XOBReadBigEndian16(body + 10);
    } else if (marker == kMarkerApp1 && !header.mHasExif && length >= 6 &&
               std::memcmp(body, "Exif\0\0", 6) == 0) {
        // The flag follows the parse, so after a broken block a later Exif segment still gets its
        // turn.
        header.mHasExif = XOBReadJpegExif(body + 6, length - 6, header.mExif);
    } else if (marker == kMarkerApp14 && !header.mHasAdobe && length >= 12 &&
               std::memcmp(body, "Adobe", 5) == 0) {
        header.mHasAdobe = true;
        header.mAdobeTransform = body[11];
    }
}

}  // namespace

bool XOBJpegFrameIsArithmetic(unsigned frameMarker) noexcept { return frameMarker >= 0xC9; }

bool XOBJpegFrameIsProgressive(unsigned frameMarker) noexcept { return (frameMarker & 3) == 2; }

bool XOBJpegFrameIsLossless(unsigned frameMarker) noexcept { return (frameMarker & 3) == 3; }

// 0xCD & 7 is 5, so hierarchical; 0xC9 & 7 is 1, so not. A marker of 0 gives false here and in the
// three tests above.
bool XOBJpegFrameIsHierarchical(unsigned frameMarker) noexcept { return (frameMarker & 7) >= 5; }

bool XOBReadJpegHeader(const unsigned char* data, std::size_t size,
                       XOBJpegHeader& header) noexcept {
    header = XOBJpegHeader();
    if (size < 2 || data[0] != 0xFF || data[1] != kMarkerSoi) return false;
    std::size_t at = 2;
    while (at < size) {
        if (data[at] != 0xFF) {  // stray bytes before a marker, which libjpeg skips too
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) break;
        const unsigned marker = data[at++];
        // No length follows these, so taking the next two bytes for one would throw the walk off.
        if (marker == 0 || IsStandalone(marker) || marker == kMarkerSoi) continue;
        if (marker == kMarkerEoi) break;
        if (size - at < 2) break;
        const std::size_t length = XOBReadBigEndian16(data + at);
        // The length counts its own two bytes: 17 means a body of 15, which for a frame is 6 fixed
        // bytes and three components.
        if (length < 2 || length > size - at) break;
        const unsigned char* body = data + at + 2;
        if (marker == kMarkerSos) {
            header.mReachedScan = true;
            break;
        }
        if (IsFrameMarker(marker) && header.mFrameMarker == 0) {
            ReadFrame(marker, body, length - 2, header);
        } else if (marker >= kMarkerApp0 && marker <= 0xEF) {
            ReadApplication(marker, body, length - 2, header);
        }
        // Still at the length field, so adding the length lands just past the segment.
        at += length;
    }
    return true;
}
