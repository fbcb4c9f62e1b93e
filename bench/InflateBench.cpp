#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
// next_in points to the files, which zlib then only reads.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "InflateData.h"
#include "XOBLibraryHeap.h"
#include "XOBPngImageStream.h"

// The inflaters side by side on the same image data: libdeflate on the whole
// stream at once, as a plain image is inflated; zlib and ISA-L a piece at a
// time (XOBPngStreamedPieceBytes), straight from the IDAT chunks, as an image
// too large to inflate whole is; and the library's own streaming inflater.
// Each pass checks the Adler-32 of what it inflated.

namespace kyrut_bench {

namespace {

// Where a piecewise inflater stands in the image data's chunks.
class ChunkCursor {
public:
    explicit ChunkCursor(const ImageData& data)
        : mNext(data.chunks.mFirstImageChunk), mLeft(data.chunks.mImageChunkCount) {}

    // The next chunk's data and length; false after the last.
    bool Next(const unsigned char*& bytes, std::uint32_t& length) {
        if (mLeft == 0) return false;
        length = std::uint32_t{mNext[0]} << 24 | std::uint32_t{mNext[1]} << 16 |
                 std::uint32_t{mNext[2]} << 8 | mNext[3];
        bytes = mNext + 8;
        mNext += 12 + std::size_t{length};
        --mLeft;
        return true;
    }

private:
    const unsigned char* mNext;
    std::size_t mLeft;
};

std::uint32_t StoredAdler(const ImageData& data) {
    const unsigned char* end = data.stream.data() + data.stream.size() - 4;
    return std::uint32_t{end[0]} << 24 | std::uint32_t{end[1]} << 16 | std::uint32_t{end[2]} << 8 |
           end[3];
}

bool InflateWhole(libdeflate_decompressor* inflater, const ImageData& data, unsigned char* out) {
    return libdeflate_zlib_decompress(inflater, data.stream.data(), data.stream.size(), out,
                                      data.chunks.mFilteredBytes, nullptr) == LIBDEFLATE_SUCCESS;
}

// As XOBPngImageStream inflates with zlib: raw deflate after the two header
// bytes, the Adler-32 by libdeflate over each piece.
bool InflateZlibPieces(z_stream& zlib, const ImageData& data, unsigned char* piece) {
    ChunkCursor cursor(data);
    const unsigned char* input = nullptr;
    std::uint32_t length = 0;
    if (inflateReset(&zlib) != Z_OK || !cursor.Next(input, length) || length < 2) return false;
    zlib.next_in = input + 2;
    zlib.avail_in = length - 2;
    std::uint32_t adler = 1;
    for (std::size_t left = data.chunks.mFilteredBytes; left > 0;) {
        const std::size_t bytes = std::min(left, data.pieceBytes);
        zlib.next_out = piece;
        zlib.avail_out = static_cast<uInt>(bytes);
        while (zlib.avail_out > 0) {
            if (zlib.avail_in == 0) {
                if (!cursor.Next(input, length)) return false;
                zlib.next_in = input;
                zlib.avail_in = length;
            }
            const int result = inflate(&zlib, Z_NO_FLUSH);
            if (result == Z_STREAM_END && zlib.avail_out > 0) return false;
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
        }
        adler = static_cast<std::uint32_t>(libdeflate_adler32(adler, piece, bytes));
        left -= bytes;
    }
    return adler == StoredAdler(data);
}

// ISA-L on the same pieces, checking the Adler-32 that follows the deflate
// data itself. It inflates ahead into its own window, so it asks for the next
// chunk only once it has taken in the last one and cannot fill the piece.
bool InflateIsalPieces(inflate_state& isal, const ImageData& data, unsigned char* piece) {
    ChunkCursor cursor(data);
    const unsigned char* input = nullptr;
    std::uint32_t length = 0;
    isal_inflate_reset(&isal);
    if (!cursor.Next(input, length) || length < 2) return false;
    isal.next_in = const_cast<unsigned char*>(input + 2);
    isal.avail_in = length - 2;
    for (std::size_t left = data.chunks.mFilteredBytes;;) {
        const std::size_t bytes = std::min(left, data.pieceBytes);
        isal.next_out = piece;
        isal.avail_out = static_cast<std::uint32_t>(bytes);
        for (;;) {
            if (isal_inflate(&isal) < 0) return false;
            const bool finished = isal.block_state == ISAL_BLOCK_FINISH;
            if (isal.avail_out == 0 && (left > 0 || finished)) break;
            if (finished || isal.avail_in > 0 || !cursor.Next(input, length)) return false;
            isal.next_in = const_cast<unsigned char*>(input);
            isal.avail_in = length;
        }
        if (left == 0) return true;
        left -= bytes;
    }
}

// The library's streaming inflater, as the decoder uses it.
bool InflateWithImageStream(const ImageData& data, unsigned char* piece) {
    XOBDecodeBudget budget{XOBImageLimits()};
    const XOBLibraryHeapScope scope(budget);
    XOBPngImageStream stream;
    if (stream.Open(data.chunks, budget) != XOBImageLoadError::kNone) return false;
    for (std::size_t left = data.chunks.mFilteredBytes; left > 0;) {
        const std::size_t bytes = std::min(left, data.pieceBytes);
        if (stream.Read(piece, bytes) != XOBImageLoadError::kNone) return false;
        left -= bytes;
    }
    return stream.Close() == XOBImageLoadError::kNone;
}

enum class Inflater { kLibdeflateWhole, kZlibPieces, kIsalPieces, kImageStream };
const char* const kInflaterNames[] = {"libdeflate-whole", "zlib-pieces", "isal-pieces",
                                      "XOBPngImageStream"};

// The inflaters' state, made once for the run as the decoder keeps its own.
struct Inflaters {
    libdeflate_decompressor* libdeflate = libdeflate_alloc_decompressor();
    z_stream zlib{};
    std::unique_ptr<inflate_state> isal = std::make_unique<inflate_state>();

