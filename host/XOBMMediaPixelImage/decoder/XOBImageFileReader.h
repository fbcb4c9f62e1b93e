#ifndef XOB_IMAGE_FILE_READER_H
#define XOB_IMAGE_FILE_READER_H

#include <cstddef>
#include <memory>

#include "XOBPixelImage.h"

// Reads the whole file at `path` into `bytes` (owned by the caller from then
// on) and its length into `size`. Gives kNone, kNotFound (nothing at the path),
// kUnreadable (a folder, no permission, an I/O error) or kOverLimits (more than
// `maxBytes` bytes, refused before anything is read).
XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes,
                                   std::unique_ptr<unsigned char[]>& bytes, std::size_t& size);

#endif
