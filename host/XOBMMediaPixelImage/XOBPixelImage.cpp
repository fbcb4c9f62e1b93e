/*
 * Loads images from files or memory into objects that own their pixel buffer, and remembers for
 * each thread how its last load ended. A file is opened first, then decoded straight from the open
 * file if its format can do that, or else read whole and passed to DecodeMemory, where loads from
 * memory arrive too. Both ways meet in Decode, which runs the decoder into a builder, adds the
 * description and builds the image. Failures go through Fail, which records the error and gives
 * null. The limits are shared by the process and copied under a mutex.
 */
#include "XOBPixelImage.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "XOBDebugTrace.h"
#include "XOBDecodedPixels.h"
#include "XOBImageFileReader.h"
#include "XOBImageFormats.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPixelImageBuilder.h"
#include "XOBTextOut.h"

namespace {

// What the image reports when its file stores no usable resolution.
constexpr float kDefaultPixelsPerMillimeter = 96 / 25.4f;

// Per thread, so a load on another thread cannot change the error that a caller is about to ask
// for.
thread_local XOBImageLoadError tLastLoadError = XOBImageLoadError::kNone;

// Guards gLimits, which is copied whole in and out, so that no reader sees half of an update.
std::mutex gLimitsMutex;
XOBImageLimits gLimits;

// Every failure leaves a detail: the decoder's, else the error's description.
XOBPixelImage* Fail(XOBImageLoadError error) {
    tLastLoadError = error;
    // The load functions clear the detail when they start, so text found here belongs to the
    // current load and is kept. Passing the description through "%s" keeps a percent sign in it
    // from being read as a format.
    if (!*XOBLoadErrorDetail()) XOBFailLoad(error, "%s", XOBDescribeLoadError(error));
    return nullptr;
}

bool IsDefinedState(XOBReadOnlyState state) {
    return state == XOB_PIXELS_WRITABLE || state == XOB_PIXELS_READ_ONLY;
}

// Runs `decode` (limits, target) into a new image of `format`, then
// `describe` (builder) once it succeeds.
template <typename DecodeFunction, typename DescribeFunction>
XOBPixelImage* Decode(const XOBImageFormat& format, XOBReadOnlyState state, DecodeFunction decode,
                      DescribeFunction describe) {
    // The builder and the decoder get the same copy, so a SetLimits call in the middle of a decode
    // cannot make them disagree.
    const XOBImageLimits limits = XOBPixelImage::GetLimits();
    XOBPixelImageBuilder builder(format.mName, limits);
    const XOBImageLoadError error = decode(limits, builder);
    if (error != XOBImageLoadError::kNone) return Fail(error);
    describe(builder);
    XOBPixelImage* image = builder.Build(state == XOB_PIXELS_READ_ONLY);
    // Success is recorded only once Build has returned; a bad_alloc before that goes to the
    // caller's handler, which records the failure instead. Code and detail are cleared together,
    // because SetLastLoadError relies on an empty detail after a success.
    tLastLoadError = XOBImageLoadError::kNone;
    XOBClearLoadErrorDetail();
    return image;
}

// The bytes are read twice, by the decoder and then for the description, so `data` must stay valid
// until this returns.
XOBPixelImage* DecodeMemory(const XOBImageFormat& format, const unsigned char* data,
                            std::size_t size, XOBReadOnlyState state) {
    return Decode(
        format, state,
        [&](const XOBImageLimits& limits, XOBDecodeTarget& target) {
            return format.mDecode(data, size, limits, target);
        },
        [&](XOBPixelImageBuilder& builder) { builder.Describe(format.mDescribe, data, size); });
}

// A file decoded where it lies is described from the first bytes that
// opening it read, not read again.
void DescribeFromHead(const XOBImageFormat& format, const XOBImageFile& file,
                      XOBPixelImageBuilder& builder) {
    if (format.mDescribe) builder.Describe(format.mDescribe, file.Head(), file.HeadSize());
}

XOBPixelImage* LoadFile(const XOBString& path, XOBReadOnlyState state, int flags) {
    if (!IsDefinedState(state) || flags != XOB_LOAD_DEFAULT) {
        return Fail(XOBImageLoadError::kInvalidArgument);
    }
    // Running out of memory while opening, reading or decoding becomes an ordinary load error with
    // a null image.
    try {
        XOBImageFile file;
        const XOBImageLoadError error =
            XOBOpenImageFile(path.GetCharPtr(), XOBPixelImage::GetLimits(), file);
        if (error != XOBImageLoadError::kNone) return Fail(error);
        // The format is asked for only after the open has succeeded.
        const XOBImageFormat& format = *file.Format();
        // A format that decodes from the open file reads what it needs where
        // it needs it, rows straight into the pixels; the others get the
        // whole file in memory.
        if (format.mDecodeSource) {
            return Decode(
                format, state,
                [&](const XOBImageLimits& limits, XOBDecodeTarget& target) {
                    return format.mDecodeSource(file, limits, target);
                },
                [&](XOBPixelImageBuilder& builder) { DescribeFromHead(format, file, builder); });
        }
        // Owned here until DecodeMemory has returned, and freed on every way out, exceptions
        // included.
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
        const XOBImageLoadError readError = file.ReadWhole(bytes, size);
        if (readError != XOBImageLoadError::kNone) return Fail(readError);
        return DecodeMemory(format, bytes.get(), size, state);
    } catch (const std::bad_alloc&) {
        return Fail(XOBImageLoadError::kOutOfMemory);
    }
}

}  // namespace

