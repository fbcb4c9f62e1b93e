#ifndef XOB_IMAGE_FILE_READER_H
#define XOB_IMAGE_FILE_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "XOBByteSource.h"
#include "XOBImageFormats.h"
#include "XOBImageLimits.h"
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
    // The file's first bytes, read by XOBOpenImageFile: kXOBImageHeadBytes, or
    // all of a shorter file.
    const unsigned char* Head() const noexcept { return mHead; }
    std::size_t HeadSize() const noexcept { return mHeadSize; }

    // The whole file in memory, for a format whose decoder reads from memory
    // only: `size` is what the file still held, at most the size it had when
    // it was opened (one that has shrunk since gives less, which its decoder
    // refuses as cut short). Call once, after XOBOpenImageFile.
    XOBImageLoadError ReadWhole(std::unique_ptr<unsigned char[]>& bytes, std::size_t& size);

private:
    friend XOBImageLoadError XOBOpenImageFile(const char* path, const XOBImageLimits& limits,
                                              XOBImageFile& file, const char* descriptorFolder);

    int mDescriptor = -1;
    std::uint64_t mSize = 0;
    const XOBImageFormat* mFormat = nullptr;
    unsigned char mHead[kXOBImageHeadBytes] = {};  // the first bytes, read before the rest
    std::size_t mHeadSize = 0;
};

// Where the system shows this process's open descriptors, each as a link that
// reopens the object its descriptor names.
inline constexpr char kXOBDescriptorFolder[] = "/proc/self/fd";

// Opens the image file at `path` into `file`. Only a regular file (or a link
// to one) is opened for reading, the very object that was checked, and never
// so that the open can block or act on a device; the size is checked against
// limits.mMaxFileBytes before anything is read, and the format is told from
// the first bytes, and its header checked against `limits` where the format
// can (XOBImageFormat::mCheckHead), before the rest is read. Gives kNone, or
// with a detail of why: kNotFound (nothing at the path), kUnreadable (not a
// regular file, no permission, a loop of links, replaced while it was opened,
// an I/O error), kOverLimits (a file or header over the limits),
// kUnknownFormat (empty, or no format's signature) or kCorrupt (a header the
// format refuses). `descriptorFolder` is that of the system, or, to test the
// way taken without one, a folder that does not exist.
XOBImageLoadError XOBOpenImageFile(const char* path, const XOBImageLimits& limits,
                                   XOBImageFile& file,
                                   const char* descriptorFolder = kXOBDescriptorFolder);

#endif
