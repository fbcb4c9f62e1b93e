#ifndef XOB_IMAGE_DECODER_H
#define XOB_IMAGE_DECODER_H

#include <climits>
#include <cstddef>
#include <cstdint>

#include "XOBByteSource.h"
#include "XOBDecodeBudget.h"
#include "XOBImageLimits.h"
#include "XOBImageLoadError.h"

// The contract between XOBPixelImage and each file-format decoder; internal to
// the image library, not installed.
//
// A decoder reads the whole file from memory, or, where its format has a
// source decoder too, from an XOBByteSource: an open file that it reads as it
// goes, for which the memory one is the same decoder over a span. It checks the header against the
// limits before asking for pixels, asks for them at most once, and writes every
// pixel byte of the buffer it gets (RGBA8, straight alpha, rows top-down, no
// row padding), so the buffer it fills is the image's own: no copy is made.
// The target owns the buffer throughout and frees it whatever the outcome.
class XOBDecodeTarget {
public:
    // An uninitialised buffer of width * height * 4 + extraBytes bytes, or null
    // when the budget has no room for it (Budget().Refused(): the decoder then
    // gives Budget().FailOverBudget, kOverLimits) or memory runs out (the
    // decoder gives kOutOfMemory). The pixels are its first width * height * 4 bytes;
    // the extra bytes after them are the decoder's to work in, so that it needs
    // no second large buffer. The buffer is charged to Budget() for as long as
    // the target holds it.
    unsigned char* AllocatePixels(int width, int height, std::size_t extraBytes);
    unsigned char* AllocatePixels(int width, int height) {
        return AllocatePixels(width, height, 0);
    }
    // Gives the extra bytes back, keeping the pixels; the buffer may move, so
    // the decoder no longer touches it. A decoder that asked for extra bytes
    // calls this once it succeeds, after its last write. A target that cannot
    // shrink the buffer keeps it whole, which loses nothing.
    virtual void TrimPixels() noexcept = 0;
    // Pixels per millimetre that the file stores; not called when it stores none.
    virtual void SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) = 0;
    // The same from pixels per metre, as PNG and BMP files store it.
    void SetResolutionPerMetre(std::int64_t pixelsPerMetreX, std::int64_t pixelsPerMetreY) {
        constexpr float kMillimetersPerMetre = 1000;
        SetResolution(static_cast<float>(pixelsPerMetreX) / kMillimetersPerMetre,
                      static_cast<float>(pixelsPerMetreY) / kMillimetersPerMetre);
    }

    // The variant of the format the file holds ("GIF89a, interlaced,
    // animated"), from a decoder that finds it out as it reads, so that no
    // second pass over the file is needed for it. Not called by the decoder of
    // a format described by its describe function (XOBImageFormats.h); a
    // target that keeps no description ignores it.
    virtual void SetFormatDescription(const char* description) noexcept {
        static_cast<void>(description);
    }

    // What this decode may still allocate: a decoder charges every working
    // buffer here before it allocates it (XOBChargedBuffer), and refunds it
    // when it frees it; memory a library allocates for it too
    // (XOBLibraryHeap.h).
    XOBDecodeBudget& Budget() noexcept { return mBudget; }

protected:
    // A target with a budget of its own, for one decode under `limits`.
    explicit XOBDecodeTarget(const XOBImageLimits& limits) noexcept
        : mOwnBudget(limits), mBudget(mOwnBudget) {}
    // A target that passes a decoder's requests on to `wrapped`, charging the
    // same budget.
    explicit XOBDecodeTarget(XOBDecodeTarget& wrapped) noexcept
        : mOwnBudget(XOBImageLimits()), mBudget(wrapped.mBudget) {}
    ~XOBDecodeTarget() = default;

    // The target's own allocation behind AllocatePixels, once the bytes are
    // charged; `bytes` is width * height * 4 + extraBytes.
    virtual unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) = 0;
    // A wrapping target's AllocateBuffer hands the request on with this, since
    // the wrapper has charged the shared budget already.
    static unsigned char* ForwardBuffer(XOBDecodeTarget& wrapped, int width, int height,
                                        std::size_t bytes) {
        return wrapped.AllocateBuffer(width, height, bytes);
    }

private:
    XOBDecodeBudget mOwnBudget;
    XOBDecodeBudget& mBudget;
};

using XOBSniffFunction = bool (*)(const unsigned char* data, std::size_t size);
using XOBDecodeFunction = XOBImageLoadError (*)(const unsigned char* data, std::size_t size,
                                                const XOBImageLimits& limits,
                                                XOBDecodeTarget& target);
using XOBSourceDecodeFunction = XOBImageLoadError (*)(XOBByteSource& source,
                                                      const XOBImageLimits& limits,
                                                      XOBDecodeTarget& target);
// Writes a short text of the variant of the format that `data` holds (its
// depth, colour type, compression, ...: "PNG, 16-bit RGBA, interlaced") to
// `out`, at most outSize bytes, always terminated when outSize > 0, from its
// headers alone: no pixel is decoded. False, with "" written, when the bytes
// are not the format's. It may record a load detail, as a decoder's checks
// do; the caller clears it.
using XOBDescribeFunction = bool (*)(const unsigned char* data, std::size_t size, char* out,
                                     std::size_t outSize) noexcept;

// Checks a file's header against the format and `limits` from its first
// bytes alone, before the rest is read: `head` holds the first
// kXOBImageHeadBytes (XOBImageFormats.h) of the file of `fileSize` bytes, or
// all of a shorter one. kNone, or the error the decoder would give, with its
// detail.
using XOBHeadCheckFunction = XOBImageLoadError (*)(const unsigned char* head, std::size_t fileSize,
                                                   const XOBImageLimits& limits);

// Records the detail of a failing load for this thread, in a user's words,
// printf-style ("CRC mismatch in %s"), cut to what a fixed per-thread buffer
// holds, and gives `error` back, so that a decoder ends with
// `return XOBFailLoad(XOBImageLoadError::kCorrupt, "...", ...);`.
XOBImageLoadError XOBFailLoad(XOBImageLoadError error, const char* detailFormat, ...) noexcept
    __attribute__((format(printf, 2, 3)));

// kNone when a width x height RGBA8 image fits the limits, kCorrupt for a side
// below 1, kOverLimits otherwise (also when a row's bytes would not fit an
// int). Formed in 64 bits, so no header value can overflow it.
inline XOBImageLoadError XOBCheckImageSize(std::int64_t width, std::int64_t height,
                                           const XOBImageLimits& limits) noexcept {
    if (width < 1 || height < 1) return XOBImageLoadError::kCorrupt;
    if (width > limits.mMaxSide || height > limits.mMaxSide || width > INT_MAX / 4) {
        return XOBImageLoadError::kOverLimits;
    }
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    return bytes > limits.mMaxDecodedBytes ? XOBImageLoadError::kOverLimits
                                           : XOBImageLoadError::kNone;
}

#endif
