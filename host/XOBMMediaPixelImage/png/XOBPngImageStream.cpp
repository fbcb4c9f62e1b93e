#include "XOBPngImageStream.h"

// next_in points to the caller's file, which zlib then only reads.
#define ZLIB_CONST
#include <zlib.h>

#include <libdeflate.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "XOBByteOrder.h"
#include "XOBLibraryHeap.h"
#include "XOBPngFormat.h"
#include "XOBPngImageData.h"

namespace {

voidpf Allocate(voidpf, uInt items, uInt size) {
    return XOBLibraryAllocate(std::size_t{items} * size);
}
void Free(voidpf, voidpf block) { XOBLibraryFree(block); }

}  // namespace

// A raw-deflate inflater, made on first use; zlib keeps its 32 KiB window
// from one image to the next.
class XOBPngInflater {
public:
    XOBPngInflater() noexcept = default;
    XOBPngInflater(const XOBPngInflater&) = delete;
    XOBPngInflater& operator=(const XOBPngInflater&) = delete;
    ~XOBPngInflater() {
        if (mReady) inflateEnd(&mStream);
    }

    // Null when memory runs out; the next call tries again.
    z_stream* Reset() noexcept {
        if (mReady) return inflateReset(&mStream) == Z_OK ? &mStream : nullptr;
        mStream = z_stream{};
        mStream.zalloc = Allocate;
        mStream.zfree = Free;
        // Negative window bits: deflate data without zlib framing, which the
        // stream reads and checks itself.
        mReady = inflateInit2(&mStream, -15) == Z_OK;
        return mReady ? &mStream : nullptr;
    }

private:
    z_stream mStream{};
    bool mReady = false;
};

namespace {

constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;

// One inflater kept for the process (XOBProcessState.h); a stream that finds
// it in use makes its own.
XOBProcessState<XOBPngInflater> gKeptInflater;

// zlib counts its buffers in unsigned ints.
constexpr std::size_t kMaxPiece = UINT_MAX;

}  // namespace

bool XOBPngImageStream::NextChunk() noexcept {
    if (mChunksLeft == 0) return false;
    const std::uint32_t length = XOBReadBigEndian32(mNextChunk);
    mStream->next_in = mNextChunk + kXOBPngChunkHeaderBytes;
    mStream->avail_in = length;  // a chunk's length is below 2^31
    mNextChunk += kXOBPngChunkOverhead + std::size_t{length};
    --mChunksLeft;
    return true;
}

std::size_t XOBPngImageStream::Take(unsigned char* out, std::size_t size) noexcept {
    std::size_t taken = 0;
    while (taken < size && (mStream->avail_in > 0 || NextChunk())) {
        const std::size_t piece = std::min<std::size_t>(size - taken, mStream->avail_in);
        std::memcpy(out + taken, mStream->next_in, piece);
        mStream->next_in += piece;
        mStream->avail_in -= static_cast<unsigned>(piece);
        taken += piece;
    }
    return taken;
}

XOBPngImageStream::XOBPngImageStream() noexcept = default;
XOBPngImageStream::~XOBPngImageStream() = default;

XOBImageLoadError XOBPngImageStream::FailMemory() const noexcept {
    if (mBudget->Refused()) {
        return mBudget->FailOverBudget("the inflater", XOBLibraryHeapScope::RefusedBytes());
    }
    return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the inflater");
}

XOBImageLoadError XOBPngImageStream::Open(const XOBPngChunks& chunks,
                                          XOBDecodeBudget& budget) noexcept {
    mBudget = &budget;
    if (!mKeptInflater && !mOwnInflater) {
        mKeptInflater = gKeptInflater.TryLock();
        if (!mKeptInflater) mOwnInflater.reset(new (std::nothrow) XOBPngInflater);
    }
    XOBPngInflater* const inflater = mKeptInflater ? &*mKeptInflater : mOwnInflater.get();
    mStream = inflater ? inflater->Reset() : nullptr;
    if (!mStream) return FailMemory();
    mNextChunk = chunks.mFirstImageChunk;
    mChunksLeft = chunks.mImageChunkCount;
    mStream->avail_in = 0;
    mFilteredBytes = chunks.mFilteredBytes;
    mAdler = 1;
    unsigned char header[kXOBPngZlibHeaderBytes];
    if (Take(header, sizeof header) < sizeof header) {
        return XOBFailLoad(kCorrupt, "image data has no zlib header");
    }
    return XOBCheckPngZlibHeader(header);
}

XOBImageLoadError XOBPngImageStream::Read(unsigned char* out, std::size_t bytes) noexcept {
    unsigned char* const start = out;
    while (bytes > 0) {
        if (mStream->avail_in == 0 && !NextChunk()) {
            return XOBFailLoad(kCorrupt, "damaged or truncated deflate data in the image data");
        }
        const std::size_t piece = std::min(bytes, kMaxPiece);
        mStream->next_out = out;
        mStream->avail_out = static_cast<unsigned>(piece);
        const int result = inflate(mStream, Z_NO_FLUSH);
        const std::size_t written = piece - mStream->avail_out;
        out += written;
        bytes -= written;
        if (result == Z_STREAM_END && bytes > 0) {
            return XOBFailLoad(kCorrupt, "image data ends before the last row");
        }
        if (result == Z_MEM_ERROR) return FailMemory();
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return XOBFailLoad(kCorrupt, "damaged or truncated deflate data in the image data");
        }
    }
    // libdeflate's checksum is the faster one.
    mAdler = static_cast<std::uint32_t>(
        libdeflate_adler32(mAdler, start, static_cast<std::size_t>(out - start)));
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBPngImageStream::Close() noexcept {
    // One byte more than the image: the deflate data must end without it.
    unsigned char extra = 0;
    for (;;) {
        mStream->next_out = &extra;
        mStream->avail_out = 1;
        const int result = inflate(mStream, Z_NO_FLUSH);
        if (mStream->avail_out == 0) {
            return XOBFailLoad(kCorrupt, "image data holds more than the %zu filtered bytes",
                               mFilteredBytes);
        }
        if (result == Z_STREAM_END) break;
        if (result == Z_MEM_ERROR) return FailMemory();
        const bool wantsInput = result == Z_OK || result == Z_BUF_ERROR;
        if (!wantsInput || (mStream->avail_in == 0 && !NextChunk())) {
            return XOBFailLoad(kCorrupt, "damaged or truncated deflate data in the image data");
        }
    }
    unsigned char checksum[kXOBPngAdlerBytes];
    if (Take(checksum, sizeof checksum) < sizeof checksum) {
        return XOBFailLoad(kCorrupt, "image data ends before its Adler-32 checksum");
    }
    if (mAdler != XOBReadBigEndian32(checksum)) {
        return XOBFailLoad(kCorrupt, "Adler-32 mismatch in the image data");
    }
    return XOBImageLoadError::kNone;
}
