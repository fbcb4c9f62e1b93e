#include "XOBPngOracleDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBByteOrder.h"
#include "XOBLibraryHeap.h"
#include "XOBPngFormat.h"

namespace {

// libpng reads its chunk data through small buffers that the chunk memory cap
// also bounds (IDAT in 8 KiB pieces), so the cap never goes below this.
constexpr std::size_t kMinChunkMemory = std::size_t(64) << 10;

struct MemoryStream {
    const unsigned char* mData;
    std::size_t mSize;
    std::size_t mOffset;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
    auto* stream = static_cast<MemoryStream*>(png_get_io_ptr(png));
    if (count > stream->mSize - stream->mOffset) png_error(png, "truncated");
    std::memcpy(out, stream->mData + stream->mOffset, count);
    stream->mOffset += count;
}

// libpng's own handlers print; the image library stays silent, keeping
// libpng's words as the load's detail. An error handler must not return, so
// it jumps back to the setjmp in DecodeRows.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp message) {
    XOBFailLoad(XOBImageLoadError::kCorrupt, "%s", message);
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// IHDR must come first and holds the size at a fixed place. Reading it here
// tells an image over the limits from a broken one, which libpng reports alike.
XOBImageLoadError CheckHeaderSize(const unsigned char* data, std::size_t size,
                                  const XOBImageLimits& limits) {
    constexpr std::size_t kChunkAt = sizeof kXOBPngSignature;
    constexpr std::size_t kDataAt = kChunkAt + kXOBPngChunkHeaderBytes;  // width, then height
    if (size < kDataAt + 8 || XOBReadBigEndian32(data + kChunkAt + 4) != XOBPngChunk::kHeader) {
        return XOBImageLoadError::kCorrupt;
    }
    const std::uint32_t width = XOBReadBigEndian32(data + kDataAt);
    const std::uint32_t height = XOBReadBigEndian32(data + kDataAt + 4);
    if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return XOBImageLoadError::kCorrupt;
    return XOBCheckImageSize(width, height, limits);
}

// libpng allocates everything it holds, its zlib stream included, through
// these, and so within the decode's budget.
png_voidp AllocateCharged(png_structp, png_alloc_size_t bytes) { return XOBLibraryAllocate(bytes); }
void FreeCharged(png_structp, png_voidp block) { XOBLibraryFree(block); }

// Owns libpng's structures: destroyed on every way out, a longjmp included,
// because the jump lands in DecodeRows, whose caller holds this. Made and
// destroyed inside an XOBLibraryHeapScope.
class PngReadStruct {
public:
    PngReadStruct() noexcept
        : mPng(png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning,
                                        nullptr, AllocateCharged, FreeCharged)),
          mInfo(mPng ? png_create_info_struct(mPng) : nullptr) {}
    ~PngReadStruct() { png_destroy_read_struct(&mPng, &mInfo, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp mPng;
    png_infop mInfo;
};

void SetLimits(png_structp png, const XOBImageLimits& limits) {
    const auto side = static_cast<png_uint_32>(std::max(limits.mMaxSide, 1));
    png_set_user_limits(png, side, side);
    png_set_chunk_malloc_max(png, std::max(limits.mMaxAncillaryBytes, kMinChunkMemory));
    // A damaged critical chunk is fatal; a damaged ancillary one is skipped.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
    // Only the chunks that shape the pixels or give the resolution are parsed;
    // libpng still reads the others through and checks their CRCs.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static constexpr png_byte kParsed[] = "pHYs";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kParsed, 1);
}

// Whatever the colour type and depth, rows come out as RGBA8, straight alpha.
void RequestRgba8(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
}

void ReportResolution(png_structp png, png_infop info, XOBDecodeTarget& target) {
    png_uint_32 perMetreX = 0;
    png_uint_32 perMetreY = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (!png_get_pHYs(png, info, &perMetreX, &perMetreY, &unit)) return;
    if (unit != PNG_RESOLUTION_METER) return;  // an aspect ratio only
    target.SetResolutionPerMetre(perMetreX, perMetreY);
}

// Every libpng call that can fail is made here, after the setjmp, and nothing
// here has a destructor for the jump to skip.
XOBImageLoadError DecodeRows(const PngReadStruct& reader, MemoryStream& stream,
                             const XOBImageLimits& limits, XOBDecodeTarget& target) {
    png_structp png = reader.mPng;
    png_infop info = reader.mInfo;
    if (setjmp(png_jmpbuf(png))) return XOBImageLoadError::kCorrupt;

    SetLimits(png, limits);
    png_set_read_fn(png, &stream, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const XOBImageLoadError sizeError = XOBCheckImageSize(width, height, limits);
    if (sizeError != XOBImageLoadError::kNone) return sizeError;

    RequestRgba8(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes) return XOBImageLoadError::kCorrupt;
    ReportResolution(png, info, target);

    unsigned char* pixels =
        target.AllocatePixels(static_cast<int>(width), static_cast<int>(height));
    if (!pixels) {
        if (target.Budget().Refused()) {
            return target.Budget().FailOverBudget("the pixels", rowBytes * height);
        }
        return XOBImageLoadError::kOutOfMemory;
    }
    // Each pass fills its own pixels of every row in place, so after the last
    // pass every byte of the buffer is written, and no row is copied.
    for (int pass = 0; pass < passes; ++pass) {
        unsigned char* row = pixels;
        for (png_uint_32 y = 0; y < height; ++y, row += rowBytes) png_read_row(png, row, nullptr);
    }
    png_read_end(png, nullptr);
    return XOBImageLoadError::kNone;
}

}  // namespace

bool XOBSniffPngOracle(const unsigned char* data, std::size_t size) noexcept {
    return size >= sizeof kXOBPngSignature && png_sig_cmp(data, 0, sizeof kXOBPngSignature) == 0;
}

XOBImageLoadError XOBDecodePngOracle(const unsigned char* data, std::size_t size,
                                     const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffPngOracle(data, size)) return XOBImageLoadError::kUnknownFormat;
    const XOBImageLoadError headerError = CheckHeaderSize(data, size, limits);
    if (headerError != XOBImageLoadError::kNone) return headerError;

    XOBDecodeBudget& budget = target.Budget();
    const XOBLibraryHeapScope libpngMemory(budget);
    if (!libpngMemory.Charged()) {
        return budget.FailOverBudget("libpng", XOBLibraryHeapScope::HeldBytes());
    }
    PngReadStruct reader;
    XOBImageLoadError error = XOBImageLoadError::kOutOfMemory;
    if (reader.mInfo) {
        MemoryStream stream{data, size, 0};
        error = DecodeRows(reader, stream, limits, target);
    }
    // libpng stops at the allocation that the budget refused.
    if (error != XOBImageLoadError::kNone && error != XOBImageLoadError::kOverLimits &&
        budget.Refused()) {
        return budget.FailOverBudget("libpng's buffers", XOBLibraryHeapScope::RefusedBytes());
    }
    return error;
}
