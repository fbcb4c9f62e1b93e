#ifndef XOB_PNG_IMAGE_STREAM_H
#define XOB_PNG_IMAGE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "XOBPngChunks.h"
#include "XOBProcessState.h"

struct z_stream_s;
class XOBPngInflater;

// Inflates the image data (the zlib stream carried by the first run of IDAT
// chunks) a piece at a time, straight from the chunks where they lie, so that
// the filtered image never needs to be held whole. From Open until it is
// destroyed it holds the streaming inflater kept for the process, or, when
// another stream holds that one, an inflater of its own. The inflater
// allocates through XOBLibraryAllocate: the decode holds an
// XOBLibraryHeapScope over the stream's use, and the budget's refusal is
// kOverLimits. The checks and their details are those of
// XOBInflatePngImageData: a damaged stream, one that fails its Adler-32 check,
// or one that holds fewer or more bytes than the filtered image gives kCorrupt.
class XOBPngImageStream {
public:
    XOBPngImageStream() noexcept;
    ~XOBPngImageStream();  // gives the inflater back
    XOBPngImageStream(const XOBPngImageStream&) = delete;
    XOBPngImageStream& operator=(const XOBPngImageStream&) = delete;

    // Checks the zlib header and opens the stream, the inflater's memory
    // charged to `budget`: kNone, kCorrupt, kOverLimits or kOutOfMemory.
    XOBImageLoadError Open(const XOBPngChunks& chunks, XOBDecodeBudget& budget) noexcept;
    // Inflates the next `bytes` bytes of the filtered image to `out`.
    XOBImageLoadError Read(unsigned char* out, std::size_t bytes) noexcept;
    // After the last row: the deflate data must end there, and its Adler-32
    // follow; what follows that is not read.
    XOBImageLoadError Close() noexcept;

private:
    // Moves the inflater's input to the next IDAT chunk of the run; false
    // when the run is over.
    bool NextChunk() noexcept;
    // Copies up to `size` bytes of image data from where the input stands.
    std::size_t Take(unsigned char* out, std::size_t size) noexcept;
    // Why the inflater had no memory: the budget's refusal or a lack of memory.
    XOBImageLoadError FailMemory() const noexcept;

    XOBLockedState<XOBPngInflater> mKeptInflater;
    std::unique_ptr<XOBPngInflater> mOwnInflater;
    z_stream_s* mStream = nullptr;
    XOBDecodeBudget* mBudget = nullptr;
    const unsigned char* mNextChunk = nullptr;  // the length field of the chunk after the input's
    std::size_t mChunksLeft = 0;                // after the input's
    std::size_t mFilteredBytes = 0;
    std::uint32_t mAdler = 1;
};

#endif
