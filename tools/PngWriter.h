#ifndef KYRUT_IMAGE_PNG_WRITER_H
#define KYRUT_IMAGE_PNG_WRITER_H

#include <optional>
#include <string>

#include "Canvas.h"

namespace kyrut_image {

// Writes `canvas` to `path` as an 8-bit RGBA PNG, as WriteOutputFile writes
// ("-" for stdout; an existing file replaced only by a complete new one).
// Nullopt on success, else why it failed.
std::optional<std::string> WritePng(const std::string& path, const Canvas& canvas);

}  // namespace kyrut_image

#endif
