#ifndef XOB_IMAGE_FILE_READER_H
#define XOB_IMAGE_FILE_READER_H

#include <cstddef>
#include <memory>

#include "XOBImageFormats.h"
#include "XOBPixelImage.h"

// An image file read into memory, and the format its first bytes tell.
struct XOBImageFile {
    std::unique_ptr<unsigned char[]> mBytes;
    std::size_t mSize = 0;
    const XOBImageFormat* mFormat = nullptr;  // into the static table of formats
};

// Reads the image file at `path` into `file`. Only a regular file (or a link
// to one) is opened for reading, and never so that the open can block; the
// size is checked before anything is read, and the format is told from the
// first bytes before the rest is read. Gives kNone, or with a detail of why:
// kNotFound (nothing at the path), kUnreadable (not a regular file, no
// permission, a loop of links, an I/O error), kOverLimits (more than
// `maxBytes` bytes) or kUnknownFormat (empty, or no format's signature).
XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes, XOBImageFile& file);

#endif
