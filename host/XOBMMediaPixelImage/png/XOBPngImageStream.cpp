#include "XOBPngImageStream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "XOBByteOrder.h"
#include "XOBPngFormat.h"
#include "XOBPngImageData.h"

// A raw-deflate inflater (ISA-L's, which picks its fastest code for the
// processor at run time), made on first use. Its state holds its window and
// its tables, a block that ISA-L never reallocates, so it is made once and
// kept from one image to the next.
class XOBPngInflater {
public:
    XOBPngInflater() noexcept = default;
    XOBPngInflater(const XOBPngInflater&) = delete;
    XOBPngInflater& operator=(const XOBPngInflater&) = delete;

    // Ready for a new stream whose zlib header has been read: the inflater
    // checks the Adler-32 after the deflate data itself. Null when memory
    // runs out; the next call tries again.
    inflate_state* Reset() noexcept {
        if (!mState) mState.reset(new (std::nothrow) inflate_state());
        if (!mState) return nullptr;
        isal_inflate_init(mState.get());
        mState->crc_flag = ISAL_ZLIB_NO_HDR_VER;
        return mState.get();
    }

private:
    std::unique_ptr<inflate_state> mState;
};

namespace {

constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;

// One inflater kept for the process (XOBProcessState.h); a stream that finds
// it in use makes its own.
XOBProcessState<XOBPngInflater> gKeptInflater;

constexpr std::size_t kInflaterBytes = sizeof(inflate_state);

// ISA-L counts its buffers in 32 bits.
constexpr std::size_t kMaxPiece = UINT32_MAX;

XOBImageLoadError FailDamaged() {
    return XOBFailLoad(kCorrupt, "damaged or truncated deflate data in the image data");
}

XOBImageLoadError FailAdler() {
    return XOBFailLoad(kCorrupt, "Adler-32 mismatch in the image data");
}

}  // namespace

bool XOBPngImageStream::NextChunk() noexcept {
    if (mChunksLeft == 0) return false;
    const std::uint32_t length = XOBReadBigEndian32(mNextChunk);
    if (!mGather.Get() || length >= kXOBPngGatherBytes) {
        // ISA-L only reads its input, through a pointer that is not const.
        mState->next_in = const_cast<unsigned char*>(mNextChunk + kXOBPngChunkHeaderBytes);
        mState->avail_in = length;  // a chunk's length is below 2^31
        mNextChunk += kXOBPngChunkOverhead + std::size_t{length};
        --mChunksLeft;
        return true;
    }
    // The inflater has taken all its input before it is given more, so the
    // buffer is free to refill.
    std::size_t gathered = 0;
    while (mChunksLeft > 0) {
        const std::uint32_t size = XOBReadBigEndian32(mNextChunk);
        if (size > kXOBPngGatherBytes - gathered) break;
        std::memcpy(mGather.Get() + gathered, mNextChunk + kXOBPngChunkHeaderBytes, size);
        gathered += size;
        mNextChunk += kXOBPngChunkOverhead + std::size_t{size};
        --mChunksLeft;
    }
    mState->next_in = mGather.Get();
    mState->avail_in = static_cast<std::uint32_t>(gathered);
    return true;
}

std::size_t XOBPngImageStream::Take(unsigned char* out, std::size_t size) noexcept {
    std::size_t taken = 0;
    while (taken < size && (mState->avail_in > 0 || NextChunk())) {
        const std::size_t piece = std::min<std::size_t>(size - taken, mState->avail_in);
        std::memcpy(out + taken, mState->next_in, piece);
        mState->next_in += piece;
        mState->avail_in -= static_cast<std::uint32_t>(piece);
        taken += piece;
    }
    return taken;
}

bool XOBPngImageStream::GiveInput(std::uint32_t inputBefore, std::size_t written) noexcept {
    if (mState->avail_in == 0) return NextChunk();
    // A call that neither took input nor gave output would be made forever.
    return written > 0 || mState->avail_in < inputBefore;
}

