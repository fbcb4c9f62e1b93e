#ifndef XOB_GIF_FILE_H
#define XOB_GIF_FILE_H

#include <gif_lib.h>

#include <cstddef>

#include "XOBImageDecoder.h"

// A GIF file in memory, read record by record through giflib. giflib reads
// from the span through a callback that never reads past its end, and closes
// when this goes. giflib prints nothing; what it allocates for itself is its
// decoder state, the colour tables and one image record: about 25 KiB, within
// the small buffers that the decode budget holds without a charge.
class XOBGifFile {
public:
    XOBGifFile(const unsigned char* data, std::size_t size) noexcept : mData(data), mSize(size) {}
    ~XOBGifFile();
    XOBGifFile(const XOBGifFile&) = delete;
    XOBGifFile& operator=(const XOBGifFile&) = delete;

    // Reads the header and the logical screen descriptor with its global
    // colour table: kNone, or kCorrupt with giflib's reason.
    XOBImageLoadError Open();
    // The file, once Open succeeded.
    GifFileType* Gif() const noexcept { return mGif; }

    // Records why the last giflib call on the file failed, as kCorrupt with
    // `what` ("reading the first frame's image data") and giflib's reason,
    // saying whether the file had ended.
    XOBImageLoadError Fail(const char* what) const;

    // Skips the extension records that giflib would read next, in memory,
    // a sub-block a step rather than a giflib call and callback for each,
    // up to the first other record or the first extension cut short by the
    // file's end, for giflib to read and tell why. True when one of them was
    // a graphic control extension, with the last one's first sub-block in
    // `graphicControlBlock` (its length first, as giflib gives it; null when
    // it has none).
    bool SkipExtensions(const unsigned char*& graphicControlBlock) noexcept;
    // The offset of the next byte giflib reads.
    std::size_t Offset() const noexcept { return mOffset; }

private:
    static int Read(GifFileType* gif, GifByteType* buffer, int length);

    const unsigned char* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
    bool mRanOut = false;  // a read asked for bytes past the end
    GifFileType* mGif = nullptr;
    int mOpenError = D_GIF_SUCCEEDED;
};

#endif
