#ifndef KYRUT_IMAGE_PNG_WRITER_H
#define KYRUT_IMAGE_PNG_WRITER_H

#include <optional>
#include <string>

#include "Canvas.h"

namespace kyrut_image {

// Writes `canvas` to `path` as an 8-bit RGBA PNG, replacing any file there.
// Nullopt on success, else why it failed; a failed write leaves no file.
std::optional<std::string> WritePng(const std::string& path, const Canvas& canvas);

}  // namespace kyrut_image

#endif
