#ifndef XOB_PNG_IMAGE_STREAM_H
#define XOB_PNG_IMAGE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "XOBPngChunks.h"
#include "XOBProcessState.h"

struct inflate_state;
class XOBPngInflater;

// Inflates the image data (the zlib stream carried by the first run of IDAT
// chunks) a piece at a time, straight from the chunks where they lie, so that
// the filtered image never needs to be held whole. From Open until it is
// destroyed it holds the streaming inflater kept for the process, or, when
// another stream holds that one, an inflater of its own, and its budget is
// charged all that time for the inflater's state, its window included (ISA-L's,
// about 85 KiB, which it holds whole: ISA-L allocates nothing itself), and,
// for image data split over several IDAT chunks, for a buffer of
// kXOBPngGatherBytes that runs of short chunks are gathered into, so that
// the inflater, whose every call costs it a copy of its history, is called
// once for many short chunks rather than once for each.
// The checks and their details are those of XOBInflatePngImageData: a damaged
// stream, one that fails its Adler-32 check, or one that holds fewer or more
// bytes than the filtered image gives kCorrupt.
inline constexpr std::size_t kXOBPngGatherBytes = std::size_t(32) << 10;

class XOBPngImageStream {
public:
    XOBPngImageStream() noexcept;
    ~XOBPngImageStream();  // gives the inflater back
    XOBPngImageStream(const XOBPngImageStream&) = delete;
    XOBPngImageStream& operator=(const XOBPngImageStream&) = delete;

    // Checks the zlib header and opens the stream, the inflater's state
    // charged to `budget`: kNone, kCorrupt, kOverLimits or kOutOfMemory.
    XOBImageLoadError Open(const XOBPngChunks& chunks, XOBDecodeBudget& budget) noexcept;
    // Inflates the next `bytes` bytes of the filtered image to `out`; the
    // reads together ask for the filtered image, no more.
    XOBImageLoadError Read(unsigned char* out, std::size_t bytes) noexcept;
    // After the last row: the deflate data must end there, and its Adler-32
    // follow; what follows that is not read.
    XOBImageLoadError Close() noexcept;

private:
    // Moves the inflater's input to the next IDAT chunk of the run, where it
    // lies, or to the run of short chunks from there on gathered; false when
    // the run is over.
    bool NextChunk() noexcept;
    // Copies up to `size` bytes of image data from where the input stands.
    std::size_t Take(unsigned char* out, std::size_t size) noexcept;
    // After a call that left output to fill: moves the input on to the next
    // chunk once the inflater has taken all of it; false when the run is over,
    // or when the call, given `inputBefore` bytes, took none and wrote
    // nothing.
    bool GiveInput(std::uint32_t inputBefore, std::size_t written) noexcept;
    // True once the inflater has read the end of the deflate data.
    bool DeflateEnded() const noexcept;

    XOBLockedState<XOBPngInflater> mKeptInflater;
    std::unique_ptr<XOBPngInflater> mOwnInflater;
    std::optional<XOBBudgetCharge> mCharge;
    XOBChargedBuffer mGather;
    inflate_state* mState = nullptr;
    const unsigned char* mNextChunk = nullptr;  // the length field of the chunk after the input's
    std::size_t mChunksLeft = 0;                // after the input's
    std::size_t mFilteredBytes = 0;
    std::size_t mFilteredLeft = 0;  // not yet read
};

#endif
