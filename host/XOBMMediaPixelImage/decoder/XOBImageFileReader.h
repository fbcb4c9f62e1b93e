#ifndef XOB_IMAGE_FILE_READER_H
#define XOB_IMAGE_FILE_READER_H

#include <cstddef>
#include <memory>

#include "XOBPixelImage.h"

// Reads the whole file at `path` into `bytes` (owned by the caller from then
// on) and its length into `size`. Only a regular file (or a link to one) is
// opened for reading, and never so that the open can block: a FIFO, socket,
// device or folder is refused without a read. Gives kNone, kNotFound (nothing
// at the path), kUnreadable (not a regular file, no permission, a loop of
// links, an I/O error: the detail says which) or kOverLimits (more than
// `maxBytes` bytes, refused before anything is read).
XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes,
                                   std::unique_ptr<unsigned char[]>& bytes, std::size_t& size);

#endif