XOBPixelImage::XOBPixelImage(int width, int height) {
    // No buffer is allocated for an empty size, and this is not an error.
    if (width < 1 || height < 1) return;
    // Keeps the bytes of one row, 4 for each pixel, within an int.
    if (width > INT_MAX / 4) throw std::bad_alloc();
    // The pixels start as zero bytes; 100 by 50 asks for 5000 items of 4 bytes. Leaving the factor
    // 4 to calloc lets it refuse a total that would overflow.
    mPixels = static_cast<unsigned char*>(std::calloc(std::size_t(width) * std::size_t(height), 4));
    if (!mPixels) throw std::bad_alloc();
    mWidth = width;
    mHeight = height;
}

// Takes over the pixel buffer without copying it. The destructor releases it with free, so it must
// come from malloc or calloc and nobody else may free it. The description is copied into the
// image's own array.
XOBPixelImage::XOBPixelImage(const XOBDecodedPixels& pixels) noexcept
    : mWidth(pixels.mWidth),
      mHeight(pixels.mHeight),
      mPixels(pixels.mPixels),
      mPixelsPerMillimeterX(pixels.mPixelsPerMillimeterX),
      mPixelsPerMillimeterY(pixels.mPixelsPerMillimeterY),
      mFormatName(pixels.mFormatName),
      mReadOnly(pixels.mReadOnly) {
    XOBTextOut(mFormatDescription, sizeof mFormatDescription).Add(pixels.mFormatDescription);
}

// The constructor cannot throw, so only the allocation of the object can fail; the pixels then
// still belong to the caller.
XOBPixelImage* XOBAdoptDecodedPixels(const XOBDecodedPixels& pixels) {
    return new XOBPixelImage(pixels);
}

XOBPixelImage::~XOBPixelImage() { std::free(mPixels); }

XOBPixelImage* XOBPixelImage::CreateFromFile(const XOBString& path, XOBReadOnlyState state,
                                             int flags) {
    // Without this, Fail would find the text of an earlier load and keep it for the new error.
    XOBClearLoadErrorDetail();
    XOBPixelImage* image = LoadFile(path, state, flags);
    if (!image && XOBDebugTraceEnabled("lookup")) {
        XOBDebugTraceWrite("lookup", std::string("load failed: ") + path.GetCharPtr() + ": " +
                                         GetLastLoadErrorDetail());
    }
    return image;
}

XOBPixelImage* XOBPixelImage::CreateFromMemory(const unsigned char* data, std::size_t size,
                                               XOBReadOnlyState state, int flags) {
    XOBClearLoadErrorDetail();
    // Null data with size 0 passes this check and goes on to the format search like other input.
    if (!IsDefinedState(state) || flags != XOB_LOAD_DEFAULT || (!data && size > 0)) {
        return Fail(XOBImageLoadError::kInvalidArgument);
    }
    const XOBImageFormat* format = XOBFindImageFormat(data, size);
    if (!format) return Fail(XOBImageLoadError::kUnknownFormat);
    try {
        return DecodeMemory(*format, data, size, state);
    } catch (const std::bad_alloc&) {
        return Fail(XOBImageLoadError::kOutOfMemory);
    }
}

XOBImageLoadError XOBPixelImage::GetLastLoadError() noexcept { return tLastLoadError; }

const char* XOBPixelImage::GetLastLoadErrorDetail() noexcept { return XOBLoadErrorDetail(); }

void XOBPixelImage::SetLastLoadError(XOBImageLoadError error, const char* detail) noexcept {
    if (error == XOBImageLoadError::kNone) {
        // After a success the detail is "" already: a loader that records a
        // success on every cache hit then pays one read.
        if (tLastLoadError == XOBImageLoadError::kNone) return;
        tLastLoadError = error;
        XOBClearLoadErrorDetail();
        return;
    }
    XOBClearLoadErrorDetail();
    // A detail that is null or empty is left to Fail, which then fills in the general description
    // of the error.
    if (detail && *detail) XOBFailLoad(error, "%s", detail);
    Fail(error);
}

const char* XOBPixelImage::DescribeLoadError(XOBImageLoadError error) noexcept {
    return XOBDescribeLoadError(error);
}

void XOBPixelImage::SetLimits(const XOBImageLimits& limits) noexcept {
    const std::lock_guard<std::mutex> lock(gLimitsMutex);
    gLimits = limits;
}

// Gives a copy, so the caller can use the limits without holding the lock.
XOBImageLimits XOBPixelImage::GetLimits() noexcept {
    const std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

void XOBPixelImage::GetSize(int& width, int& height) const noexcept {
    width = mWidth;
    height = mHeight;
}

const char* XOBPixelImage::GetFormatDescription() const noexcept { return mFormatDescription; }

float XOBPixelImage::GetWidthInMillimeters() const noexcept {
    // A resolution that is zero, negative or not a number fails the comparison and gets the
    // default: 96 pixels then measure 25.4 mm.
    const float perMillimeter =
        mPixelsPerMillimeterX > 0 ? mPixelsPerMillimeterX : kDefaultPixelsPerMillimeter;
    return static_cast<float>(mWidth) / perMillimeter;
}

float XOBPixelImage::GetHeightInMillimeters() const noexcept {
    // Chosen apart from the width's, so a file that stores only one usable resolution has it
    // applied to that axis alone.
    const float perMillimeter =
        mPixelsPerMillimeterY > 0 ? mPixelsPerMillimeterY : kDefaultPixelsPerMillimeter;
    return static_cast<float>(mHeight) / perMillimeter;
}
