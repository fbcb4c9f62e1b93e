/*
 * Recognises SVG and other XML input by its opening bytes and turns down both kinds of decode with
 * one shared error, leaving source and target untouched.
 */
#include "XOBSvgDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

XOBImageLoadError Refuse() {
    return XOBFailLoad(XOBImageLoadError::kUnsupported,
                       "SVG images are not read (render them to PNG)");
}

bool IsXmlSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool StartsWith(const unsigned char* data, std::size_t size, const char* text) {
    const std::size_t length = std::strlen(text);
    return size >= length && std::memcmp(data, text, length) == 0;
}

}  // namespace

bool XOBSniffSvg(const unsigned char* data, std::size_t size) noexcept {
    // Comparisons below are bounded by this end, so shorter input is not read past its size.
    const unsigned char* const end = data + std::min(size, kXOBSvgSniffBytes);
    const unsigned char* at = data;
    if (StartsWith(at, static_cast<std::size_t>(end - at), "\xEF\xBB\xBF")) at += 3;
    while (at < end && IsXmlSpace(*at)) ++at;
    // With a byte-order mark, 16 whitespace bytes leave 32 - 3 - 16 = 13 bytes, just enough for
    // "<!DOCTYPE svg"; a 17th makes that match fail. Matching is case-sensitive.
    const auto left = static_cast<std::size_t>(end - at);
    for (const char* start : {"<?xml", "<svg", "<!--", "<!DOCTYPE svg"}) {
        if (StartsWith(at, left, start)) return true;
    }
    return false;
}

XOBImageLoadError XOBDecodeSvg(const unsigned char*, std::size_t, const XOBImageLimits&,
                               XOBDecodeTarget&) {
    return Refuse();
}

XOBImageLoadError XOBDecodeSvgSource(XOBByteSource&, const XOBImageLimits&, XOBDecodeTarget&) {
    return Refuse();
}
