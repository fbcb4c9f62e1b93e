#ifndef XOB_GIF_DESCRIBE_H
#define XOB_GIF_DESCRIBE_H

#include <cstddef>

// Writes the description of the decoded GIF file in `data` to `out` (at most
// outSize > 0 bytes, terminated): its version, whether its first frame is
// interlaced and whether a second frame follows ("GIF89a, interlaced,
// animated", "GIF87a"). `firstImageAt` is the offset of the first image's
// separator, which the decoder found: only the first frame's data blocks and
// the records after them are stepped over, by their lengths, so the records
// before it are walked once per load, not twice. A file cut short is
// described by what it holds.
void XOBDescribeDecodedGif(const unsigned char* data, std::size_t size, std::size_t firstImageAt,
                           char* out, std::size_t outSize) noexcept;

#endif
