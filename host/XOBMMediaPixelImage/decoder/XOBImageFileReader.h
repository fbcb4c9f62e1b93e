#ifndef XOB_IMAGE_FILE_READER_H
#define XOB_IMAGE_FILE_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "XOBByteSource.h"
#include "XOBImageFormats.h"
#include "XOBImageLoadError.h"

// An image file open for reading, and the format its first bytes tell. As a
// byte source it reads at any offset, within the size the file had when it was
// opened (never past it, whatever the file has grown to), so that a decoder
// can read rows straight into the pixels. Closes the file when it goes.
class XOBImageFile final : public XOBByteSource {
public:
    XOBImageFile() noexcept = default;
    ~XOBImageFile();
    XOBImageFile(const XOBImageFile&) = delete;
    XOBImageFile& operator=(const XOBImageFile&) = delete;

    std::uint64_t Size() const noexcept override { return mSize; }
    // kUnreadable with the system's reason for a failing read, kCorrupt when
    // the file has shrunk below the range since it was opened.
    XOBImageLoadError Read(std::uint64_t offset, unsigned char* buffer,
                           std::size_t length) override;
    // One system call for a few hundred spans.
    XOBImageLoadError ReadScattered(std::uint64_t offset, const XOBByteSpan* spans,
                                    std::size_t count) override;

    // Into the static table of formats; null until XOBOpenImageFile succeeds.
    const XOBImageFormat* Format() const noexcept { return mFormat; }

    // The whole file in memory, for a format whose decoder reads from memory
    // only: `size` is what the file still held, at most the size it had when
    // it was opened (one that has shrunk since gives less, which its decoder
    // refuses as cut short). Call once, after XOBOpenImageFile.
    XOBImageLoadError ReadWhole(std::unique_ptr<unsigned char[]>& bytes, std::size_t& size);

private:
    friend XOBImageLoadError XOBOpenImageFile(const char* path, std::size_t maxBytes,
                                              XOBImageFile& file);

    int mDescriptor = -1;
    std::uint64_t mSize = 0;
    const XOBImageFormat* mFormat = nullptr;
    unsigned char mHead[kXOBImageSignatureBytes] = {};  // the first bytes, read to tell the format
    std::size_t mHeadSize = 0;
};

// Opens the image file at `path` into `file`. Only a regular file (or a link
// to one) is opened for reading, and never so that the open can block; the
// size is checked before anything is read, and the format is told from the
// first bytes before the rest is read. Gives kNone, or with a detail of why:
// kNotFound (nothing at the path), kUnreadable (not a regular file, no
// permission, a loop of links, an I/O error), kOverLimits (more than
// `maxBytes` bytes) or kUnknownFormat (empty, or no format's signature).
XOBImageLoadError XOBOpenImageFile(const char* path, std::size_t maxBytes, XOBImageFile& file);

#endif
