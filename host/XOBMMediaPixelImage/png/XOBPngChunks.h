#ifndef XOB_PNG_CHUNKS_H
#define XOB_PNG_CHUNKS_H

#include <cstddef>
#include <cstdint>

#include "XOBImageDecoder.h"
#include "XOBPngHeader.h"

// What one walk over the chunks of a PNG file finds: the header, the colours
// that decoding needs, the stored resolution and where the image data lies.
// The walk allocates nothing; every pointer points into the caller's file.
struct XOBPngChunks {
    XOBPngHeader mHeader;
    std::size_t mFilteredBytes = 0;  // the inflated image data: XOBPngFilteredSize

    // Palette images: the PLTE entries that the bit depth can index, RGBA,
    // with the alpha of tRNS (255 past its end).
    int mPaletteSize = 0;
    unsigned char mPalette[256][4];

    // Gray and RGB images: the tRNS colour, in the image's bit depth, that
    // stands for a fully transparent pixel.
    bool mHasTransparentColor = false;
    std::uint16_t mTransparentColor[3] = {0, 0, 0};  // gray, or red, green, blue

    // pHYs in pixels per metre; 0 when the file states no usable resolution.
    std::uint32_t mPixelsPerMetreX = 0;
    std::uint32_t mPixelsPerMetreY = 0;

    // The first run of consecutive IDAT chunks: the zlib stream of the image.
    const unsigned char* mFirstImageChunk = nullptr;  // its length field
    std::size_t mImageChunkCount = 0;
    std::size_t mImageDataBytes = 0;  // the chunks' data, summed
};

// Walks the chunks of the file up to IEND and checks the header against the
// limits. Every chunk must have a valid type and lie within the file, and the
// chunks other than IHDR and IDAT may hold limits.mMaxAncillaryBytes of data
// in all. A critical chunk (IHDR, PLTE, IDAT, IEND) must pass its CRC and,
// before the image data, be well formed and known; an ancillary chunk that
// fails its CRC is skipped as if absent (a damaged tRNS or pHYs too), and a
// malformed or second tRNS or pHYs is ignored. After the image data chunks
// are skipped, and so are bytes after IEND; damage there (a chunk cut short
// or broken, a bad CRC, no IEND) ends the walk without refusing the file, as
// nothing of the image is lost: the image then stands or falls by its rows.
// Gives kNone, kCorrupt or kOverLimits, with the check that failed in the
// load's detail.
XOBImageLoadError XOBReadPngChunks(const unsigned char* data, std::size_t size,
                                   const XOBImageLimits& limits, XOBPngChunks& chunks) noexcept;

// The same walk ended once IHDR is read and checked, with the same answer on
// the file's signature and header: of the file of `size` bytes, `data` need
// hold only the first kXOBPngHeadBytes (all of them in a shorter file), which
// a walk that reads on stops before it passes.
XOBImageLoadError XOBReadPngHeaderChunk(const unsigned char* data, std::size_t size,
                                        const XOBImageLimits& limits,
                                        XOBPngChunks& chunks) noexcept;

#endif