bool XOBPngImageStream::DeflateEnded() const noexcept {
    return mState->block_state == ISAL_BLOCK_FINISH || mState->block_state == ISAL_CHECKSUM_CHECK;
}

XOBPngImageStream::XOBPngImageStream() noexcept = default;
XOBPngImageStream::~XOBPngImageStream() = default;

XOBImageLoadError XOBPngImageStream::Open(const XOBPngChunks& chunks,
                                          XOBDecodeBudget& budget) noexcept {
    if (!mCharge) {
        mCharge.emplace(budget, kInflaterBytes);
        if (!mCharge->Charged()) return budget.FailOverBudget("the inflater", kInflaterBytes);
    }
    if (chunks.mImageChunkCount > 1 && !mGather.Get() &&
        !mGather.Allocate(budget, kXOBPngGatherBytes)) {
        if (budget.Refused()) {
            return budget.FailOverBudget("the gathered image data", kXOBPngGatherBytes);
        }
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the image data");
    }
    if (!mKeptInflater && !mOwnInflater) {
        mKeptInflater = gKeptInflater.TryLock();
        if (!mKeptInflater) mOwnInflater.reset(new (std::nothrow) XOBPngInflater);
    }
    XOBPngInflater* const inflater = mKeptInflater ? &*mKeptInflater : mOwnInflater.get();
    mState = inflater ? inflater->Reset() : nullptr;
    if (!mState) {
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the inflater");
    }
    mNextChunk = chunks.mFirstImageChunk;
    mChunksLeft = chunks.mImageChunkCount;
    mState->avail_in = 0;
    mFilteredBytes = chunks.mFilteredBytes;
    mFilteredLeft = chunks.mFilteredBytes;
    unsigned char header[kXOBPngZlibHeaderBytes];
    if (Take(header, sizeof header) < sizeof header) {
        return XOBFailLoad(kCorrupt, "image data has no zlib header");
    }
    return XOBCheckPngZlibHeader(header);
}

// ISA-L inflates ahead into its window and stops short of filling the output
// only once it has taken in all its input: then it is given the next chunk.
XOBImageLoadError XOBPngImageStream::Read(unsigned char* out, std::size_t bytes) noexcept {
    mFilteredLeft -= std::min(bytes, mFilteredLeft);
    while (bytes > 0) {
        const std::size_t piece = std::min(bytes, kMaxPiece);
        const std::uint32_t inputBefore = mState->avail_in;
        mState->next_out = out;
        mState->avail_out = static_cast<std::uint32_t>(piece);
        const int result = isal_inflate(mState);
        const std::size_t written = piece - mState->avail_out;
        out += written;
        bytes -= written;
        // Data that ends early fails its checksum too: the length says more.
        if (DeflateEnded() && (bytes > 0 || mFilteredLeft > 0)) {
            return XOBFailLoad(kCorrupt, "image data ends before the last row");
        }
        if (result == ISAL_INCORRECT_CHECKSUM) return FailAdler();
        if (result < 0) return FailDamaged();
        if (bytes > 0 && !GiveInput(inputBefore, written)) return FailDamaged();
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBPngImageStream::Close() noexcept {
    // One byte more than the image: the deflate data must end without it.
    unsigned char extra = 0;
    for (;;) {
        const std::uint32_t inputBefore = mState->avail_in;
        mState->next_out = &extra;
        mState->avail_out = 1;
        const int result = isal_inflate(mState);
        if (mState->avail_out == 0) {
            return XOBFailLoad(kCorrupt, "image data holds more than the %zu filtered bytes",
                               mFilteredBytes);
        }
        if (result == ISAL_INCORRECT_CHECKSUM) return FailAdler();
        if (result < 0) return FailDamaged();
        if (mState->block_state == ISAL_BLOCK_FINISH) return XOBImageLoadError::kNone;
        if (!GiveInput(inputBefore, 0)) {
            if (mState->block_state != ISAL_CHECKSUM_CHECK) return FailDamaged();
            return XOBFailLoad(kCorrupt, "image data ends before its Adler-32 checksum");
        }
    }
}
