#include "XOBJpegDecoder.h"

#include <cstdint>
#include <cstring>

#include "XOBJpegCmyk.h"
#include "XOBJpegHeader.h"
#include "XOBJpegLibrary.h"
#include "XOBJpegOrientation.h"
#include "XOBJpegResolution.h"

namespace {

// Stored rows decoded at once for orientations 5 to 8, so that each upright
// row gets a run of pixels from a strip rather than one pixel at a time.
constexpr int kStripRows = 16;

// Everything one decode hands to libjpeg, in the frame of its setjmp: plain
// data, so that a longjmp skips no destructor.
struct LibraryDecode {
    jpeg_decompress_struct mInfo;
    XOBJpegHandlers mHandlers;
    volatile std::size_t mCharged;  // libjpeg's working memory charged to the budget
};

XOBImageLoadError CheckFrame(const XOBJpegHeader& header) {
    const unsigned marker = header.mFrameMarker;
    if (marker == 0) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "no JPEG frame header before the first scan");
    }
    if (XOBJpegFrameIsLossless(marker)) {
        return XOBFailLoad(XOBImageLoadError::kUnsupported, "lossless JPEG (SOF%u) is not decoded",
                           marker - 0xC0);
    }
    if (XOBJpegFrameIsHierarchical(marker)) {
        return XOBFailLoad(XOBImageLoadError::kUnsupported,
                           "hierarchical JPEG (SOF%u) is not decoded", marker - 0xC0);
    }
    if (header.mHeight == 0 && header.mWidth > 0 && header.mComponents > 0) {
        return XOBFailLoad(XOBImageLoadError::kUnsupported,
                           "a JPEG whose height follows its first scan (DNL) is not decoded");
    }
    if (header.mPrecision != 8) {
        return XOBFailLoad(XOBImageLoadError::kUnsupported,
                           "%d-bit JPEG samples are not decoded, only 8-bit ones",
                           header.mPrecision);
    }
    return XOBImageLoadError::kNone;
}

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) {
    return step == 0 ? value : (value + step - 1) / step * step;
}

// What libjpeg allocates for itself beyond its small state: the whole
// image's coefficients for a file of several scans (which it reads through
// before giving a row), its sample rows (up to ten block rows of each
// component with the context that smooth upsampling needs), and a row group
// of each upsampled component.
std::size_t LibraryWorkingBytes(jpeg_decompress_struct& info) {
    const bool wholeImage = jpeg_has_multiple_scans(&info) != 0;
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const std::uint64_t blocksWide =
            RoundUp(component.width_in_blocks, static_cast<unsigned>(component.h_samp_factor));
        if (wholeImage) {
            bytes += blocksWide *
                     RoundUp(component.height_in_blocks,
                             static_cast<unsigned>(component.v_samp_factor)) *
                     DCTSIZE2 * sizeof(JCOEF);
        }
        bytes += blocksWide * DCTSIZE * static_cast<unsigned>(component.v_samp_factor) *
                 (DCTSIZE + 2) * 2;
        bytes += RoundUp(info.output_width, static_cast<unsigned>(info.max_h_samp_factor)) *
                 static_cast<unsigned>(info.max_v_samp_factor);
    }
    return bytes > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

// Chooses the output: RGBA straight from libjpeg where it converts to it,
// CMYK (turned into RGBA here) otherwise.
XOBImageLoadError ChooseOutput(jpeg_decompress_struct& info) {
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            info.out_color_space = JCS_EXT_RGBA;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info.out_color_space = JCS_CMYK;
            break;
        default:
            return XOBFailLoad(XOBImageLoadError::kUnsupported,
                               "JPEG of %d colour components is not decoded", info.num_components);
    }
    return XOBImageLoadError::kNone;
}

// Charges libjpeg's working memory to the budget and asks for the pixels,
// with a strip of stored rows after them when the orientation needs one.
// Gives the pixel buffer, or null with the failure recorded in `error`.
unsigned char* AllocateBuffers(LibraryDecode& decode, const XOBJpegOrientation& orientation,
                               XOBDecodeTarget& target, XOBImageLoadError& error) {
    jpeg_decompress_struct& info = decode.mInfo;
    const std::size_t working = LibraryWorkingBytes(info);
    const std::size_t stripBytes =
        orientation.SwapsSides()
            ? std::size_t(info.output_width) * 4 *
                  std::size_t(info.output_height < kStripRows ? info.output_height : kStripRows)
            : 0;
    const std::size_t pixelBytes = std::size_t(info.output_width) * info.output_height * 4;
    XOBDecodeBudget& budget = target.Budget();
    if (budget.Charge(working)) decode.mCharged = working;
    if (decode.mCharged != working || pixelBytes + stripBytes > budget.Remaining()) {
        error = XOBFailLoad(XOBImageLoadError::kOverLimits,
                            "decoding this JPEG needs %zu bytes of working memory besides "
                            "its %zu pixel bytes, more than the limits leave",
                            working + stripBytes, pixelBytes);
        return nullptr;
    }
    unsigned char* pixels =
        target.AllocatePixels(orientation.UprightWidth(), orientation.UprightHeight(), stripBytes);
    if (!pixels) {
        error = XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the pixels");
        return nullptr;
    }
    // libjpeg may hold what is charged for it and whatever the budget has left.
    info.mem->max_memory_to_use = static_cast<long>(working + budget.Remaining());
    return pixels;
}

void ConvertRows(const jpeg_decompress_struct& info, JSAMPROW* rows, int count) {
    if (info.out_color_space != JCS_CMYK) return;
    for (int i = 0; i < count; ++i) {
        XOBJpegCmykToRgba(rows[i], static_cast<int>(info.output_width), info.saw_Adobe_marker != 0);
    }
}

