#include "XOBPngImageData.h"

#include <libdeflate.h>

#include <cstring>

#include "XOBByteOrder.h"
#include "XOBPngFormat.h"
#include "XOBProcessState.h"

namespace {

// An inflater, made on first use. Its tables are larger than a small icon with
// its file, so making one per image would dominate the heap that decoding the
// icon needs: one is kept for the process (XOBProcessState.h), and a decode
// that finds it in use makes its own.
class Decompressor {
public:
    Decompressor() noexcept = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() {
        if (mDecompressor) libdeflate_free_decompressor(mDecompressor);
    }

    // Null when memory runs out; the next call tries again.
    libdeflate_decompressor* Get() noexcept {
        if (!mDecompressor) mDecompressor = libdeflate_alloc_decompressor();
        return mDecompressor;
    }

private:
    libdeflate_decompressor* mDecompressor = nullptr;
};

XOBProcessState<Decompressor> gKeptDecompressor;

// What the inflater holds, charged to each decode that uses it: libdeflate
// allocates it in one block of about 12 KiB, and its allocator can be set only
// for the whole process, which a library must leave to the application.
constexpr std::size_t kDecompressorBytes = std::size_t(16) << 10;

// The IDAT chunks of a run follow each other directly: length, type, data, CRC.
void JoinImageChunks(const XOBPngChunks& chunks, unsigned char* out) {
    const unsigned char* chunk = chunks.mFirstImageChunk;
    for (std::size_t i = 0; i < chunks.mImageChunkCount; ++i) {
        const std::uint32_t length = XOBReadBigEndian32(chunk);
        std::memcpy(out, chunk + kXOBPngChunkHeaderBytes, length);
        out += length;
        chunk += kXOBPngChunkOverhead + std::size_t{length};
    }
}

// Inflates the zlib stream `stream` into exactly `outSize` bytes at `out`,
// saying which check fails: the header, the deflate data, the length, or the
// Adler-32 that follows. Bytes after the checksum are ignored.
XOBImageLoadError InflateZlib(libdeflate_decompressor* decompressor, const unsigned char* stream,
                              std::size_t size, unsigned char* out, std::size_t outSize) {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (size < kXOBPngZlibHeaderBytes) {
        return XOBFailLoad(kCorrupt, "image data has no zlib header");
    }
    const XOBImageLoadError header = XOBCheckPngZlibHeader(stream);
    if (header != XOBImageLoadError::kNone) return header;
    std::size_t used = 0;
    // Without an output-size pointer libdeflate insists on exactly outSize bytes.
    switch (libdeflate_deflate_decompress_ex(decompressor, stream + kXOBPngZlibHeaderBytes,
                                             size - kXOBPngZlibHeaderBytes, out, outSize, &used,
                                             nullptr)) {
        case LIBDEFLATE_SUCCESS:
            break;
        case LIBDEFLATE_SHORT_OUTPUT:
            return XOBFailLoad(kCorrupt, "image data ends before the last row");
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return XOBFailLoad(kCorrupt, "image data holds more than the %zu filtered bytes",
                               outSize);
        default:
            return XOBFailLoad(kCorrupt, "damaged or truncated deflate data in the image data");
    }
    const std::size_t checksumAt = kXOBPngZlibHeaderBytes + used;
    if (size - checksumAt < kXOBPngAdlerBytes) {
        return XOBFailLoad(kCorrupt, "image data ends before its Adler-32 checksum");
    }
    const auto adler = static_cast<std::uint32_t>(libdeflate_adler32(1, out, outSize));
    if (adler != XOBReadBigEndian32(stream + checksumAt)) {
        return XOBFailLoad(kCorrupt, "Adler-32 mismatch in the image data");
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

XOBImageLoadError XOBCheckPngZlibHeader(const unsigned char* stream) noexcept {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    const unsigned method = stream[0] & 0x0fu;
    const unsigned window = stream[0] >> 4;
    if (method != 8 || window > 7) {
        return XOBFailLoad(kCorrupt, "image data is not a zlib stream (header %02x %02x)",
                           stream[0], stream[1]);
    }
    if ((stream[0] * 256u + stream[1]) % 31 != 0) {
        return XOBFailLoad(kCorrupt, "zlib header check of the image data fails");
    }
    if (stream[1] & 0x20u) {
        return XOBFailLoad(kCorrupt, "image data asks for a preset dictionary");
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBInflatePngImageData(const XOBPngChunks& chunks, unsigned char* filtered,
                                         std::size_t filteredSize, unsigned char* joinSpace,
                                         XOBDecodeBudget& budget) noexcept {
    const XOBBudgetCharge charge(budget, kDecompressorBytes);
    if (!charge.Charged()) return budget.FailOverBudget("the inflater", kDecompressorBytes);
    const XOBLockedState<Decompressor> kept = gKeptDecompressor.TryLock();
    Decompressor own;
    libdeflate_decompressor* const decompressor = (kept ? *kept : own).Get();
    if (!decompressor) {
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the inflater");
    }

    const unsigned char* stream = chunks.mFirstImageChunk + kXOBPngChunkHeaderBytes;
    if (chunks.mImageChunkCount > 1) {
        JoinImageChunks(chunks, joinSpace);
        stream = joinSpace;
    }
    return InflateZlib(decompressor, stream, chunks.mImageDataBytes, filtered, filteredSize);
}
