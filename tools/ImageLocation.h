#ifndef KYRUT_IMAGE_IMAGE_LOCATION_H
#define KYRUT_IMAGE_IMAGE_LOCATION_H

#include <optional>
#include <string>
#include <vector>

#include "ProbeRecorder.h"

namespace kyrut_image {

// The file that a search-mode GetImage for `fileName` went on to load, as its
// probes tell: the file its search found, or else the library's fallback path
// for the folder its fallback found. Nullopt when neither gave a path, so
// nothing was loaded.
std::optional<std::string> LocatedImagePath(const std::vector<Probe>& probes,
                                            const std::string& fileName);

// `path` made absolute against the working folder, "." and ".." parts taken
// out; links are not followed.
std::string AbsolutePath(const std::string& path);

}  // namespace kyrut_image

#endif
