/*
 * Inflates a PNG's compressed image data into the caller's buffer of filtered rows with a single
 * libdeflate call. That call wants its input in one piece, so one IDAT chunk is read where it
 * lies, while several are first joined in a temporary copy.
 */
#include "XOBPngImageData.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>

#include "XOBPngBigEndian.h"

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

// The IDAT chunks of a run follow each other directly: length, type, data, CRC.
void JoinImageChunks(const XOBPngChunks& chunks, unsigned char* out) {
    const unsigned char* chunk = chunks.mFirstImageChunk;
    for (std::size_t i = 0; i < chunks.mImageChunkCount; ++i) {
        const std::uint32_t length = XOBReadPngUint32(chunk);
        std::memcpy(out, chunk + 8, length);
        out += length;
        // The 12 bytes are 4 of length, 4 of type and 4 of CRC: a chunk with 100 bytes of data
        // puts the next one 112 bytes on.
        chunk += 12 + std::size_t{length};
    }
}

}  // namespace

XOBImageLoadError XOBInflatePngImageData(const XOBPngChunks& chunks, unsigned char* filtered,
                                         std::size_t filteredSize) noexcept {
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) return XOBImageLoadError::kOutOfMemory;

    const unsigned char* stream = chunks.mFirstImageChunk + 8;
    std::unique_ptr<unsigned char[]> joined;
    if (chunks.mImageChunkCount > 1) {
        // The join does no bounds check, so mImageDataBytes must be the sum of the chunks'
        // lengths.
        joined.reset(new (std::nothrow) unsigned char[chunks.mImageDataBytes]);
        if (!joined) return XOBImageLoadError::kOutOfMemory;
        JoinImageChunks(chunks, joined.get());
        stream = joined.get();
    }
    // Without an output-size pointer libdeflate insists on exactly filteredSize bytes.
    const libdeflate_result result =
        libdeflate_zlib_decompress(decompressor.get(), stream, chunks.mImageDataBytes, filtered,
                                   filteredSize, nullptr);
    return result == LIBDEFLATE_SUCCESS ? XOBImageLoadError::kNone : XOBImageLoadError::kCorrupt;
}
