#include "XOBPngImageData.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>

#include "XOBByteOrder.h"

namespace {

// One inflater per thread, made on first use and freed when the thread ends.
// Its tables are larger than a small icon with its file, so making one per
// image would dominate the heap that decoding the icon needs. An inflater
// serves one call at a time, which a thread's own one always does.
class ThreadDecompressor {
public:
    ~ThreadDecompressor() {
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

thread_local ThreadDecompressor tDecompressor;

// The IDAT chunks of a run follow each other directly: length, type, data, CRC.
void JoinImageChunks(const XOBPngChunks& chunks, unsigned char* out) {
    const unsigned char* chunk = chunks.mFirstImageChunk;
    for (std::size_t i = 0; i < chunks.mImageChunkCount; ++i) {
        const std::uint32_t length = XOBReadBigEndian32(chunk);
        std::memcpy(out, chunk + 8, length);
        out += length;
        chunk += 12 + std::size_t{length};
    }
}

}  // namespace

XOBImageLoadError XOBInflatePngImageData(const XOBPngChunks& chunks, unsigned char* filtered,
                                         std::size_t filteredSize,
                                         unsigned char* joinSpace) noexcept {
    libdeflate_decompressor* const decompressor = tDecompressor.Get();
    if (!decompressor) return XOBImageLoadError::kOutOfMemory;

    const unsigned char* stream = chunks.mFirstImageChunk + 8;
    std::unique_ptr<unsigned char[]> joined;
    if (chunks.mImageChunkCount > 1) {
        if (!joinSpace) {
            joined.reset(new (std::nothrow) unsigned char[chunks.mImageDataBytes]);
            if (!joined) return XOBImageLoadError::kOutOfMemory;
            joinSpace = joined.get();
        }
        JoinImageChunks(chunks, joinSpace);
        stream = joinSpace;
    }
    // Without an output-size pointer libdeflate insists on exactly filteredSize bytes.
    const libdeflate_result result = libdeflate_zlib_decompress(
        decompressor, stream, chunks.mImageDataBytes, filtered, filteredSize, nullptr);
    return result == LIBDEFLATE_SUCCESS ? XOBImageLoadError::kNone : XOBImageLoadError::kCorrupt;
}