// Reads every row of a started decode into `pixels`, where `orientation`
// puts it: in place for 1 to 4, through the strip after the pixels for 5 to 8.
// False should libjpeg stop giving rows, which it does only when its data
// source suspends; the memory source never does.
bool ReadRows(jpeg_decompress_struct& info, const XOBJpegOrientation& orientation,
              unsigned char* pixels) {
    const std::size_t rowBytes = std::size_t(info.output_width) * 4;
    unsigned char* strip = pixels + rowBytes * info.output_height;
    JSAMPROW rows[kStripRows];
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        int wanted = static_cast<int>(info.output_height) - first;
        if (wanted > kStripRows) wanted = kStripRows;
        for (int i = 0; i < wanted; ++i) {
            rows[i] = orientation.SwapsSides() ? strip + rowBytes * static_cast<unsigned>(i)
                                               : orientation.RowInPlace(pixels, first + i);
        }
        int count = 0;
        while (count < wanted) {
            const JDIMENSION read =
                jpeg_read_scanlines(&info, rows + count, static_cast<JDIMENSION>(wanted - count));
            if (read == 0) return false;
            count += static_cast<int>(read);
        }
        ConvertRows(info, rows, count);
        if (orientation.SwapsSides()) {
            orientation.WriteRowsAsColumns(strip, first, count, pixels);
        } else {
            for (int i = 0; i < count; ++i) orientation.MirrorRow(rows[i]);
        }
    }
    return true;
}

// Whether every coefficient of a progressive image came to its last bit.
bool ProgressionComplete(const jpeg_decompress_struct& info) {
    if (!info.coef_bits) return false;
    for (int c = 0; c < info.num_components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[c][k] != 0) return false;
        }
    }
    return true;
}

// libjpeg pads data that ends early and says so in a warning. A file is
// whole when it lacks only its EOI marker: a Huffman-coded scan whose blocks
// all came (libjpeg warns when one is short), or a progressive image whose
// coefficients all came. An arithmetic-coded scan cannot tell, nor can a
// sequential file of several scans, so those are refused once the data ends.
bool EndedEarly(const jpeg_decompress_struct& info, const XOBJpegHandlers& handlers) {
    if (handlers.mEndOfDataWarnings == 0) return false;
    if (handlers.mShortSegmentWarnings != 0 || info.arith_code) return true;
    if (info.progressive_mode) return !ProgressionComplete(info);
    return jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)) != 0;
}

// The libjpeg calls of a decode between jpeg_create_decompress and
// jpeg_destroy_decompress; an error of libjpeg's longjmps out of it.
XOBImageLoadError RunLibrary(LibraryDecode& decode, const unsigned char* data, std::size_t size,
                             const XOBJpegHeader& header, const XOBImageLimits& limits,
                             XOBDecodeTarget& target) {
    jpeg_decompress_struct& info = decode.mInfo;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    XOBImageLoadError error = ChooseOutput(info);
    if (error != XOBImageLoadError::kNone) return error;
    jpeg_calc_output_dimensions(&info);
    const XOBJpegOrientation orientation(header.mHasExif ? header.mExif.mOrientation : 1,
                                         static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    error = XOBCheckImageSize(orientation.UprightWidth(), orientation.UprightHeight(), limits);
    if (error != XOBImageLoadError::kNone) {
        return XOBFailLoad(error, "a JPEG of %u x %u pixels is over the limits", info.output_width,
                           info.output_height);
    }
    unsigned char* pixels = AllocateBuffers(decode, orientation, target, error);
    if (!pixels) return error;
    XOBInstallJpegScanLimit(info, decode.mHandlers, kXOBJpegMaxScans, kXOBJpegMaxScanPasses,
                            kXOBJpegScanBlocksAlwaysAllowed);
    jpeg_start_decompress(&info);
    if (!ReadRows(info, orientation, pixels)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "libjpeg stopped before the last row");
    }
    if (EndedEarly(info, decode.mHandlers)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "JPEG data ends before the last row");
    }
    if (orientation.SwapsSides()) target.TrimPixels();
    XOBJpegResolution resolution;
    if (XOBFindJpegResolution(header, resolution)) {
        if (orientation.SwapsSides()) {
            target.SetResolution(resolution.mPerMillimetreY, resolution.mPerMillimetreX);
        } else {
            target.SetResolution(resolution.mPerMillimetreX, resolution.mPerMillimetreY);
        }
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

bool XOBSniffJpeg(const unsigned char* data, std::size_t size) noexcept {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

XOBImageLoadError XOBDecodeJpeg(const unsigned char* data, std::size_t size,
                                const XOBImageLimits& limits, XOBDecodeTarget& target) {
    XOBJpegHeader header;
    if (!XOBReadJpegHeader(data, size, header)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "no JPEG start-of-image marker");
    }
    const XOBImageLoadError frameError = CheckFrame(header);
    if (frameError != XOBImageLoadError::kNone) return frameError;

    LibraryDecode decode{};
    XOBInstallJpegErrorHandlers(decode.mInfo, decode.mHandlers);
    if (setjmp(decode.mHandlers.mJump) != 0) {
        jpeg_destroy_decompress(&decode.mInfo);
        target.Budget().Refund(decode.mCharged);
        return XOBFailLoad(decode.mHandlers.mError, "%s", decode.mHandlers.mMessage);
    }
    jpeg_create_decompress(&decode.mInfo);
    const XOBImageLoadError error = RunLibrary(decode, data, size, header, limits, target);
    jpeg_destroy_decompress(&decode.mInfo);
    target.Budget().Refund(decode.mCharged);
    return error;
}