    Inflaters() {
        inflateInit2(&zlib, -15);
        isal_inflate_init(isal.get());
        isal->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    }
    ~Inflaters() {
        libdeflate_free_decompressor(libdeflate);
        inflateEnd(&zlib);
    }
    Inflaters(const Inflaters&) = delete;
    Inflaters& operator=(const Inflaters&) = delete;

    bool Run(Inflater inflater, const ImageData& data, unsigned char* out) {
        switch (inflater) {
            case Inflater::kLibdeflateWhole:
                return InflateWhole(libdeflate, data, out);
            case Inflater::kZlibPieces:
                return InflateZlibPieces(zlib, data, out);
            case Inflater::kIsalPieces:
                return InflateIsalPieces(*isal, data, out);
            case Inflater::kImageStream:
                return InflateWithImageStream(data, out);
        }
        return false;
    }
};

// What `make` gives, or null once the benchmark is skipped with the reason
// that it could not make it (a corpus whose theme has no icon of the kind).
template <typename Make>
auto MadeOrSkipped(benchmark::State& state, Make make) -> decltype(&make()) {
    try {
        return &make();
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

void TimeInflate(benchmark::State& state, const std::string& set, Inflater inflater) {
    const auto* made =
        MadeOrSkipped(state, [&]() -> const std::vector<ImageData>& { return InflateSet(set); });
    if (!made) return;
    const std::vector<ImageData>& images = *made;
    std::size_t outBytes = 0;
    std::size_t filteredBytes = 0;
    for (const ImageData& data : images) {
        outBytes =
            std::max(outBytes, inflater == Inflater::kLibdeflateWhole ? data.chunks.mFilteredBytes
                                                                      : data.pieceBytes);
        filteredBytes += data.chunks.mFilteredBytes;
    }
    std::vector<unsigned char> out(outBytes);
    Inflaters inflaters;
    for (const ImageData& data : images) {
        if (!inflaters.Run(inflater, data, out.data())) {
            state.SkipWithError(("cannot inflate an image of " + set).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (const ImageData& data : images) {
            benchmark::DoNotOptimize(inflaters.Run(inflater, data, out.data()));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(images.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(filteredBytes));
}

}  // namespace

void RegisterInflateBenchmarks() {
    for (const char* set : kInflateSets) {
        for (const Inflater inflater : {Inflater::kLibdeflateWhole, Inflater::kZlibPieces,
                                        Inflater::kIsalPieces, Inflater::kImageStream}) {
            const std::string name =
                std::string("Inflate/") + kInflaterNames[int(inflater)] + "/" + set;
            benchmark::RegisterBenchmark(name.c_str(), TimeInflate, std::string(set), inflater);
        }
    }
}

}  // namespace kyrut_bench
