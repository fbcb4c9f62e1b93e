/*
 * Recognises icon and cursor files and decodes one image out of them. The signature test comes
 * first, then the directory code picks an entry, and that entry's offset, byte count and kind
 * steer the rest. A PNG entry goes whole to the PNG decoder through a forwarding target; a bitmap
 * entry is decoded into the target's pixels, which the mask step then changes in place. A failure
 * inside an entry is reported again with the entry's number in front.
 */
#include "XOBIcoDecoder.h"

#include <cstdio>

#include "XOBBmpDib.h"
#include "XOBByteOrder.h"
#include "XOBIcoDirectory.h"
#include "XOBIcoFormat.h"
#include "XOBIcoMask.h"
#include "XOBImageFormats.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"

namespace {

using Error = XOBImageLoadError;

// The last + 1 turns the reserved byte's offset into a length that includes that byte.
constexpr std::size_t kSignatureBytes = kXOBIcoHeaderSize + XOBIcoField::kReserved + 1;
static_assert(kSignatureBytes <= kXOBImageSignatureBytes,
              "the format table tells ICO by its first entry's reserved byte too");

// Passes a PNG entry's requests on to the icon's target, without its
// resolution: an icon has no physical size.
class IconPngTarget final : public XOBDecodeTarget {
public:
    explicit IconPngTarget(XOBDecodeTarget& target) : XOBDecodeTarget(target), mTarget(target) {}

    unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) override {
        return ForwardBuffer(mTarget, width, height, bytes);
    }
    void TrimPixels() noexcept override { mTarget.TrimPixels(); }
    void SetResolution(float, float) override {}

private:
    XOBDecodeTarget& mTarget;
};

// The decoder's failure for an entry, with the decoder's reason.
Error FailEntry(Error error, unsigned number, const char* kind) {
    // The reason is copied out before XOBFailLoad records the new one, which is built from it.
    // Text past 255 characters is cut, and an empty detail falls back to the error code's general
    // description.
    char reason[256];
    const char* recorded = XOBLoadErrorDetail();
    std::snprintf(reason, sizeof reason, "%s", *recorded ? recorded : XOBDescribeLoadError(error));
    return XOBFailLoad(error, "ICO entry %u: %s%s", number, kind, reason);
}

Error DecodeEntry(const unsigned char* data, const XOBIcoEntry& entry, const XOBImageLimits& limits,
                  XOBDecodeTarget& target) {
    const unsigned char* bytes = data + entry.mOffset;
    if (entry.mPng) {
        IconPngTarget png(target);
        const Error error = XOBDecodePng(bytes, entry.mBytes, limits, png);
        return error == Error::kNone ? error : FailEntry(error, entry.mNumber, "PNG: ");
    }
    unsigned char* pixels = nullptr;
    const Error error = XOBDecodeBmpDib(bytes, entry.mBytes, entry.mLayout, target, pixels);
    if (error != Error::kNone) return FailEntry(error, entry.mNumber, "");
    // Must follow a successful decode, which sets `pixels`; until then it is null.
    XOBApplyIcoMask(bytes, entry.mBytes, entry.mLayout, pixels);
    return Error::kNone;
}

}  // namespace

bool XOBSniffIco(const unsigned char* data, std::size_t size) noexcept {
    // This length check covers every read below, the first entry's reserved byte being the
    // furthest.
    if (size < kSignatureBytes) return false;
    const unsigned type = XOBReadLittleEndian16(data + XOBIcoField::kType);
    return data[0] == 0 && data[1] == 0 && (type == kXOBIcoTypeIcon || type == kXOBIcoTypeCursor) &&
           XOBReadLittleEndian16(data + XOBIcoField::kCount) >= 1 &&
           data[kXOBIcoHeaderSize + XOBIcoField::kReserved] == 0;
}

XOBImageLoadError XOBDecodeIco(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffIco(data, size)) return Error::kUnknownFormat;
    XOBIcoEntry entry;
    const Error error = XOBChooseIcoEntry(data, size, limits, entry);
    if (error != Error::kNone) return error;
    return DecodeEntry(data, entry, limits, target);
}
